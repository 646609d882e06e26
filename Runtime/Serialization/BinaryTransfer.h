#pragma once
// The stream visitors: fields in declaration order as little-endian bytes,
// no names, padding only where a transfer function aligns. Arrays, strings
// and typeless data are an Int32 count, the elements, then padding to 4.
// The swapping forms reverse every value of more than one byte.
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/CachedStream.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/StreamingInfo.h"
#include "Runtime/Serialization/TransferTraits.h"
#include "Runtime/Serialization/TransferVisitor.h"

// The fewest stream bytes one value of T can take; a stored count is checked
// against the bytes left with it before anything is allocated.
template<class T> constexpr uint64_t MinimumStreamSize()
{
    if constexpr (TransferScalar<T>)
        return sizeof(typename ScalarStorage<T>::Type);
    else if constexpr (IsTransferString<T> || IsDynamicArrayType<T>::value)
        return 4;
    else if constexpr (TransferPPtr<T>)
        return 12;
    else if constexpr (std::is_same_v<T, StreamingInfo>)
        return 12;
    else
        return 1;
}

// Sizes an array to count elements, new ones value-initialised; on a refused
// allocation the array keeps fewer (the caller compares the size).
template<class A> void ResizeTransferArray(A& array, size_t count)
{
    using Element = typename IsDynamicArrayType<A>::Element;
    if constexpr (std::is_arithmetic_v<Element>)
    {
        array.ResizeInitialized(count);
    }
    else if constexpr (std::is_trivially_copyable_v<Element> && std::is_trivially_default_constructible_v<Element>)
    {
        const size_t old = array.size();
        if (!array.resize_uninitialized(count))
            return;
        for (size_t i = old; i < count; ++i)
            ::new (static_cast<void*>(array.data() + i)) Element{};
    }
    else
    {
        static_assert(std::is_copy_assignable_v<Element>, "array elements are made by copying a default element");
        while (array.size() > count)
            array.pop_back();
        if (count > array.size() && !array.reserve(count))
            return;
        while (array.size() < count)
        {
            if (!array.push_back(Element{}))
                return;
        }
    }
}

template<class Derived, bool kSwap> class BinaryWriteTransferBase : public TransferVisitor
{
public:
    BinaryWriteTransferBase(uint32_t flags, int32_t targetSelection0 = -2, int32_t targetSelection1 = 0,
                            int32_t value = 0)
        : TransferVisitor(flags), m_TargetSelection{targetSelection0, targetSelection1}, m_Value(value)
    {
    }
    BinaryWriteTransferBase(uint32_t flags, const CachedStreamWriter& writer) : BinaryWriteTransferBase(flags)
    {
        m_Writer = writer;
    }

    CachedStreamWriter& GetCachedWriter() { return m_Writer; }
    bool IsWriting() const { return true; }

    template<class T> void TransferBasicData(const T& value)
    {
        if constexpr (kSwap && sizeof(T) > 1)
        {
            T swapped = value;
            SwapEndianBytes(swapped);
            m_Writer.WriteValue(swapped);
        }
        else
        {
            m_Writer.WriteValue(value);
        }
    }

    // The container's stored name matters only to type trees.
    template<class T> void TransferContainer(T& data, const char* name, const char*, TransferMetaFlags metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        if constexpr (TransferScalar<T>)
        {
            TransferBasicData(static_cast<typename ScalarStorage<T>::Type>(data));
        }
        else if constexpr (IsTransferString<T>)
        {
            TransferCount(static_cast<int32_t>(data.size()));
            m_Writer.WriteLarge(data.c_str(), data.size());
            Align();
        }
        else if constexpr (IsDynamicArrayType<T>::value)
        {
            using Element = typename IsDynamicArrayType<T>::Element;
            TransferCount(static_cast<int32_t>(data.size()));
            if constexpr (std::is_arithmetic_v<Element> && (!kSwap || sizeof(Element) == 1))
            {
                m_Writer.WriteLarge(data.data(), data.size() * sizeof(Element));
            }
            else
            {
                for (Element& element : data)
                    Transfer(element, "data");
            }
            Align();
        }
        else if constexpr (TransferPPtr<T>)
        {
            int32_t fileID = 0;
            int64_t pathID = 0;
            InstanceIDToStoredPPtr(data.GetInstanceID(), *this, fileID, pathID);
            TransferBasicData(fileID);
            TransferBasicData(pathID);
        }
        else if constexpr (std::is_same_v<T, StreamingInfo>)
        {
            TransferStreamingInfo(0, name, &data, nullptr, 0);
        }
        else
        {
            static_assert(TransferStructure<T, Derived>, "the field's type has no transfer function");
            data.Transfer(static_cast<Derived&>(*this));
        }
    }

    void Align() { m_Writer.Align(); }
    void TransferTypelessDataSize(const int32_t* size, const char*, TransferMetaFlags) { TransferCount(*size); }
    void TransferTypelessData(uint32_t size, const void* data, TransferMetaFlags)
    {
        if (size != 0 && data != nullptr)
            m_Writer.WriteLarge(data, size);
        Align();
    }
    void TransferStreamingInfo(int32_t, const char*, StreamingInfo* info, const void*, uint32_t)
    {
        TransferBasicData(info->offset);
        TransferBasicData(info->size);
        TransferCount(static_cast<int32_t>(info->path.size()));
        for (size_t i = 0; i < info->path.size(); ++i)
        {
            const char c = info->path[i];
            m_Writer.Write1Byte(&c);
        }
        Align();
    }

    const int32_t* GetTargetSelection() const { return m_TargetSelection; }
    int32_t GetTargetValue() const { return m_Value; }

protected:
    void TransferCount(int32_t count) { TransferBasicData(count); }

    CachedStreamWriter m_Writer;
    int32_t m_TargetSelection[2];
    int32_t m_Value;
};

