#include "Runtime/Assets/ApplicationFolders.h"

#include <cctype>
#include <cstring>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/SafeFileNames.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
// isalnum/isspace of the byte taken as a signed char: bytes from 0x80 on are
// negative and, like NUL, count as neither.
bool IsLetterDigitOrSpace(char c)
{
    const signed char value = static_cast<signed char>(c);
    if (value <= 0)
        return false;
    return std::isalnum(value) != 0 || std::isspace(value) != 0;
}

bool IsForbiddenInFolderName(char c)
{
    switch (c)
    {
    case '\0':
    case '"':
    case '%':
    case '*':
    case '.':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
        return true;
    default:
        return false;
    }
}

// Scheme 0 looks at the character before, as it was before any replacement:
// the first character is kept and the last one's own value never matters.
EngineString ShiftedReplacement(const EngineString& name)
{
    EngineString result(name);
    char* text = result.GetMutableData();
    if (text == nullptr)
        return result;
    for (size_t i = 1; i < name.size(); ++i)
    {
        if (!IsLetterDigitOrSpace(name[i - 1]))
            text[i] = '_';
    }
    return result;
}

EngineString ReplaceWhere(const EngineString& name, bool (*replace)(char))
{
    EngineString result(name);
    char* text = result.GetMutableData();
    if (text == nullptr)
        return result;
    for (size_t i = 0; i < result.size(); ++i)
    {
        if (replace(text[i]))
            text[i] = '_';
    }
    return result;
}

bool IsNotLetterDigitOrSpace(char c)
{
    return !IsLetterDigitOrSpace(c);
}

EngineString CompanyName()
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    return settings != nullptr ? settings->companyName : EngineString();
}

EngineString ProductName()
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    return settings != nullptr ? settings->productName : EngineString();
}
} // namespace

namespace
{
EngineString ApplySchemeRule(const EngineString& name, int32_t scheme, bool isProduct)
{
    switch (scheme)
    {
    case 0:
        return ShiftedReplacement(name);
    case 1:
        return ReplaceWhere(name, &IsNotLetterDigitOrSpace);
    case 2:
        return isProduct ? name : ReplaceWhere(name, &IsForbiddenInFolderName);
    default:
        return ReplaceWhere(name, &IsForbiddenInFolderName);
    }
}

// The names come from the game's data: an older scheme can keep a separator
// or a parent step, which would lead out of the base folder.
bool LeavesItsFolder(const EngineString& component)
{
    return std::memchr(component.c_str(), '/', component.size()) != nullptr || component == "." ||
           component == "..";
}
} // namespace

EngineString ApplyCompanyProductScheme(const EngineString& name, int32_t scheme, bool isProduct)
{
    EngineString component = ApplySchemeRule(name, scheme, isProduct);
    return LeavesItsFolder(component) ? MakeValidFileName(component) : component;
}

EngineString GetCompanyProductFolder(int32_t scheme)
{
    return JoinPath(ApplyCompanyProductScheme(CompanyName(), scheme, false),
                    ApplyCompanyProductScheme(ProductName(), scheme, true));
}

EngineString GetCompanyProductName(int32_t scheme)
{
    EngineString name = ApplyCompanyProductScheme(CompanyName(), scheme, false);
    name += "_";
    name += ApplyCompanyProductScheme(ProductName(), scheme, true);
    return name;
}

bool FindCompanyProductFolder(const EngineString& base, EngineString& out)
{
    for (int32_t scheme = 0; scheme <= kCompanyProductCreationScheme; ++scheme)
    {
        out = JoinPath(base, GetCompanyProductFolder(scheme));
        if (DirectoryExists(out))
            return true;
    }
    return false;
}

EngineString FindOrCreateCompanyProductFolder(const EngineString& base)
{
    if (base.empty())
        return EngineString();
    EngineString folder;
    if (FindCompanyProductFolder(base, folder))
        return folder;
    return CreateDirectoryRecursive(folder) ? folder : EngineString();
}

EngineString GetPersistentDataPath()
{
    return FindOrCreateCompanyProductFolder(GetUserConfigFolderFromEnvironment());
}

EngineString GetTemporaryCachePath()
{
    return FindOrCreateCompanyProductFolder(GetUserCacheFolder());
}

EngineString GetCachingFolderName()
{
    // The name is used under the user's cache folder, so older schemes'
    // folders are looked for there, not under the process's working folder.
    const EngineString cacheFolder = GetUserCacheFolder();
    for (int32_t scheme : {0, 1})
    {
        EngineString name = GetCompanyProductName(scheme);
        if (!cacheFolder.empty() && DirectoryExists(JoinPath(cacheFolder, name)))
            return name;
    }
    return GetCompanyProductName(kCompanyProductCreationScheme);
}

EngineString GetDataPath()
{
    return GetDataFolder();
}

EngineString GetStreamingAssetsPath()
{
    return JoinPath(GetDataFolder(), EngineString("StreamingAssets"));
}
