#include "Runtime/Files/OpenFileAccess.h"

OpenFileAccess::OpenFileAccess() : m_Position(0), m_Open(false) {}

OpenFileAccess::~OpenFileAccess()
{
    Close();
    m_Entry.Release();
}

bool OpenFileAccess::Open(const FileSystemEntry& entry, int32_t mode, int32_t flags)
{
    (void)flags;
    Close();
    m_Entry = entry;
    FileSystemHandler* handler = m_Entry.GetHandler();
    // Writing through a cut path would write another file.
    if (handler != nullptr && mode >= 1 && mode <= 3 && m_Entry.RefuseCutPath())
    {
        entry.SetError(kFileErrorFailure);
        return false;
    }
    if (handler == nullptr || !handler->Open(m_Entry, mode, m_Handle))
        return false;
    m_Open = true;
    m_Position = mode == kFileAppend ? handler->Size(m_Handle) : 0;
    return true;
}

bool OpenFileAccess::Read(uint64_t size, void* buffer, uint64_t* read)
{
    uint64_t count = 0;
    const bool ok = ReadAt(m_Position, size, buffer, &count);
    if (read != nullptr)
        *read = count;
    return ok;
}

bool OpenFileAccess::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* read)
{
    uint64_t count = 0;
    const bool ok = m_Open && m_Entry.GetHandler()->Read(m_Handle, position, size, buffer, count);
    m_Position = position + count;
    if (read != nullptr)
        *read = count;
    return ok;
}

bool OpenFileAccess::Write(uint64_t size, const void* data, uint64_t* written)
{
    return WriteAt(m_Position, size, data, written);
}

bool OpenFileAccess::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* written)
{
    uint64_t count = 0;
    const bool ok = m_Open && m_Entry.GetHandler()->Write(m_Handle, position, size, data, count);
    m_Position = position + count;
    if (written != nullptr)
        *written = count;
    return ok;
}

bool OpenFileAccess::SetLength(uint64_t length)
{
    return m_Open && !m_Entry.RefuseCutPath() && m_Entry.GetHandler()->SetLength(m_Handle, length);
}

uint64_t OpenFileAccess::Size() const
{
    return m_Open ? m_Entry.GetHandler()->Size(m_Handle) : 0;
}

bool OpenFileAccess::Lock(int32_t mode)
{
    return m_Open && m_Entry.GetHandler()->Lock(m_Handle, mode);
}

bool OpenFileAccess::Close()
{
    if (!m_Open)
        return true;
    m_Open = false;
    return m_Entry.GetHandler()->Close(m_Handle);
}
