// The classes of the libraries above the engine's start-up sequence: the
// player sits above all of them, so it is the one place that names them for
// the registration step of the start-up.
#include "Modules/AI/NavMeshSettings.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Modules/Physics/Collider.h"
#include "Modules/TerrainPhysics/TerrainCollider.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/WebCamTextureLinux.h"
#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/Material.h"
#include "Runtime/Rendering/Mesh.h"
#include "Runtime/Rendering/MeshFilter.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/OcclusionCullingSettings.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/2D/Sprite.h"
#include "Runtime/Rendering/Texture/Texture.h"
#include "Runtime/Rendering/Texture/LowerResBlitTexture.h"
#include "Runtime/Rendering/Renderer.h"

namespace
{
void RegisterPlayerLayerTypes()
{
    RegisterPlayerSettingsClass();
    RegisterTimeManagerClass();
    RegisterInputManagerClass();
    RegisterBuildSettingsClass();
    RegisterQualitySettingsClass();
    RegisterRendererClasses();
    RegisterMeshClass();
    RegisterMeshFilterClass();
    RegisterMeshRendererClass();
    RegisterCameraClass();
    RegisterLightClass();
    RegisterColliderClasses();
    RegisterTerrainColliderClass();
    RegisterAssetBundleClass();
    RegisterAssetBundleManifestClass();
    RegisterPreloadDataClass();
    RegisterOcclusionCullingSettingsClass();
    RegisterRenderSettingsClass();
    RegisterLightmapSettingsClass();
    RegisterNavMeshSettingsClass();
    RegisterTextureClass();
    RegisterLowerResBlitTextureClass();
    RegisterSpriteClass();
    RegisterMaterialClass();
    RegisterProceduralMaterialClass();
    RegisterWebCamTextureClass();
}

// Installed before main, so the start-up's registration step reaches them.
const bool g_PlayerLayerTypesInstalled =
    (GetEngineLifecycleHooks().registerHigherLayerTypes = &RegisterPlayerLayerTypes, true);
} // namespace
