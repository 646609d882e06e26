#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

TypeTreeBuildTransfer::TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, void* object, int32_t objectSize)
    : TransferVisitor(flags), m_Tree(tree), m_Object(static_cast<const char*>(object)), m_ObjectSize(objectSize)
{
}

void TypeTreeBuildTransfer::RecordByteOffset(const TypeTreeIterator& node, const void* data)
{
    if (m_Object == nullptr || data == nullptr)
        return;
    const char* address = static_cast<const char*>(data);
    const int64_t d = address - m_Object;
    if (d >= 0 && d < m_ObjectSize)
    {
        m_Tree.SetByteOffset(node, static_cast<uint32_t>(d));
        return;
    }
    if (m_SecondRange == nullptr)
        return;
    const int64_t d2 = address - m_SecondRange;
    if (d2 >= 0 && d2 < m_SecondRangeSize)
        m_Tree.SetByteOffset(node, static_cast<uint32_t>(d2) | 0x80000000u);
}

void TypeTreeBuildTransfer::BeginField(const char* name, const char* typeName, const void* data,
                                       TransferMetaFlags metaFlags)
{
    TypeTreeIterator node;
    if (m_Current.IsNull())
    {
        node = m_Tree.Root();
        m_Tree.GetNode(node).m_MetaFlag = metaFlags;
    }
    else
    {
        const TransferMetaFlags inherited = m_Tree.GetNode(m_Current).m_MetaFlag;
        node = m_Tree.AddChild(m_Current);
        m_Tree.GetNode(node).m_MetaFlag =
            (metaFlags | inherited) & ~static_cast<TransferMetaFlags>(kAnyChildUsesAlignBytesFlag);
    }
    m_Tree.SetNodeType(node, typeName);
    m_Tree.SetNodeName(node, name);
    TypeTreeNode& record = m_Tree.GetNode(node);
    record.m_ByteSize = 0;
    if ((record.m_MetaFlag & kDebugPropertyMask) != 0 && HasFlag(kIgnoreDebugPropertiesForIndex))
        record.m_Index = -1;
    else
        record.m_Index = m_NextIndex++;
    RecordByteOffset(node, data);
    m_Current = node;
}

void TypeTreeBuildTransfer::EndField()
{
    const TypeTreeIterator child = m_Current;
    m_Current = child.Parent();
    if (m_Current.IsNull())
        return;
    TypeTreeNode& parent = m_Tree.GetNode(m_Current);
    const TypeTreeNode& node = m_Tree.GetNode(child);
    if (parent.m_ByteSize == -1 || node.m_ByteSize == -1)
        parent.m_ByteSize = -1;
    else
        parent.m_ByteSize += node.m_ByteSize;
    if ((node.m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        parent.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuildTransfer::BeginArray(const char* name, const char* typeName, const void* data,
                                       TransferMetaFlags metaFlags)
{
    // As a field, but the array node itself records no byte offset.
    const char* savedObject = m_Object;
    m_Object = nullptr;
    BeginField(name, typeName, nullptr, metaFlags);
    m_Object = savedObject;
    m_Tree.GetNode(m_Current).m_IsArray = 1;
    BeginField("size", "int", data, 0);
    SetByteSize(4);
    EndField();
}

void TypeTreeBuildTransfer::EndArray()
{
    m_Tree.GetNode(m_Current).m_ByteSize = -1;
    EndField();
}

void TypeTreeBuildTransfer::SetVersion(int16_t version)
{
    if (!m_Current.IsNull())
        m_Tree.GetNode(m_Current).m_Version = version;
}

void TypeTreeBuildTransfer::Align()
{
    if (m_Current.IsNull())
        return;
    const TypeTreeIterator first = m_Current.FirstChild();
    if (first.IsNull())
        return;
    m_Tree.GetNode(first.LastSibling()).m_MetaFlag |= kAlignBytesFlag;
    m_Tree.GetNode(m_Current).m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuildTransfer::TransferInt(const int32_t* data, const char* name, TransferMetaFlags metaFlags)
{
    BeginField(name, "int", data, metaFlags);
    SetByteSize(4);
    EndField();
}

void TypeTreeBuildTransfer::TransferVector3f(const void* data, const char* name, TransferMetaFlags metaFlags)
{
    BeginField(name, "Vector3f", data, metaFlags);
    AddMetaFlagToCurrent(kTransferAsCompoundValue);
    static const char* const kNames[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
    {
        BeginField(kNames[i], "float", data != nullptr ? static_cast<const char*>(data) + 4 * i : nullptr, 0);
        SetByteSize(4);
        EndField();
    }
    EndField();
}

void TypeTreeBuildTransfer::TransferColorRGBA(const void* data)
{
    AddMetaFlagToCurrent(kTransferAsCompoundValue);
    static const char* const kNames[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
    {
        BeginField(kNames[i], "float", data != nullptr ? static_cast<const char*>(data) + 4 * i : nullptr, 1);
        SetByteSize(4);
        EndField();
    }
}

void TypeTreeBuildTransfer::TransferString(const void* data, const char* name, TransferMetaFlags metaFlags)
{
    BeginField(name, "string", data, metaFlags);
    BeginArray("Array", "Array", nullptr, kHideInEditorMask);
    BeginField("data", "char", nullptr, 0);
    SetByteSize(1);
    EndField();
    EndArray();
    Align();
    EndField();
}

void TypeTreeBuildTransfer::TransferTypelessDataSize(const int32_t*, const char* name, TransferMetaFlags metaFlags)
{
    BeginArray(name, "TypelessData", nullptr, metaFlags);
    const char* savedObject = m_Object;
    m_Object = nullptr;
    BeginField("data", "UInt8", nullptr, metaFlags);
    SetByteSize(1);
    EndField();
    m_Object = savedObject;
    EndArray();
    Align();
}

void TypeTreeBuildTransfer::TransferStreamingInfo(int32_t, const char* name, StreamingInfo* info, const void*, uint32_t)
{
    BeginField(name, "StreamingInfo", info, 0);
    BeginField("offset", "unsigned int", &info->offset, 0);
    SetByteSize(4);
    EndField();
    BeginField("size", "unsigned int", &info->size, 0);
    SetByteSize(4);
    EndField();
    TransferString(&info->path, "path", 0);
    EndField();
}
