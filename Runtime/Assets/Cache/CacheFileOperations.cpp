#include "Runtime/Assets/Cache/CacheFileOperations.h"

#include <algorithm>
#include <ctime>
#include <new>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/TemporaryFiles.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
// Folder creation lock: made on first use, destroyed at exit.
Mutex& FolderCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

// Guards the root list; taken briefly by every check.
Mutex& RootsMutex()
{
    static Mutex mutex;
    return mutex;
}

struct CacheRoots
{
    EngineString roots[kMaxCacheFileRoots];
    size_t count = 0;
    bool custom = false;
};

CacheRoots& Roots()
{
    static CacheRoots roots;
    return roots;
}

void LogError(const EngineString& text)
{
    LogMessage(text.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
}

EngineString MakeAbsolute(const EngineString& path)
{
    if (!path.empty() && path.c_str()[0] == '/')
        return path;
    return JoinPath(GetCurrentDirectory(), path);
}

// Drops a trailing '/' so that prefixes compare by whole components.
EngineString WithoutTrailingSlash(const EngineString& path)
{
    size_t length = path.size();
    while (length > 1 && path.c_str()[length - 1] == '/')
        --length;
    return EngineString(path.c_str(), length);
}

bool HasDotDotComponent(const char* text)
{
    const char* component = text;
    for (const char* p = text;; ++p)
    {
        if (*p == '/' || *p == '\0')
        {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return true;
            if (*p == '\0')
                return false;
            component = p + 1;
        }
    }
}

// Length of the root that holds path, 0 when none does.
size_t MatchingRootLength(const EngineString& absolute)
{
    Mutex& mutex = RootsMutex();
    mutex.Lock();
    CacheRoots& roots = Roots();
    if (!roots.custom)
    {
        roots.roots[0] = WithoutTrailingSlash(GetUserCacheFolder());
        roots.roots[1] = WithoutTrailingSlash(JoinPath(GetCurrentDirectory(), EngineString("Temp")));
        roots.count = 2;
    }
    size_t matched = 0;
    for (size_t i = 0; i < roots.count && matched == 0; ++i)
    {
        const EngineString& root = roots.roots[i];
        if (root.empty() || absolute.size() <= root.size())
            continue;
        if (absolute.c_str()[root.size()] == '/' &&
            EngineString(absolute.c_str(), root.size()) == root)
            matched = root.size();
    }
    mutex.Unlock();
    return matched;
}

bool PassesThroughLink(const EngineString& absolute, size_t rootLength)
{
    for (size_t i = rootLength + 1; i <= absolute.size(); ++i)
    {
        if (i == absolute.size() || absolute.c_str()[i] == '/')
        {
            const FileSystemEntry part(EngineString(absolute.c_str(), i));
            if (part.IsSymbolicLink())
                return true;
            // Nothing lies below what is not a folder, so no link either;
            // asking for every deeper part would read each folder on the way
            // again for each of them.
            if (i < absolute.size() && !part.IsDirectory())
                return false;
        }
    }
    return false;
}

CacheFileFlagsFunction g_SetFlags = nullptr;

bool MoveEntry(const EngineString& source, const EngineString& destination, int32_t& error)
{
    FileSystemEntry from(source);
    FileSystemEntry to(destination);
    if (from.Move(to, 0))
        return true;
    error = from.GetError();
    return false;
}
} // namespace

void SetCacheFileFlagsFunction(CacheFileFlagsFunction function)
{
    g_SetFlags = function;
}

void SetCacheFileRoots(const EngineString* roots, size_t count)
{
    Mutex& mutex = RootsMutex();
    mutex.Lock();
    CacheRoots& list = Roots();
    list.count = 0;
    list.custom = count != 0;
    for (size_t i = 0; i < count && i < kMaxCacheFileRoots; ++i)
        list.roots[list.count++] = WithoutTrailingSlash(MakeAbsolute(roots[i]));
    mutex.Unlock();
}

bool IsAllowedCachePath(const EngineString& given)
{
    // Checked as it will be bound: '\\' becomes '/'.
    EngineString path(given.c_str(), given.size(), kMemString);
    if (char* text = path.GetMutableData())
        std::replace(text, text + path.size(), '\\', '/');
    if (path.empty())
    {
        LogError(EngineString("Refused cache path '': the path is empty"));
        return false;
    }
    if (HasDotDotComponent(path.c_str()))
    {
        LogError(PrintfToString("Refused cache path '%s': it names a parent folder", given.c_str()));
        return false;
    }
    const EngineString absolute = WithoutTrailingSlash(MakeAbsolute(path));
    const size_t rootLength = MatchingRootLength(absolute);
    if (rootLength == 0)
    {
        LogError(PrintfToString("Refused cache path '%s': outside the cache and temporary folders", given.c_str()));
        return false;
    }
    if (PassesThroughLink(absolute, rootLength))
    {
        LogError(PrintfToString("Refused cache path '%s': it passes through a symbolic link", given.c_str()));
        return false;
    }
    return true;
}

EngineString EnsureFolder(const EngineString& path)
{
    if (DirectoryExists(path))
        return EngineString(path.c_str(), path.size(), path.GetMemoryLabel());
    Mutex& mutex = FolderCreationMutex();
    mutex.Lock();
    // Another thread may have made it while we waited.
    const bool made = DirectoryExists(path) || CreateDirectoryRecursive(path);
    mutex.Unlock();
    if (!made)
        return EngineString(kMemString);
    return EngineString(path.c_str(), path.size(), path.GetMemoryLabel());
}

bool MoveCacheFile(const EngineString& source, const EngineString& destination)
{
    if (!IsAllowedCachePath(source) || !IsAllowedCachePath(destination))
        return false;
    if (PathExists(destination) || IsSymbolicLink(destination))
    {
        LogError(PrintfToString("Unable to move cache file '%s' to '%s': destination exists", source.c_str(),
                                destination.c_str()));
        return false;
    }
    int32_t error = 0;
    if (!MoveEntry(source, destination, error))
    {
        LogError(PrintfToString("Unable to move cache file '%s' to '%s': error code - %d", source.c_str(),
                                destination.c_str(), error));
        return false;
    }
    if (g_SetFlags != nullptr)
        g_SetFlags(destination, 0x1, 0);
    else
        SetFileFlags(destination, 0x1, 0);
    return true;
}

bool ReplaceCacheFolder(const EngineString& source, const EngineString& destination)
{
    if (!IsAllowedCachePath(source) || !IsAllowedCachePath(destination))
        return false;
    if (!PathExists(source))
        return false;
    // The old folder is set aside rather than deleted, so a failed move can
    // put it back.
    EngineString aside;
    if (DirectoryExists(destination))
    {
        EngineString prefix = WithoutTrailingSlash(destination);
        prefix += ".old-";
        aside = GetUniquePathWithPrefix(prefix);
        int32_t error = 0;
        if (!MoveEntry(destination, aside, error))
            return false;
    }
    const EngineString parent = RemoveLastPathComponent(destination);
    if (!parent.empty() && !DirectoryExists(parent))
        CreateDirectoryRecursive(parent);
    if (!MoveCacheFile(source, destination))
    {
        if (!aside.empty())
        {
            int32_t error = 0;
            MoveEntry(aside, destination, error);
        }
        return false;
    }
    if (!aside.empty())
        DeletePathRecursive(aside);
    return true;
}

int64_t CurrentTimeSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}
