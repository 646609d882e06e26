#include "Runtime/Files/LocalFileSystemHandler.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
bool StatOf(const FileSystemEntry& entry, struct stat& status)
{
    return !entry.Path().empty() && stat(entry.Path().c_str(), &status) == 0;
}

bool LinkStatOf(const EngineString& path, struct stat& status)
{
    return !path.empty() && lstat(path.c_str(), &status) == 0;
}

bool IsFileLockedElsewhere(const char* path)
{
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!locked)
        flock(descriptor, LOCK_UN);
    close(descriptor);
    return locked;
}

// Contents first; a folder reached through a symbolic link is not entered.
bool DeleteRecursively(const EngineString& path)
{
    struct stat status;
    if (!LinkStatOf(path, status))
        return false;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str()) == 0;
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
    bool ok = true;
    while (dirent* child = readdir(folder))
    {
        const EngineString name(child->d_name);
        if (name == "." || name == "..")
            continue;
        ok = DeleteRecursively(JoinPath(path, name)) && ok;
    }
    closedir(folder);
    return rmdir(path.c_str()) == 0 && ok;
}

bool EndsWithNoCase(const EngineString& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text.c_str()[text.size() - length + i])) != suffix[i])
            return false;
    }
    return true;
}

// Whether the enumeration filter leaves the item out.
bool IsFilteredOut(const EngineString& name, bool isFolder, int32_t filter)
{
    if (filter == 0)
        return false;
    const bool hidden = !name.empty() && name.c_str()[0] == '.';
    if (!isFolder && hidden && (filter & 0x02) != 0)
        return true;
    if (isFolder && hidden && (filter & 0x04) != 0)
        return true;
    if (!isFolder && !hidden && (filter & 0x08) != 0)
        return true;
    if (isFolder && !hidden && (filter & 0x10) != 0)
        return true;
    if ((filter & 0x20) != 0 &&
        (hidden || (name.size() == 3 && EndsWithNoCase(name, "cvs")) || EndsWithNoCase(name, "~")))
        return true;
    return (filter & 0x40) != 0 && !isFolder && EndsWithNoCase(name, ".tmp");
}

bool EnumerateFolder(const EngineString& path, FileEntryInfoList& result, bool recursive, int32_t filter)
{
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
    bool ok = true;
    while (dirent* child = readdir(folder))
    {
        const EngineString name(child->d_name);
        if (name == "." || name == "..")
            continue;
        const EngineString childPath = JoinPath(path, name);
        struct stat status;
        // A cut path would name another item: such an item is left out.
        if (childPath.size() > kMaxEnginePathLength)
            continue;
        const bool isFolder = LinkStatOf(childPath, status) && S_ISDIR(status.st_mode);
        if (IsFilteredOut(name, isFolder, filter))
            continue;
        ok = AppendEnumerationEntry(result, childPath.c_str(), isFolder) && ok;
        if (recursive && isFolder)
            EnumerateFolder(childPath, result, true, filter);
    }
    closedir(folder);
    return ok;
}
} // namespace

bool LocalFileSystemHandler::IsAbsolutePath(const EngineString& path) const
{
    return !path.empty() && path[0] == '/';
}

EngineString LocalFileSystemHandler::ToAbsolutePath(const EngineString& path) const
{
    if (IsAbsolutePath(path))
        return path;
    if (!path.empty() && path[0] == '~')
    {
        const char* home = getenv("HOME");
        EngineString result(home != nullptr ? home : "");
        result.append(path.c_str() + 1, path.size() - 1);
        return result;
    }
    return JoinPath(GetFileSystem().GetCurrentDirectory(), path);
}

bool LocalFileSystemHandler::Exists(const FileSystemEntry& entry) const
{
    return !entry.Path().empty() && access(entry.Path().c_str(), F_OK) == 0;
}

bool LocalFileSystemHandler::IsDirectory(const FileSystemEntry& entry) const
{
    struct stat status;
    return StatOf(entry, status) && S_ISDIR(status.st_mode);
}

bool LocalFileSystemHandler::IsSymbolicLink(const FileSystemEntry& entry) const
{
    struct stat status;
    return LinkStatOf(entry.Path(), status) && S_ISLNK(status.st_mode);
}

