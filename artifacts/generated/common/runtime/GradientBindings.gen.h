#pragma once
// Native side of OrvixEngine.Gradient: the managed object keeps its native
// Gradient in its first field.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace GradientBindings
{
// OrvixEngine.Gradient::Init: a default gradient from the ordinary heap, its
// address stored in the managed object.
void Init(ManagedObjectRef self);
// OrvixEngine.Gradient::Cleanup: frees the native gradient and clears the
// managed object's pointer, so no later call can reach freed memory.
void Cleanup(ManagedObjectRef self);
// The native gradient of a managed object, null when either is missing.
Gradient* GetNativeGradient(ManagedObjectRef self);

// The managed key arrays as the setters see them: element storage and length,
// or null for a null array. On failure the error is logged and false returned.
bool ConvertColorKeys(const GradientColorKey* elements, int length, bool isNull, GradientColorKey (&out)[8],
                      int& outCount);
bool ConvertAlphaKeys(const GradientAlphaKey* elements, int length, bool isNull, GradientAlphaKey (&out)[8],
                      int& outCount);

// The key setters behind set_colorKeys, set_alphaKeys and SetKeys: the
// gradient is left unchanged when a conversion fails.
void SetColorKeysFromManaged(Gradient& gradient, const GradientColorKey* elements, int length, bool isNull);
void SetAlphaKeysFromManaged(Gradient& gradient, const GradientAlphaKey* elements, int length, bool isNull);
void SetKeysFromManaged(Gradient& gradient, const GradientColorKey* colorElements, int colorLength, bool colorIsNull,
                        const GradientAlphaKey* alphaElements, int alphaLength, bool alphaIsNull);

// The keys get_colorKeys and get_alphaKeys report: colours with alpha 1.
int GetColorKeysForManaged(const Gradient& gradient, GradientColorKey (&out)[8]);
int GetAlphaKeysForManaged(const Gradient& gradient, GradientAlphaKey (&out)[8]);

// The internal calls other than Init and Cleanup. A null managed object or
// native pointer raises NullReferenceException "GetRef".
int get_mode(ManagedObjectRef self);
void set_mode(ManagedObjectRef self, int mode);
ManagedArrayRef get_colorKeys(ManagedObjectRef self);
ManagedArrayRef get_alphaKeys(ManagedObjectRef self);
void set_colorKeys(ManagedObjectRef self, ManagedArrayRef keys);
void set_alphaKeys(ManagedObjectRef self, ManagedArrayRef keys);
void SetKeys(ManagedObjectRef self, ManagedArrayRef colorKeys, ManagedArrayRef alphaKeys);
void INTERNAL_CALL_Evaluate(ManagedObjectRef self, float time, ColorRGBA* out);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace GradientBindings
