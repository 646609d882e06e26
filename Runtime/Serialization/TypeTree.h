#pragma once
// The description of a class's serialized layout: one node per field, in
// transfer order, each with its type name, byte size (-1 when variable),
// meta flags and whether it holds an element count.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Serialization/TransferVisitor.h"

struct TypeTreeNode
{
    const char* typeName = "";
    const char* name = "";
    int32_t byteSize = -1;
    TransferMetaFlags metaFlags = 0;
    int32_t version = 1;
    bool isArray = false;
    int32_t parent = -1;
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
};

// Names and type names are not copied: trees built from code point at the
// transfer functions' literals.
class TypeTree
{
public:
    TypeTree() : m_Nodes(kMemTypeTree) {}

    // The new node's index, or -1 when no storage could be had.
    int32_t AddNode(int32_t parent, const char* typeName, const char* name, int32_t byteSize,
                    TransferMetaFlags metaFlags);
    TypeTreeNode& operator[](int32_t index) { return m_Nodes[static_cast<size_t>(index)]; }
    const TypeTreeNode& operator[](int32_t index) const { return m_Nodes[static_cast<size_t>(index)]; }
    int32_t GetNodeCount() const { return static_cast<int32_t>(m_Nodes.size()); }
    // The child called name, or -1.
    int32_t FindChild(int32_t parent, const char* name) const;

private:
    dynamic_array<TypeTreeNode> m_Nodes;
};

class TypeTreeBuildTransfer : public TransferVisitor
{
public:
    // Node 0 of the tree becomes the root of the class being described.
    TypeTreeBuildTransfer(TypeTree& tree, const char* rootTypeName, uint32_t flags);

    void BeginField(const char* name, const char* typeName, const void* fieldAddress, TransferMetaFlags metaFlags);
    void SetByteSize(int32_t byteSize);
    void EndField();
    // Opens an "Array" node that holds an int32 count and one "data" element.
    void BeginArray(TransferMetaFlags metaFlags);
    void EndArray();
    void SetVersion(int32_t version);
    // Marks the field just closed as padded to 4 bytes.
    void Align();

    TypeTree& GetTree() { return m_Tree; }

private:
    TypeTree& m_Tree;
    int32_t m_Current;
    int32_t m_LastClosed = -1;
};
