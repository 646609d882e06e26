#pragma once
// Reads an object whose stored layout may differ from the current one: each
// field is found by name (or a registered old name) among the stored children
// of the current field; absent fields keep their values, fields stored with
// another type go through a registered conversion, and data of the other
// byte order (flag 0x200) is swapped.
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/CachedStream.h"
#include "Runtime/Serialization/StreamingInfo.h"
#include "Runtime/Serialization/TransferTraits.h"
#include "Runtime/Serialization/TransferVisitor.h"
#include "Runtime/Serialization/TypeTree.h"

class FieldRenameRegistry;
class SafeReadTransfer;

using ConversionFunction = bool (*)(void* destination, SafeReadTransfer& transfer);

enum SafeReadFieldResult : int32_t
{
    kSafeReadTypeDiffers = -1,
    kSafeReadFieldAbsent = 0,
    kSafeReadFieldPresent = 1,
    kSafeReadFieldFixedSize = 2,
};

class SafeReadTransfer : public TransferVisitor
{
public:
    SafeReadTransfer();
    SafeReadTransfer(const SafeReadTransfer&) = delete;
    SafeReadTransfer& operator=(const SafeReadTransfer&) = delete;

    // Gives the embedded reader, which the caller binds with InitRead to
    // [basePosition, basePosition + size).
    CachedStreamReader& Init(const TypeTreeIterator& storedRoot, uint64_t basePosition, uint64_t size, uint32_t flags,
                             MemoryLabel label);
    CachedStreamReader& GetCachedReader() { return m_Reader; }
    void SetRenames(const FieldRenameRegistry* renames) { m_Renames = renames; }

    int32_t BeginField(const char* name, const char* typeName, ConversionFunction* converter, bool asStructure);
    void EndField();
    bool BeginArray(const char* name, const char* typeName, int32_t* count);
    void EndArray();

    void SetVersion(int32_t version);
    bool StoredVersionIsCurrent() const;
    bool StoredVersionEquals(int32_t version) const;
    bool StoredVersionAtMost(int32_t version) const;
    void SetCurrentTypeName(const char* typeName);
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }
    bool IsReading() const { return true; }

    // The stored field that the innermost open entry designates.
    TypeTreeIterator GetCurrentNode() const;
    uint64_t GetCurrentBytePosition() const;
    void SetCurrentBytePosition(uint64_t position);
    // Where the next child lookup of the innermost entry starts.
    TypeTreeIterator GetCachedChild() const;
    // Sets the element index of the innermost array (for fixed-size reads).
    void SetArrayElementIndex(int32_t index);

    // Reads sizeof(T) bytes at the current entry's position, swapped with 0x200.
    template<class T> void ReadStoredValue(T& value)
    {
        m_Reader.PlaceCursor(GetCurrentBytePosition());
        m_Reader.ReadValue(value);
        if constexpr (sizeof(T) > 1)
        {
            if (ConvertEndianess())
                SwapEndianBytes(value);
        }
    }

    template<class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = 0);
    // An array stored under another container name ("map", "set").
    template<class T>
    void TransferContainer(T& data, const char* name, const char* containerType, TransferMetaFlags metaFlags = 0)
    {
        (void)metaFlags;
        ConversionFunction converter = nullptr;
        if (BeginField(name, containerType, &converter, true) == kSafeReadFieldAbsent)
            return;
        TransferArrayContents(data);
        EndField();
    }

    void TransferString(EngineString& text);
    void TransferTypelessDataSize(int32_t* size, const char* name, TransferMetaFlags metaFlags);
    void TransferTypelessData(uint32_t size, void* data, TransferMetaFlags metaFlags);
    void TransferStreamingInfo(int32_t kind, const char* name, StreamingInfo* info, void* data, uint32_t size);
    // Alignment is in the stored tree: every field is found at its position.
    void Align() {}

