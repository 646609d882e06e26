#include "Runtime/Files/StreamFileAccess.h"

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/StreamFile.h"
#include "Runtime/Memory/MemoryManager.h"

StreamFileAccess::StreamFileAccess(StreamFile* file, MemoryLabel label, bool owning)
    : m_File(file), m_Label(label), m_FileLabel(label), m_Owning(owning)
{
}

bool StreamFileAccess::Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags)
{
    (void)mode;
    (void)flags;
    entry.SetOpenData(m_File);
    return true;
}

bool StreamFileAccess::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                              uint64_t* bytesRead)
{
    (void)entry;
    return m_File != nullptr && m_File->ReadAt(position, size, buffer, bytesRead);
}

bool StreamFileAccess::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    (void)entry;
    return m_File != nullptr && m_File->Read(size, buffer, bytesRead);
}

bool StreamFileAccess::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                               uint64_t* bytesWritten)
{
    (void)entry;
    return m_File != nullptr && m_File->WriteAt(position, size, data, bytesWritten);
}

bool StreamFileAccess::Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    (void)entry;
    return m_File != nullptr && m_File->Write(size, data, bytesWritten);
}

bool StreamFileAccess::Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin)
{
    (void)entry;
    return m_File != nullptr && m_File->Seek(offset, origin);
}

int64_t StreamFileAccess::Position(FileSystemEntry& entry)
{
    (void)entry;
    return m_File != nullptr ? static_cast<int64_t>(m_File->Position()) : 0;
}

bool StreamFileAccess::SetLength(FileSystemEntry& entry, uint64_t length)
{
    (void)entry;
    return m_File != nullptr && m_File->SetLength(length);
}

uint64_t StreamFileAccess::Size(FileSystemEntry& entry)
{
    (void)entry;
    return m_File != nullptr ? m_File->Size() : 0;
}

bool StreamFileAccess::Close(FileSystemEntry& entry)
{
    bool result = true;
    if (m_Owning && m_File != nullptr)
    {
        result = m_File->Close();
        DeleteLabelled(m_File, m_FileLabel);
    }
    m_File = nullptr;
    entry.SetAccessor(nullptr);
    entry.SetOpenData(nullptr);
    DeleteLabelled(this, m_Label);
    return result;
}
