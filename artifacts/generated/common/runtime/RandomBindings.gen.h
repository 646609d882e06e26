#pragma once
// Native side of OrvixEngine.Random: every call uses the one process-wide
// scripting generator (main thread only, no locking).
#include <cstdint>

#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct Quaternionf;
struct Vector2f;
struct Vector3f;

namespace RandomBindings
{
// The managed state record: the four generator words in order.
struct State
{
    uint32_t x, y, z, w;
};

void set_seed(int seed);
void InitState(int seed);
int get_seed();
void INTERNAL_get_state(State* out);
void INTERNAL_set_state(const State& state);
float get_value();
float Range(float min, float max);
int RandomRangeInt(int min, int max);
void INTERNAL_get_onUnitSphere(Vector3f* out);
void INTERNAL_get_insideUnitSphere(Vector3f* out);
void GetRandomUnitCircle(Vector2f* out);
void INTERNAL_get_rotation(Quaternionf* out);
void INTERNAL_get_rotationUniform(Quaternionf* out);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace RandomBindings