private:
    struct ReadEntry
    {
        TypeTreeIterator node;
        const char* declaredTypeName;
        uint64_t bytePosition;
        int32_t declaredVersion;
        uint64_t cachedBytePosition;
        TypeTreeIterator cachedChild;
    };
    struct ArrayEntry
    {
        ArrayEntry(int32_t index, int64_t position, int32_t cachedIndex)
            : elementIndex(index), cachedBytePosition(position), cachedElementIndex(cachedIndex)
        {
        }
        int32_t elementIndex;
        int64_t cachedBytePosition;
        int32_t cachedElementIndex;
    };

    template<class T> void TransferScalarField(T& data, const char* name);
    template<class A> void TransferArrayContents(A& data);
    template<class R> void TransferReference(R& data, const char* name);

    void SkipField(const TypeTreeIterator& node, uint64_t& position);
    int32_t ReadCountField();
    // Whether count elements of the open array's stored element can lie in
    // the bytes left behind its count.
    bool StoredCountFits(int32_t count) const;
    bool IsRenamed(const char* storedName, const char* declaredTypeName, const char* name) const;

    CachedStreamReader m_Reader;
    TypeTreeIterator m_StoredRoot;
    uint64_t m_BasePosition = 0;
    dynamic_array<ReadEntry> m_ReadStack;
    dynamic_array<ArrayEntry> m_ArrayStack;
    bool m_DidReadLastProperty = false;
    const FieldRenameRegistry* m_Renames = nullptr;
};

// The process-wide conversion registry, keyed by (stored, declared) type name.
void CreateConversionRegistry();
void DestroyConversionRegistry();
void RegisterConversion(const char* storedType, const char* declaredType, ConversionFunction function);
ConversionFunction FindConversion(const char* storedType, const char* declaredType);
void ClearConversions();

template<class T> void SafeReadTransfer::TransferScalarField(T& data, const char* name)
{
    using Stored = typename ScalarStorage<T>::Type;
    ConversionFunction converter = nullptr;
    const int32_t result = BeginField(name, ScalarTypeName<Stored>(), &converter, false);
    if (result == kSafeReadFieldAbsent)
        return;
    if (result == kSafeReadTypeDiffers)
    {
        if (converter != nullptr)
        {
            Stored converted = static_cast<Stored>(data);
            converter(&converted, *this);
            data = static_cast<T>(converted);
        }
    }
    else if constexpr (std::is_same_v<Stored, bool>)
    {
        uint8_t stored = 0;
        ReadStoredValue(stored);
        data = stored != 0;
    }
    else
    {
        Stored stored{};
        ReadStoredValue(stored);
        data = static_cast<T>(stored);
    }
    EndField();
}

