#include "Runtime/Files/LocalFileSystemBackend.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include "Platform/Linux/UserFolders.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandlerHelpers.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
PlayerDataFolderFunction g_PlayerDataFolderFunction = nullptr;

// The descriptor of an open entry, -1 without one.
int DescriptorOf(const FileSystemEntry& entry)
{
    const int* data = static_cast<const int*>(entry.GetOpenData());
    return data != nullptr ? *data : -1;
}

bool StatOf(const FileSystemEntry& entry, struct stat& status)
{
    return entry.GetPath()[0] != '\0' && stat(entry.GetPath(), &status) == 0;
}

bool LinkStatOf(const FileSystemEntry& entry, struct stat& status)
{
    return entry.GetPath()[0] != '\0' && lstat(entry.GetPath(), &status) == 0;
}

int OpenRetrying(const char* path, int flags)
{
    int descriptor;
    do
        descriptor = open(path, flags | O_CLOEXEC, 0666);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

off_t SeekRetrying(int descriptor, off_t offset, int whence)
{
    off_t result;
    do
        result = lseek(descriptor, offset, whence);
    while (result < 0 && errno == EINTR);
    return result;
}

int FlockRetrying(int descriptor, int operation)
{
    int result;
    do
        result = flock(descriptor, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// Whether the enumeration filter leaves the item out.
bool IsFilteredOut(const char* name, bool isFolder, bool hidden, uint32_t filter)
{
    if (filter == 0)
        return false;
    if ((!isFolder && hidden && (filter & 0x02) != 0) || (isFolder && hidden && (filter & 0x04) != 0) ||
        (!isFolder && !hidden && (filter & 0x08) != 0) || (isFolder && !hidden && (filter & 0x10) != 0))
        return true;
    return IsLeftOutByNameFilter(name, isFolder, filter);
}

bool EnumerateFolder(const char* path, FileEntryInfoList& out, bool recursive, uint32_t filter)
{
    DIR* folder = opendir(path);
    if (folder == nullptr)
        return false;
    const size_t pathLength = std::strlen(path);
    const bool hasSeparator = pathLength > 0 && path[pathLength - 1] == '/';
    char item[kEnginePathBufferSize];
    bool ok = true;
    while (dirent* child = readdir(folder))
    {
        const char* name = child->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const size_t nameLength = std::strlen(name);
        const size_t fullLength = pathLength + (hasSeparator ? 0 : 1) + nameLength;
        // A cut path would name another item: such an item is left out.
        if (fullLength > kMaxEnginePathLength)
            continue;
        std::memcpy(item, path, pathLength);
        size_t place = pathLength;
        if (!hasSeparator)
            item[place++] = '/';
        std::memcpy(item + place, name, nameLength + 1);
        struct stat status;
        const bool found = stat(item, &status) == 0;
        const bool isFolder = found && S_ISDIR(status.st_mode);
        struct stat linkStatus;
        const bool isLink = lstat(item, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        const bool hidden = name[0] == '.';
        if (IsFilteredOut(name, isFolder, hidden, filter))
            continue;
        const DateTime time =
            found ? DateTime::FromUnixSeconds(static_cast<uint64_t>(status.st_mtim.tv_sec)) : DateTime();
        ok = out.Append(item, time, isFolder, isLink, hidden) && ok;
        if (recursive && isFolder && !EnumerateFolder(item, out, true, filter))
        {
            closedir(folder);
            return false;
        }
    }
    closedir(folder);
    return ok;
}
} // namespace

void SetPlayerDataFolderFunction(PlayerDataFolderFunction function)
{
    g_PlayerDataFolderFunction = function;
}

LocalFileSystemBackend::LocalFileSystemBackend(MemoryLabel label) : m_HomeFolder(label) {}

// File access.

bool LocalFileSystemBackend::Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags)
{
    (void)flags;
    int* data = static_cast<int*>(entry.GetOpenData());
    if (data == nullptr)
    {
        data = static_cast<int*>(AllocateMemory(sizeof(int), alignof(int), kMemFile));
        if (data == nullptr)
        {
            entry.SetError(kFileErrorFailure);
            return false;
        }
        *data = -1;
    }
    else if (*data >= 0)
    {
        close(*data);
        *data = -1;
    }
    entry.SetOpenData(data);
    entry.SetHandler(this);
    entry.SetAccessor(this);

    const char* path = entry.GetPath();
    int descriptor;
    errno = 0;
    switch (mode)
    {
    case kFileWrite:
        descriptor = OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC);
        break;
    case kFileReadWrite:
        descriptor = OpenRetrying(path, O_RDWR);
        if (descriptor < 0)
            descriptor = OpenRetrying(path, O_RDWR | O_CREAT | O_TRUNC);
        break;
    case kFileAppend:
        descriptor = OpenRetrying(path, O_WRONLY | O_CREAT | O_APPEND);
        break;
    default:
        descriptor = OpenRetrying(path, O_RDONLY);
        break;
    }
    *data = descriptor;
    if (descriptor < 0)
    {
        entry.SetError(FileErrorFromErrno(errno));
        return false;
    }
    entry.SetError(kFileErrorNone);
    if (mode == kFileAppend)
        SeekRetrying(descriptor, 0, SEEK_END);
    return true;
}

bool LocalFileSystemBackend::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const int descriptor = DescriptorOf(entry);
    if (descriptor < 0)
        return false;
    ssize_t got;
    errno = 0;
    do
        got = read(descriptor, buffer, static_cast<size_t>(size));
    while (got < 0 && errno == EINTR);
    if (got > 0)
    {
        if (bytesRead != nullptr)
            *bytesRead = static_cast<uint64_t>(got);
        return true;
    }
    // The end of the file reads nothing, which is a failed read.
    if (bytesRead != nullptr)
        *bytesRead = 0;
    entry.SetError(FileErrorFromErrno(got < 0 ? errno : 0));
    return false;
}

