#include "Platform/Linux/PluginLibraries.h"

#include <cstring>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/DynamicLibrary.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
bool IsPreloadCandidate(const EngineString& path)
{
    const char* text = path.c_str();
    const size_t length = path.size();
    const bool sharedLibrary = HasSuffix(text, length, ".so", 3) || std::strstr(text, ".so.") != nullptr;
    if (!sharedLibrary || HasSuffixNoCase(text, length, ".meta", 5))
        return false;
    return !DirectoryExists(path);
}
} // namespace

EngineString GetPluginsFolder()
{
    return JoinPath(GetDataFolder(), EngineString("Plugins"));
}

EngineString FindPluginLibrary(const EngineString& name)
{
    return FindPluginLibraryIn(GetPluginsFolder(), name);
}

EngineString FindPluginLibraryIn(const EngineString& pluginsFolder, const EngineString& name)
{
    const EngineString architectureFolder = PrintfToString("%s/%s", pluginsFolder.c_str(), "x86_64");
    // Without an architecture folder the plug-ins folder is searched twice; the second pass finds nothing new.
    const EngineString folders[2] = {DirectoryExists(architectureFolder) ? architectureFolder : pluginsFolder,
                                     pluginsFolder};
    const char* const prefixes[2] = {"lib", ""};
    const EngineString subFolder = RemoveLastPathComponent(name);
    const EngineString fileName = GetLastPathComponent(name);
    for (const EngineString& folder : folders)
    {
        for (const char* prefix : prefixes)
        {
            const EngineString candidate =
                JoinPath(JoinPath(folder, subFolder), PrintfToString("%s%s.so", prefix, fileName.c_str()));
            if (FileExists(candidate))
                return candidate;
        }
    }
    return name;
}

bool PreloadPlugins()
{
    return PreloadPluginsFrom(GetPluginsFolder());
}

bool PreloadPluginsFrom(const EngineString& pluginsFolder)
{
    PathSet listed;
    if (DirectoryExists(pluginsFolder))
        ListDirectoryRecursive(pluginsFolder, listed, kListFullPath, EngineString());
    PathSet candidates;
    for (const EngineString& path : listed)
    {
        if (IsPreloadCandidate(path))
            candidates.insert(path);
    }

    bool loadedAny = false;
    while (!candidates.empty())
    {
        PathSet loaded;
        for (const EngineString& path : candidates)
        {
            if (LoadDynamicLibrary(path, false) == nullptr)
                continue;
            LogPrintf("Preloaded '%s'\n", GetLastPathComponent(path).c_str());
            loaded.insert(path);
        }
        if (loaded.empty())
            break;
        loadedAny = true;
        for (const EngineString& path : loaded)
            candidates.erase(path);
    }

    if (!candidates.empty())
    {
        LogPrintf("Unable to preload the following plugins:\n");
        for (const EngineString& path : candidates)
            LogPrintf("\t%s\n", GetLastPathComponent(path).c_str());
    }
    return loadedAny;
}
