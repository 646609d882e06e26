#include "Runtime/Mono/ManagedStringCRC32.h"

#include "Runtime/Core/Crc32.h"
#include "Runtime/Core/EngineString.h"

uint32_t ComputeManagedStringCRC32(ManagedStringRef managed)
{
    if (managed == nullptr)
        return 0;
    const int32_t length = managed->length > 0 ? managed->length : 0;
    bool ascii = true;
    for (int32_t i = 0; i < length && ascii; ++i)
        ascii = managed->characters[i] < 128;

    uint32_t crc = Crc32Initial();
    if (ascii)
    {
        // Hash in small stack runs: the low bytes are the text itself.
        unsigned char run[256];
        int32_t done = 0;
        while (done < length)
        {
            int32_t count = 0;
            while (count < static_cast<int32_t>(sizeof(run)) && done < length)
                run[count++] = static_cast<unsigned char>(managed->characters[done++]);
            crc = Crc32Update(crc, run, static_cast<size_t>(count));
        }
        return Crc32Final(crc);
    }
    EngineString text;
    EngineStringFromManagedRef(text, managed);
    return Crc32Final(Crc32Update(crc, text.c_str(), text.size()));
}
