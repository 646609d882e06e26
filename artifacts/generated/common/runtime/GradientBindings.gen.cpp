#include "artifacts/generated/common/runtime/GradientBindings.gen.h"

#include "Runtime/Logging/LogMessage.h"

#include <algorithm>
#include <cstdio>

namespace
{
void LogGradientError(const char* text)
{
    LogMessage(text, 0, "", 0, kLogModeError, 0, 0, 0);
}

template <class Key>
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
