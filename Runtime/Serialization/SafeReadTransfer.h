#pragma once
// Reading with conversion: the stored data is described by the type tree it
// was written with, so fields that were added, removed or reordered since
// are found by name, absent ones leave the object's values alone, and a bad
// count or length stops the read instead of running past the data.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialization/CachedStream.h"
#include "Runtime/Serialization/TransferVisitor.h"

class EngineString;
class SafeReadTransfer;
class TypeTree;

// Hands back a stored value of another type converted into the field.
using SafeReadConverter = bool (*)(SafeReadTransfer& transfer, void* field);

enum SafeReadFieldResult : int32_t
{
    kSafeReadFieldConverted = -1,
    kSafeReadFieldAbsent = 0,
    kSafeReadFieldPresent = 1,
    kSafeReadFieldIdentical = 2,
};

class SafeReadTransfer : public TransferVisitor
{
public:
    // The reader stands at the data of the tree's root node.
    SafeReadTransfer(const TypeTree& storedTree, CachedStreamReader& reader, uint32_t flags);

    // 0 absent, 1 present, 2 same fixed-size layout, -1 stored as another
    // type (converter set when one exists, else null). Only a field that did
    // not answer 0 is closed with EndField.
    int32_t BeginField(const char* name, const char* typeName, SafeReadConverter* converter, bool flag);
    void EndField();
    // Inside an array field: the stored element count, -1 when refused.
    int32_t BeginArray();
    void EndArray();

    void SetVersion(int32_t version) { m_Version = version; }
    int32_t GetVersion() const { return m_Version; }
    bool StoredVersionEquals(int32_t version) const;
    bool StoredVersionAtMost(int32_t version) const;

    // Reads a string field's characters; false (output untouched) when the
    // stored length does not fit the data.
    bool TransferString(EngineString& output);
    // The raw bytes of the current fixed-size field.
    bool ReadDirect(void* destination, size_t size);

    bool DidReadLastField() const { return m_DidReadLastField; }
    bool IsFailed() const { return m_Failed; }

private:
    struct Frame
    {
        int32_t node;
        size_t dataStart;    // where the node's first child's data begins
        int32_t cursorChild; // next unread child, -1 past the end
        size_t cursorPosition;
    };

    bool Skip(int32_t node);
    bool SkipChildren(int32_t node);
    bool AlignAfter(int32_t node, size_t start);
    bool MoveToChild(Frame& frame, int32_t child);

    static constexpr int kMaxDepth = 64;
    const TypeTree& m_Tree;
    CachedStreamReader& m_Reader;
    size_t m_Base;
    Frame m_Frames[kMaxDepth];
    int m_Depth = 0;
    int32_t m_Version = 1;
    bool m_DidReadLastField = false;
    bool m_Failed = false;
};
