#include "artifacts/generated/common/runtime/GradientBindings.gen.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedErrors.h"

#include <algorithm>
#include <cstdio>

namespace
{
void LogGradientError(const char* text)
{
    LogMessage(text, 0, "", 0, kLogModeError, 0, 0, 0);
}

template<class Key>
bool ConvertKeys(const Key* elements, int length, bool isNull, Key (&out)[8], int& outCount, const char* nullMessage,
                 const char* tooManyFormat)
{
    if (isNull || (elements == nullptr && length > 0))
    {
        LogGradientError(nullMessage);
        return false;
    }
    if (length > Gradient::kMaxKeys)
    {
        char text[128];
        std::snprintf(text, sizeof text, tooManyFormat, int(Gradient::kMaxKeys), length);
        LogGradientError(text);
        return false;
    }
    outCount = std::max(length, 0);
    for (int i = 0; i < outCount; ++i)
        out[i] = elements[i];
    return true;
}

// A managed key array as the converters take it.
template<class Key> const Key* ArrayElements(ManagedArrayRef array)
{
    return array != nullptr ? static_cast<const Key*>(ManagedArrayElementAddress(array, 0, int(sizeof(Key)))) : nullptr;
}

// The raise does not return once a runtime is installed; without one the
// caller stops on the null result.
Gradient* GetRef(ManagedObjectRef self)
{
    Gradient* gradient = GradientBindings::GetNativeGradient(self);
    if (gradient == nullptr)
        RaiseNullReferenceError("GetRef");
    return gradient;
}

template<class Key> ManagedArrayRef NewKeyArray(ScriptingClass* elementClass, const Key* keys, int count)
{
    ManagedArrayRef array = NewManagedArray(elementClass, int(sizeof(Key)), count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        *static_cast<Key*>(ManagedArrayElementAddress(array, i, int(sizeof(Key)))) = keys[i];
    return array;
}
} // namespace

namespace GradientBindings
{
void Init(ManagedObjectRef self)
{
    if (self == nullptr)
        return;
    self->cachedNativePointer = new Gradient();
}

void Cleanup(ManagedObjectRef self)
{
    if (self == nullptr || self->cachedNativePointer == nullptr)
        return;
    delete static_cast<Gradient*>(self->cachedNativePointer);
    self->cachedNativePointer = nullptr;
}

Gradient* GetNativeGradient(ManagedObjectRef self)
{
    return static_cast<Gradient*>(GetNativeObjectPointer(self));
}

bool ConvertColorKeys(const GradientColorKey* elements, int length, bool isNull, GradientColorKey (&out)[8],
                      int& outCount)
{
    return ConvertKeys(elements, length, isNull, out, outCount, "SetKeys: Invalid input ColorKey array",
                       "Max number of color keys is %d (given %d)");
}

bool ConvertAlphaKeys(const GradientAlphaKey* elements, int length, bool isNull, GradientAlphaKey (&out)[8],
                      int& outCount)
{
    return ConvertKeys(elements, length, isNull, out, outCount, "SetKeys: Invalid input AlphaKey array",
                       "Max number of alpha keys is %d (given %d)");
}

void SetColorKeysFromManaged(Gradient& gradient, const GradientColorKey* elements, int length, bool isNull)
{
    GradientColorKey keys[8];
    int count = 0;
    if (ConvertColorKeys(elements, length, isNull, keys, count))
        gradient.SetColorKeys(keys, count);
}

void SetAlphaKeysFromManaged(Gradient& gradient, const GradientAlphaKey* elements, int length, bool isNull)
{
    GradientAlphaKey keys[8];
    int count = 0;
    if (ConvertAlphaKeys(elements, length, isNull, keys, count))
        gradient.SetAlphaKeys(keys, count);
}

void SetKeysFromManaged(Gradient& gradient, const GradientColorKey* colorElements, int colorLength, bool colorIsNull,
                        const GradientAlphaKey* alphaElements, int alphaLength, bool alphaIsNull)
{
    GradientColorKey colorKeys[8];
    GradientAlphaKey alphaKeys[8];
    int colorCount = 0;
    int alphaCount = 0;
    if (!ConvertColorKeys(colorElements, colorLength, colorIsNull, colorKeys, colorCount))
        return;
    if (!ConvertAlphaKeys(alphaElements, alphaLength, alphaIsNull, alphaKeys, alphaCount))
        return;
    gradient.SetKeys(colorKeys, colorCount, alphaKeys, alphaCount);
}

int GetColorKeysForManaged(const Gradient& gradient, GradientColorKey (&out)[8])
{
    const int count = std::min(gradient.GetNumColorKeys(), int(Gradient::kMaxKeys));
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBA& key = gradient.GetKey(i);
        out[i].color = ColorRGBA(key.r, key.g, key.b, 1.0f);
        out[i].time = Gradient::DecodeTime(gradient.GetColorTime(i));
    }
    return count;
}

int GetAlphaKeysForManaged(const Gradient& gradient, GradientAlphaKey (&out)[8])
{
    const int count = std::min(gradient.GetNumAlphaKeys(), int(Gradient::kMaxKeys));
    for (int i = 0; i < count; ++i)
    {
        out[i].alpha = gradient.GetKey(i).a;
        out[i].time = Gradient::DecodeTime(gradient.GetAlphaTime(i));
    }
    return count;
}
} // namespace GradientBindings

