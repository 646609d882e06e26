#pragma once
// Random directions, points and rotations drawn from a Rand, in the draw order
// the scripting API's sequences depend on.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

class Rand;

Vector3f RandomUnitVector(Rand& r);
Vector3f RandomPointInsideUnitSphere(Rand& r);
Vector2f RandomPointInsideUnitCircle(Rand& r);
// Not uniform over rotations (a normalised point of the 4-cube); w >= 0.
Quaternionf RandomQuaternion(Rand& r);
// Uniform over rotations; w >= 0.
Quaternionf RandomQuaternionUniform(Rand& r);
