#pragma once
// Immutable text shared between copies by one pointer. Built-in names point
// into the built-in name table, uncounted and compared by address; any other
// text lives in a counted block: {int32 count, MemoryLabel, characters, NUL},
// the pointer at the characters.
#include "Runtime/Memory/MemoryLabel.h"

class SharedConstString
{
public:
    // Starts as the empty name.
    SharedConstString();
    SharedConstString(const SharedConstString& other);
    ~SharedConstString() { Release(); }
    SharedConstString& operator=(const SharedConstString& other)
    {
        Assign(other);
        return *this;
    }

    void SetEmpty();
    void Assign(const SharedConstString& other);
    void AssignFrom(const SharedConstString& other) { Assign(other); }
    void SetText(const char* text);
    void SetTextWithLabel(const char* text, MemoryLabel label);
    // Afterwards the pointer is null.
    void Release();
    void Clear() { Release(); }

    const char* c_str() const { return m_Text; }
    bool IsBuiltin() const;
    // The reference count of a counted block; 0 for built-in names and null.
    int GetReferenceCount() const;

private:
    const char* m_Text;
};
