#include "Runtime/Rendering/LightmapSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GI/Enlighten/RealtimeGIModuleInterface.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/OcclusionCullingSettings.h"
#include "Runtime/Rendering/RenderSettings.h"

namespace
{
class RecordingRealtimeGI : public RealtimeGIModuleInterface
{
public:
    void BeginSceneLoad() override {}
    void RefreshSystems() override {}
    void ResetCachedSelection() override {}
    bool IntegrateSceneLighting(int32_t, int32_t, Object&, int32_t) override { return true; }
    void SceneLoaded(int32_t sceneHandle, int32_t loadMode) override
    {
        calls.push_back(std::to_string(sceneHandle) + " " + std::to_string(loadMode));
    }
    std::vector<std::string> calls;
};

class LevelSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterGameManagerClasses();
        RegisterOcclusionCullingSettingsClass();
        RegisterRenderSettingsClass();
        RegisterLightmapSettingsClass();
        GetTypeRegistry()->InitializeAllTypes();
        FillManagerContextTypes();
    }

    void TearDown() override
    {
        SetRealtimeGIInterface(nullptr);
        for (int32_t i = 0; i < kManagerContextCount; ++i)
            SetGameManagerByIndex(i, nullptr);
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        GetManagerContext() = ManagerContext{};
    }

    static LightmapSettings& ProduceLightmapSettings()
    {
        return *static_cast<LightmapSettings*>(ProduceObject(LightmapSettings::GetClassType(),
                                                             LightmapSettings::GetClassType(), 0, kMemBaseObject,
                                                             kObjectCreateNormal));
    }

    static dynamic_array<uint8_t> Write(LightmapSettings& settings)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        BinaryWriteTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedWriter().InitWrite(cache);
        settings.VirtualTransfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
        return bytes;
    }
};

TEST_F(LevelSettingsTest, TheSceneSettingsClassesFillTheirManagerContextSlots)
{
    struct Case
    {
        int32_t slot;
        const TypeRecord* type;
        const char* name;
        int32_t persistentTypeID;
    };
    const Case cases[] = {
        {kOcclusionCullingSettingsManager, OcclusionCullingSettings::GetClassType(), "OcclusionCullingSettings", 29},
        {kRenderSettingsManager, RenderSettings::GetClassType(), "RenderSettings", 104},
        {kLightmapSettingsManager, LightmapSettings::GetClassType(), "LightmapSettings", 157},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetManagerContext().managerTypes[c.slot], c.type);
        EXPECT_STREQ(c.type->className, c.name);
        EXPECT_STREQ(c.type->module, "Core");
        EXPECT_EQ(c.type->persistentTypeID, c.persistentTypeID);
        EXPECT_TRUE(c.type->IsDerivedFrom(LevelGameManager::GetClassType()));
        Object* made = ProduceObject(c.type, c.type, 0, kMemBaseObject, kObjectCreateNormal);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), c.type);
        EXPECT_STREQ(made->GetName(), c.name) << "a manager is named after its class";
    }
}

TEST_F(LevelSettingsTest, LightingSettingsStoreTheirSwitchesUnderGISettings)
{
    LightmapSettings& settings = ProduceLightmapSettings();
    const GISettings defaults;
    EXPECT_TRUE(defaults.m_EnableRealtimeLightmaps);
    EXPECT_TRUE(defaults.m_EnableBakedLightmaps);
    EXPECT_FLOAT_EQ(defaults.m_BounceScale, 1.0f);

    TypeTree tree(kMemTypeTree);
    stored_read::BuildStoredLayout(tree, settings, "LightmapSettings");
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 11);
    const TypeTreeIterator gi = root.FindChildByPath("m_GISettings");
    ASSERT_TRUE(gi);
    EXPECT_STREQ(gi.Type(), "GISettings");
    EXPECT_EQ(gi.GetNode().m_Version, 2);
    std::vector<std::string> members;
    for (TypeTreeIterator child = gi.FirstChild(); child; child = child.NextSibling())
        members.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(members,
              (std::vector<std::string>{"m_BounceScale:float", "m_IndirectOutputScale:float", "m_AlbedoBoost:float",
                                        "m_TemporalCoherenceThreshold:float", "m_EnvironmentLightingMode:unsigned int",
                                        "m_EnableBakedLightmaps:bool", "m_EnableRealtimeLightmaps:bool"}));

    settings.GetGISettings().m_BounceScale = 2.5f;
    settings.GetGISettings().m_EnvironmentLightingMode = 1;
    settings.GetGISettings().m_EnableRealtimeLightmaps = false;
    dynamic_array<uint8_t> bytes = Write(settings);
    EXPECT_EQ(bytes.size(), 24u) << "four floats, one int, two bools padded to four bytes";

    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe);
        LightmapSettings& copy = ProduceLightmapSettings();
        if (safe)
            stored_read::ReadSafe(copy, tree, "LightmapSettings", bytes, 0);
        else
            stored_read::ReadBinary(copy, bytes, 0, kMemBaseObject);
        EXPECT_FLOAT_EQ(copy.GetGISettings().m_BounceScale, 2.5f);
        EXPECT_EQ(copy.GetGISettings().m_EnvironmentLightingMode, 1u);
        EXPECT_FALSE(copy.GetGISettings().m_EnableRealtimeLightmaps);
        EXPECT_TRUE(copy.GetGISettings().m_EnableBakedLightmaps);
    }

    settings.Reset();
    EXPECT_TRUE(settings.GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_FLOAT_EQ(settings.GetGISettings().m_BounceScale, 1.0f);
    EXPECT_EQ(settings.GetGISettings().m_EnvironmentLightingMode, 0u);
}

TEST_F(LevelSettingsTest, ALoadedSceneReachesTheRealtimeGIThroughTheCurrentSettings)
{
    RecordingRealtimeGI gi;
    ObjectAwakeQueue loaded(kMemTempAlloc);
    LightmapSettings::SceneLoaded(-8, loaded, 0);
    SetRealtimeGIInterface(&gi);
    LightmapSettings::SceneLoaded(-10, loaded, 0);
    EXPECT_TRUE(gi.calls.empty()) << "no current settings: nothing to take the scene in";

    SetGameManagerByIndex(kLightmapSettingsManager, &ProduceLightmapSettings());
    for (int32_t mode : {0, 1, 2})
        LightmapSettings::SceneLoaded(-12, loaded, mode);
    EXPECT_EQ(gi.calls, (std::vector<std::string>{"-12 0", "-12 1", "-12 2"}));
}
} // namespace
