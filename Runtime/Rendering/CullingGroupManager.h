#pragma once
// The enabled culling groups, which culling visits after each camera's pass.
// Made by a runtime initialise entry, freed by its clean-up. Main thread only.
#include "Runtime/Core/DynamicArray.h"

class CullingGroup;

struct CullingGroupManager
{
    dynamic_array<CullingGroup*> groups{kMemCulling};
};

// Null before the runtime initialise entry has run and after its clean-up.
CullingGroupManager* GetCullingGroupManager();
void CreateCullingGroupManager(void* userData);
void DestroyCullingGroupManager(void* userData);