namespace GradientBindings
{
int get_mode(ManagedObjectRef self)
{
    Gradient* gradient = GetRef(self);
    return gradient != nullptr ? gradient->GetMode() : 0;
}

void set_mode(ManagedObjectRef self, int mode)
{
    if (Gradient* gradient = GetRef(self))
        gradient->SetMode(mode);
}

ManagedArrayRef get_colorKeys(ManagedObjectRef self)
{
    Gradient* gradient = GetRef(self);
    if (gradient == nullptr)
        return nullptr;
    GradientColorKey keys[8];
    const int count = GetColorKeysForManaged(*gradient, keys);
    return NewKeyArray(GetCoreManagedClasses().gradientColorKey, keys, count);
}

ManagedArrayRef get_alphaKeys(ManagedObjectRef self)
{
    Gradient* gradient = GetRef(self);
    if (gradient == nullptr)
        return nullptr;
    GradientAlphaKey keys[8];
    const int count = GetAlphaKeysForManaged(*gradient, keys);
    return NewKeyArray(GetCoreManagedClasses().gradientAlphaKey, keys, count);
}

void set_colorKeys(ManagedObjectRef self, ManagedArrayRef keys)
{
    GradientColorKey converted[8];
    int count = 0;
    if (!ConvertColorKeys(ArrayElements<GradientColorKey>(keys), GetManagedArrayLength(keys), keys == nullptr,
                          converted, count))
        return;
    if (Gradient* gradient = GetRef(self))
        gradient->SetColorKeys(converted, count);
}

void set_alphaKeys(ManagedObjectRef self, ManagedArrayRef keys)
{
    GradientAlphaKey converted[8];
    int count = 0;
    if (!ConvertAlphaKeys(ArrayElements<GradientAlphaKey>(keys), GetManagedArrayLength(keys), keys == nullptr,
                          converted, count))
        return;
    if (Gradient* gradient = GetRef(self))
        gradient->SetAlphaKeys(converted, count);
}

void SetKeys(ManagedObjectRef self, ManagedArrayRef colorKeys, ManagedArrayRef alphaKeys)
{
    GradientColorKey colors[8];
    GradientAlphaKey alphas[8];
    int colorCount = 0;
    int alphaCount = 0;
    if (!ConvertColorKeys(ArrayElements<GradientColorKey>(colorKeys), GetManagedArrayLength(colorKeys),
                          colorKeys == nullptr, colors, colorCount))
        return;
    if (!ConvertAlphaKeys(ArrayElements<GradientAlphaKey>(alphaKeys), GetManagedArrayLength(alphaKeys),
                          alphaKeys == nullptr, alphas, alphaCount))
        return;
    if (Gradient* gradient = GetRef(self))
        gradient->SetKeys(colors, colorCount, alphas, alphaCount);
}

void INTERNAL_CALL_Evaluate(ManagedObjectRef self, float time, ColorRGBA* out)
{
    if (Gradient* gradient = GetRef(self))
        *out = gradient->Evaluate(time);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Gradient::Init", InternalCallAddress(&Init)},
    {"OrvixEngine.Gradient::Cleanup", InternalCallAddress(&Cleanup)},
    {"OrvixEngine.Gradient::get_mode", InternalCallAddress(&get_mode)},
    {"OrvixEngine.Gradient::set_mode", InternalCallAddress(&set_mode)},
    {"OrvixEngine.Gradient::get_colorKeys", InternalCallAddress(&get_colorKeys)},
    {"OrvixEngine.Gradient::get_alphaKeys", InternalCallAddress(&get_alphaKeys)},
    {"OrvixEngine.Gradient::set_colorKeys", InternalCallAddress(&set_colorKeys)},
    {"OrvixEngine.Gradient::set_alphaKeys", InternalCallAddress(&set_alphaKeys)},
    {"OrvixEngine.Gradient::SetKeys", InternalCallAddress(&SetKeys)},
    {"OrvixEngine.Gradient::INTERNAL_CALL_Evaluate", InternalCallAddress(&INTERNAL_CALL_Evaluate)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace GradientBindings
