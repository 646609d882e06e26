#include "Runtime/Serialization/TypeTree.h"

#include <cstring>

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/NumberText.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
constexpr int32_t kMaxOldFormDepth = 50;
constexpr uint32_t kMaxOldFormChildren = 5000;

TypeTreeNode DefaultNode(uint8_t level)
{
    return TypeTreeNode{1, level, 0, 0, 0, -1, -1, 0};
}

template<class T> bool ReadStored(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value)
{
    if (static_cast<size_t>(end - cursor) < sizeof(T))
        return false;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
    {
        if constexpr (sizeof(T) == 2)
            value = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
        else if constexpr (sizeof(T) == 4)
            value = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    }
    return true;
}

template<class T> void AppendStored(dynamic_array<uint8_t>& out, T value, bool swap)
{
    if (swap)
    {
        if constexpr (sizeof(T) == 2)
            value = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
        else if constexpr (sizeof(T) == 4)
            value = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    }
    const size_t at = out.size();
    if (!out.resize_uninitialized(at + sizeof(T)))
        return;
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// A text that ends at its zero byte or at the end of the data.
const char* ReadOldText(const uint8_t*& cursor, const uint8_t* end, size_t& length)
{
    const uint8_t* start = cursor;
    const void* zero = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    const uint8_t* stop = zero != nullptr ? static_cast<const uint8_t*>(zero) : end;
    length = static_cast<size_t>(stop - start);
    cursor = zero != nullptr ? stop + 1 : end;
    return reinterpret_cast<const char*>(start);
}

void LogHeaderInvalid()
{
    LogMessage("Fatal error while reading file. Header is invalid!", 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

bool IsEqualNode(const TypeTreeIterator& a, const TypeTreeIterator& b, bool withIndexes)
{
    const TypeTreeNode& x = a.GetNode();
    const TypeTreeNode& y = b.GetNode();
    if (x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version)
        return false;
    if (!AreTypeTreeNamesEqual(a.Name(), b.Name()) || !AreTypeTreeNamesEqual(a.Type(), b.Type()))
        return false;
    if ((x.m_MetaFlag & 0x4000u) != (y.m_MetaFlag & 0x4000u))
        return false;
    if (withIndexes && x.m_Index != y.m_Index)
        return false;
    TypeTreeIterator ca = a.FirstChild();
    TypeTreeIterator cb = b.FirstChild();
    while (!ca.IsNull() && !cb.IsNull())
    {
        if (!IsEqualNode(ca, cb, withIndexes))
            return false;
        ca = ca.NextSibling();
        cb = cb.NextSibling();
    }
    return ca.IsNull() && cb.IsNull();
}
} // namespace

bool AreTypeTreeNamesEqual(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (IsInBuiltinNameTable(a) && IsInBuiltinNameTable(b))
        return false;
    return std::strcmp(a, b) == 0;
}

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNode(m_Position);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().m_Type);
}

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().m_Name);
}

uint32_t TypeTreeIterator::ByteOffset() const
{
    const dynamic_array<uint32_t>& offsets = m_Tree->GetByteOffsets();
    return m_Position < offsets.size() ? offsets[m_Position] : kNoByteOffset;
}

TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    if (m_Tree == nullptr || m_Position + 1 >= m_Tree->GetNodeCount())
        return TypeTreeIterator();
    if (m_Tree->GetNode(m_Position + 1).m_Level != GetNode().m_Level + 1)
        return TypeTreeIterator();
    return TypeTreeIterator(m_Tree, m_Position + 1);
}

