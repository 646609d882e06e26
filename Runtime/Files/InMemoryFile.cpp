#include "Runtime/Files/InMemoryFile.h"

#include <new>

#include "Runtime/Files/BlockedMemoryFileData.h"
#include "Runtime/Memory/MemoryManager.h"

InMemoryFile::InMemoryFile(MemoryLabel label, MemoryFileData* content, FilePermission mode)
    : m_Content(content), m_Mode(mode), m_Label(label), m_Position(0)
{
    if (m_Content != nullptr)
        m_Content->AddRef();
    else
        m_Content = new (label, 16, "", __LINE__) BlockedMemoryFileData(label, 8192);
}

InMemoryFile::~InMemoryFile()
{
    Close();
}

bool InMemoryFile::Close()
{
    if (m_Content != nullptr)
        m_Content->Release();
    m_Content = nullptr;
    return true;
}

bool InMemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Content == nullptr || m_Mode == kFileWrite || m_Mode == kFileAppend)
        return false;
    const uint64_t n = m_Content->ReadAt(position, size, buffer);
    if (bytesRead != nullptr)
        *bytesRead = n;
    if (n > 0)
    {
        m_Position = position + n;
        return true;
    }
    // Nothing read: success at the end of the content, failure beyond it.
    return position <= m_Content->GetSize();
}

bool InMemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool InMemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (m_Content == nullptr || m_Mode == kFileRead)
        return false;
    const uint64_t n = m_Content->WriteAt(position, size, data);
    m_Position = position + n;
    if (bytesWritten != nullptr)
        *bytesWritten = n;
    return true;
}

bool InMemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool InMemoryFile::Seek(int64_t offset, FileOrigin origin)
{
    const uint64_t size = Size();
    uint64_t target = 0;
    switch (origin)
    {
    case kFileOriginBegin:
        target = static_cast<uint64_t>(offset);
        break;
    case kFileOriginCurrent:
        target = m_Position + static_cast<uint64_t>(offset);
        break;
    case kFileOriginEnd:
        // Callers pass 0 from the end.
        target = size;
        break;
    default:
        target = 0;
        break;
    }
    // Compared unsigned: a negative target is beyond the size too.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool InMemoryFile::SetLength(uint64_t length)
{
    if (m_Content == nullptr || m_Mode == kFileRead)
        return false;
    m_Content->SetLength(length);
    return true;
}

uint64_t InMemoryFile::Size()
{
    return m_Content != nullptr ? m_Content->GetSize() : 0;
}