bool LocalFileSystemHandler::IsReadOnly(const FileSystemEntry& entry) const
{
    struct stat status;
    return LinkStatOf(entry.Path(), status) && (status.st_mode & S_IWUSR) == 0;
}

DateTime LocalFileSystemHandler::GetLastModificationTime(const FileSystemEntry& entry) const
{
    struct stat status;
    if (!StatOf(entry, status))
        return DateTime();
    return DateTime::FromUnixSeconds(static_cast<uint64_t>(status.st_mtim.tv_sec));
}

bool LocalFileSystemHandler::Touch(const FileSystemEntry& entry) const
{
    return !entry.Path().empty() && utimes(entry.Path().c_str(), nullptr) == 0;
}

bool LocalFileSystemHandler::CreateDirectory(const FileSystemEntry& entry) const
{
    return !entry.Path().empty() && mkdir(entry.Path().c_str(), 0755) == 0;
}

bool LocalFileSystemHandler::CreateEmptyFile(const FileSystemEntry& entry) const
{
    struct stat status;
    if (entry.Path().empty() || LinkStatOf(entry.Path(), status))
        return false;
    const int descriptor = open(entry.Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

bool LocalFileSystemHandler::Delete(const FileSystemEntry& entry, bool recursive) const
{
    struct stat status;
    if (!LinkStatOf(entry.Path(), status))
        return false;
    if (!S_ISDIR(status.st_mode))
        return unlink(entry.Path().c_str()) == 0;
    if (recursive)
        return DeleteRecursively(entry.Path());
    return rmdir(entry.Path().c_str()) == 0;
}

uint64_t LocalFileSystemHandler::Size(const FileSystemEntry& entry) const
{
    struct stat status;
    return StatOf(entry, status) ? static_cast<uint64_t>(status.st_size) : 0;
}

bool LocalFileSystemHandler::SetFlags(const FileSystemEntry& entry, int32_t mask, int32_t values) const
{
    (void)entry;
    (void)mask;
    (void)values;
    return true;
}

bool LocalFileSystemHandler::IsMarked(const FileSystemEntry& entry) const
{
    (void)entry;
    return false;
}

bool LocalFileSystemHandler::IsInUse(const FileSystemEntry& entry) const
{
    struct stat status;
    if (!StatOf(entry, status))
        return false;
    if (!S_ISDIR(status.st_mode))
        return IsFileLockedElsewhere(entry.Path().c_str());
    FileEntryInfoList contents;
    bool inUse = false;
    if (EnumerateFolder(entry.Path(), contents, true, 0))
        for (uint64_t i = 0; i < contents.count && !inUse; ++i)
            inUse = !contents[i].isDirectory && IsFileLockedElsewhere(contents[i].path);
    FreeEnumerationResult(contents);
    return inUse;
}

bool LocalFileSystemHandler::RealPath(const FileSystemEntry& entry, EngineString& resolved) const
{
    char buffer[PATH_MAX];
    if (entry.Path().empty() || realpath(entry.Path().c_str(), buffer) == nullptr)
        return false;
    resolved = EngineString(buffer);
    return true;
}

bool LocalFileSystemHandler::Rename(const FileSystemEntry& from, const FileSystemEntry& to) const
{
    if (from.WasPathCut() || to.WasPathCut())
    {
        from.SetError(kFileErrorFailure);
        return false;
    }
    const bool moved =
        !from.Path().empty() && !to.Path().empty() && rename(from.Path().c_str(), to.Path().c_str()) == 0;
    // Another device answers 10, which movers take as "copy instead".
    from.SetError(moved ? kFileErrorNone : FileErrorFromErrno(errno));
    return moved;
}

bool LocalFileSystemHandler::GetAvailableDiskSpace(const EngineString& path, uint64_t& bytes) const
{
    struct statvfs status;
    if (statvfs(path.c_str(), &status) != 0)
    {
        LogPrintf("statvfs failed with errno=%d; path was %s\n", errno, path.c_str());
        return false;
    }
    bytes = static_cast<uint64_t>(status.f_bavail) * static_cast<uint64_t>(status.f_frsize);
    return true;
}

EngineString CorrectPathCase(const EngineString& path)
{
    EngineString result(kMemFile);
    const char* text = path.c_str();
    const size_t length = path.size();
    size_t place = 0;
    if (length == 0)
        return result;
    if (text[0] == '/')
    {
        result = "/";
        while (place < length && text[place] == '/')
            ++place;
        if (place == length)
            return result;
    }
    bool first = true;
    while (place < length)
    {
        size_t end = place;
        while (end < length && text[end] != '/')
            ++end;
        const size_t componentLength = end - place;
        DIR* folder = opendir(result.empty() ? "." : result.c_str());
        bool matched = false;
        if (folder != nullptr)
        {
            while (dirent* item = readdir(folder))
            {
                if (std::strlen(item->d_name) == componentLength &&
                    CompareNoCaseN(item->d_name, text + place, componentLength) == 0)
                {
                    if (!first && result.c_str()[result.size() - 1] != '/')
                        result += "/";
                    result += item->d_name;
                    matched = true;
                    break;
                }
            }
            closedir(folder);
        }
        if (!matched)
        {
            if (!first && result.c_str()[result.size() - 1] != '/')
                result += "/";
            result.append(text + place, length - place);
            return result;
        }
        first = false;
        place = end;
        // Trailing separators are dropped.
        while (place < length && text[place] == '/')
            ++place;
    }
    return result;
}

void LocalFileSystemHandler::OnBind(FileSystemEntry& entry)
{
    entry.SetBoundPath(CorrectPathCase(entry.Path()));
}

int32_t FileErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return kFileErrorNone;
    case EPERM:
        return kFileErrorAccessDenied;
    case ENOENT:
        return kFileErrorNotFound;
    case EACCES:
        return kFileErrorAccessDenied;
    case EXDEV:
        return kFileErrorNotSameDevice;
    default:
        return kFileErrorFailure;
    }
}