template<class Derived, bool kSwap> class BinaryReadTransferBase : public TransferVisitor
{
public:
    explicit BinaryReadTransferBase(uint32_t flags, MemoryLabel label = kMemDefault) : TransferVisitor(flags, label) {}

    CachedStreamReader& GetCachedReader() { return m_Reader; }
    bool IsReading() const { return true; }

    template<class T> void TransferBasicData(T& value)
    {
        m_Reader.ReadValue(value);
        if constexpr (kSwap && sizeof(T) > 1)
            SwapEndianBytes(value);
    }

    void ReadDirect(void* dst, int32_t n)
    {
        if (n > 0)
            m_Reader.ReadDirect(dst, static_cast<uint64_t>(n));
    }

    // The container's stored name matters only to type trees.
    template<class T> void TransferContainer(T& data, const char* name, const char*, TransferMetaFlags metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any non-zero stored byte is true: a bool never holds another value.
            uint8_t stored = 0;
            m_Reader.ReadValue(stored);
            data = stored != 0;
        }
        else if constexpr (TransferScalar<T>)
        {
            typename ScalarStorage<T>::Type stored{};
            TransferBasicData(stored);
            data = static_cast<T>(stored);
        }
        else if constexpr (IsTransferString<T>)
        {
            const int32_t count = ReadCount(1);
            if (!data.resize(static_cast<size_t>(count)))
                return;
            if (count > 0)
            {
                if constexpr (kSwap)
                {
                    char* chars = data.GetMutableData();
                    for (int32_t i = 0; i < count; ++i)
                        m_Reader.Read1Byte(chars + i);
                }
                else
                {
                    m_Reader.ReadDirect(data.GetMutableData(), static_cast<uint64_t>(count));
                }
            }
            Align();
        }
        else if constexpr (IsDynamicArrayType<T>::value)
        {
            using Element = typename IsDynamicArrayType<T>::Element;
            const int32_t count = ReadCount(MinimumStreamSize<Element>());
            ResizeArray(data, static_cast<size_t>(count));
            if (data.size() != static_cast<size_t>(count))
                return;
            if constexpr (std::is_arithmetic_v<Element> && !std::is_same_v<Element, bool> &&
                          (!kSwap || sizeof(Element) == 1))
            {
                if (count > 0)
                    m_Reader.ReadDirect(data.data(), static_cast<uint64_t>(count) * sizeof(Element));
            }
            else
            {
                for (Element& element : data)
                    Transfer(element, "data");
            }
            Align();
        }
        else if constexpr (TransferPPtr<T>)
        {
            int32_t fileID = 0;
            int64_t pathID = 0;
            TransferBasicData(fileID);
            TransferBasicData(pathID);
            data.SetInstanceID(StoredPPtrToInstanceID(fileID, pathID, *this));
        }
        else if constexpr (std::is_same_v<T, StreamingInfo>)
        {
            TransferStreamingInfo(0, name, &data, nullptr, 0);
        }
        else
        {
            static_assert(TransferStructure<T, Derived>, "the field's type has no transfer function");
            data.Transfer(static_cast<Derived&>(*this));
        }
    }

    void Align() { m_Reader.Align(); }
    void TransferTypelessDataSize(int32_t* size, const char*, TransferMetaFlags) { *size = ReadCount(1); }
    void TransferTypelessData(uint32_t size, void* data, TransferMetaFlags)
    {
        if (size == 0)
            return;
        if (data != nullptr)
            m_Reader.ReadDirect(data, size);
        else
            m_Reader.Skip(size);
        Align();
    }
    void TransferStreamingInfo(int32_t, const char*, StreamingInfo* info, void*, uint32_t)
    {
        TransferBasicData(info->offset);
        TransferBasicData(info->size);
        Transfer(info->path, "path");
    }

    // A stored count checked against the bytes left in the range: a count that
    // cannot fit is the corrupted-data report and 0, before any allocation.
    int32_t ReadCount(uint64_t elementSize)
    {
        int32_t count = 0;
        TransferBasicData(count);
        // Once a read has failed the reader no longer moves, so the bytes left
        // never shrink: a later count could size one array after another.
        if (count < 0 || m_Reader.IsOutOfBounds() ||
            static_cast<uint64_t>(count) * elementSize > m_Reader.GetBytesLeftInRange())
        {
            if (count != 0)
                m_Reader.RefuseStoredCount();
            return 0;
        }
        return count;
    }

protected:
    template<class A> void ResizeArray(A& array, size_t count) { ResizeTransferArray(array, count); }

    CachedStreamReader m_Reader;
};

class BinaryWriteTransfer : public BinaryWriteTransferBase<BinaryWriteTransfer, false>
{
public:
    using BinaryWriteTransferBase::BinaryWriteTransferBase;
};

class BinaryReadTransfer : public BinaryReadTransferBase<BinaryReadTransfer, false>
{
public:
    using BinaryReadTransferBase::BinaryReadTransferBase;
};

class SwappedBinaryWriteTransfer : public BinaryWriteTransferBase<SwappedBinaryWriteTransfer, true>
{
public:
    using BinaryWriteTransferBase::BinaryWriteTransferBase;
};

class SwappedBinaryReadTransfer : public BinaryReadTransferBase<SwappedBinaryReadTransfer, true>
{
public:
    using BinaryReadTransferBase::BinaryReadTransferBase;
};
