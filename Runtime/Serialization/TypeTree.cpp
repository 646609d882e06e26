#include "Runtime/Serialization/TypeTree.h"

#include <cstring>

int32_t TypeTree::AddNode(int32_t parent, const char* typeName, const char* name, int32_t byteSize,
                          TransferMetaFlags metaFlags)
{
    TypeTreeNode node;
    node.typeName = typeName;
    node.name = name;
    node.byteSize = byteSize;
    node.metaFlags = metaFlags;
    node.parent = parent;
    if (!m_Nodes.push_back(node))
        return -1;
    const int32_t index = GetNodeCount() - 1;
    if (parent >= 0)
    {
        // Appended after the last child, so the children keep transfer order.
        int32_t* link = &(*this)[parent].firstChild;
        while (*link != -1)
            link = &(*this)[*link].nextSibling;
        *link = index;
    }
    return index;
}

int32_t TypeTree::FindChild(int32_t parent, const char* name) const
{
    for (int32_t child = (*this)[parent].firstChild; child != -1; child = (*this)[child].nextSibling)
    {
        if (std::strcmp((*this)[child].name, name) == 0)
            return child;
    }
    return -1;
}

TypeTreeBuildTransfer::TypeTreeBuildTransfer(TypeTree& tree, const char* rootTypeName, uint32_t flags)
    : TransferVisitor(flags), m_Tree(tree), m_Current(tree.AddNode(-1, rootTypeName, "Base", -1, 0))
{
}

void TypeTreeBuildTransfer::BeginField(const char* name, const char* typeName, const void*, TransferMetaFlags metaFlags)
{
    if (m_Current < 0)
        return;
    const int32_t node = m_Tree.AddNode(m_Current, typeName, name, -1, metaFlags | GetMetaFlags());
    if (node >= 0)
        m_Current = node;
}

void TypeTreeBuildTransfer::SetByteSize(int32_t byteSize)
{
    if (m_Current >= 0)
        m_Tree[m_Current].byteSize = byteSize;
}

void TypeTreeBuildTransfer::EndField()
{
    if (m_Current < 0)
        return;
    m_LastClosed = m_Current;
    m_Current = m_Tree[m_Current].parent;
}

void TypeTreeBuildTransfer::BeginArray(TransferMetaFlags metaFlags)
{
    BeginField("Array", "Array", nullptr, metaFlags);
    if (m_Current >= 0)
        m_Tree[m_Current].isArray = true;
}

void TypeTreeBuildTransfer::EndArray()
{
    EndField();
}

void TypeTreeBuildTransfer::SetVersion(int32_t version)
{
    if (m_Current >= 0)
        m_Tree[m_Current].version = version;
}

void TypeTreeBuildTransfer::Align()
{
    if (m_LastClosed >= 0)
        m_Tree[m_LastClosed].metaFlags |= kAlignBytesFlag;
}