bool LocalFileSystemHandler::Enumerate(const FileSystemEntry& entry, FileEntryInfoList& result, bool recursive,
                                       int32_t options) const
{
    return !entry.Path().empty() && EnumerateFolder(entry.Path(), result, recursive, options);
}

bool LocalFileSystemHandler::Open(const FileSystemEntry& entry, int32_t mode, FileHandle& handle) const
{
    int flags;
    switch (mode)
    {
    case 0:
        flags = O_RDONLY;
        break;
    case 1:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case 2:
        flags = O_RDWR | O_CREAT;
        break;
    case 3:
        flags = O_WRONLY | O_CREAT;
        break;
    default:
        return false;
    }
    if (entry.Path().empty())
        return false;
    const int descriptor = open(entry.Path().c_str(), flags | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode))
    {
        close(descriptor);
        return false;
    }
    handle.value = descriptor;
    return true;
}

bool LocalFileSystemHandler::Close(FileHandle& handle) const
{
    if (handle.value < 0)
        return true;
    const bool ok = close(static_cast<int>(handle.value)) == 0;
    handle.value = -1;
    return ok;
}

bool LocalFileSystemHandler::Read(FileHandle& handle, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t& read) const
{
    read = 0;
    char* out = static_cast<char*>(buffer);
    while (read < size)
    {
        const ssize_t got =
            pread(static_cast<int>(handle.value), out + read, size - read, static_cast<off_t>(position + read));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        read += static_cast<uint64_t>(got);
    }
    // At the end of the file nothing is read, which is a failed read.
    return read > 0 || size == 0;
}

bool LocalFileSystemHandler::Write(FileHandle& handle, uint64_t position, uint64_t size, const void* data,
                                   uint64_t& written) const
{
    written = 0;
    const char* in = static_cast<const char*>(data);
    while (written < size)
    {
        const ssize_t put = pwrite(static_cast<int>(handle.value), in + written, size - written,
                                   static_cast<off_t>(position + written));
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<uint64_t>(put);
    }
    return true;
}

bool LocalFileSystemHandler::SetLength(FileHandle& handle, uint64_t length) const
{
    return ftruncate(static_cast<int>(handle.value), static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemHandler::Size(const FileHandle& handle) const
{
    struct stat status;
    return fstat(static_cast<int>(handle.value), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

bool LocalFileSystemHandler::Lock(FileHandle& handle, int32_t mode) const
{
    int operation;
    if (mode == kFileUnlock)
        operation = LOCK_UN;
    else if (mode == kFileLockShared)
        operation = LOCK_SH | LOCK_NB;
    else
        operation = LOCK_EX | LOCK_NB;
    return flock(static_cast<int>(handle.value), operation) == 0;
}
