#include "Runtime/Core/ModuleInterfaces.h"

#include <cmath>

#include "Runtime/Math/Vector3f.h"

// Written on the main thread during module start and shutdown only; readers
// load the plain pointer.
#define ORVIX_DEFINE_MODULE_INTERFACE_SLOT(Name, Type)                                                                 \
    namespace                                                                                                          \
    {                                                                                                                  \
    Type* g_##Name##Interface = nullptr;                                                                               \
    }                                                                                                                  \
    Type* Get##Name##Interface()                                                                                       \
    {                                                                                                                  \
        return g_##Name##Interface;                                                                                    \
    }                                                                                                                  \
    void Set##Name##Interface(Type* moduleInterface)                                                                   \
    {                                                                                                                  \
        g_##Name##Interface = moduleInterface;                                                                         \
    }
ORVIX_FOR_EACH_MODULE_INTERFACE_SLOT(ORVIX_DEFINE_MODULE_INTERFACE_SLOT)
#undef ORVIX_DEFINE_MODULE_INTERFACE_SLOT

bool BoxOverlapsAnyBox(const Vector3f& centre, const Vector3f& extents, const Vector3f* boxes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& otherCentre = boxes[2 * i];
        const Vector3f& otherExtents = boxes[2 * i + 1];
        if (std::fabs(centre.x - otherCentre.x) <= extents.x + otherExtents.x &&
            std::fabs(centre.y - otherCentre.y) <= extents.y + otherExtents.y &&
            std::fabs(centre.z - otherCentre.z) <= extents.z + otherExtents.z)
            return true;
    }
    return false;
}
