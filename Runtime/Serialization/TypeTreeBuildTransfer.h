#pragma once
// Turns a class's transfer function into the type tree of its current layout.
#include <cstdint>

#include "Runtime/Serialization/StreamingInfo.h"
#include "Runtime/Serialization/TransferTraits.h"
#include "Runtime/Serialization/TransferVisitor.h"
#include "Runtime/Serialization/TypeTree.h"

class TypeTreeBuildTransfer : public TransferVisitor
{
public:
    TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, void* object, int32_t objectSize);

    // The managed instance of a script object: offsets into it get bit 31.
    void SetSecondRange(void* start, int32_t size)
    {
        m_SecondRange = static_cast<const char*>(start);
        m_SecondRangeSize = size;
    }

    void BeginField(const char* name, const char* typeName, const void* data, TransferMetaFlags metaFlags);
    void EndField();
    void BeginArray(const char* name, const char* typeName, const void* data, TransferMetaFlags metaFlags);
    void EndArray();
    void SetVersion(int16_t version);
    void SetVersion(int32_t version) { SetVersion(static_cast<int16_t>(version)); }
    void Align();
    void SetByteSize(int32_t size) { m_Tree.GetNode(m_Current).m_ByteSize = size; }
    void AddMetaFlagToCurrent(TransferMetaFlags flags) { m_Tree.GetNode(m_Current).m_MetaFlag |= flags; }

    TypeTree& GetTree() { return m_Tree; }
    TypeTreeIterator GetCurrent() const { return m_Current; }

    // The named form, for every kind of field.
    template<class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = 0);

    template<class T> void TransferBasicData(T& data, const char* name, TransferMetaFlags metaFlags)
    {
        BeginField(name, ScalarTypeName<T>(), &data, metaFlags);
        SetByteSize(static_cast<int32_t>(sizeof(T)));
        EndField();
    }
    void TransferInt(const int32_t* data, const char* name, TransferMetaFlags metaFlags);
    void TransferVector3f(const void* data, const char* name, TransferMetaFlags metaFlags);
    // Inside a field that the caller opened and closes.
    void TransferColorRGBA(const void* data);
    void TransferString(const void* data, const char* name, TransferMetaFlags metaFlags);

    // containerType names the stored container ("vector", "map", "set"); the layout is the same.
    template<class T>
    void TransferSTLStyleArray(T& data, const char* name, TransferMetaFlags metaFlags,
                               const char* containerType = "vector")
    {
        using Element = typename IsDynamicArrayType<T>::Element;
        BeginField(name, containerType, &data, metaFlags);
        BeginArray("Array", "Array", &data, 0);
        Element element{};
        TransferElement(element);
        EndArray();
        Align();
        EndField();
    }

    template<class T>
    void TransferContainer(T& data, const char* name, const char* containerType, TransferMetaFlags metaFlags = 0)
    {
        TransferSTLStyleArray(data, name, metaFlags, containerType);
    }

    void TransferTypelessDataSize(const int32_t* size, const char* name, TransferMetaFlags metaFlags);
    void TransferTypelessData(uint32_t, const void*, TransferMetaFlags) {}
    void TransferStreamingInfo(int32_t kind, const char* name, StreamingInfo* info, const void* data, uint32_t size);

    bool IsWriting() const { return false; }
    bool IsReading() const { return false; }

private:
    template<class E> void TransferElement(E& element)
    {
        // The element is a temporary: it gets no byte offset.
        const void* saved = m_Object;
        m_Object = nullptr;
        const char* savedSecond = m_SecondRange;
        m_SecondRange = nullptr;
        Transfer(element, "data");
        m_Object = static_cast<const char*>(saved);
        m_SecondRange = savedSecond;
    }
    void RecordByteOffset(const TypeTreeIterator& node, const void* data);

    TypeTree& m_Tree;
    TypeTreeIterator m_Current;
    const char* m_Object;
    int32_t m_ObjectSize;
    const char* m_SecondRange = nullptr;
    int32_t m_SecondRangeSize = 0;
    int32_t m_NextIndex = 0;
};

template<class T> void TypeTreeBuildTransfer::Transfer(T& data, const char* name, TransferMetaFlags metaFlags)
{
    if constexpr (TransferScalar<T>)
    {
        using Stored = typename ScalarStorage<T>::Type;
        BeginField(name, ScalarTypeName<Stored>(), &data, metaFlags);
        SetByteSize(static_cast<int32_t>(sizeof(Stored)));
        EndField();
    }
    else if constexpr (IsTransferString<T>)
    {
        TransferString(&data, name, metaFlags);
    }
    else if constexpr (IsDynamicArrayType<T>::value)
    {
        TransferSTLStyleArray(data, name, metaFlags);
    }
    else if constexpr (TransferPPtr<T>)
    {
        char typeName[kPPtrTypeNameCapacity];
        BeginField(name, PPtrTypeName<T>(typeName, sizeof typeName), &data, metaFlags);
        BeginField("m_FileID", "int", nullptr, kPPtrFieldMetaFlags);
        SetByteSize(4);
        EndField();
        BeginField("m_PathID", "SInt64", nullptr, kPPtrFieldMetaFlags);
        SetByteSize(8);
        EndField();
        EndField();
    }
    else if constexpr (std::is_same_v<T, StreamingInfo>)
    {
        TransferStreamingInfo(0, name, &data, nullptr, 0);
    }
    else
    {
        static_assert(TransferStructure<T, TypeTreeBuildTransfer>, "the field's type has no transfer function");
        BeginField(name, StructureTypeName<T>(), &data, metaFlags);
        if constexpr (StructureMetaFlags<T>() != 0)
            AddMetaFlagToCurrent(StructureMetaFlags<T>());
        data.Transfer(*this);
        EndField();
    }
}
