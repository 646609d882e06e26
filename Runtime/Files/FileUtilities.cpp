#include "Runtime/Files/FileUtilities.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Runtime/Core/DirectoryCreationHook.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
FileSystemEntry ResolvedEntry(const EngineString& path)
{
    return FileSystemEntry(ResolvePath(path));
}

bool MoveWithReplacement(const EngineString& from, const EngineString& to)
{
    if (from.empty() || to.empty())
        return false;
    FileSystemEntry source = ResolvedEntry(from);
    FileSystemEntry destination = ResolvedEntry(to);
    return source.Move(destination, kFileMoveKeepBackup);
}

bool ListInto(const EngineString& path, int32_t options, bool recursive, PathSet& paths, int32_t pathForm,
              const EngineString& basePath)
{
    FileEntryInfoList entries(kMemFile);
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    fileSystem->Enumerate(ResolvePath(path), entries, recursive, static_cast<uint32_t>(options));
    const EngineString currentDirectory = GetCurrentDirectory();
    for (uint64_t i = 0; i < entries.size(); ++i)
    {
        const char* full = entries[i].path;
        switch (pathForm)
        {
        case kListRelativeToCurrentDirectory:
            paths.insert(EngineString(SkipPathPrefix(full, currentDirectory.c_str(), currentDirectory.size(), true)));
            break;
        case kListRelativeToBase:
            paths.insert(EngineString(SkipPathPrefix(full, basePath.c_str(), basePath.size(), true)));
            break;
        case kListFullPath:
            paths.insert(EngineString(full));
            break;
        default:
            break;
        }
    }
    return true;
}

bool CreateDirectoryRecursiveHook(const EngineString& path)
{
    return CreateDirectoryRecursive(path);
}

// Lets the log files, below this library, create the folder of a log file.
struct DirectoryCreationRegistration
{
    DirectoryCreationRegistration() { SetCreateDirectoryRecursiveHook(CreateDirectoryRecursiveHook); }
} s_DirectoryCreationRegistration;
} // namespace

EngineString ResolvePath(const EngineString& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path) : path;
}

bool DirectoryExists(const EngineString& path)
{
    const FileSystemEntry entry = ResolvedEntry(path);
    return entry.Exists() && entry.IsDirectory();
}

bool FileExists(const EngineString& path)
{
    const FileSystemEntry entry = ResolvedEntry(path);
    return entry.Exists() && !entry.IsDirectory();
}

bool PathExists(const EngineString& path)
{
    return !path.empty() && ResolvedEntry(path).Exists();
}

bool ParentDirectoryExists(const EngineString& path)
{
    const EngineString parent = RemoveLastPathComponent(ResolvePath(path));
    return parent.empty() || DirectoryExists(parent);
}

bool IsAbsolutePath(const EngineString& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->IsAbsolutePath(path) : !path.empty() && path[0] == '/';
}

bool IsDirectoryEmpty(const EngineString& path)
{
    FileEntryInfoList entries(kMemFile);
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr)
        fileSystem->Enumerate(ResolvePath(path), entries, false, 0);
    const bool empty = entries.size() == 0;
    return empty;
}

uint64_t GetFileLength(const EngineString& path)
{
    return ResolvedEntry(path).Size();
}

DateTime GetFileModificationTime(const EngineString& path)
{
    return FileSystemEntry(path).GetLastModificationTime();
}

bool IsFileInUse(const EngineString& path)
{
    return FileSystemEntry(path).IsInUse();
}

bool IsSymbolicLink(const EngineString& path)
{
    return FileSystemEntry(path).IsSymbolicLink();
}

bool IsPathReadOnly(const EngineString& path)
{
    if (path.empty())
        return false;
    const FileSystemEntry entry(path);
    if (entry.IsDirectory())
        return entry.IsReadOnly();
    return FileSystemEntry(RemoveLastPathComponent(path)).IsReadOnly();
}

bool HasFileFlag4(const EngineString& path)
{
    return ResolvedEntry(path).IsMarked();
}

EngineString GetPathRelativeToCurrentDirectory(const EngineString& path)
{
    const EngineString lowered = ToLower(path);
    const EngineString currentDirectory = GetCurrentDirectory();
    EngineString prefix = ToLower(currentDirectory);
    prefix.push_back('/');
    if (lowered.size() < prefix.size() || std::memcmp(lowered.c_str(), prefix.c_str(), prefix.size()) != 0)
        return EngineString(kMemString);
    const size_t skipped = currentDirectory.size() + 1;
    return RemoveLeadingSeparator(EngineString(path.c_str() + skipped, path.size() - skipped, kMemString));
}

bool CreateDirectory(const EngineString& path)
{
    const EngineString resolved = ResolvePath(path);
    const FileSystemEntry entry(resolved);
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateDirectory())
        return true;
    LogPrintf("CreateDirectory '%s' failed: %s (current dir: %s)\n", resolved.c_str(),
              GetFileSystem() != nullptr ? GetFileSystem()->GetLastErrorText().c_str() : "",
              GetCurrentDirectory().c_str());
    return false;
}

