#pragma once
// The description of a serialized layout: one node per field in pre-order,
// each with its type name, field name, byte size, version and meta flags.
// Names are references: bit 31 set is an offset into the built-in names,
// clear an offset into the tree's own string buffer.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"

// 24 bytes, no padding: also the node record of the stored blob form.
struct TypeTreeNode
{
    TypeTreeNode() = default;
    constexpr TypeTreeNode(int16_t version, uint8_t level, uint8_t isArray, uint32_t type, uint32_t name,
                           int32_t byteSize, int32_t index, uint32_t metaFlag)
        : m_Version(version), m_Level(level), m_IsArray(isArray), m_Type(type), m_Name(name), m_ByteSize(byteSize),
          m_Index(index), m_MetaFlag(metaFlag)
    {
    }

    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_IsArray;
    uint32_t m_Type;
    uint32_t m_Name;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "the blob form stores the node record as it is");

inline constexpr uint32_t kBuiltinNameReferenceBit = 0x80000000u;
inline constexpr uint32_t kNoByteOffset = 0xFFFFFFFFu;

class TypeTree;

class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, uint32_t position) : m_Tree(tree), m_Position(position) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    uint32_t GetPosition() const { return m_Position; }
    bool operator==(const TypeTreeIterator& other) const
    {
        return m_Tree == other.m_Tree && (m_Tree == nullptr || m_Position == other.m_Position);
    }

    const TypeTreeNode& GetNode() const;
    // The texts of the names; pointers into the built-in names where they lie there.
    const char* Type() const;
    const char* Name() const;
    uint32_t ByteOffset() const;

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator NextSibling() const;
    TypeTreeIterator LastSibling() const;
    TypeTreeIterator Parent() const;
    int32_t ChildCount() const;
    // For a container field (field, "Array", "size", "data"): the "data" node.
    TypeTreeIterator ArrayElement() const;
    TypeTreeIterator FindChildByPath(const char* path) const;

    bool IsEqual(const TypeTreeIterator& other) const;
    bool IsEqualWithIndexes(const TypeTreeIterator& other) const;

private:
    const TypeTree* m_Tree = nullptr;
    uint32_t m_Position = 0;
};

class TypeTree
{
public:
    explicit TypeTree(MemoryLabel label = kMemTypeTree);
    TypeTree(const TypeTree&) = delete;
    TypeTree& operator=(const TypeTree&) = delete;

    MemoryLabel GetMemoryLabel() const { return m_Label; }
    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    TypeTreeIterator At(uint32_t position) const { return TypeTreeIterator(this, position); }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_Strings; }
    const dynamic_array<uint32_t>& GetByteOffsets() const { return m_ByteOffsets; }

    TypeTreeNode& GetNode(const TypeTreeIterator& it) { return m_Nodes[it.GetPosition()]; }
    TypeTreeNode& GetNode(uint32_t position) { return m_Nodes[position]; }
    const TypeTreeNode& GetNode(uint32_t position) const { return m_Nodes[position]; }

    // Back to one default root, empty strings and offsets.
    void Reset();

    TypeTreeIterator AddChild(const TypeTreeIterator& parent);
    TypeTreeNode& AddChildNode(const TypeTreeIterator& parent);
    void SetNodeType(const TypeTreeIterator& node, const char* text);
    void SetNodeName(const TypeTreeIterator& node, const char* text);
    uint32_t InternString(const char* text);
    void SetByteOffset(const TypeTreeIterator& node, uint32_t value);

    // The text of a reference: the empty name when it lies outside its table.
    const char* GetString(uint32_t reference) const;

    void CopyNode(const TypeTreeIterator& destination, const TypeTreeIterator& source);
    void CopySubtree(const TypeTreeIterator& destination, const TypeTreeIterator& source);
    void CopyChildRange(const TypeTreeIterator& source, int32_t first, int32_t last, bool copyRoot);
    void CopyChildren(const TypeTreeIterator& source) { CopyChildRange(source, 0, INT32_MAX, false); }
    void RecomputeIndexesAndByteSizes(const TypeTreeIterator& node, int32_t& counter);

    // Appends the blob form: count, string size, the node records, the strings.
    void WriteBlob(dynamic_array<uint8_t>& out, bool swap) const;
    // Replaces the tree by the blob at cursor; false (tree unchanged) when it
    // does not fit before end or is not a valid pre-order with valid names.
    bool ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap);
    // The old nested form of the given format version; false (with the
    // header message on depth or child-count overflow) when it is refused.
    bool ReadOldForm(const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap);

    void DebugPrint() const;
    // The text DebugPrint logs.
    EngineString DebugText() const;

private:
    bool ReadOldNode(const TypeTreeIterator& node, const uint8_t*& cursor, const uint8_t* end, int32_t version,
                     bool swap, int32_t& depth);
    void SetNodeReference(uint32_t position, const char* text, bool type);

    MemoryLabel m_Label;
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_Strings;
    dynamic_array<uint32_t> m_ByteOffsets;
};

// Compares two names the way trees do: by address when both lie in the
// built-in names, else by text.
bool AreTypeTreeNamesEqual(const char* a, const char* b);

// Format version 10 and those above 11 store blobs; the others the old form.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap);
// Data that begins with its own SInt32 format version, then the old form.
bool ReadTypeTreeWithVersion(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swap);

EngineString GetPPtrClassName(const TypeTreeIterator& node);
EngineString GetScriptPPtrClassName(const TypeTreeIterator& node);
