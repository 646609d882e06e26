#pragma once
// The engine's 128-bit identifier: four 32-bit words ("data[0]" .. "data[3]").
// All zero is the empty GUID. New ones are random version-4 values.
#include <cstddef>
#include <cstdint>

class EngineString;

struct GUID
{
    uint32_t data[4];

    GUID() : data{0, 0, 0, 0} {}
    GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    void Generate();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
    // Orders by the plain text form, character by character.
    bool operator<(const GUID& other) const;
};

GUID NewGUID();
// The plain form: each word's eight digits start with its least significant nibble. No NUL.
void GUIDToHexDigits(const GUID& guid, char* out32);
EngineString GUIDToString(const GUID& guid);
EngineString GUIDToDashedString(const GUID& guid);
// Exactly 32 hex digits (either case), else the empty GUID.
GUID StringToGUID(const char* text, size_t length);
GUID StringToGUID(const EngineString& text);
