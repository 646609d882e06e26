#pragma once
// A 32-bit layer mask as it is stored: "m_Bits" under the type "BitField".
#include <cstdint>

struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }

    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
        // A first-version mask with bit 5 set also covers the upper 16 layers,
        // which that version did not store.
        if (transfer.StoredVersionEquals(1) && (m_Bits & 0x20u) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
