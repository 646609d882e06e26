#pragma once
// Plain values of the object model that many headers name.
#include <cstdint>

using InstanceID = int32_t;

enum ObjectCreationMode : int32_t
{
    kObjectCreateNormal = 0,
    // The loading thread produced it with its file ID; RegisterObject follows.
    kObjectCreateDeferRegistration = 1,
    // The caller already holds the object lock.
    kObjectCreateRegistryLocked = 2,
};

inline constexpr uint32_t kNoTypeIndex = 0x80000000u;
inline constexpr uint32_t kUnregisteredCachedTypeIndex = 0x7FF;
