// The start-up's registration step, with the hook the player installs before
// main, makes every scene's settings classes known, so the manager context
// has a class for each level manager slot.
#include <gtest/gtest.h>

#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Mono/MonoBehaviour/ImageFilter.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/AddComponent.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/EngineLifecycle/EngineTypeRegistration.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/CameraList.h"
#include "Runtime/Rendering/RenderManager/RenderManager.h"
#include "Runtime/Rendering/Texture/LowerResBlitTexture.h"

namespace
{
// The runtime's entries, then the start-up's registration step over fresh registries.
void RunRegistrationStep()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterAllTypes();
    GetTypeRegistry()->InitializeAllTypes();
}

void EndRegistrationStep()
{
    GetManagerContext() = ManagerContext{};
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
}

TEST(PlayerTypeRegistrationTest, TheLevelManagerSlotsHaveTheirClassesAfterTheRegistrationStep)
{
    RunRegistrationStep();
    FillManagerContextTypes();

    struct Case
    {
        int32_t slot;
        const char* className;
        int32_t persistentTypeID;
    };
    const Case cases[] = {{kOcclusionCullingSettingsManager, "OcclusionCullingSettings", 29},
                          {kRenderSettingsManager, "RenderSettings", 104},
                          {kLightmapSettingsManager, "LightmapSettings", 157},
                          {kNavMeshSettingsManager, "NavMeshSettings", 196}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        const TypeRecord* type = GetManagerContext().managerTypes[c.slot];
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->className, c.className);
        EXPECT_EQ(type->persistentTypeID, c.persistentTypeID);
        EXPECT_TRUE(type->IsDerivedFrom(LevelGameManager::GetClassType()));
        EXPECT_EQ(FindTypeByPersistentTypeID(c.persistentTypeID), type);
    }

    EndRegistrationStep();
}

// Script components reach the camera of their game object and the render
// manager's list through what the player's start-up sets up.
TEST(PlayerTypeRegistrationTest, ScriptsFindTheCameraTypeAndTheRenderManagersListAfterStartUp)
{
    RunRegistrationStep();
    ASSERT_NE(GetRenderManager(), nullptr);
    EXPECT_NE(GetRenderObjectBehaviourList(), nullptr);
    GetTypeRegistry()->CallInitializeCallbacks();

    const TypeRecord* camera = FindTypeByPersistentTypeID(20);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->className, "Camera");
    EXPECT_TRUE(camera->IsDerivedFrom(Behaviour::GetClassType()));
    const ImageFilterHost* host = GetImageFilterHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->cameraType, camera);

    GetTypeRegistry()->CallCleanupCallbacks();
    EXPECT_EQ(GetImageFilterHost(), nullptr);
    EndRegistrationStep();
}
// Patching refreshes materials, procedural materials and terrain colliders
// by class: the start-up makes those classes known, in their hierarchy.
TEST(PlayerTypeRegistrationTest, TheClassesAPatchRefreshesAreKnownAfterTheRegistrationStep)
{
    RunRegistrationStep();
    struct Case
    {
        const char* className;
        int32_t persistentTypeID;
        const char* baseName;
        const char* moduleName;
    };
    const Case cases[] = {{"Material", 21, "NamedObject", "Core"},
                          {"ProceduralMaterial", 185, "Material", "Core"},
                          {"TerrainCollider", 154, "Collider", "TerrainPhysics"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        const TypeRecord* type = FindTypeByName(c.className, 0);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(FindTypeByPersistentTypeID(c.persistentTypeID), type);
        const TypeRecord* base = FindTypeByName(c.baseName, 0);
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(type->IsDerivedFrom(base));
        EXPECT_STREQ(type->module, c.moduleName);
        EXPECT_NE(type->factory, nullptr);
    }
    EndRegistrationStep();
}

// The screen texture and its blit material are made once, from the classes
// the start-up registers, and go with the screen manager.
TEST(PlayerTypeRegistrationTest, TheScreenManagerMakesItsScreenTextureOnceAndFreesItWithItself)
{
    RunRegistrationStep();
    CreateScreenManager();
    ScreenManagerLinux& screen = GetScreenManager();
    ASSERT_TRUE(screen.InitializeHeadless());
    screen.SetupLowerResBlit();
    LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    const InstanceID id = texture->GetInstanceID();
    EXPECT_NE(id, 0);
    EXPECT_EQ(FindInObjectRegistry(id), texture);
    EXPECT_EQ(texture->GetType(), FindTypeByPersistentTypeID(1480428607));
    EXPECT_STREQ(texture->GetType()->className, "LowerResBlitTexture");
    EXPECT_TRUE(texture->GetType()->IsDerivedFrom(Texture::GetClassType()));
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_EQ(texture->GetGPUWidth(), 640);
    EXPECT_EQ(texture->GetGPUHeight(), 480);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 640.0f);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 480.0f);
    screen.SetupLowerResBlit();
    EXPECT_EQ(screen.GetLowerResBlitTexture(), texture) << "made once";
    ReleaseScreenManager();
    EXPECT_EQ(FindInObjectRegistry(id), nullptr);
    EndRegistrationStep();
}

// A change of the screen's size reaches the active cameras whose aspect is
// automatic; a camera whose aspect was set keeps it, one switched off is
// not listed.
TEST(PlayerTypeRegistrationTest, AScreenSizeChangeGivesTheActiveAutomaticCamerasTheScreensAspect)
{
    RunRegistrationStep();
    GetTypeRegistry()->CallInitializeCallbacks();
    GameObject* automatic = CreateGameObject("Automatic", "Transform", "Camera", nullptr);
    GameObject* fixed = CreateGameObject("Fixed", "Transform", "Camera", nullptr);
    GameObject* off = CreateGameObject("Off", "Transform", "Camera", nullptr);
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(off, nullptr);
    Camera* automaticCamera = automatic->QueryComponent<Camera>();
    Camera* fixedCamera = fixed->QueryComponent<Camera>();
    Camera* offCamera = off->QueryComponent<Camera>();
    ASSERT_NE(automaticCamera, nullptr);
    fixedCamera->SetAspect(2.0f);
    offCamera->SetEnabled(false);
    ASSERT_NE(GetAllCameras(), nullptr);
    EXPECT_EQ(GetAllCameras()->cameras.size(), 2u);

    CreateScreenManager();
    ASSERT_TRUE(GetScreenManager().InitializeHeadless());
    EXPECT_FLOAT_EQ(automaticCamera->GetAspect(), 640.0f / 480.0f);
    EXPECT_FLOAT_EQ(fixedCamera->GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(offCamera->GetAspect(), 1.0f);
    fixedCamera->ResetAspect(1920.0f, 1080.0f);
    EXPECT_TRUE(fixedCamera->IsAspectAutomatic());
    EXPECT_FLOAT_EQ(fixedCamera->GetAspect(), 1920.0f / 1080.0f);

    DestroyObjectWithChecks(fixed, true);
    EXPECT_EQ(GetAllCameras()->cameras.size(), 1u);
    ReleaseScreenManager();
    GetTypeRegistry()->CallCleanupCallbacks();
    EndRegistrationStep();
}

} // namespace
