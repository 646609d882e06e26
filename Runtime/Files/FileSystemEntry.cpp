#include "Runtime/Files/FileSystemEntry.h"

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Core/StringFormatting.h"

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

void FileSystemEntry::Release()
{
    if (m_Handler != nullptr)
        m_Handler->OnRelease(*this);
    m_Handler = nullptr;
    m_Accessor = nullptr;
}

bool FileSystemEntry::Exists() const { return m_Handler != nullptr && m_Handler->Exists(*this); }
bool FileSystemEntry::IsDirectory() const { return m_Handler != nullptr && m_Handler->IsDirectory(*this); }
bool FileSystemEntry::IsSymbolicLink() const { return m_Handler != nullptr && m_Handler->IsSymbolicLink(*this); }
bool FileSystemEntry::IsReadOnly() const { return m_Handler != nullptr && m_Handler->IsReadOnly(*this); }
DateTime FileSystemEntry::GetLastModificationTime() const
{
    return m_Handler != nullptr ? m_Handler->GetLastModificationTime(*this) : DateTime();
}
bool FileSystemEntry::Touch() const { return m_Handler != nullptr && m_Handler->Touch(*this); }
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
uint64_t FileSystemEntry::Size() const { return m_Handler != nullptr ? m_Handler->Size(*this) : 0; }
bool FileSystemEntry::SetFlags(int32_t mask, int32_t values) const
{
    return m_Handler != nullptr && m_Handler->SetFlags(*this, mask, values);
}
bool FileSystemEntry::IsMarked() const { return m_Handler != nullptr && m_Handler->IsMarked(*this); }
bool FileSystemEntry::IsInUse() const { return m_Handler != nullptr && m_Handler->IsInUse(*this); }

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
        if (!access->IsOpen() && !access->Open(*this, kFileRead, 0))
            return false;
        return access->Lock(mode);
    }
    // Without an access the lock cannot outlive the call; only unlocking succeeds.
    return mode == kFileUnlock;
}

namespace
{
// Copies the data across handlers, then removes the source.
bool CopyThenDelete(const FileSystemEntry& from, const FileSystemEntry& to)
{
    OpenFileAccess source;
    OpenFileAccess target;
    if (!source.Open(from, kFileRead, 0) || !target.Open(to, kFileWrite, 0))
        return false;
    char buffer[65536];
    for (;;)
    {
        uint64_t read = 0;
        if (!source.Read(sizeof(buffer), buffer, &read))
            return false;
        if (read == 0)
            break;
        uint64_t written = 0;
        if (!target.Write(read, buffer, &written) || written != read)
            return false;
    }
    source.Close();
    if (!target.Close())
        return false;
    return from.Delete(false);
}

bool MoveWithoutBackup(FileSystemEntry& from, FileSystemEntry& to)
{
    if (from.GetHandler() == nullptr || to.GetHandler() == nullptr)
        return false;
    if (from.GetHandler() == to.GetHandler())
        return from.GetHandler()->Rename(from, to);
    return CopyThenDelete(from, to);
}
} // namespace

bool FileSystemEntry::Move(FileSystemEntry& destination, int32_t flags)
{
    if (RefuseCutPath() || destination.RefuseCutPath())
        return false;
    const bool replace = (flags & kFileMoveReplace) != 0 && (flags & kFileMoveNoReplace) == 0;
    if (!replace || !destination.Exists())
        return MoveWithoutBackup(*this, destination);

    FileSystemEntry backup(AppendPathExtension(destination.Path(), EngineString("bak")));
    if (backup.Exists())
        backup.Delete(true);
    if (!MoveWithoutBackup(destination, backup))
        return false;
    if (!MoveWithoutBackup(*this, destination))
    {
        if (!MoveWithoutBackup(backup, destination))
        {
            const EngineString message = PrintfToString(
                "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is "
                "located at '%s'",
                m_Path.c_str(), destination.Path().c_str(), backup.Path().c_str());
            LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        }
        return false;
    }
    if (!backup.Delete(true))
    {
        const EngineString message =
            PrintfToString("Unable to delete backup after file move operation from '%s' to '%s'.", m_Path.c_str(),
                           destination.Path().c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
    }
    return true;
}
