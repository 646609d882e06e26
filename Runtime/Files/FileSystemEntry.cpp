#include "Runtime/Files/FileSystemEntry.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

FileSystemEntry::FileSystemEntry()
    : m_Handler(nullptr), m_Accessor(nullptr), m_OpenData(nullptr), m_Error(kFileErrorNone), m_PathWasCut(false)
{
    m_Path[0] = '\0';
}

FileSystemEntry::FileSystemEntry(const char* path) : FileSystemEntry()
{
    Set(path);
}

FileSystemEntry::FileSystemEntry(const EngineString& path) : FileSystemEntry()
{
    Set(path.c_str());
}

FileSystemEntry::FileSystemEntry(const char* path, FileSystemBackend* handler) : FileSystemEntry()
{
    StorePath(path, true);
    if (handler != nullptr)
        handler->Bind(*this);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other) : FileSystemEntry()
{
    *this = other;
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    if (this == &other)
        return *this;
    Unbind();
    std::memcpy(m_Path, other.m_Path, sizeof(m_Path));
    m_PathWasCut = other.m_PathWasCut;
    m_Handler = other.m_Handler;
    m_Accessor = other.m_Accessor;
    // The open data stays with the original: a copy must never close it.
    m_OpenData = nullptr;
    m_Error = kFileErrorNone;
    if (m_Handler != nullptr)
        m_Handler->Bind(*this);
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    Unbind();
}

void FileSystemEntry::StorePath(const char* path, bool convertSeparators)
{
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    const size_t kept = length < kMaxEnginePathLength ? length : kMaxEnginePathLength;
    for (size_t i = 0; i < kept; ++i)
        m_Path[i] = convertSeparators && path[i] == '\\' ? '/' : path[i];
    m_Path[kept] = '\0';
    m_PathWasCut = kept < length;
}

void FileSystemEntry::Set(const char* path)
{
    Unbind();
    m_Path[0] = '\0';
    m_OpenData = nullptr;
    m_Error = kFileErrorNone;
    if (path == nullptr)
        path = "";
    // The handler is found on the caller's text, before cutting and conversion.
    FileSystem* fileSystem = GetFileSystem();
    FileSystemBackend* handler = fileSystem != nullptr ? fileSystem->FindHandler(path) : nullptr;
    StorePath(path, true);
    if (handler != nullptr)
        handler->Bind(*this);
}

void FileSystemEntry::Set(const EngineString& path)
{
    Set(path.c_str());
}

void FileSystemEntry::Clear()
{
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_Accessor = nullptr;
    m_OpenData = nullptr;
    m_Error = kFileErrorNone;
    m_PathWasCut = false;
}

void FileSystemEntry::Unbind()
{
    if (m_Handler != nullptr)
        m_Handler->Unbind(*this);
    m_Handler = nullptr;
    m_Accessor = nullptr;
}

void FileSystemEntry::SetBoundPath(const char* path)
{
    // A cut noted by Set stays noted: the handler only respells the path.
    const bool wasCut = m_PathWasCut;
    StorePath(path, false);
    m_PathWasCut = m_PathWasCut || wasCut;
}

bool FileSystemEntry::RefuseCutPath() const
{
    if (!m_PathWasCut)
        return false;
    m_Error = kFileErrorFailure;
    return true;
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

bool FileSystemEntry::IsMarked() const
{
    return m_Handler != nullptr && m_Handler->IsMarked(*this);
}

bool FileSystemEntry::IsInUse() const
{
    return m_Handler != nullptr && m_Handler->IsInUse(*this);
}

DateTime FileSystemEntry::GetLastModificationTime() const
{
    return m_Handler != nullptr ? m_Handler->GetLastModificationTime(*this) : DateTime();
}

bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t values) const
{
    return m_Handler != nullptr && m_Handler->SetFlags(*this, mask, values);
}

bool FileSystemEntry::CreateEmptyFile() const
{
    return m_Handler != nullptr && !RefuseCutPath() && m_Handler->CreateEmptyFile(*this);
}

bool FileSystemEntry::CreateDirectory() const
{
    return m_Handler != nullptr && !RefuseCutPath() && m_Handler->CreateDirectory(*this);
}

bool FileSystemEntry::Delete(bool recursive) const
{
    return m_Handler != nullptr && !RefuseCutPath() && m_Handler->Delete(*this, recursive);
}

bool FileSystemEntry::DeleteTree() const
{
    return m_Handler != nullptr && !RefuseCutPath() && m_Handler->DeleteTree(*this);
}

bool FileSystemEntry::ResolveLink(FileSystemEntry& target) const
{
    return m_Handler != nullptr && m_Handler->ResolveLink(*this, target);
}

