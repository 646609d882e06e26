#pragma once
// A managed string laid out as the runtime lays it out, for tests of the
// helpers that read managed strings.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Mono/ScriptingRuntime.h"

namespace orvix::test
{
class FakeManagedString
{
public:
    explicit FakeManagedString(const std::vector<uint16_t>& units)
        : m_Storage(sizeof(ScriptingString) + units.size() * sizeof(uint16_t))
    {
        ScriptingString* text = Get();
        text->length = static_cast<int32_t>(units.size());
        if (!units.empty())
            std::memcpy(text->characters, units.data(), units.size() * sizeof(uint16_t));
    }
    ScriptingString* Get() { return reinterpret_cast<ScriptingString*>(m_Storage.data()); }

private:
    std::vector<unsigned char> m_Storage;
};
} // namespace orvix::test
