#include "Runtime/Files/ManagedStream/ManagedStreamFile.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandlerHelpers.h"
#include "Runtime/Files/ManagedStream/ManagedStreamCalls.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Every managed call runs attached to the creator's domain.
class DomainAttachment
{
public:
    DomainAttachment(ManagedStreamCalls& calls, MonoDomain* domain) : m_Calls(calls)
    {
        m_Calls.AttachThread(domain);
    }
    ~DomainAttachment() { m_Calls.DetachThread(); }
    DomainAttachment(const DomainAttachment&) = delete;
    DomainAttachment& operator=(const DomainAttachment&) = delete;

private:
    ManagedStreamCalls& m_Calls;
};
} // namespace

ManagedStreamFile::ManagedStreamFile(ManagedObjectRef stream, ManagedHandle streamHandle, MonoDomain* domain,
                                     int32_t bufferSize, ManagedStreamCalls& calls)
    : m_Calls(calls), m_Stream(stream), m_StreamHandle(streamHandle),
      m_BufferSize(bufferSize > 0 ? bufferSize : kManagedStreamDefaultBufferSize), m_Domain(domain)
{
}

ManagedStreamFile::~ManagedStreamFile()
{
    Close();
}

bool ManagedStreamFile::IsOpen()
{
    return m_StreamHandle.handle != -1;
}

bool ManagedStreamFile::Close()
{
    FreeManagedHandle(m_StreamHandle);
    FreeManagedHandle(m_ReadBufferHandle);
    m_Stream = nullptr;
    m_ReadBuffer = nullptr;
    m_Window = nullptr;
    m_WindowLength = 0;
    return true;
}

bool ManagedStreamFile::EnsureReadBuffer()
{
    if (m_ReadBufferHandle.handle != -1)
        return true;
    ManagedArrayRef array = m_Calls.NewByteArray(m_BufferSize);
    if (array != nullptr)
        NewStrongManagedHandle(m_ReadBufferHandle, reinterpret_cast<ScriptingWrapper*>(array));
    if (m_ReadBufferHandle.handle == -1)
    {
        const EngineString text = PrintfToString("ManagedStreamFile: failed to allocate managed read buffer %dKB %dB",
                                                 m_BufferSize / 1024, m_BufferSize);
        ReportFileError(text.c_str());
        return false;
    }
    m_ReadBuffer = array;
    return true;
}

uint64_t ManagedStreamFile::ReadWindow(int32_t count)
{
    if (!IsOpen() || !m_Calls.HasReadMethod())
    {
        ReportFileError("ManagedStreamFile: Stream Read method is not valid");
        return 0;
    }
    if (!EnsureReadBuffer() || count == 0)
        return 0;
    DomainAttachment attachment(m_Calls, m_Domain);
    int32_t result = 0;
    if (!m_Calls.Read(m_ReadBuffer, 0, count, m_Stream, &result))
        return 0;
    if (result > count)
    {
        const EngineString text = PrintfToString(
            "ManagedStreamFile: stream Read returned more bytes read %d than requested %d", result, count);
        ReportFileError(text.c_str());
        return 0;
    }
    // A negative count would wrap the window's length: it is no data, like 0.
    if (result <= 0)
        return 0;
    // The strong handle pins the array, so its elements stay where they are.
    m_Window = static_cast<const uint8_t*>(ManagedArrayElementAddress(m_ReadBuffer, 0, 1));
    return static_cast<uint64_t>(result);
}

bool ManagedStreamFile::SeekStream(int64_t offset, int32_t origin, int64_t& newPosition)
{
    if (!IsOpen() || !m_Calls.HasSeekMethod())
    {
        ReportFileError("ManagedStreamFile: Stream Seek method is not valid");
        return false;
    }
    DomainAttachment attachment(m_Calls, m_Domain);
    newPosition = -1;
    return m_Calls.Seek(offset, origin, m_Stream, &newPosition);
}

uint64_t ManagedStreamFile::StreamLength()
{
    if (!IsOpen() || !m_Calls.HasLengthMethod())
    {
        ReportFileError("ManagedStreamFile: Stream Size method is not valid");
        return 0;
    }
    DomainAttachment attachment(m_Calls, m_Domain);
    int64_t length = -1;
    if (!m_Calls.Length(m_Stream, &length))
        return 0;
    // A length the stream did not set (or a negative one) is no length.
    return length > 0 ? static_cast<uint64_t>(length) : 0;
}

bool ManagedStreamFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (size == 0)
    {
        if (bytesRead != nullptr)
            *bytesRead = 0;
        return true;
    }
    uint8_t* output = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    for (;;)
    {
        if (m_Window != nullptr && m_WindowStart <= position && position - m_WindowStart < m_WindowLength)
        {
            const uint64_t available = m_WindowLength - (position - m_WindowStart);
            const uint64_t copied = size < available ? size : available;
            std::memcpy(output, m_Window + (position - m_WindowStart), copied);
            m_Position = position + copied;
            total += copied;
            if (copied == size)
            {
                if (bytesRead != nullptr)
                    *bytesRead = total;
                return true;
            }
            position += copied;
            output += copied;
            size -= copied;
        }
        if (m_Window == nullptr || position != m_StreamPosition)
        {
            int64_t newPosition = -1;
            if (!SeekStream(static_cast<int64_t>(position), 0, newPosition))
                break;
            m_StreamPosition = static_cast<uint64_t>(newPosition);
        }
        const uint64_t got = ReadWindow(m_BufferSize);
        if (got == 0)
            break;
        m_WindowStart = m_StreamPosition;
        m_WindowLength = got;
        m_StreamPosition += got;
    }
    m_WindowLength = 0;
    if (bytesRead != nullptr)
        *bytesRead = total;
    return total != 0;
}

bool ManagedStreamFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ManagedStreamFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool ManagedStreamFile::Write(uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool ManagedStreamFile::Seek(int64_t offset, FileOrigin origin)
{
    int64_t target;
    switch (static_cast<int32_t>(origin))
    {
    case 1:
        target = offset;
        break;
    case 2:
        target = static_cast<int64_t>(m_Position) + offset;
        break;
    case 3:
        target = static_cast<int64_t>(Size()) + offset;
        break;
    default:
        return true;
    }
    m_Position = target < 0 ? 0 : static_cast<uint64_t>(target);
    return true;
}

uint64_t ManagedStreamFile::Position()
{
    return m_Position;
}

bool ManagedStreamFile::SetLength(uint64_t)
{
    return false;
}

uint64_t ManagedStreamFile::Size()
{
    if (m_CachedSize == 0)
        m_CachedSize = StreamLength();
    return m_CachedSize;
}

bool ManagedStreamFile::IsRandomAccess()
{
    return false;
}

bool MakeManagedStreamFileEntry(FileSystemEntry& out, MemoryLabel label, ManagedObjectRef stream, MonoDomain* domain,
                                int32_t bufferSize, ManagedHandle streamHandle, ManagedStreamCalls* calls)
{
    ManagedStreamCalls& used = calls != nullptr ? *calls : GetDefaultManagedStreamCalls();
    ManagedStreamFile* file =
        new (label, 16, "", __LINE__) ManagedStreamFile(stream, streamHandle, domain, bufferSize, used);
    if (file == nullptr)
    {
        FreeManagedHandle(streamHandle);
        return false;
    }
    return MakeStreamFileEntry(out, label, file, true);
}
