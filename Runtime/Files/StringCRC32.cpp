#include "Runtime/Files/StringCRC32.h"

#include <cstring>

#include "Runtime/Core/Crc32.h"

uint32_t ComputeStringCRC32(const char* text)
{
    if (text == nullptr)
        return 0;
    return Crc32Final(Crc32Update(Crc32Initial(), text, std::strlen(text)));
}
