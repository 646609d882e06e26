#pragma once
// The list of every camera, made by the runtime start and freed by its
// clean-up. Main thread only.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RegisteredStatic.h"

class Camera;

struct AllCameras
{
    dynamic_array<Camera*> cameras{kMemDynamicArray};
};

// Null outside the runtime.
AllCameras* GetAllCameras();
const StaticObjectHolder<AllCameras>& GetAllCamerasHolder();
