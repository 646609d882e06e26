#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FileSystemExists())
    {
        CreateFileSystem();
        const EngineString root("/nonexistent-orvix-fuzz-cache");
        SetCacheFileRoots(&root, 1);
    }
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const EngineString path(text.c_str(), std::strlen(text.c_str()));
    const bool allowed = IsAllowedCachePath(path);
    // Whatever is accepted lies under the root and names no parent folder.
    if (allowed)
    {
        // Checked as a bound path will be: '\\' is a separator too.
        std::string accepted = path.c_str();
        for (char& c : accepted)
            c = c == '\\' ? '/' : c;
        const bool underRoot = accepted.rfind("/nonexistent-orvix-fuzz-cache/", 0) == 0;
        if (!underRoot || accepted.find("/../") != std::string::npos ||
            (accepted.size() >= 3 && accepted.compare(accepted.size() - 3, 3, "/..") == 0))
            std::abort();
    }
    return 0;
}
