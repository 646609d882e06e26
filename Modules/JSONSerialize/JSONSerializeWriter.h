#pragma once
// Builds one JSON object document member by member, in call order, and
// prints it.
#include <cstdint>

#include "Modules/JSONSerialize/JSONValue.h"

class JSONSerializeWriter
{
public:
    // With a root name the document's one member of that name is the object
    // the fields go to; otherwise the document itself. The flags are the
    // caller's and kept as given.
    explicit JSONSerializeWriter(uint32_t flags = 0, const char* rootName = nullptr);
    JSONSerializeWriter(const JSONSerializeWriter&) = delete;
    JSONSerializeWriter& operator=(const JSONSerializeWriter&) = delete;

    // Each appends a member of that name to the current object; names and
    // strings are copied, any bytes included.
    void WriteString(const char* name, const EngineString& value);
    void WriteBool(const char* name, bool value);
    void WriteInt(const char* name, int64_t value);

    // Appends the value to the object node under the name; the value is
    // moved into the tree and left null.
    void AppendToNode(JSONNode& node, const char* name, JSONNode& value);
    // Makes the node a string holding a copy of the text.
    void SetCurrentString(JSONNode& node, const EngineString& text);

    // Compact, without white space, or indented by 4 spaces. False, with the
    // destination untouched, when the tree cannot be printed.
    bool OutputToString(EngineString& destination, bool pretty) const;

    uint32_t GetFlags() const { return m_Flags; }

private:
    JSONNode& CurrentObject();

    JSONDocument m_Document;
    uint32_t m_Flags = 0;
    bool m_HasRootName = false;
};
