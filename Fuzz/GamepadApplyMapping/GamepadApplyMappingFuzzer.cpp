// A JSON text applied as a controller mapping: read member by member, written
// as SDL's mapping text and handed to SDL's game-controller layer. Trailing
// white space changes nothing, and a text the reader refuses never reaches SDL.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>

#include "Platform/Linux/JSONObjectReader.h"
#include "Platform/Linux/SDLGamepadDevices.h"
#include "Platform/Linux/SDLGamepadMapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only the game-controller layer: no window is needed for mappings.
    static const bool s_Started = SDL_Init(SDL_INIT_GAMECONTROLLER) == 0;
    (void)s_Started;
    const char* text = reinterpret_cast<const char*>(data);
    JSONObjectReader reader;
    const bool parsed = reader.Parse(text, size);
    EngineString padded(text, size);
    padded.append(" \n", 2);
    JSONObjectReader paddedReader;
    if (paddedReader.Parse(padded.c_str(), padded.size()) != parsed)
        __builtin_trap();
    for (const char* name : kGamepadMappingFieldNames)
    {
        EngineString first;
        EngineString second;
        if (reader.FindMemberText(name, first) != paddedReader.FindMemberText(name, second) || !(first == second))
            __builtin_trap();
    }
    SDLGamepadDevice device;
    const bool applied = device.ApplyMapping(EngineString(text, size));
    if (applied && !parsed)
        __builtin_trap();
    return 0;
}
