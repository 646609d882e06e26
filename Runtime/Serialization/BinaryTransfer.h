#pragma once
// The plain stream forms of the transfer functions: values in declaration
// order, padded to 4 bytes where a transfer asks for alignment.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialization/CachedStream.h"
#include "Runtime/Serialization/TransferVisitor.h"

class EngineString;

class BinaryWriteTransfer : public TransferVisitor
{
public:
    BinaryWriteTransfer(CacheWriterBase& store, uint32_t flags)
        : TransferVisitor(flags), m_Writer(store), m_Start(m_Writer.GetPosition())
    {
    }

    template<typename T>
    requires std::is_arithmetic_v<T>
    void Transfer(const T& value) { Write(&value, sizeof(T)); }
    void Write(const void* data, size_t size);
    // Length as int32, the bytes without terminator, then alignment.
    void TransferString(const char* text, size_t length);
    void Align();

    // False once the store refused to grow; what follows is not written.
    bool IsFailed() const { return m_Failed; }
    size_t GetPosition() const { return m_Writer.GetPosition(); }

private:
    CachedStreamWriter m_Writer;
    size_t m_Start;
    bool m_Failed = false;
};

class BinaryReadTransfer : public TransferVisitor
{
public:
    BinaryReadTransfer(CachedStreamReader& reader, uint32_t flags)
        : TransferVisitor(flags), m_Reader(reader), m_Start(reader.GetPosition())
    {
    }

    template<typename T>
    requires std::is_arithmetic_v<T>
    bool Transfer(T& value) { return ReadDirect(&value, sizeof(T)); }
    // False, with the destination untouched, when the stream ends first.
    bool ReadDirect(void* destination, size_t size);
    // A length that is negative or larger than the bytes left is refused
    // before anything is allocated; the output then keeps its text.
    bool TransferString(EngineString& output);
    void Align();

    // Set by the first refused read; later reads still refuse on their own.
    bool IsFailed() const { return m_Failed; }
    CachedStreamReader& GetReader() { return m_Reader; }

private:
    CachedStreamReader& m_Reader;
    size_t m_Start;
    bool m_Failed = false;
};

// Refuses a stored length before anything is allocated for it; logs why.
bool IsStoredLengthAcceptable(int32_t length, size_t bytesLeft);