bool FileSystemEntry::Touch() const
{
    return m_Handler != nullptr && m_Handler->Touch(*this);
}

bool FileSystemEntry::SetReadOnly(bool readOnly) const
{
    return m_Handler != nullptr && m_Handler->SetReadOnly(*this, readOnly);
}

bool FileSystemEntry::GetParent(FileSystemEntry& parent) const
{
    if (m_Handler == nullptr)
        return false;
    EngineString path(kMemFile);
    if (!m_Handler->GetParentPath(m_Path, path))
        return false;
    parent.Set(path.c_str());
    return true;
}

uint64_t FileSystemEntry::Size()
{
    return m_Handler != nullptr && m_Accessor != nullptr ? m_Accessor->Size(*this) : 0;
}

bool FileSystemEntry::Lock(int32_t mode, OpenFileAccess* holder)
{
    if (m_Handler == nullptr || RefuseCutPath())
        return false;
    if (!m_Handler->Lock(*this, mode))
        return false;
    if (holder != nullptr)
        holder->TakeLockedEntry(*this);
    return true;
}

namespace
{
void LogMoveError(const char* format, const FileSystemEntry& from, const FileSystemEntry& to, const char* third)
{
    const EngineString message = PrintfToString(format, from.GetPath(), to.GetPath(), third);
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
    return from.GetHandler()->Move(from, to);
}

bool IsCuredByCopy(int32_t error)
{
    return error == kFileErrorNotSameDevice || error == kFileErrorNotSupported;
}

bool CopyFileData(const FileSystemEntry& from, const FileSystemEntry& to)
{
    OpenFileAccess source;
    OpenFileAccess target;
    if (!source.Open(from, kFileRead, 0) || !target.Open(to, kFileWrite, 0))
        return false;
    return CopyOpenFile(source, target);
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

bool FileSystemEntry::CopyTo(FileSystemEntry& to, uint32_t flags)
{
    if (m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    if (RefuseCutPath() || to.RefuseCutPath())
        return false;
    if ((flags & kFileMoveReplaceDestination) != 0)
        to.m_Handler->Delete(to, true);
    if (IsDirectory())
    {
        FileEntryInfoList items(kMemFile);
        uint64_t context = 0;
        m_Handler->Enumerate(*this, items, false, &context, 0);
        to.m_Handler->CreateDirectory(to);
        bool copied = true;
        for (uint64_t i = 0; i < items.size() && copied; ++i)
        {
            FileSystemEntry item(items[i].path);
            EngineString targetPath(to.m_Path);
            targetPath += "/";
            targetPath += LastNameOf(items[i].path);
            FileSystemEntry target(targetPath.c_str());
            copied = item.CopyTo(target, flags);
        }
        return copied;
    }
    if ((flags & kFileCopySkipExisting) != 0 && to.m_Handler->Exists(to))
        return true;
    if (SameBackend(*this, to))
        return m_Handler->Copy(*this, to);
    return CopyFileData(*this, to);
}

bool FileSystemEntry::MoveByCopy(FileSystemEntry& to, uint32_t flags)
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
    const EngineString backupPath = AppendPathExtension(EngineString(m_Path), EngineString("tmp"));
    FileSystemEntry backup(backupPath.c_str());
    FileSystemEntry* doomed = &backup;
    if (!HandlerMove(*this, backup))
    {
        if (!IsCuredByCopy(m_Error))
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
        LogMoveError(kRollbackFailed, *this, to, to.GetPath());
    return false;
}

bool FileSystemEntry::Move(FileSystemEntry& to, uint32_t flags)
{
    if (m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    if (RefuseCutPath() || to.RefuseCutPath())
        return false;
    if (HandlerMove(*this, to))
        return true;
    // Only another device or an unsupported move is cured by copying.
    if (!IsCuredByCopy(m_Error))
        return false;

    if ((flags & kFileMoveKeepBackup) != 0 && (flags & kFileMoveReplaceDestination) == 0 && to.Exists())
    {
        const EngineString backupPath = AppendPathExtension(EngineString(to.m_Path), EngineString("bak"));
        FileSystemEntry backup(backupPath.c_str());
        if (!SameBackend(to, backup))
        {
            to.m_Error = kFileErrorNotSameDevice;
            return false;
        }
        if (!to.m_Handler->Move(to, backup))
            return false;
        backup.SetFlags(11, 3);
        if (MoveByCopy(to, flags))
        {
            if (!backup.Delete(true))
                LogMoveError("Unable to delete backup after file move operation from '%s' to '%s'.", *this, to, "");
            return true;
        }
        if (!HandlerMove(backup, to))
            LogMoveError(kRollbackFailed, *this, to, backup.GetPath());
        return false;
    }
    return MoveByCopy(to, flags);
}
