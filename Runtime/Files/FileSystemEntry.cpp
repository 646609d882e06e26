#include "Runtime/Files/FileSystemEntry.h"

#include <cstring>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

FileSystemEntry::FileSystemEntry() : m_Path(kMemFile), m_Handler(nullptr), m_Accessor(nullptr) {}

FileSystemEntry::FileSystemEntry(const EngineString& path) : FileSystemEntry()
{
    Set(path);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other) : FileSystemEntry()
{
    *this = other;
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    if (this == &other)
        return *this;
    Release();
    m_Accessor = other.m_Accessor;
    m_PathWasCut = other.m_PathWasCut;
    m_Error = kFileErrorNone;
    Bind(other.m_Path, other.m_Handler);
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    Release();
}

void FileSystemEntry::Set(const EngineString& path)
{
    Release();
    // The handler is found on the caller's text, before cutting and conversion.
    FileSystemHandler* handler = GetFileSystem().FindHandler(path);
    const size_t kept = path.size() < kMaxEnginePathLength ? path.size() : kMaxEnginePathLength;
    char text[kMaxEnginePathLength + 1];
    for (size_t i = 0; i < kept; ++i)
        text[i] = path.c_str()[i] == '\\' ? '/' : path.c_str()[i];
    text[kept] = '\0';
    const EngineString normalised(text, kept, kMemFile);
    m_PathWasCut = kept < path.size();
    m_Error = kFileErrorNone;
    Bind(normalised, handler);
}

void FileSystemEntry::Bind(const EngineString& path, FileSystemHandler* handler)
{
    m_Path = path;
    m_Handler = handler;
    if (m_Handler != nullptr)
        m_Handler->OnBind(*this);
}

void FileSystemEntry::SetBoundPath(const EngineString& path)
{
    const size_t kept = path.size() < kMaxEnginePathLength ? path.size() : kMaxEnginePathLength;
    m_Path = EngineString(path.c_str(), kept, kMemFile);
}

void FileSystemEntry::Release()
{
    if (m_Handler != nullptr)
        m_Handler->OnRelease(*this);
    m_Handler = nullptr;
    m_Accessor = nullptr;
}

bool FileSystemEntry::Exists() const
{
    return m_Handler != nullptr && m_Handler->Exists(*this);
}
bool FileSystemEntry::IsDirectory() const
{
    return m_Handler != nullptr && m_Handler->IsDirectory(*this);
}
bool FileSystemEntry::IsSymbolicLink() const
{
    return m_Handler != nullptr && m_Handler->IsSymbolicLink(*this);
}
bool FileSystemEntry::IsReadOnly() const
{
    return m_Handler != nullptr && m_Handler->IsReadOnly(*this);
}
DateTime FileSystemEntry::GetLastModificationTime() const
{
    return m_Handler != nullptr ? m_Handler->GetLastModificationTime(*this) : DateTime();
}
bool FileSystemEntry::Touch() const
{
    return m_Handler != nullptr && m_Handler->Touch(*this);
}
bool FileSystemEntry::RefuseCutPath() const
{
    if (!m_PathWasCut)
        return false;
    m_Error = kFileErrorFailure;
    return true;
}

bool FileSystemEntry::CreateDirectory() const
{
    return m_Handler != nullptr && !RefuseCutPath() && m_Handler->CreateDirectory(*this);
}
bool FileSystemEntry::CreateEmptyFile() const
{
    return m_Handler != nullptr && !RefuseCutPath() && m_Handler->CreateEmptyFile(*this);
}
bool FileSystemEntry::Delete(bool recursive) const
{
    if (RefuseCutPath())
        return false;
    return m_Handler != nullptr && m_Handler->Delete(*this, recursive);
}
uint64_t FileSystemEntry::Size() const
{
    return m_Handler != nullptr ? m_Handler->Size(*this) : 0;
}
bool FileSystemEntry::SetFlags(int32_t mask, int32_t values) const
{
    return m_Handler != nullptr && m_Handler->SetFlags(*this, mask, values);
}
bool FileSystemEntry::IsMarked() const
{
    return m_Handler != nullptr && m_Handler->IsMarked(*this);
}
bool FileSystemEntry::IsInUse() const
{
    return m_Handler != nullptr && m_Handler->IsInUse(*this);
}

bool FileSystemEntry::RealPath(FileSystemEntry& resolved) const
{
    if (m_Handler == nullptr)
        return false;
    EngineString path;
    if (!m_Handler->RealPath(*this, path))
        return false;
    resolved.Set(path);
    return true;
}

bool FileSystemEntry::Lock(int32_t mode, OpenFileAccess* access) const
{
    if (RefuseCutPath())
        return false;
    if (m_Handler == nullptr)
        return false;
    if (access != nullptr)
    {
        if (mode == kFileUnlock)
        {
            // Unlocking releases the lock and closes the descriptor.
            if (!access->IsOpen() || !access->Lock(kFileUnlock))
                return false;
            return access->Close();
        }
        // Read-write, creating the file, as a lock needs a descriptor of its own.
        if (!access->IsOpen() && !access->Open(*this, 2, 1))
            return false;
        if (access->Lock(mode))
            return true;
        // Never waits: a refused lock leaves the entry closed.
        access->Close();
        return false;
    }
    // Without an access the lock cannot outlive the call; only unlocking succeeds.
    return mode == kFileUnlock;
}