bool CreateDirectoryRecursive(const EngineString& path)
{
    if (path.empty())
        return CreateDirectory(path);
    if (DirectoryExists(path))
        return true;
    const EngineString parent = RemoveLastPathComponent(path);
    if (DirectoryExists(parent))
        return FileExists(path) ? false : CreateDirectory(path);
    if (parent.empty())
        return true;
    // A root that is no folder (or that cannot be looked at) ends the walk.
    if (parent == path)
        return false;
    if (!CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectoryRecursive(path);
}

bool CreateDirectoryIfMissing(const char* path, bool recursive)
{
    const EngineString text(path);
    const FileSystemEntry entry = ResolvedEntry(text);
    if (entry.Exists())
        return entry.IsDirectory();
    return recursive ? CreateDirectoryRecursive(text) : entry.CreateDirectory();
}

bool CreateEmptyFile(const EngineString& path)
{
    if (!DirectoryExists(RemoveLastPathComponent(path)))
        return false;
    return FileSystemEntry(path).CreateEmptyFile();
}

bool EnsureFileExists(const char* path)
{
    const FileSystemEntry entry = ResolvedEntry(EngineString(path));
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateEmptyFile();
}

bool DeletePath(const EngineString& path)
{
    return ResolvedEntry(path).Delete(false);
}

bool DeletePathRecursive(const EngineString& path)
{
    return ResolvedEntry(path).Delete(true);
}

bool DeletePathIfExists(const char* path, bool recursive)
{
    const EngineString text(path);
    if (!PathExists(text))
        return false;
    return recursive ? DeletePathRecursive(text) : DeletePath(text);
}

bool SetFileFlags(const EngineString& path, int32_t mask, int32_t values)
{
    return ResolvedEntry(path).SetFlags(static_cast<uint32_t>(mask), static_cast<uint32_t>(values));
}

bool TouchFile(const EngineString& path)
{
    return FileSystemEntry(path).Touch();
}

bool MoveFile(const EngineString& from, const EngineString& to)
{
    if (DirectoryExists(from))
    {
        const EngineString message = PrintfToString("Path %s is a directory", from.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return false;
    }
    return MoveWithReplacement(from, to);
}

bool MoveFileOrDirectory(const EngineString& from, const EngineString& to)
{
    if (!ParentDirectoryExists(to))
        return false;
    // A folder is never replaced, unless only the letter case differs.
    if (ToLower(from) != ToLower(to) && DirectoryExists(to))
        return false;
    return MoveWithReplacement(from, to);
}

bool ReadFileToString(EngineString& output, const EngineString& path)
{
    FileSystemEntry entry = ResolvedEntry(path);
    const uint64_t size = entry.Size();
    OpenFileAccess access;
    if (!access.Open(entry, kFileRead, 0))
        return false;
    if (size == static_cast<uint64_t>(-1))
        return false;
    if (!output.resize(size))
    {
        output = EngineString(output.GetMemoryLabel());
        return false;
    }
    uint64_t read = 0;
    const bool ok = size == 0 || access.Read(size, output.GetMutableData(), &read);
    access.Close();
    if ((size != 0 && !ok) || read != size)
    {
        output = EngineString(output.GetMemoryLabel());
        return false;
    }
    return true;
}

bool ReadFileToArray(dynamic_array<uint8_t>& output, const EngineString& path)
{
    FileSystemEntry entry = ResolvedEntry(path);
    const uint64_t size = entry.Size();
    OpenFileAccess access;
    if (!access.Open(entry, kFileRead, 0))
        return false;
    if (!output.resize_uninitialized(size, true))
    {
        output.FreeStorage();
        return false;
    }
    if (size == 0)
        return true;
    uint64_t read = 0;
    if (!access.Read(size, output.data(), &read) || read != size)
    {
        output.FreeStorage();
        output.clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, uint64_t size, const EngineString& path)
{
    OpenFileAccess access;
    if (!access.Open(ResolvedEntry(path), kFileWrite, 0))
        return false;
    uint64_t written = 0;
    const bool ok = access.Write(size, data, &written);
    access.Close();
    return ok && written == size;
}

bool ReadFileRange(const EngineString& path, void* buffer, uint64_t position, uint64_t size)
{
    OpenFileAccess access;
    if (!access.Open(FileSystemEntry(path), kFileRead, 0))
        return false;
    uint64_t read = 0;
    return access.ReadAt(position, size, buffer, &read);
}

bool ListDirectory(const EngineString& path, PathSet& paths, int32_t pathForm, const EngineString& basePath)
{
    return ListInto(path, 0, false, paths, pathForm, basePath);
}

bool ListDirectoryWithOptions(const EngineString& path, int32_t options, PathSet& paths, int32_t pathForm,
                              const EngineString& basePath)
{
    return ListInto(path, options, false, paths, pathForm, basePath);
}

bool ListDirectoryRecursive(const EngineString& path, PathSet& paths, int32_t pathForm, const EngineString& basePath)
{
    return ListInto(path, 0, true, paths, pathForm, basePath);
}

EngineString GetCurrentDirectory()
{
    return FileSystem::GetCurrentDirectory();
}

void SetCurrentDirectory(const EngineString& path)
{
    FileSystem::SetCurrentDirectory(path);
}

void ResetCurrentDirectory()
{
    FileSystem::SetCurrentDirectory(EngineString());
}

void SetApplicationPath(const EngineString& path)
{
    FileSystem::SetApplicationPath(path);
}

EngineString GetApplicationPath()
{
    return FileSystem::GetApplicationPath();
}

EngineString GetApplicationFolder()
{
    return RemoveLastPathComponent(GetApplicationPath());
}

EngineString GetDataFolder()
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->GetDataFolder() : EngineString();
}

EngineString GetManagedFolder()
{
    return JoinPath(GetDataFolder(), EngineString("Managed"));
}

EngineString GetUserConfigFolder()
{
    return GetHomeConfigFolder();
}

EngineString GetUserDataFolder()
{
    return GetHomeConfigFolder();
}

EngineString GetUserCachesFolder()
{
    return GetHomeCachesFolder();
}

EngineString ResolveSymbolicLink(const EngineString& path)
{
    if (path.empty())
        return path;
    const FileSystemEntry entry(path);
    if (!entry.IsSymbolicLink())
        return path;
    FileSystemEntry resolved;
    if (!entry.ResolveLink(resolved))
        return path;
    return EngineString(resolved.GetPath());
}
