#include "Runtime/Player/RegisterAllModules.h"

#include "Modules/AI/AIModule.h"
#include "Modules/Animation/AnimationModule.h"
#include "Modules/Audio/Public/AudioModule.h"
#include "Modules/Audio/Public/AudioSideModule.h"
#include "Modules/Cloth/ClothModule.h"
#include "Modules/ClusterInput/ClusterInputModule.h"
#include "Modules/ClusterRenderer/ClusterRenderingModule.h"
#include "Modules/CrashReporting/CrashReportingModule.h"
#include "Modules/Director/DirectorModule.h"
#include "Modules/Director/DirectorSideModule.h"
#include "Modules/Grid/GridModule.h"
#include "Modules/Grid/GridSideModule.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/ImageConversion/ImageConversionModule.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/ONET/NetworkTransportModule.h"
#include "Modules/ONET/NetworkTransportSideModule.h"
#include "Modules/OrvixAnalytics/OrvixAnalyticsModule.h"
#include "Modules/OrvixConnect/AssetBundlePatchingModule.h"
#include "Modules/OrvixConnect/CloudWebServicesModule.h"
#include "Modules/OrvixConnect/OrvixConnectModule.h"
#include "Modules/OrvixConnect/ServicesSideModule.h"
#include "Modules/OrvixWebRequest/WebRequestAudioModule.h"
#include "Modules/OrvixWebRequest/WebRequestModule.h"
#include "Modules/OrvixWebRequest/WebRequestTextureModule.h"
#include "Modules/OrvixWebRequest/WebRequestWWWModule.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Modules/ParticlesLegacy/ParticlesLegacyModule.h"
#include "Modules/PerformanceReporting/PerformanceReportingModule.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/ScreenCapture/ScreenCaptureModule.h"
#include "Modules/SpriteMask/SpriteMaskModule.h"
#include "Modules/SpriteShape/SpriteShapeModule.h"
#include "Modules/Terrain/TerrainModule.h"
#include "Modules/Terrain/WindModule.h"
#include "Modules/TerrainPhysics/TerrainPhysicsModule.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/Tilemap/TilemapModule.h"
#include "Modules/UI/UIModule.h"
#include "Modules/VR/VRModule.h"
#include "Modules/VR/VRSideModule.h"
#include "Modules/Vehicles/VehiclesModule.h"
#include "Modules/Video/VideoModule.h"
#include "Platform/Linux/NativeInputModule.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Player/PlayerPrefsBindings.h"
#include "Runtime/Rendering/UmbraModule.h"

void RegisterAllModules()
{
    // The order is the engine's: modules that start later may rely on the
    // ones before them.
    RegisterClusterRenderingModule();
    RegisterClusterInputModule();
    RegisterUIModule();
    RegisterAudioSideModule();
    RegisterNetworkTransportModule();
    RegisterDirectorSideModule();
    RegisterGridModule();
    RegisterTilemapModule();
    RegisterWebRequestModule();
    RegisterWebRequestAudioModule();
    RegisterWebRequestTextureModule();
    RegisterWebRequestWWWModule();
    RegisterAnimationModule();
    RegisterParticleSystemModule();
    RegisterParticlesLegacyModule();
    RegisterTerrainModule();
    RegisterWindModule();
    RegisterAIModule();
    RegisterTerrainPhysicsModule();
    RegisterPhysicsModule();
    RegisterPhysics2DModule();
    RegisterSpriteMaskModule();
    RegisterOrvixConnectModule();
    RegisterCloudWebServicesModule();
    RegisterOrvixAnalyticsModule();
    RegisterCrashReportingModule();
    RegisterPerformanceReportingModule();
    RegisterAudioModule();
    RegisterDirectorModule();
    RegisterTextRenderingModule();
    RegisterUmbraModule();
    RegisterVRModule();
    RegisterVRSideModule();
    RegisterIMGUIModule();
    RegisterJSONSerializeModule();
    RegisterVideoModule();
    RegisterNetworkTransportSideModule();
    RegisterVehiclesModule();
    RegisterNativeInputModule();
    RegisterClothModule();
    RegisterImageConversionModule();
    RegisterScreenCaptureModule();
    RegisterServicesSideModule();
    RegisterAssetBundlePatchingModule();
    RegisterGridSideModule();
    RegisterEmptyModule();
    RegisterSpriteShapeModule();
    // The player's own calls run with the modules' binding registrars: the
    // preferences store sits above the core binding library.
    GetModuleCallbacks().registerBindings.Register(&RegisterPlayerPrefsBindings);
}

void RegisterEmptyModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.registerBindings.Register(&RegisterEmptyModuleBindings);
    callbacks.initialize.Register(&InitializeEmptyModule);
    callbacks.shutdown.Register(&ShutdownEmptyModule);
}

void RegisterEmptyModuleBindings() {}

void InitializeEmptyModule() {}

void ShutdownEmptyModule() {}

namespace
{
// Installed before main, so every RunModuleRegistrations of the process
// reaches the modules.
const bool g_RegisterAllModulesInstalled = (SetRegisterAllModulesFunction(&RegisterAllModules), true);
} // namespace
