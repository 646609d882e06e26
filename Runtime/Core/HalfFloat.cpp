#include "Runtime/Core/HalfFloat.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

HalfConversionEntry g_HalfConversionTable[256];

void InitializeHalfConversionTable()
{
    for (int e = -127; e <= 128; ++e)
    {
        HalfConversionEntry& entry = g_HalfConversionTable[e + 127];
        if (e < -25)
        {
            entry.base = 0;
            entry.shift = 24;
        }
        else if (e <= -15)
        {
            entry.base = static_cast<uint16_t>(0x400 >> (-15 - e));
            entry.shift = static_cast<uint8_t>(-e - 2);
        }
        else if (e <= 15)
        {
            entry.base = static_cast<uint16_t>((e + 15) << 11);
            entry.shift = 12;
        }
        else if (e <= 127)
        {
            entry.base = 0xF800;
            entry.shift = 24;
        }
        else
        {
            entry.base = 0xF800;
            entry.shift = 12;
        }
    }
}

namespace
{
void InitializeHalfConversionEntry(void*)
{
    InitializeHalfConversionTable();
}

// Filled once by the initialisation pass; never cleared.
const RegisterRuntimeInitializeAndCleanup s_HalfConversionRegistration(InitializeHalfConversionEntry, nullptr, 0, nullptr);

} // namespace
