// A mapping text taken apart: no field holds a comma, and the text written
// from the fields reads back into the same fields.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/Linux/SDLGamepadMapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const EngineString text(reinterpret_cast<const char*>(data), size);
    const GamepadMappingPtr mapping = ParseGamepadMapping(text);
    if (!mapping)
        return 0;
    if (mapping->guid.empty() || mapping->name.empty())
        __builtin_trap();
    for (size_t i = 0; i < kGamepadMappingFieldCount; ++i)
    {
        const EngineString& field = GamepadMappingField(*mapping, i);
        if (std::memchr(field.c_str(), ',', field.size()) != nullptr)
            __builtin_trap();
    }
    const GamepadMappingPtr again = ParseGamepadMapping(WriteGamepadMapping(*mapping));
    if (!again)
        __builtin_trap();
    for (size_t i = 0; i < kGamepadMappingFieldCount; ++i)
    {
        if (!(GamepadMappingField(*again, i) == GamepadMappingField(*mapping, i)))
            __builtin_trap();
    }
    return 0;
}
