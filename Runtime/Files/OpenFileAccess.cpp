#include "Runtime/Files/OpenFileAccess.h"

#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Memory/MemoryManager.h"

OpenFileAccess::OpenFileAccess() : m_IsOpen(false) {}

OpenFileAccess::~OpenFileAccess()
{
    // Accessors accept a close after a failed open or a close already made.
    if (m_IsOpen && m_Entry.GetAccessor() != nullptr)
        m_Entry.GetAccessor()->Close(m_Entry);
    // The entry's own destructor lets the handler unbind it.
}

bool OpenFileAccess::OpenPath(const char* path, FilePermission mode, uint32_t flags)
{
    const FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

bool OpenFileAccess::Open(const FileSystemEntry& entry, FilePermission mode, uint32_t flags)
{
    if (m_IsOpen && m_Entry.GetAccessor() != nullptr)
        m_Entry.GetAccessor()->Close(m_Entry);
    m_IsOpen = true;
    m_Entry = entry;
    m_Entry.SetOpenData(nullptr);
    // Writing through a cut path would write another file.
    if (mode >= kFileWrite && mode <= kFileAppend && m_Entry.RefuseCutPath())
    {
        entry.SetError(kFileErrorFailure);
        return false;
    }
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    if (accessor == nullptr)
        return false;
    const bool opened = accessor->Open(m_Entry, mode, flags);
    entry.SetError(m_Entry.GetError());
    return opened;
}

bool OpenFileAccess::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Read(m_Entry, size, buffer, bytesRead);
}

bool OpenFileAccess::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool OpenFileAccess::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Write(m_Entry, size, data, bytesWritten);
}

bool OpenFileAccess::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->WriteAt(m_Entry, position, size, data, bytesWritten);
}

bool OpenFileAccess::Seek(int64_t offset, FileOrigin origin)
{
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Seek(m_Entry, offset, origin);
}

int64_t OpenFileAccess::Position()
{
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Position(m_Entry) : 0;
}

bool OpenFileAccess::SetLength(uint64_t length)
{
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && !m_Entry.RefuseCutPath() && accessor->SetLength(m_Entry, length);
}

uint64_t OpenFileAccess::Size()
{
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Size(m_Entry) : 0;
}

bool OpenFileAccess::Close()
{
    if (!m_IsOpen)
        return true;
    FileAccessInterface* accessor = m_Entry.GetAccessor();
    return accessor == nullptr || accessor->Close(m_Entry);
}

void OpenFileAccess::TakeLockedEntry(FileSystemEntry& locked)
{
    if (m_IsOpen && m_Entry.GetAccessor() != nullptr)
        m_Entry.GetAccessor()->Close(m_Entry);
    m_Entry = locked;
    m_Entry.SetOpenData(locked.GetOpenData());
    locked.SetOpenData(nullptr);
}

bool CopyOpenFile(OpenFileAccess& source, OpenFileAccess& target)
{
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
        if (!source.Read(bufferSize, buffer, &read))
            break;
        uint64_t written = 0;
        if (!target.Write(read, buffer, &written))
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
