#pragma once
// Parses one JSON text into a value tree that the reader owns.
#include <cstddef>

#include "Modules/JSONSerialize/JSONValue.h"

class JSONSerializeReader
{
public:
    JSONSerializeReader();
    JSONSerializeReader(const JSONSerializeReader&) = delete;
    JSONSerializeReader& operator=(const JSONSerializeReader&) = delete;

    // False, with a null root, unless the whole text is one JSON value with
    // nothing but white space after it. Nesting is followed without
    // recursion, so deep texts cannot exhaust the stack.
    bool Parse(const char* text, size_t size);
    // Null before a successful Parse.
    JSONValue GetRoot() const;

private:
    JSONDocument m_Document;
    bool m_Parsed = false;
};
