#include "Runtime/Player/RegisterAllModules.h"

#include <gtest/gtest.h>

#include <cstring>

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
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/PlayerPrefsBindings.h"
#include "Runtime/Rendering/UmbraModule.h"
#include "Tests/Support/LogCapture.h"

namespace
{
struct ModuleRow
{
    const char* module;
    void (*registerBindings)();
    void (*initialize)();
    void (*shutdown)();
    const char* moduleName;
    const char* expectedName;
};

// The engine's order of module registrations.
const ModuleRow kModules[] = {
    {"ClusterRendering", &RegisterClusterRenderingModuleBindings, &InitializeClusterRenderingModule,
     &ShutdownClusterRenderingModule, nullptr, nullptr},
    {"ClusterInput", &RegisterClusterInputModuleBindings, &InitializeClusterInputModule, &ShutdownClusterInputModule,
     kClusterInputModuleName, "ClusterInput"},
    {"UI", &RegisterUIModuleBindings, &InitializeUIModule, &ShutdownUIModule, kUIModuleName, "UI"},
    {"AudioSide", &RegisterAudioSideModuleBindings, &InitializeAudioSideModule, &ShutdownAudioSideModule, nullptr,
     nullptr},
    {"NetworkTransport", &RegisterNetworkTransportModuleBindings, &InitializeNetworkTransportModule,
     &ShutdownNetworkTransportModule, nullptr, nullptr},
    {"DirectorSide", &RegisterDirectorSideModuleBindings, &InitializeDirectorSideModule, &ShutdownDirectorSideModule,
     nullptr, nullptr},
    {"Grid", &RegisterGridModuleBindings, &InitializeGridModule, &ShutdownGridModule, kGridModuleName, "Grid"},
    {"Tilemap", &RegisterTilemapModuleBindings, &InitializeTilemapModule, &ShutdownTilemapModule, kTilemapModuleName,
     "Tilemap"},
    {"WebRequest", &RegisterWebRequestModuleBindings, &InitializeWebRequestModule, &ShutdownWebRequestModule, nullptr,
     nullptr},
    {"WebRequestAudio", &RegisterWebRequestAudioModuleBindings, &InitializeWebRequestAudioModule,
     &ShutdownWebRequestAudioModule, nullptr, nullptr},
    {"WebRequestTexture", &RegisterWebRequestTextureModuleBindings, &InitializeWebRequestTextureModule,
     &ShutdownWebRequestTextureModule, nullptr, nullptr},
    {"WebRequestWWW", &RegisterWebRequestWWWModuleBindings, &InitializeWebRequestWWWModule,
     &ShutdownWebRequestWWWModule, nullptr, nullptr},
    {"Animation", &RegisterAnimationModuleBindings, &InitializeAnimationModule, &ShutdownAnimationModule,
     kAnimationModuleName, "Animation"},
    {"ParticleSystem", &RegisterParticleSystemModuleBindings, &InitializeParticleSystemModule,
     &ShutdownParticleSystemModule, kParticleSystemModuleName, "ParticleSystem"},
    {"ParticlesLegacy", &RegisterParticlesLegacyModuleBindings, &InitializeParticlesLegacyModule,
     &ShutdownParticlesLegacyModule, kParticlesLegacyModuleName, "ParticlesLegacy"},
    {"Terrain", &RegisterTerrainModuleBindings, &InitializeTerrainModule, &ShutdownTerrainModule, kTerrainModuleName,
     "Terrain"},
    {"Wind", &RegisterWindModuleBindings, &InitializeWindModule, &ShutdownWindModule, kWindModuleName, "Wind"},
    {"AI", &RegisterAIModuleBindings, &InitializeAIModule, &ShutdownAIModule, kAIModuleName, "AI"},
    {"TerrainPhysics", &RegisterTerrainPhysicsModuleBindings, &InitializeTerrainPhysicsModule,
     &ShutdownTerrainPhysicsModule, kTerrainPhysicsModuleName, "TerrainPhysics"},
    {"Physics", &RegisterPhysicsModuleBindings, &InitializePhysicsModule, &ShutdownPhysicsModule, kPhysicsModuleName,
     "Physics"},
    {"Physics2D", &RegisterPhysics2DModuleBindings, &InitializePhysics2DModule, &ShutdownPhysics2DModule,
     kPhysics2DModuleName, "Physics2D"},
    {"SpriteMask", &RegisterSpriteMaskModuleBindings, &InitializeSpriteMaskModule, &ShutdownSpriteMaskModule,
     kSpriteMaskModuleName, "SpriteMask"},
    {"OrvixConnect", &RegisterOrvixConnectModuleBindings, &InitializeOrvixConnectModule, &ShutdownOrvixConnectModule,
     kOrvixConnectModuleName, "OrvixConnect"},
    {"CloudWebServices", &RegisterCloudWebServicesModuleBindings, &InitializeCloudWebServicesModule,
     &ShutdownCloudWebServicesModule, kCloudWebServicesModuleName, "CloudWebServices"},
    {"OrvixAnalytics", &RegisterOrvixAnalyticsModuleBindings, &InitializeOrvixAnalyticsModule,
     &ShutdownOrvixAnalyticsModule, kOrvixAnalyticsModuleName, "OrvixAnalytics"},
    {"CrashReporting", &RegisterCrashReportingModuleBindings, &InitializeCrashReportingModule,
     &ShutdownCrashReportingModule, kCrashReportingModuleName, "CrashReporting"},
    {"PerformanceReporting", &RegisterPerformanceReportingModuleBindings, &InitializePerformanceReportingModule,
     &ShutdownPerformanceReportingModule, kPerformanceReportingModuleName, "PerformanceReporting"},
    {"Audio", &RegisterAudioModuleBindings, &InitializeAudioModule, &ShutdownAudioModule, kAudioModuleName, "Audio"},
    {"Director", &RegisterDirectorModuleBindings, &InitializeDirectorModule, &ShutdownDirectorModule,
     kDirectorModuleName, "Director"},
    {"TextRendering", &RegisterTextRenderingModuleBindings, &InitializeTextRenderingModule,
     &ShutdownTextRenderingModule, kTextRenderingModuleName, "TextRendering"},
    {"Umbra", &RegisterUmbraModuleBindings, &InitializeUmbraModule, &ShutdownUmbraModule, kUmbraModuleName, "Umbra"},
    {"VR", &RegisterVRModuleBindings, &InitializeVRModule, &ShutdownVRModule, nullptr, nullptr},
    {"VRSide", &RegisterVRSideModuleBindings, &InitializeVRSideModule, &ShutdownVRSideModule, nullptr, nullptr},
    {"IMGUI", &RegisterIMGUIModuleBindings, &InitializeIMGUIModule, &ShutdownIMGUIModule, nullptr, nullptr},
    {"JSONSerialize", &RegisterJSONSerializeModuleBindings, &InitializeJSONSerializeModule,
     &ShutdownJSONSerializeModule, nullptr, nullptr},
    {"Video", &RegisterVideoModuleBindings, &InitializeVideoModule, &ShutdownVideoModule, kVideoModuleName, "Video"},
    {"NetworkTransportSide", &RegisterNetworkTransportSideModuleBindings, &InitializeNetworkTransportSideModule,
     &ShutdownNetworkTransportSideModule, nullptr, nullptr},
    {"Vehicles", &RegisterVehiclesModuleBindings, &InitializeVehiclesModule, &ShutdownVehiclesModule,
     kVehiclesModuleName, "Vehicles"},
    {"NativeInput", &RegisterNativeInputModuleBindings, &InitializeNativeInputModule, &ShutdownNativeInputModule,
     nullptr, nullptr},
    {"Cloth", &RegisterClothModuleBindings, &InitializeClothModule, &ShutdownClothModule, kClothModuleName, "Cloth"},
    {"ImageConversion", &RegisterImageConversionModuleBindings, &InitializeImageConversionModule,
     &ShutdownImageConversionModule, nullptr, nullptr},
    {"ScreenCapture", &RegisterScreenCaptureModuleBindings, &InitializeScreenCaptureModule,
     &ShutdownScreenCaptureModule, nullptr, nullptr},
    {"ServicesSide", &RegisterServicesSideModuleBindings, &InitializeServicesSideModule, &ShutdownServicesSideModule,
     nullptr, nullptr},
    {"AssetBundlePatching", &RegisterAssetBundlePatchingModuleBindings, &InitializeAssetBundlePatchingModule,
     &ShutdownAssetBundlePatchingModule, nullptr, nullptr},
    {"GridSide", &RegisterGridSideModuleBindings, &InitializeGridSideModule, &ShutdownGridSideModule, nullptr, nullptr},
    {"Empty", &RegisterEmptyModuleBindings, &InitializeEmptyModule, &ShutdownEmptyModule, nullptr, nullptr},
    {"SpriteShape", &RegisterSpriteShapeModuleBindings, &InitializeSpriteShapeModule, &ShutdownSpriteShapeModule,
     nullptr, nullptr},
};

TEST(RegisterAllModulesTest, RegistersEveryModuleOnceInTheEnginesOrder)
{
    static_assert(sizeof(kModules) / sizeof(kModules[0]) == 47);
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    ASSERT_EQ(GetRegisterAllModulesFunction(), &RegisterAllModules) << "installed before main";
    RunModuleRegistrations(callbacks);
    RunModuleRegistrations(callbacks);

    ASSERT_EQ(callbacks.registerBindings.Count(), 48u) << "the modules' and then the player's own";
    EXPECT_EQ(callbacks.registerBindings.IndexOf(&RegisterPlayerPrefsBindings), 47);
    ASSERT_EQ(callbacks.initialize.Count(), 47u);
    ASSERT_EQ(callbacks.shutdown.Count(), 47u);
    for (int i = 0; i < 47; ++i)
    {
        const ModuleRow& row = kModules[i];
        SCOPED_TRACE(row.module);
        EXPECT_EQ(callbacks.registerBindings.IndexOf(row.registerBindings), i);
        EXPECT_EQ(callbacks.initialize.IndexOf(row.initialize), i);
        EXPECT_EQ(callbacks.shutdown.IndexOf(row.shutdown), i);
        if (row.expectedName == nullptr)
        {
            EXPECT_EQ(row.moduleName, nullptr);
        }
        else
        {
            EXPECT_STREQ(row.moduleName, row.expectedName);
        }
    }

    // The module functions have nothing to do yet; running them must be safe.
    for (unsigned i = 0; i < 47; ++i)
        callbacks.registerBindings.InvokeAt(i);
    callbacks.initialize.Invoke();
    callbacks.shutdown.Invoke();
}

TEST(RuntimeCleanupTest, CleansUpTheWholeProcessWithoutInitialisation)
{
    // Every clean-up linked into the player must cope with an initialiser
    // that never ran (the sanitizers check the frees).
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    orvix::test::LogCapture capture;
    LogMessage("still logging", 0, "", 0, 0x4, 0, 0, 0);
    EXPECT_EQ(capture.Text(), "still logging\n");

    // The module registry freed by the clean-up comes back empty.
    EXPECT_EQ(GetModuleCallbacks().initialize.Count(), 0u);
    RunModuleRegistrations(GetModuleCallbacks());
    EXPECT_EQ(GetModuleCallbacks().initialize.Count(), 47u);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

TEST(OutOfMemoryReportTest, ReachesTheLogMessageCallbacksOnceAsFatal)
{
    orvix::test::LogCapture capture;
    orvix::test::LogMessageRecorder recorder;
    ReportOutOfMemory(1024, 16, kMemDefault, 10, "");
    const auto messages = recorder.Messages();
    ASSERT_EQ(recorder.CountContaining("Could not allocate memory: System out of memory!"), 1u) << capture.Text();
    for (const auto& message : messages)
    {
        if (message.text.find("Could not allocate memory") != std::string::npos)
        {
            EXPECT_EQ(message.mode, 0x8011u);
        }
    }
}
} // namespace
