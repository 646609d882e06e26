#include "artifacts/generated/common/runtime/RandomBindings.gen.h"

#include "Runtime/Math/Random.h"
#include "Runtime/Math/RandomShapes.h"

namespace RandomBindings
{
void set_seed(int seed)
{
    GetScriptingRandom().SetSeed(uint32_t(seed));
}

void InitState(int seed)
{
    GetScriptingRandom().SetSeed(uint32_t(seed));
}

int get_seed()
{
    // The first state word: the seed only until the first draw.
    return int(GetScriptingRandom().x);
}

void INTERNAL_get_state(State* out)
{
    const Rand& r = GetScriptingRandom();
    *out = State{r.x, r.y, r.z, r.w};
}

void INTERNAL_set_state(const State& state)
{
    Rand& r = GetScriptingRandom();
    r.x = state.x;
    r.y = state.y;
    r.z = state.z;
    r.w = state.w;
}

float get_value()
{
    return GetScriptingRandom().GetFloat();
}

float Range(float min, float max)
{
    return RangedRandom(GetScriptingRandom(), min, max);
}

int RandomRangeInt(int min, int max)
{
    return RangedRandom(GetScriptingRandom(), min, max);
}

void INTERNAL_get_onUnitSphere(Vector3f* out)
{
    *out = RandomUnitVector(GetScriptingRandom());
}

void INTERNAL_get_insideUnitSphere(Vector3f* out)
{
    *out = RandomPointInsideUnitSphere(GetScriptingRandom());
}

void GetRandomUnitCircle(Vector2f* out)
{
    *out = RandomPointInsideUnitCircle(GetScriptingRandom());
}

void INTERNAL_get_rotation(Quaternionf* out)
{
    *out = RandomQuaternion(GetScriptingRandom());
}

void INTERNAL_get_rotationUniform(Quaternionf* out)
{
    *out = RandomQuaternionUniform(GetScriptingRandom());
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Random::set_seed", InternalCallAddress(&set_seed)},
    {"OrvixEngine.Random::InitState", InternalCallAddress(&InitState)},
    {"OrvixEngine.Random::get_seed", InternalCallAddress(&get_seed)},
    {"OrvixEngine.Random::INTERNAL_get_state", InternalCallAddress(&INTERNAL_get_state)},
    {"OrvixEngine.Random::INTERNAL_set_state", InternalCallAddress(&INTERNAL_set_state)},
    {"OrvixEngine.Random::get_value", InternalCallAddress(&get_value)},
    {"OrvixEngine.Random::Range", InternalCallAddress(&Range)},
    {"OrvixEngine.Random::RandomRangeInt", InternalCallAddress(&RandomRangeInt)},
    {"OrvixEngine.Random::INTERNAL_get_onUnitSphere", InternalCallAddress(&INTERNAL_get_onUnitSphere)},
    {"OrvixEngine.Random::INTERNAL_get_insideUnitSphere", InternalCallAddress(&INTERNAL_get_insideUnitSphere)},
    {"OrvixEngine.Random::GetRandomUnitCircle", InternalCallAddress(&GetRandomUnitCircle)},
    {"OrvixEngine.Random::INTERNAL_get_rotation", InternalCallAddress(&INTERNAL_get_rotation)},
    {"OrvixEngine.Random::INTERNAL_get_rotationUniform", InternalCallAddress(&INTERNAL_get_rotationUniform)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace RandomBindings
