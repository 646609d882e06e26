#include "Runtime/Serialization/SafeReadTransfer.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

SafeReadTransfer::SafeReadTransfer(const TypeTree& storedTree, CachedStreamReader& reader, uint32_t flags)
    : TransferVisitor(flags), m_Tree(storedTree), m_Reader(reader), m_Base(reader.GetPosition())
{
    if (m_Tree.GetNodeCount() == 0)
    {
        m_Failed = true;
        return;
    }
    m_Frames[0] = {0, m_Base, m_Tree[0].firstChild, m_Base};
    m_Depth = 1;
}

bool SafeReadTransfer::AlignAfter(int32_t node, size_t start)
{
    (void)start;
    if ((m_Tree[node].metaFlags & kAlignBytesFlag) == 0)
        return true;
    const size_t offset = m_Reader.GetPosition() - m_Base;
    return m_Reader.Skip((4 - (offset & 3)) & 3);
}

bool SafeReadTransfer::SkipChildren(int32_t node)
{
    for (int32_t child = m_Tree[node].firstChild; child != -1; child = m_Tree[child].nextSibling)
    {
        if (!Skip(child))
            return false;
    }
    return true;
}

bool SafeReadTransfer::Skip(int32_t node)
{
    const TypeTreeNode& stored = m_Tree[node];
    const size_t start = m_Reader.GetPosition();
    if (stored.isArray)
    {
        int32_t count = 0;
        if (!m_Reader.Read(&count, sizeof(count)) || count < 0)
            return false;
        const int32_t element = stored.firstChild;
        if (element == -1)
            return AlignAfter(node, start);
        const TypeTreeNode& elementNode = m_Tree[element];
        if (elementNode.firstChild == -1 && !elementNode.isArray && elementNode.byteSize >= 0 &&
            (elementNode.metaFlags & kAlignBytesFlag) == 0)
        {
            const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(elementNode.byteSize);
            if (bytes > m_Reader.GetBytesLeft() || !m_Reader.Skip(static_cast<size_t>(bytes)))
                return false;
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                const size_t before = m_Reader.GetPosition();
                if (!Skip(element))
                    return false;
                // Elements that take no bytes are all alike: no need to walk the rest.
                if (m_Reader.GetPosition() == before)
                    break;
            }
        }
        return AlignAfter(node, start);
    }
    if (stored.firstChild == -1)
    {
        if (stored.byteSize < 0 || !m_Reader.Skip(static_cast<size_t>(stored.byteSize)))
            return false;
        return AlignAfter(node, start);
    }
    return SkipChildren(node) && AlignAfter(node, start);
}

bool SafeReadTransfer::MoveToChild(Frame& frame, int32_t child)
{
    // Fields read out of stored order start again from the first child.
    bool reached = false;
    for (int32_t c = frame.cursorChild; c != -1; c = m_Tree[c].nextSibling)
    {
        if (c == child)
        {
            reached = true;
            break;
        }
    }
    if (!reached)
    {
        frame.cursorChild = m_Tree[frame.node].firstChild;
        frame.cursorPosition = frame.dataStart;
    }
    m_Reader.SetPosition(frame.cursorPosition);
    while (frame.cursorChild != child)
    {
        if (!Skip(frame.cursorChild))
            return false;
        frame.cursorChild = m_Tree[frame.cursorChild].nextSibling;
        frame.cursorPosition = m_Reader.GetPosition();
    }
    return true;
}

int32_t SafeReadTransfer::BeginField(const char* name, const char* typeName, SafeReadConverter* converter, bool)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastField = false;
    if (m_Failed || m_Depth == 0 || m_Depth >= kMaxDepth)
        return kSafeReadFieldAbsent;
    Frame& frame = m_Frames[m_Depth - 1];
    const int32_t child = m_Tree.FindChild(frame.node, name);
    if (child == -1)
        return kSafeReadFieldAbsent;
    if (!MoveToChild(frame, child))
    {
        m_Failed = true;
        return kSafeReadFieldAbsent;
    }
    const size_t start = m_Reader.GetPosition();
    m_Frames[m_Depth++] = {child, start, m_Tree[child].firstChild, start};
    m_DidReadLastField = true;
    const TypeTreeNode& stored = m_Tree[child];
    if (std::strcmp(stored.typeName, typeName) != 0)
        return kSafeReadFieldConverted;
    if (stored.firstChild == -1 && !stored.isArray && stored.byteSize >= 0)
        return kSafeReadFieldIdentical;
    return kSafeReadFieldPresent;
}

void SafeReadTransfer::EndField()
{
    if (m_Depth <= 1)
        return;
    const Frame frame = m_Frames[--m_Depth];
    Frame& parent = m_Frames[m_Depth - 1];
    // Whatever of the field was not read is stepped over from its start.
    m_Reader.SetPosition(frame.dataStart);
    if (!m_Failed && !Skip(frame.node))
        m_Failed = true;
    parent.cursorChild = m_Tree[frame.node].nextSibling;
    parent.cursorPosition = m_Reader.GetPosition();
}

int32_t SafeReadTransfer::BeginArray()
{
    if (BeginField("Array", "Array", nullptr, false) == kSafeReadFieldAbsent)
        return -1;
    int32_t count = -1;
    if (!m_Reader.Read(&count, sizeof(count)) || count < 0)
    {
        m_Failed = true;
        return -1;
    }
    return count;
}

void SafeReadTransfer::EndArray()
{
    EndField();
}

bool SafeReadTransfer::StoredVersionEquals(int32_t version) const
{
    return m_Depth > 0 && m_Tree[m_Frames[m_Depth - 1].node].version == version;
}

bool SafeReadTransfer::StoredVersionAtMost(int32_t version) const
{
    return m_Depth > 0 && m_Tree[m_Frames[m_Depth - 1].node].version <= version;
}

bool SafeReadTransfer::ReadDirect(void* destination, size_t size)
{
    if (m_Failed || !m_Reader.Read(destination, size))
    {
        m_Failed = true;
        return false;
    }
    return true;
}

bool SafeReadTransfer::TransferString(EngineString& output)
{
    if (m_Failed || m_Depth == 0)
        return false;
    const Frame& frame = m_Frames[m_Depth - 1];
    const int32_t array = m_Tree[frame.node].firstChild;
    if (array == -1 || !m_Tree[array].isArray)
        return false;
    m_Reader.SetPosition(frame.dataStart);
    int32_t length = 0;
    if (!m_Reader.Read(&length, sizeof(length)) || !IsStoredLengthAcceptable(length, m_Reader.GetBytesLeft()))
    {
        m_Failed = true;
        return false;
    }
    EngineString text(kMemString);
    char* characters = text.resize(static_cast<size_t>(length)) ? text.GetMutableData() : nullptr;
    if (characters == nullptr || !m_Reader.Read(characters, static_cast<size_t>(length)))
    {
        m_Failed = true;
        return false;
    }
    output = static_cast<EngineString&&>(text);
    return true;
}
