// The start-up's registration step, with the hook the player installs before
// main, makes every scene's settings classes known, so the manager context
// has a class for each level manager slot.
#include <gtest/gtest.h>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/EngineLifecycle/EngineTypeRegistration.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TEST(PlayerTypeRegistrationTest, TheLevelManagerSlotsHaveTheirClassesAfterTheRegistrationStep)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterAllTypes();
    GetTypeRegistry()->InitializeAllTypes();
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

    GetManagerContext() = ManagerContext{};
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
}
} // namespace