bool LocalFileSystemBackend::Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    const int descriptor = DescriptorOf(entry);
    if (descriptor < 0)
        return false;
    ssize_t put;
    do
        put = write(descriptor, data, static_cast<size_t>(size));
    while (put < 0 && errno == EINTR);
    if (put < 0)
    {
        if (bytesWritten != nullptr)
            *bytesWritten = 0;
        entry.SetError(FileErrorFromErrno(errno));
        return false;
    }
    // A short write is the caller's to see; nothing loops here.
    if (bytesWritten != nullptr)
        *bytesWritten = static_cast<uint64_t>(put);
    return true;
}

bool LocalFileSystemBackend::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                    uint64_t* bytesRead)
{
    if (!Seek(entry, static_cast<int64_t>(position), kFileOriginBegin))
        return false;
    return Read(entry, size, buffer, bytesRead);
}

bool LocalFileSystemBackend::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                                     uint64_t* bytesWritten)
{
    if (!Seek(entry, static_cast<int64_t>(position), kFileOriginBegin))
        return false;
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemBackend::Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin)
{
    const int descriptor = DescriptorOf(entry);
    if (descriptor < 0)
        return false;
    const int whence = origin == kFileOriginCurrent ? SEEK_CUR : origin == kFileOriginEnd ? SEEK_END : SEEK_SET;
    return SeekRetrying(descriptor, static_cast<off_t>(offset), whence) >= 0;
}

int64_t LocalFileSystemBackend::Position(FileSystemEntry& entry)
{
    const int descriptor = DescriptorOf(entry);
    if (descriptor < 0)
        return 0;
    return static_cast<int64_t>(SeekRetrying(descriptor, 0, SEEK_CUR));
}

bool LocalFileSystemBackend::Close(FileSystemEntry& entry)
{
    int* data = static_cast<int*>(entry.GetOpenData());
    if (data == nullptr)
        return true;
    const int descriptor = *data;
    FreeMemory(data, kMemFile);
    entry.SetOpenData(nullptr);
    if (descriptor < 0)
        return true;
    entry.SetError(kFileErrorNone);
    // Not retried on EINTR: the descriptor is released either way on Linux,
    // and a second close could hit a descriptor another thread just opened.
    if (close(descriptor) == 0 || errno == EINTR)
        return true;
    entry.SetError(FileErrorFromErrno(errno));
    return false;
}

bool LocalFileSystemBackend::SetLength(FileSystemEntry& entry, uint64_t length)
{
    if (DescriptorOf(entry) < 0)
        return false;
    return truncate(entry.GetPath(), static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemBackend::Size(FileSystemEntry& entry)
{
    struct stat status;
    return StatOf(entry, status) ? static_cast<uint64_t>(status.st_size) : 0;
}

// Path rules.

bool LocalFileSystemBackend::OwnsPath(const char* path)
{
    (void)path;
    return true;
}

bool LocalFileSystemBackend::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

EngineString LocalFileSystemBackend::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    if (IsAbsolutePath(path))
        return EngineString(path);
    if (path[0] == '~')
    {
        EngineString result(GetHomeFolder());
        result += path + 1;
        return result;
    }
    return JoinPath(FileSystem::GetCurrentDirectory(), EngineString(path));
}

const EngineString& LocalFileSystemBackend::GetHomeFolder()
{
    if (!m_HomeFolder.empty())
        return m_HomeFolder;
    const char* home = std::getenv("HOME");
    if (home == nullptr)
    {
        const passwd* account = getpwuid(getuid());
        home = account != nullptr ? account->pw_dir : nullptr;
    }
    if (home != nullptr)
        m_HomeFolder = home;
    return m_HomeFolder;
}

void LocalFileSystemBackend::Bind(FileSystemEntry& entry)
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetBoundPath(CorrectPathCase(entry.GetPath()).c_str());
}

