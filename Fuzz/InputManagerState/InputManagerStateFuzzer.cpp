// The whole input is a peer's input-state stream. A refused stream changes
// nothing; a taken one is written back the same by the manager's own writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/Linux/Input/InputManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (BuildKeyNameMap(), true);
    (void)s_Ready;
    InputManager input(kMemBaseObject, kObjectCreateNormal);
    dynamic_array<uint8_t> before(kMemTempAlloc);
    input.SerializeState(before);
    // A copy of its own, so a read past the stream is caught.
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    if (!stream.resize_uninitialized(size))
        return 0;
    if (size != 0)
        std::memcpy(stream.data(), data, size);
    const bool taken = input.DeserializeState(size != 0 ? stream.data() : nullptr, size);
    dynamic_array<uint8_t> after(kMemTempAlloc);
    input.SerializeState(after);
    if (!taken)
    {
        if (after.size() != before.size() || std::memcmp(after.data(), before.data(), before.size()) != 0)
            std::abort();
        return 0;
    }
    // A taken stream reads back into a second manager as the same stream.
    InputManager mirror(kMemBaseObject, kObjectCreateNormal);
    if (!mirror.DeserializeState(after.data(), after.size()))
        std::abort();
    dynamic_array<uint8_t> again(kMemTempAlloc);
    mirror.SerializeState(again);
    if (again.size() != after.size() || std::memcmp(again.data(), after.data(), after.size()) != 0)
        std::abort();
    input.ProcessInput(0.02f);
    for (KeyCode code = 0; code < kKeyCodeCount; ++code)
        (void)input.GetKey(code);
    return 0;
}