TypeTreeIterator TypeTreeIterator::NextSibling() const
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const uint8_t level = GetNode().m_Level;
    for (uint32_t i = m_Position + 1; i < m_Tree->GetNodeCount(); ++i)
    {
        const uint8_t other = m_Tree->GetNode(i).m_Level;
        if (other == level)
            return TypeTreeIterator(m_Tree, i);
        if (other < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastSibling() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = NextSibling(); !next.IsNull(); next = next.NextSibling())
        last = next;
    return last;
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const uint8_t level = GetNode().m_Level;
    for (uint32_t i = m_Position; i-- > 0;)
    {
        if (m_Tree->GetNode(i).m_Level + 1 == level)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

int32_t TypeTreeIterator::ChildCount() const
{
    int32_t count = 0;
    for (TypeTreeIterator child = FirstChild(); !child.IsNull(); child = child.NextSibling())
        ++count;
    return count;
}

TypeTreeIterator TypeTreeIterator::ArrayElement() const
{
    TypeTreeIterator array = FirstChild();
    if (array.IsNull())
        return array;
    TypeTreeIterator size = array.FirstChild();
    if (size.IsNull())
        return size;
    return size.NextSibling();
}

TypeTreeIterator TypeTreeIterator::FindChildByPath(const char* path) const
{
    const char* dot = std::strchr(path, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
    for (TypeTreeIterator child = FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const char* name = child.Name();
        if (std::strncmp(name, path, length) == 0 && name[length] == 0)
            return dot == nullptr ? child : child.FindChildByPath(dot + 1);
    }
    return TypeTreeIterator();
}

bool TypeTreeIterator::IsEqual(const TypeTreeIterator& other) const
{
    return IsEqualNode(*this, other, false);
}

bool TypeTreeIterator::IsEqualWithIndexes(const TypeTreeIterator& other) const
{
    return IsEqualNode(*this, other, true);
}

TypeTree::TypeTree(MemoryLabel label) : m_Label(label), m_Nodes(label), m_Strings(label), m_ByteOffsets(label)
{
    m_Nodes.push_back(DefaultNode(0));
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_Nodes.push_back(DefaultNode(0));
    m_Strings.clear();
    m_ByteOffsets.clear();
}

TypeTreeIterator TypeTree::AddChild(const TypeTreeIterator& parent)
{
    AddChildNode(parent);
    return TypeTreeIterator(this, GetNodeCount() - 1);
}

TypeTreeNode& TypeTree::AddChildNode(const TypeTreeIterator& parent)
{
    const uint8_t level = static_cast<uint8_t>(m_Nodes[parent.GetPosition()].m_Level + 1);
    m_Nodes.push_back(DefaultNode(level));
    return m_Nodes.back();
}

uint32_t TypeTree::InternString(const char* text)
{
    if (const char* common = FindCommonString(GetCommonStringIndex(), text))
        return static_cast<uint32_t>(common - kBuiltinNameTable) | kBuiltinNameReferenceBit;
    const size_t length = std::strlen(text);
    size_t offset = 0;
    while (offset < m_Strings.size())
    {
        const char* existing = m_Strings.data() + offset;
        const size_t existingLength = strnlen(existing, m_Strings.size() - offset);
        if (existingLength == length && std::memcmp(existing, text, length) == 0)
            return static_cast<uint32_t>(offset);
        offset += existingLength + 1;
    }
    const size_t at = m_Strings.size();
    if (!m_Strings.resize_uninitialized(at + length + 1))
        return kBuiltinNameReferenceBit | static_cast<uint32_t>(kEmptyBuiltinNameOffset);
    std::memcpy(m_Strings.data() + at, text, length + 1);
    return static_cast<uint32_t>(at);
}

const char* TypeTree::GetString(uint32_t reference) const
{
    if ((reference & kBuiltinNameReferenceBit) != 0)
    {
        const uint32_t offset = reference & ~kBuiltinNameReferenceBit;
        return offset < kBuiltinNameTableSize ? kBuiltinNameTable + offset : GetEmptyBuiltinName();
    }
    if (reference >= m_Strings.size())
        return GetEmptyBuiltinName();
    return m_Strings.data() + reference;
}

void TypeTree::SetNodeType(const TypeTreeIterator& node, const char* text)
{
    const uint32_t reference = InternString(text);
    m_Nodes[node.GetPosition()].m_Type = reference;
}

void TypeTree::SetNodeName(const TypeTreeIterator& node, const char* text)
{
    const uint32_t reference = InternString(text);
    m_Nodes[node.GetPosition()].m_Name = reference;
}

void TypeTree::SetByteOffset(const TypeTreeIterator& node, uint32_t value)
{
    const size_t position = node.GetPosition();
    if (m_ByteOffsets.size() <= position)
    {
        const size_t old = m_ByteOffsets.size();
        if (!m_ByteOffsets.resize_uninitialized(position + 1))
            return;
        for (size_t i = old; i < position; ++i)
            m_ByteOffsets[i] = kNoByteOffset;
    }
    m_ByteOffsets[position] = value;
}

void TypeTree::CopyNode(const TypeTreeIterator& destination, const TypeTreeIterator& source)
{
    // Texts first: the source may be this tree, whose buffer interning grows.
    EngineString type(source.Type(), std::strlen(source.Type()), kMemTempAlloc);
    EngineString name(source.Name(), std::strlen(source.Name()), kMemTempAlloc);
    const TypeTreeNode from = source.GetNode();
    SetNodeType(destination, type.c_str());
    SetNodeName(destination, name.c_str());
    TypeTreeNode& to = m_Nodes[destination.GetPosition()];
    to.m_ByteSize = from.m_ByteSize;
    to.m_Index = from.m_Index;
    to.m_IsArray = from.m_IsArray;
    to.m_Version = from.m_Version;
    to.m_MetaFlag = from.m_MetaFlag;
}

void TypeTree::CopySubtree(const TypeTreeIterator& destination, const TypeTreeIterator& source)
{
    CopyNode(destination, source);
    for (TypeTreeIterator child = source.FirstChild(); !child.IsNull(); child = child.NextSibling())
        CopySubtree(AddChild(destination), child);
}

void TypeTree::CopyChildRange(const TypeTreeIterator& source, int32_t first, int32_t last, bool copyRoot)
{
    if (copyRoot)
        CopyNode(Root(), source);
    int32_t position = 0;
    for (TypeTreeIterator child = source.FirstChild(); !child.IsNull(); child = child.NextSibling(), ++position)
    {
        if (position >= first && position < last)
            CopySubtree(AddChild(Root()), child);
    }
    m_Nodes[0].m_ByteSize = -1;
    int32_t counter = 0;
    RecomputeIndexesAndByteSizes(Root(), counter);
}

void TypeTree::RecomputeIndexesAndByteSizes(const TypeTreeIterator& node, int32_t& counter)
{
    TypeTreeNode& record = m_Nodes[node.GetPosition()];
    record.m_Index = counter++;
    TypeTreeIterator child = node.FirstChild();
    if (child.IsNull())
        return;
    int32_t size = 0;
    bool variable = false;
    for (; !child.IsNull(); child = child.NextSibling())
    {
        RecomputeIndexesAndByteSizes(child, counter);
        const int32_t childSize = m_Nodes[child.GetPosition()].m_ByteSize;
        if (!variable)
        {
            if (childSize == -1)
                variable = true;
            else // stored sizes may be anything: wrap rather than overflow
                size = static_cast<int32_t>(static_cast<uint32_t>(size) + static_cast<uint32_t>(childSize));
        }
    }
    TypeTreeNode& again = m_Nodes[node.GetPosition()];
    again.m_ByteSize = (variable || again.m_IsArray != 0) ? -1 : size;
}

void TypeTree::WriteBlob(dynamic_array<uint8_t>& out, bool swap) const
{
    AppendStored(out, static_cast<uint32_t>(m_Nodes.size()), swap);
    AppendStored(out, static_cast<uint32_t>(m_Strings.size()), swap);
    for (const TypeTreeNode& node : m_Nodes)
    {
        AppendStored(out, node.m_Version, swap);
        AppendStored(out, node.m_Level, false);
        AppendStored(out, node.m_IsArray, false);
        AppendStored(out, node.m_Type, swap);
        AppendStored(out, node.m_Name, swap);
        AppendStored(out, node.m_ByteSize, swap);
        AppendStored(out, node.m_Index, swap);
        AppendStored(out, node.m_MetaFlag, swap);
    }
    const size_t at = out.size();
    if (!m_Strings.empty() && out.resize_uninitialized(at + m_Strings.size()))
        std::memcpy(out.data() + at, m_Strings.data(), m_Strings.size());
}

bool TypeTree::ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    const uint8_t* at = cursor;
    uint32_t count = 0;
    uint32_t stringSize = 0;
    if (!ReadStored(at, end, swap, count) || !ReadStored(at, end, swap, stringSize))
        return false;
    const uint64_t available = static_cast<uint64_t>(end - at);
    const uint64_t nodeBytes = static_cast<uint64_t>(count) * sizeof(TypeTreeNode);
    // A tree without a root, or one that does not fit, is refused.
    if (count == 0 || nodeBytes > available || stringSize > available - nodeBytes)
        return false;
    const uint8_t* strings = at + nodeBytes;
    // Validate every record before the tree is touched.
    for (uint32_t i = 0; i < count; ++i)
    {
        TypeTreeNode node;
        std::memcpy(&node, at + static_cast<size_t>(i) * sizeof(TypeTreeNode), sizeof node);
        if (swap)
        {
            node.m_Type = __builtin_bswap32(node.m_Type);
            node.m_Name = __builtin_bswap32(node.m_Name);
        }
        uint8_t previous = 0;
        if (i > 0)
            std::memcpy(&previous, at + static_cast<size_t>(i - 1) * sizeof(TypeTreeNode) + 2, 1);
        if ((i == 0 && node.m_Level != 0) || (i > 0 && (node.m_Level == 0 || node.m_Level > previous + 1)))
            return false;
        for (const uint32_t reference : {node.m_Type, node.m_Name})
        {
            if ((reference & kBuiltinNameReferenceBit) != 0)
            {
                if ((reference & ~kBuiltinNameReferenceBit) >= kBuiltinNameTableSize)
                    return false;
            }
            else if (reference >= stringSize || std::memchr(strings + reference, 0, stringSize - reference) == nullptr)
            {
                // An empty buffer reads as the empty name.
                if (!(stringSize == 0 && reference == 0))
                    return false;
            }
        }
    }
    if (!m_Nodes.resize_uninitialized(count) || !m_Strings.resize_uninitialized(stringSize))
        return false;
    std::memcpy(m_Nodes.data(), at, static_cast<size_t>(nodeBytes));
    if (stringSize != 0)
        std::memcpy(m_Strings.data(), strings, stringSize);
    if (swap)
    {
        for (TypeTreeNode& node : m_Nodes)
        {
            node.m_Version = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(node.m_Version)));
            node.m_Type = __builtin_bswap32(node.m_Type);
            node.m_Name = __builtin_bswap32(node.m_Name);
            node.m_ByteSize = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_ByteSize)));
            node.m_Index = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_Index)));
            node.m_MetaFlag = __builtin_bswap32(node.m_MetaFlag);
        }
    }
    cursor = strings + stringSize;
    return true;
}