void LocalFileSystemBackend::Unbind(FileSystemEntry& entry)
{
    (void)entry;
}

bool LocalFileSystemBackend::GetParentPath(const char* path, EngineString& parent)
{
    if (path == nullptr)
        return false;
    // Only the separators matter: find the last one, '\\' counting as '/'.
    size_t length = std::strlen(path);
    while (length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\'))
        --length;
    if (length == 0)
        return false;
    size_t slash = length;
    while (slash > 0 && path[slash - 1] != '/' && path[slash - 1] != '\\')
        --slash;
    if (slash == 0)
        return false;
    EngineString text(path, slash - 1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text.c_str()[i] == '\\')
            text.GetMutableData()[i] = '/';
    }
    parent = text;
    return true;
}

const char* LocalFileSystemBackend::GetFileName(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}

// Path operations.

bool LocalFileSystemBackend::Exists(const FileSystemEntry& entry)
{
    return entry.GetPath()[0] != '\0' && access(entry.GetPath(), F_OK) == 0;
}

bool LocalFileSystemBackend::IsDirectory(const FileSystemEntry& entry)
{
    struct stat status;
    return StatOf(entry, status) && S_ISDIR(status.st_mode);
}

bool LocalFileSystemBackend::IsSymbolicLink(const FileSystemEntry& entry)
{
    struct stat status;
    return LinkStatOf(entry, status) && S_ISLNK(status.st_mode);
}

bool LocalFileSystemBackend::IsReadOnly(const FileSystemEntry& entry)
{
    struct stat status;
    return LinkStatOf(entry, status) && (status.st_mode & S_IWUSR) == 0;
}

bool LocalFileSystemBackend::IsMarked(const FileSystemEntry& entry)
{
    (void)entry;
    return false;
}

bool LocalFileSystemBackend::SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    (void)entry;
    (void)mask;
    (void)values;
    return true;
}

bool LocalFileSystemBackend::GetExtendedInfo(const FileSystemEntry& entry, FileExtendedInfo& info)
{
    (void)entry;
    (void)info;
    return false;
}

bool LocalFileSystemBackend::DeleteTree(const FileSystemEntry& entry)
{
    (void)entry;
    return false;
}

DateTime LocalFileSystemBackend::GetLastModificationTime(const FileSystemEntry& entry)
{
    struct stat status;
    if (!StatOf(entry, status))
        return DateTime();
    return DateTime::FromUnixSeconds(static_cast<uint64_t>(status.st_mtim.tv_sec));
}

bool LocalFileSystemBackend::CreateEmptyFile(const FileSystemEntry& entry)
{
    if (entry.GetPath()[0] == '\0' || Exists(entry))
        return false;
    FILE* file = std::fopen(entry.GetPath(), "w");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

bool LocalFileSystemBackend::CreateDirectory(const FileSystemEntry& entry)
{
    return entry.GetPath()[0] != '\0' && mkdir(entry.GetPath(), 0755) == 0;
}

bool LocalFileSystemBackend::Touch(const FileSystemEntry& entry)
{
    return entry.GetPath()[0] != '\0' && utime(entry.GetPath(), nullptr) == 0;
}

bool LocalFileSystemBackend::SetReadOnly(const FileSystemEntry& entry, bool readOnly)
{
    struct stat status;
    if (!LinkStatOf(entry, status))
        return false;
    const mode_t mode = readOnly ? (status.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (status.st_mode | S_IWUSR);
    return chmod(entry.GetPath(), mode & 07777) == 0;
}

bool LocalFileSystemBackend::ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target)
{
    char buffer[4096];
    if (entry.GetPath()[0] == '\0' || realpath(entry.GetPath(), buffer) == nullptr)
        return false;
    target.Set(buffer);
    return true;
}

bool LocalFileSystemBackend::ExistsUnless(const FileSystemEntry& entry, bool option)
{
    return !option && Exists(entry);
}

bool LocalFileSystemBackend::Move(const FileSystemEntry& from, const FileSystemEntry& to)
{
    const EngineString source = ToAbsolutePath(from.GetPath());
    const EngineString target = ToAbsolutePath(to.GetPath());
    errno = 0;
    const bool moved = rename(source.c_str(), target.c_str()) == 0;
    // Another device answers 10, which movers take as "copy instead".
    from.SetError(moved ? kFileErrorNone : FileErrorFromErrno(errno));
    return moved;
}

bool LocalFileSystemBackend::Copy(const FileSystemEntry& from, const FileSystemEntry& to)
{
    OpenFileAccess source;
    OpenFileAccess target;
    if (!source.OpenPath(from.GetPath(), kFileRead, 0) || !target.OpenPath(to.GetPath(), kFileWrite, 0))
        return false;
    return CopyOpenFile(source, target);
}

bool LocalFileSystemBackend::Delete(const FileSystemEntry& entry, bool recursive)
{
    if (IsDirectory(entry))
    {
        // A link to a folder is removed itself, never the folder it points to.
        const bool isLink = IsSymbolicLink(entry);
        if (!isLink)
        {
            if (recursive)
            {
                FileEntryInfoList items(kMemFile);
                EnumerateFolder(entry.GetPath(), items, false, 0);
                for (uint64_t i = 0; i < items.size(); ++i)
                {
                    const FileSystemEntry item(items[i].path);
                    item.Delete(true);
                }
            }
            return rmdir(entry.GetPath()) == 0;
        }
    }
    return entry.GetPath()[0] != '\0' && unlink(entry.GetPath()) == 0;
}

bool LocalFileSystemBackend::Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive,
                                       uint64_t* context, uint32_t filter)
{
    (void)context;
    return entry.GetPath()[0] != '\0' && EnumerateFolder(entry.GetPath(), out, recursive, filter);
}

