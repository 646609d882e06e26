#include "Runtime/Rendering/CameraList.h"

namespace
{
RegisteredStaticObjectHolder<AllCameras> g_AllCameras(kMemPermanent, "Camera", "AllCameras");
} // namespace

AllCameras* GetAllCameras()
{
    return g_AllCameras.GetIfCreated();
}

const StaticObjectHolder<AllCameras>& GetAllCamerasHolder()
{
    return g_AllCameras;
}
