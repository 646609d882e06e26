#include "Modules/JSONSerialize/JSONSerializeWriter.h"

#include <cstring>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace
{
using JSONStringBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JSONAllocator>;

template<class Writer> bool Print(const JSONDocument& document, EngineString& destination)
{
    JSONStringBuffer buffer;
    Writer writer(buffer);
    if (!document.Accept(writer))
        return false;
    destination = EngineString(buffer.GetString(), buffer.GetSize(), kMemString);
    return true;
}
} // namespace

JSONSerializeWriter::JSONSerializeWriter(uint32_t flags, const char* rootName) : m_Flags(flags)
{
    m_Document.SetObject();
    if (rootName == nullptr)
        return;
    JSONNode root(rapidjson::kObjectType);
    AppendToNode(m_Document, rootName, root);
    m_HasRootName = true;
}

JSONNode& JSONSerializeWriter::CurrentObject()
{
    return m_HasRootName ? m_Document.MemberBegin()->value : static_cast<JSONNode&>(m_Document);
}

void JSONSerializeWriter::AppendToNode(JSONNode& node, const char* name, JSONNode& value)
{
    if (!node.IsObject())
        return;
    const char* text = name != nullptr ? name : "";
    JSONNode key(text, static_cast<rapidjson::SizeType>(std::strlen(text)), m_Document.GetAllocator());
    node.AddMember(key, value, m_Document.GetAllocator());
}

void JSONSerializeWriter::SetCurrentString(JSONNode& node, const EngineString& text)
{
    node.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), m_Document.GetAllocator());
}

void JSONSerializeWriter::WriteString(const char* name, const EngineString& value)
{
    JSONNode node;
    SetCurrentString(node, value);
    AppendToNode(CurrentObject(), name, node);
}

void JSONSerializeWriter::WriteBool(const char* name, bool value)
{
    JSONNode node(value);
    AppendToNode(CurrentObject(), name, node);
}

void JSONSerializeWriter::WriteInt(const char* name, int64_t value)
{
    JSONNode node(value);
    AppendToNode(CurrentObject(), name, node);
}

bool JSONSerializeWriter::OutputToString(EngineString& destination, bool pretty) const
{
    if (pretty)
        return Print<rapidjson::PrettyWriter<JSONStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator>>(
            m_Document, destination);
    return Print<rapidjson::Writer<JSONStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator>>(
        m_Document, destination);
}
