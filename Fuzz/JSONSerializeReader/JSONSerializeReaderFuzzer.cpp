// Any bytes as a JSON text: parsing must not crash, overrun or recurse
// without bound, and an object's members read back through the writer.
#include <cstddef>
#include <cstdint>

#include "Modules/JSONSerialize/JSONSerializeReader.h"
#include "Modules/JSONSerialize/JSONSerializeWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JSONSerializeReader reader;
    if (!reader.Parse(reinterpret_cast<const char*>(data), size))
    {
        if (!reader.GetRoot().IsNull())
            __builtin_trap();
        return 0;
    }
    const JSONValue root = reader.GetRoot();
    static const char* const kNames[] = {"guid", "name", "interface", "type", "a", ""};
    JSONSerializeWriter writer;
    for (const char* name : kNames)
    {
        const JSONValue member = root.FindMember(name);
        if (member.IsString())
            writer.WriteString(name, member.GetString());
        else if (member.IsBool())
            writer.WriteBool(name, member.GetBool());
        else if (member.IsInteger())
            writer.WriteInt(name, member.GetInt64());
        member.GetIntegerText();
        member.GetDouble();
    }
    EngineString text;
    if (!writer.OutputToString(text, false))
        __builtin_trap();
    JSONSerializeReader again;
    if (!again.Parse(text.c_str(), text.size()))
        __builtin_trap();
    return 0;
}
