#pragma once
// The type attribute of classes whose references the unused-asset collection
// never follows: an object of such a class is kept when reached, but what it
// points to is not kept on its account. Header-only, so that classes of any
// layer (the tag manager among them) can list it in their registration.
#include <cstdint>

#include "Runtime/Objects/TypeRegistry.h"

struct NotScannedForUnloadAttribute
{
    // The attribute's identity; a class lists {&kIdentity, nullptr}.
    static inline const char kIdentity = 0;
    static inline const TypeAttributeEntry kEntry = {&kIdentity, nullptr};
};

// The 1024-bit set over run-time type indexes that the type registry fills
// while it numbers the classes; registered once, before main.
inline TypeAttributeRegistration& GetNotScannedForUnloadRegistration()
{
    static TypeAttributeRegistration registration = {};
    return registration;
}

inline const bool kNotScannedForUnloadRegistered = [] {
    RegisterTypeAttribute(GetNotScannedForUnloadRegistration(), &NotScannedForUnloadAttribute::kIdentity);
    return true;
}();

inline bool IsNotScannedForUnload(uint32_t typeIndex)
{
    return GetNotScannedForUnloadRegistration().HasType(typeIndex);
}