bool LocalFileSystemBackend::Lock(FileSystemEntry& entry, int32_t mode)
{
    if (mode == kFileUnlock)
    {
        const int descriptor = DescriptorOf(entry);
        if (descriptor < 0 || FlockRetrying(descriptor, LOCK_UN) != 0)
            return false;
        return Close(entry);
    }
    // A lock needs a descriptor of its own: read-write, created when missing.
    if (DescriptorOf(entry) < 0 && !Open(entry, kFileReadWrite, 1))
    {
        Close(entry);
        return false;
    }
    if (FlockRetrying(DescriptorOf(entry), mode | LOCK_NB) == 0)
        return true;
    // Never waits: a refused lock leaves the entry closed.
    Close(entry);
    return false;
}

bool LocalFileSystemBackend::IsInUse(const FileSystemEntry& entry)
{
    struct stat status;
    if (!StatOf(entry, status))
        return false;
    if (S_ISDIR(status.st_mode))
    {
        FileEntryInfoList items(kMemFile);
        EnumerateFolder(entry.GetPath(), items, false, 0);
        for (uint64_t i = 0; i < items.size(); ++i)
        {
            if (FileSystemEntry(items[i].path).IsInUse())
                return true;
        }
        return false;
    }
    if (!S_ISREG(status.st_mode))
        return false;
    OpenFileAccess probe;
    if (!probe.Open(entry, kFileRead, 0))
        return true;
    const int descriptor = DescriptorOf(probe.GetEntry());
    const bool refused = FlockRetrying(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!refused)
        FlockRetrying(descriptor, LOCK_UN);
    probe.Close();
    return refused;
}

// Local operations.

EngineString LocalFileSystemBackend::GetApplicationPath()
{
    return FileSystem::GetApplicationPath();
}

EngineString LocalFileSystemBackend::GetApplicationFolder()
{
    return RemoveLastPathComponent(GetApplicationPath());
}

EngineString LocalFileSystemBackend::GetManagedFolder()
{
    return JoinPath(GetDataFolder(), EngineString("Managed"));
}

EngineString LocalFileSystemBackend::GetDataFolder()
{
    if (g_PlayerDataFolderFunction != nullptr)
        return g_PlayerDataFolderFunction();
    EngineString folder = GetApplicationPath();
    folder += "_Data";
    return folder;
}

EngineString LocalFileSystemBackend::GetExecutablePath()
{
    return GetApplicationPath();
}

EngineString LocalFileSystemBackend::GetUserCacheFolder()
{
    return ::GetUserCacheFolder();
}

EngineString LocalFileSystemBackend::GetUserDataFolder()
{
    return GetUserDataFolderFromEnvironment();
}

EngineString LocalFileSystemBackend::GetUserConfigFolder()
{
    return GetUserConfigFolderFromEnvironment();
}

EngineString LocalFileSystemBackend::GetLastErrorText()
{
    return EngineString();
}

bool LocalFileSystemBackend::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    struct statvfs status;
    if (statvfs(path, &status) != 0)
    {
        LogPrintf("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    bytes = static_cast<uint64_t>(status.f_bavail) * static_cast<uint64_t>(status.f_frsize);
    return true;
}

EngineString CorrectPathCase(const char* path)
{
    EngineString result(kMemFile);
    const char* text = path != nullptr ? path : "";
    const size_t length = std::strlen(text);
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

int32_t FileErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return kFileErrorNone;
    case EPERM:
    case EACCES:
        return kFileErrorAccessDenied;
    case ENOENT:
        return kFileErrorNotFound;
    case EXDEV:
        return kFileErrorNotSameDevice;
    default:
        return kFileErrorFailure;
    }
}
