#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Runtime/Core/EngineString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i)
        lines += text[i] == '\n' ? 1 : 0;

    for (bool wantFiles : {false, true})
    {
        VersionInfoContents contents;
        ParseVersionInfo(text, size, wantFiles, contents);
        // Each state needs the one before it; names come from real lines only.
        if ((contents.hasCount && !contents.hasTime) || (contents.hasFiles && (!contents.hasCount || !wantFiles)))
            std::abort();
        if (contents.files.size() > lines + 1)
            std::abort();
        if (!contents.hasFiles && !contents.files.empty())
            std::abort();
        for (const EngineString& name : contents.files)
        {
            if (name.empty() || std::memchr(name.c_str(), '\n', name.size()) != nullptr)
                std::abort();
        }
    }

    int64_t expiration = -1;
    if (!ParseCacheHeader(text, size, expiration) && expiration != -1)
        std::abort();
    return 0;
}
