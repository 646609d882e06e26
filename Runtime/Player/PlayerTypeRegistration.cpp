// The classes of the libraries above the engine's start-up sequence: the
// player sits above all of them, so it is the one place that names them for
// the registration step of the start-up.
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Modules/Physics/Collider.h"
#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Mono/TextAsset/TextAsset.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Rendering/Mesh.h"
#include "Runtime/Rendering/MeshFilter.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/Renderer.h"

namespace
{
void RegisterPlayerLayerTypes()
{
    RegisterTimeManagerClass();
    RegisterQualitySettingsClass();
    RegisterRendererClasses();
    RegisterMeshClass();
    RegisterMeshFilterClass();
    RegisterMeshRendererClass();
    RegisterColliderClasses();
    RegisterAssetBundleClass();
    RegisterAssetBundleManifestClass();
    RegisterPreloadDataClass();
    RegisterTextAssetClass();
}

// Installed before main, so the start-up's registration step reaches them.
const bool g_PlayerLayerTypesInstalled =
    (GetEngineLifecycleHooks().registerHigherLayerTypes = &RegisterPlayerLayerTypes, true);
} // namespace
