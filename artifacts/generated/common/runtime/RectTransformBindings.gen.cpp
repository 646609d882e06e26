#include "artifacts/generated/common/runtime/RectTransformBindings.gen.h"

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Objects/RectTransform.h"

namespace
{
// Null after raising: the caller returns at once, as the raise may return
// when no runtime is installed.
RectTransform* RectTransformOrRaise(ManagedObjectRef self)
{
    auto* rectTransform = static_cast<RectTransform*>(static_cast<Object*>(GetNativeObjectPointer(self)));
    if (rectTransform == nullptr)
        RaiseNullReference(self);
    return rectTransform;
}
} // namespace

namespace RectTransformBindings
{
#define ORVIX_RECT_GETTER(NAME, TYPE, CALL)                                                                            \
    void NAME(ManagedObjectRef self, TYPE* out)                                                                        \
    {                                                                                                                  \
        if (RectTransform* rectTransform = RectTransformOrRaise(self))                                                          \
            *out = rectTransform->CALL();                                                                              \
    }
#define ORVIX_RECT_SETTER(NAME, CALL)                                                                                  \
    void NAME(ManagedObjectRef self, const Vector2f& value)                                                            \
    {                                                                                                                  \
        if (RectTransform* rectTransform = RectTransformOrRaise(self))                                                          \
            rectTransform->CALL(value);                                                                                \
    }

ORVIX_RECT_GETTER(INTERNAL_get_rect, Rectf, GetRect)
ORVIX_RECT_GETTER(INTERNAL_get_anchorMin, Vector2f, GetAnchorMin)
ORVIX_RECT_SETTER(INTERNAL_set_anchorMin, SetAnchorMin)
ORVIX_RECT_GETTER(INTERNAL_get_anchorMax, Vector2f, GetAnchorMax)
ORVIX_RECT_SETTER(INTERNAL_set_anchorMax, SetAnchorMax)
ORVIX_RECT_GETTER(INTERNAL_get_anchoredPosition, Vector2f, GetAnchoredPosition)
ORVIX_RECT_SETTER(INTERNAL_set_anchoredPosition, SetAnchoredPosition)
ORVIX_RECT_GETTER(INTERNAL_get_sizeDelta, Vector2f, GetSizeDelta)
ORVIX_RECT_SETTER(INTERNAL_set_sizeDelta, SetSizeDelta)
ORVIX_RECT_GETTER(INTERNAL_get_pivot, Vector2f, GetPivot)
ORVIX_RECT_SETTER(INTERNAL_set_pivot, SetPivot)

#undef ORVIX_RECT_GETTER
#undef ORVIX_RECT_SETTER

ManagedObjectRef get_drivenByObject(ManagedObjectRef self)
{
    RectTransform* rectTransform = RectTransformOrRaise(self);
    if (rectTransform == nullptr)
        return nullptr;
    Object* driver = rectTransform->GetDrivenByObject();
    return driver != nullptr ? GetManagedWrapper(driver, driver->GetManagedHandle()) : nullptr;
}

void set_drivenByObject(ManagedObjectRef self, ManagedObjectRef)
{
    RectTransformOrRaise(self);
}

int32_t get_drivenProperties(ManagedObjectRef self)
{
    RectTransform* rectTransform = RectTransformOrRaise(self);
    return rectTransform != nullptr ? rectTransform->GetDrivenProperties() : 0;
}

void set_drivenProperties(ManagedObjectRef self, int32_t)
{
    RectTransformOrRaise(self);
}

void ForceUpdateRectTransforms(ManagedObjectRef self)
{
    if (RectTransform* rectTransform = RectTransformOrRaise(self))
        rectTransform->UpdateIfTransformDispatchIsDirty();
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.RectTransform::INTERNAL_get_rect", InternalCallAddress(&INTERNAL_get_rect)},
    {"OrvixEngine.RectTransform::INTERNAL_get_anchorMin", InternalCallAddress(&INTERNAL_get_anchorMin)},
    {"OrvixEngine.RectTransform::INTERNAL_set_anchorMin", InternalCallAddress(&INTERNAL_set_anchorMin)},
    {"OrvixEngine.RectTransform::INTERNAL_get_anchorMax", InternalCallAddress(&INTERNAL_get_anchorMax)},
    {"OrvixEngine.RectTransform::INTERNAL_set_anchorMax", InternalCallAddress(&INTERNAL_set_anchorMax)},
    {"OrvixEngine.RectTransform::INTERNAL_get_anchoredPosition", InternalCallAddress(&INTERNAL_get_anchoredPosition)},
    {"OrvixEngine.RectTransform::INTERNAL_set_anchoredPosition", InternalCallAddress(&INTERNAL_set_anchoredPosition)},
    {"OrvixEngine.RectTransform::INTERNAL_get_sizeDelta", InternalCallAddress(&INTERNAL_get_sizeDelta)},
    {"OrvixEngine.RectTransform::INTERNAL_set_sizeDelta", InternalCallAddress(&INTERNAL_set_sizeDelta)},
    {"OrvixEngine.RectTransform::INTERNAL_get_pivot", InternalCallAddress(&INTERNAL_get_pivot)},
    {"OrvixEngine.RectTransform::INTERNAL_set_pivot", InternalCallAddress(&INTERNAL_set_pivot)},
    {"OrvixEngine.RectTransform::get_drivenByObject", InternalCallAddress(&get_drivenByObject)},
    {"OrvixEngine.RectTransform::set_drivenByObject", InternalCallAddress(&set_drivenByObject)},
    {"OrvixEngine.RectTransform::get_drivenProperties", InternalCallAddress(&get_drivenProperties)},
    {"OrvixEngine.RectTransform::set_drivenProperties", InternalCallAddress(&set_drivenProperties)},
    {"OrvixEngine.RectTransform::ForceUpdateRectTransforms", InternalCallAddress(&ForceUpdateRectTransforms)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace RectTransformBindings