void TypeTree::SetNodeReference(uint32_t position, const char* text, bool type)
{
    const uint32_t reference = InternString(text);
    if (type)
        m_Nodes[position].m_Type = reference;
    else
        m_Nodes[position].m_Name = reference;
}

bool TypeTree::ReadOldNode(const TypeTreeIterator& node, const uint8_t*& cursor, const uint8_t* end, int32_t version,
                           bool swap, int32_t& depth)
{
    size_t typeLength = 0;
    size_t nameLength = 0;
    if (cursor >= end)
        return false;
    const char* typeText = ReadOldText(cursor, end, typeLength);
    if (cursor >= end)
        return false;
    const char* nameText = ReadOldText(cursor, end, nameLength);
    EngineString type(typeText, typeLength, kMemTempAlloc);
    EngineString name(nameText, nameLength, kMemTempAlloc);
    const char* storedType = type.c_str();
    if (std::strcmp(storedType, "SInt32") == 0)
        storedType = "int";
    else if (std::strcmp(storedType, "UInt32") == 0)
        storedType = "unsigned int";
    SetNodeReference(node.GetPosition(), storedType, true);
    SetNodeReference(node.GetPosition(), name.c_str(), false);

    int32_t byteSize = 0;
    if (!ReadStored(cursor, end, swap, byteSize))
        return false;
    if (version == 2)
    {
        uint32_t unused = 0;
        if (!ReadStored(cursor, end, swap, unused))
            return false;
    }
    int32_t index = -1;
    if (version != 3 && !ReadStored(cursor, end, swap, index))
        return false;
    int32_t isArray = 0;
    int32_t nodeVersion = 0;
    uint32_t metaFlag = 0;
    if (!ReadStored(cursor, end, swap, isArray) || !ReadStored(cursor, end, swap, nodeVersion))
        return false;
    if (version != 3 && !ReadStored(cursor, end, swap, metaFlag))
        return false;
    uint32_t childCount = 0;
    if (!ReadStored(cursor, end, swap, childCount))
        return false;
    TypeTreeNode& record = m_Nodes[node.GetPosition()];
    record.m_ByteSize = byteSize;
    record.m_Index = index;
    record.m_IsArray = static_cast<uint8_t>(isArray);
    record.m_Version = static_cast<int16_t>(nodeVersion);
    record.m_MetaFlag = metaFlag;

    ++depth;
    if (depth > kMaxOldFormDepth || childCount > kMaxOldFormChildren)
    {
        LogHeaderInvalid();
        return false;
    }
    for (uint32_t i = 0; i < childCount; ++i)
    {
        if (!ReadOldNode(AddChild(node), cursor, end, version, swap, depth))
            return false;
    }
    --depth;
    return true;
}

