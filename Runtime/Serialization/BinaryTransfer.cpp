#include "Runtime/Serialization/BinaryTransfer.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
size_t PaddingToFour(size_t offset)
{
    return (4 - (offset & 3)) & 3;
}
} // namespace

bool IsStoredLengthAcceptable(int32_t length, size_t bytesLeft)
{
    if (length >= 0 && static_cast<size_t>(length) <= bytesLeft)
        return true;
    EngineString message =
        PrintfToString("Serialized string length %d does not fit the %zu bytes left in the stream", length, bytesLeft);
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
    return false;
}

void BinaryWriteTransfer::Write(const void* data, size_t size)
{
    if (m_Failed)
        return;
    if (!m_Writer.Write(data, size))
        m_Failed = true;
}

void BinaryWriteTransfer::TransferString(const char* text, size_t length)
{
    const int32_t storedLength = static_cast<int32_t>(length);
    Transfer(storedLength);
    Write(text, length);
    Align();
}

void BinaryWriteTransfer::Align()
{
    static const uint8_t kZeros[4] = {};
    Write(kZeros, PaddingToFour(m_Writer.GetPosition() - m_Start));
}

bool BinaryReadTransfer::ReadDirect(void* destination, size_t size)
{
    if (m_Reader.Read(destination, size))
        return true;
    m_Failed = true;
    return false;
}

bool BinaryReadTransfer::TransferString(EngineString& output)
{
    int32_t length = 0;
    if (!Transfer(length))
        return false;
    if (!IsStoredLengthAcceptable(length, m_Reader.GetBytesLeft()))
    {
        m_Failed = true;
        return false;
    }
    EngineString text(kMemString);
    char* characters = text.resize(static_cast<size_t>(length)) ? text.GetMutableData() : nullptr;
    if (characters == nullptr || !ReadDirect(characters, static_cast<size_t>(length)))
    {
        m_Failed = true;
        return false;
    }
    output = static_cast<EngineString&&>(text);
    Align();
    return true;
}

void BinaryReadTransfer::Align()
{
    const size_t padding = PaddingToFour(m_Reader.GetPosition() - m_Start);
    if (!m_Reader.Skip(padding))
        m_Reader.SetPosition(m_Reader.GetSize());
}
