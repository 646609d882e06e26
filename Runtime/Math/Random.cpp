#include "Runtime/Math/Random.h"

#include <ctime>

namespace
{
// Different sequences on every run unless a script seeds the generator.
Rand gScriptingRandom(uint32_t(std::time(nullptr)));
} // namespace

Rand& GetScriptingRandom()
{
    return gScriptingRandom;
}