bool TypeTree::ReadOldForm(const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap)
{
    Reset();
    int32_t depth = 0;
    return ReadOldNode(Root(), cursor, end, version, swap, depth);
}

EngineString TypeTree::DebugText() const
{
    EngineString text(kMemTempAlloc);
    for (uint32_t i = 0; i < GetNodeCount(); ++i)
    {
        const TypeTreeIterator it(this, i);
        const TypeTreeNode& node = it.GetNode();
        for (int level = 0; level < node.m_Level; ++level)
            text.append("\t");
        text.append(it.Name());
        text.append(" Type:");
        text.append(it.Type());
        text.append(" ByteSize:");
        text.append(IntToString(node.m_ByteSize));
        text.append(" MetaFlag:");
        text.append(IntToString(static_cast<int32_t>(node.m_MetaFlag)));
        if (node.m_IsArray != 0)
            text.append(" IsArray");
        text.append(" (node index: ");
        text.append(UIntToString(i));
        text.append(")\n");
    }
    return text;
}

void TypeTree::DebugPrint() const
{
    LogPrintf("%s\n", DebugText().c_str());
}

bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap)
{
    if (version == 10 || version > 11)
        return tree.ReadBlob(cursor, end, swap);
    return tree.ReadOldForm(cursor, end, version, swap);
}

bool ReadTypeTreeWithVersion(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    int32_t version = 0;
    if (cursor == nullptr || !ReadStored(cursor, end, swap, version))
    {
        tree.Reset();
        return false;
    }
    return tree.ReadOldForm(cursor, end, version, swap);
}

EngineString GetPPtrClassName(const TypeTreeIterator& node)
{
    const char* type = node.Type();
    if (std::strncmp(type, "PPtr<", 5) != 0 || type[5] == 0 || type[5] == '$')
        return EngineString(kMemString);
    const size_t length = std::strlen(type);
    return EngineString(type + 5, length - 6, kMemString);
}

EngineString GetScriptPPtrClassName(const TypeTreeIterator& node)
{
    const char* type = node.Type();
    if (std::strncmp(type, "PPtr<$", 6) != 0 || type[6] == 0)
        return EngineString(kMemString);
    const size_t length = std::strlen(type);
    return EngineString(type + 6, length - 7, kMemString);
}