template<class A> void SafeReadTransfer::TransferArrayContents(A& data)
{
    using Element = typename IsDynamicArrayType<A>::Element;
    int32_t count = static_cast<int32_t>(data.size());
    if (!BeginArray("Array", "Array", &count))
        return;
    // Each element takes at least its smallest stored size: a count beyond
    // the bytes left is corrupt and is refused before any allocation.
    if (!StoredCountFits(count))
    {
        m_Reader.RefuseStoredCount();
        count = 0;
    }
    ResizeTransferArray(data, static_cast<size_t>(count));
    const size_t size = data.size();
    if (size > 0)
    {
        const char* elementType = nullptr;
        char pptrName[kPPtrTypeNameCapacity];
        if constexpr (TransferScalar<Element>)
            elementType = ScalarTypeName<typename ScalarStorage<Element>::Type>();
        else if constexpr (IsTransferString<Element>)
            elementType = "string";
        else if constexpr (IsDynamicArrayType<Element>::value)
            elementType = "vector";
        else if constexpr (TransferPPtr<Element>)
            elementType = PPtrTypeName<Element>(pptrName, sizeof pptrName);
        else
            elementType = StructureTypeName<Element>();
        constexpr bool kStructure =
            !TransferScalar<Element> && !IsTransferString<Element> && !IsDynamicArrayType<Element>::value;
        ConversionFunction converter = nullptr;
        const int32_t probe = BeginField("data", elementType, &converter, kStructure);
        SetArrayElementIndex(0);
        if (probe == kSafeReadFieldFixedSize)
        {
            // Fixed-size elements lie one after another: no lookups.
            const uint64_t first = GetCurrentBytePosition();
            const int32_t elementSize = GetCurrentNode().GetNode().m_ByteSize;
            for (size_t i = 0; i < size; ++i)
            {
                SetCurrentBytePosition(first + i * static_cast<uint64_t>(elementSize));
                if constexpr (TransferScalar<Element>)
                {
                    using Stored = typename ScalarStorage<Element>::Type;
                    if constexpr (std::is_same_v<Stored, bool>)
                    {
                        uint8_t stored = 0;
                        ReadStoredValue(stored);
                        data[i] = stored != 0;
                    }
                    else
                    {
                        Stored stored{};
                        ReadStoredValue(stored);
                        data[i] = static_cast<Element>(stored);
                    }
                }
                else if constexpr (TransferPPtr<Element>)
                {
                    int32_t fileID = 0;
                    int64_t pathID = 0;
                    Transfer(fileID, "m_FileID");
                    Transfer(pathID, "m_PathID");
                    data[i].SetInstanceID(StoredPPtrToInstanceID(fileID, pathID, *this));
                }
                else if constexpr (kStructure)
                {
                    data[i].Transfer(*this);
                }
            }
            EndField();
        }
        else if (probe != kSafeReadFieldAbsent)
        {
            // No stored element answers "data" for any index: without one the
            // elements keep what they were given.
            EndField();
            for (size_t i = 0; i < size; ++i)
                Transfer(data[i], "data");
        }
    }
    EndArray();
}

template<class R> void SafeReadTransfer::TransferReference(R& data, const char* name)
{
    char typeName[kPPtrTypeNameCapacity];
    ConversionFunction converter = nullptr;
    const int32_t result = BeginField(name, PPtrTypeName<R>(typeName, sizeof typeName), &converter, true);
    if (result == kSafeReadFieldAbsent)
        return;
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
    data.SetInstanceID(StoredPPtrToInstanceID(fileID, pathID, *this));
    EndField();
}

template<class T> void SafeReadTransfer::Transfer(T& data, const char* name, TransferMetaFlags metaFlags)
{
    (void)metaFlags;
    if constexpr (TransferScalar<T>)
    {
        TransferScalarField(data, name);
    }
    else if constexpr (IsTransferString<T>)
    {
        ConversionFunction converter = nullptr;
        const int32_t result = BeginField(name, "string", &converter, false);
        if (result == kSafeReadFieldAbsent)
            return;
        if (result == kSafeReadTypeDiffers)
        {
            if (converter != nullptr)
                converter(&data, *this);
        }
        else
        {
            TransferString(data);
        }
        EndField();
    }
    else if constexpr (IsDynamicArrayType<T>::value)
    {
        ConversionFunction converter = nullptr;
        const int32_t result = BeginField(name, "vector", &converter, true);
        if (result == kSafeReadFieldAbsent)
            return;
        TransferArrayContents(data);
        EndField();
    }
    else if constexpr (TransferPPtr<T>)
    {
        TransferReference(data, name);
    }
    else if constexpr (std::is_same_v<T, StreamingInfo>)
    {
        TransferStreamingInfo(0, name, &data, nullptr, 0);
    }
    else
    {
        static_assert(TransferStructure<T, SafeReadTransfer>, "the field's type has no transfer function");
        ConversionFunction converter = nullptr;
        const int32_t result = BeginField(name, StructureTypeName<T>(), &converter, true);
        if (result == kSafeReadFieldAbsent)
            return;
        data.Transfer(*this);
        EndField();
    }
}
