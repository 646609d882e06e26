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
        // Masks of the first version kept 16 layers: a mask with bit 5 set
        // (the all-layers sentinel of that format) covers the new upper ones.
        if (transfer.StoredVersionEquals(1) && (m_Bits & 0x20u) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
