#include "Modules/JSONSerialize/JSONSerializeReader.h"

#include <rapidjson/memorystream.h>

JSONSerializeReader::JSONSerializeReader() = default;

bool JSONSerializeReader::Parse(const char* text, size_t size)
{
    m_Parsed = false;
    if (text == nullptr)
        return false;
    // The parser takes a NUL byte for the end of the text; what follows the
    // value is checked here instead, so that bytes after a NUL are not lost
    // silently.
    rapidjson::MemoryStream stream(text, size);
    m_Document.ParseStream<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag, rapidjson::UTF8<>>(
        stream);
    if (m_Document.HasParseError())
        return false;
    for (size_t at = stream.Tell(); at < size; ++at)
    {
        const char c = text[at];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    m_Parsed = true;
    return true;
}

JSONValue JSONSerializeReader::GetRoot() const
{
    return m_Parsed ? JSONValue(&m_Document) : JSONValue();
}
