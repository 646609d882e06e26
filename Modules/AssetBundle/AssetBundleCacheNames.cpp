#include "Modules/AssetBundle/AssetBundleCacheNames.h"

#include <cstring>

#include "Platform/Linux/Sha1.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Core/PathUtilities.h"

namespace
{
bool IsZero(const Hash128& hash)
{
    return hash.u64[0] == 0 && hash.u64[1] == 0;
}

// The text after the URL's last '/', up to its first '?'.
EngineString LastUrlComponentBeforeQuery(const EngineString& url, bool convertBackslashes)
{
    EngineString copy(url.c_str(), url.size(), kMemString);
    if (convertBackslashes)
    {
        if (char* text = copy.GetMutableData())
        {
            for (size_t i = 0; i < copy.size(); ++i)
            {
                if (text[i] == '\\')
                    text[i] = '/';
            }
        }
    }
    const EngineString last = GetLastPathComponentByLength(copy);
    const char* query = static_cast<const char*>(std::memchr(last.c_str(), '?', last.size()));
    const size_t length = query != nullptr ? static_cast<size_t>(query - last.c_str()) : last.size();
    return EngineString(last.c_str(), length, kMemString);
}
} // namespace

bool IsSafeCacheBundleName(const EngineString& name)
{
    const char* text = name.c_str();
    const size_t length = name.size();
    // A bound path turns '\\' into '/': both separate components here.
    auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    if (length == 0 || isSeparator(text[0]) || std::memchr(text, '\0', length) != nullptr)
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i < length && !isSeparator(text[i]))
            continue;
        const size_t componentLength = i - start;
        const char* component = text + start;
        if (componentLength == 0 || (componentLength == 1 && component[0] == '.') ||
            (componentLength == 2 && component[0] == '.' && component[1] == '.'))
            return false;
        start = i + 1;
    }
    return true;
}

EngineString GetCachedBundleFolder(const EngineString& url, const EngineString& name)
{
    EngineString bundle =
        name.empty() ? RemovePathExtension(LastUrlComponentBeforeQuery(url, true)) : RemovePathExtension(name);
    if (!IsSafeCacheBundleName(bundle))
        return EngineString(kMemString);
    return bundle;
}

EngineString GetCachedVersionFolder(const EngineString& url, const EngineString& name, const Hash128& hash)
{
    const EngineString bundle = GetCachedBundleFolder(url, name);
    if (bundle.empty())
        return bundle;
    return JoinPath(bundle, Hash128ToString(hash));
}

EngineString GetLegacyCacheName(const EngineString& url, const Hash128& hash)
{
    const EngineString component = LastUrlComponentBeforeQuery(url, false);
    EngineString name = ComputeSHA1Hex(component.c_str(), component.size());
    if (!IsZero(hash))
        name += Hash128ToString(hash);
    return name;
}