namespace
{
void LogMoveError(const char* format, const FileSystemEntry& from, const FileSystemEntry& to, const char* third)
{
    const EngineString message = PrintfToString(format, from.Path().c_str(), to.Path().c_str(), third);
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

const char* const kCleanupFailed = "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.";
const char* const kRollbackFailed = "Error while rolling data back after failed file move operation from '%s' to "
                                    "'%s'. Backup is located at '%s'";

bool SameBackend(const FileSystemEntry& a, const FileSystemEntry& b)
{
    return a.GetHandler() == b.GetHandler() && a.GetAccessor() == b.GetAccessor();
}

// A plain move inside one handler; across handlers the source records error 10.
bool HandlerMove(const FileSystemEntry& from, const FileSystemEntry& to)
{
    if (!SameBackend(from, to))
    {
        from.SetError(kFileErrorNotSameDevice);
        return false;
    }
    return from.GetHandler()->Rename(from, to);
}

bool CopyFileData(const FileSystemEntry& from, const FileSystemEntry& to)
{
    OpenFileAccess source;
    OpenFileAccess target;
    if (!source.Open(from, kFileRead, 0) || !target.Open(to, kFileWrite, 0))
        return false;
    const uint64_t size = source.Size();
    if (size == 0)
        return true;
    const uint64_t bufferSize = size < 65536 ? size : 65536;
    void* buffer = AllocateMemory(static_cast<size_t>(bufferSize), 16, kMemTempAlloc);
    if (buffer == nullptr)
        return false;
    uint64_t total = 0;
    bool writeFailed = false;
    for (;;)
    {
        uint64_t read = 0;
        if (!source.Read(bufferSize, buffer, &read) || read == 0)
            break;
        uint64_t written = 0;
        if (!target.Write(read, buffer, &written) || written != read)
        {
            writeFailed = true;
            break;
        }
        total += written;
        if (total == size)
            break;
    }
    FreeMemory(buffer, kMemTempAlloc);
    if (writeFailed)
        return false;
    return target.Close() && total == size;
}

const char* LastNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}
} // namespace

bool FileSystemEntry::CopyTo(FileSystemEntry& to, int32_t flags)
{
    if (m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    if (RefuseCutPath() || to.RefuseCutPath())
        return false;
    if ((flags & kFileMoveReplaceDestination) != 0)
        to.m_Handler->Delete(to, true);
    if (IsDirectory())
    {
        FileEntryInfoList items;
        m_Handler->Enumerate(*this, items, false, 0);
        to.m_Handler->CreateDirectory(to);
        bool copied = true;
        for (uint64_t i = 0; i < items.count && copied; ++i)
        {
            FileSystemEntry item(EngineString(items[i].path));
            EngineString targetPath(to.m_Path);
            targetPath += "/";
            targetPath += LastNameOf(items[i].path);
            FileSystemEntry target(targetPath);
            copied = item.CopyTo(target, flags);
        }
        FreeEnumerationResult(items);
        return copied;
    }
    if ((flags & kFileCopySkipExisting) != 0 && to.m_Handler->Exists(to))
        return true;
    return CopyFileData(*this, to);
}

bool FileSystemEntry::MoveByCopy(FileSystemEntry& to, int32_t flags)
{
    if (!CopyTo(to, flags))
    {
        if (!to.Delete(true))
            LogMoveError(kCleanupFailed, *this, to, "");
        return false;
    }
    if (m_Handler == nullptr || !IsDirectory())
    {
        if (Delete(false))
            return true;
        if (!to.Delete(false))
            LogMoveError(kCleanupFailed, *this, to, "");
        return false;
    }

    // The source folder steps aside first, so that a failed delete can be rolled back.
    FileSystemEntry backup(AppendPathExtension(m_Path, EngineString("tmp")));
    FileSystemEntry* doomed = &backup;
    if (!HandlerMove(*this, backup))
    {
        if (m_Error != kFileErrorNotSameDevice && m_Error != kFileErrorNotSupported)
        {
            if (!to.Delete(true))
                LogMoveError(kCleanupFailed, *this, to, "");
            return false;
        }
        doomed = this;
    }
    if (doomed->Delete(true))
        return true;
    m_Error = doomed->GetError();
    FileSystemEntry source(m_Path);
    if (!to.CopyTo(source, kFileCopySkipExisting))
        LogMoveError(kRollbackFailed, *this, to, to.Path().c_str());
    return false;
}

bool FileSystemEntry::Move(FileSystemEntry& to, int32_t flags)
{
    if (m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    if (RefuseCutPath() || to.RefuseCutPath())
        return false;
    if (HandlerMove(*this, to))
        return true;
    // Only another device or an unsupported move is cured by copying.
    if (m_Error != kFileErrorNotSameDevice && m_Error != kFileErrorNotSupported)
        return false;

    if ((flags & kFileMoveKeepBackup) != 0 && (flags & kFileMoveReplaceDestination) == 0 && to.Exists())
    {
        FileSystemEntry backup(AppendPathExtension(to.m_Path, EngineString("bak")));
        if (!SameBackend(to, backup))
        {
            to.m_Error = kFileErrorNotSameDevice;
            return false;
        }
        if (!to.m_Handler->Rename(to, backup))
            return false;
        backup.SetFlags(11, 3);
        if (MoveByCopy(to, flags))
        {
            if (!backup.Delete(true))
                LogMoveError("Unable to delete backup after file move operation from '%s' to '%s'.", *this, to, "");
            return true;
        }
        if (!HandlerMove(backup, to))
            LogMoveError(kRollbackFailed, *this, to, backup.Path().c_str());
        return false;
    }
    return MoveByCopy(to, flags);
}
