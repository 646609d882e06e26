#include "Runtime/Objects/GameManagerLoading.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
namespace
{
// One test class per global slot, named as the slot expects.
TypeRecord s_SlotTypes[kGlobalGameManagerSlotCount] = {};
TypeRecord s_PreloadType = ORVIX_UNREGISTERED_TYPE_RECORD;

template<int32_t Slot> class SlotManager : public GlobalGameManager
{
public:
    SlotManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    const TypeRecord* GetType() const override { return &s_SlotTypes[Slot]; }
};

class PreloadList : public EditorExtension
{
public:
    PreloadList(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    const TypeRecord* GetType() const override { return &s_PreloadType; }
    std::vector<InstanceID> assets;
};

template<int32_t... Slots> void RegisterSlotClasses(std::integer_sequence<int32_t, Slots...>)
{
    (RegisterTestClass(s_SlotTypes[Slots], GetManagerContextClassName(Slots), 9300 + Slots,
                       GlobalGameManager::GetClassType(), &ProduceObjectOfClass<SlotManager<Slots>>),
     ...);
}

// The files as the store would show them: (path, local ID) to instance ID.
class FakeFiles : public GameManagerFileAccess
{
public:
    InstanceID GetInstanceIDForFileAndLocalID(const char* path, int64_t localID) override
    {
        requests.emplace_back(path, localID);
        const auto found = ids.find({path, localID});
        return found != ids.end() ? found->second : 0;
    }
    bool GetPreloadAssetInstanceIDs(Object& object, dynamic_array<InstanceID>& out) override
    {
        if (object.GetType() != &s_PreloadType)
            return false;
        for (InstanceID id : static_cast<PreloadList&>(object).assets)
            out.push_back(id);
        return true;
    }
    void LoadObjects(const dynamic_array<InstanceID>& list) override { loaded.assign(list.begin(), list.end()); }
    bool LoadFileCompletely(const char* path) override
    {
        completed.push_back(path);
        return failComplete;
    }

    std::map<std::pair<std::string, int64_t>, InstanceID> ids;
    std::vector<std::pair<std::string, int64_t>> requests;
    std::vector<InstanceID> loaded;
    std::vector<std::string> completed;
    bool failComplete = false;
};

const char kManagers[] = "globalgamemanagers";
const char kAssets[] = "globalgamemanagers.assets";

class GameManagerLoadingTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        for (TypeRecord& record : s_SlotTypes)
            record = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
        // A few slots keep the type names few enough for the name map's first table.
        RegisterSlotClasses(std::integer_sequence<int32_t, 0, 1, 2, 3, 4, 5, 6, 10, 11, 18, 23>());
        RegisterTestClass(s_PreloadType, "PreloadData", 9290, EditorExtension::GetClassType(),
                          &ProduceObjectOfClass<PreloadList>);
    }
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        FillManagerContextTypes();
        ClearSlots();
        SetGameManagerFileAccess(&files);
    }
    void TearDown() override
    {
        SetGameManagerFileAccess(nullptr);
        ObjectWorldTest::TearDown();
        ClearSlots();
    }
    static void ClearSlots()
    {
        for (int32_t i = 0; i < kManagerContextCount; ++i)
            SetGameManagerByIndex(i, nullptr);
    }
    // Puts a manager of the slot's class at local ID slot + 1.
    Object* StoreManager(int32_t slot, const TypeRecord* type = nullptr)
    {
        if (type == nullptr)
            type = &s_SlotTypes[slot];
        Object* object = ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal);
        files.ids[{kManagers, slot + 1}] = object->GetInstanceID();
        return object;
    }
    PreloadList* StorePreload(std::vector<InstanceID> assets)
    {
        auto* preload = static_cast<PreloadList*>(
            ProduceObject(&s_PreloadType, &s_PreloadType, 0, kMemBaseObject, kObjectCreateNormal));
        preload->assets = std::move(assets);
        files.ids[{kAssets, 1}] = preload->GetInstanceID();
        return preload;
    }

    FakeFiles files;
};

TEST_F(GameManagerLoadingTest, StartupManagersLoadInTheirOrder)
{
    const int32_t order[] = {0, 1, 10, 6, 11, 18};
    std::map<int32_t, Object*> stored;
    for (int32_t slot : order)
        stored[slot] = StoreManager(slot);
    EXPECT_EQ(std::string(LoadStartupGameManagers(kManagers).c_str()), "");
    ASSERT_EQ(files.requests.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(files.requests[i], std::make_pair(std::string(kManagers), int64_t(order[i] + 1)));
        EXPECT_EQ(GetGameManagerByIndex(order[i]), stored[order[i]]);
    }
    EXPECT_EQ(GetGameManagerByIndex(2), nullptr);
}

TEST_F(GameManagerLoadingTest, StartupStopsAtTheFirstMissingOrWrongManager)
{
    struct Case
    {
        const char* name;
        bool wrongClass;
    };
    for (const Case c : {Case{"missing object 11", false}, Case{"object 11 of another class", true}})
    {
        SCOPED_TRACE(c.name);
        ClearSlots();
        files.ids.clear();
        files.requests.clear();
        Object* player = StoreManager(0);
        Object* input = StoreManager(1);
        StoreManager(6);
        if (c.wrongClass)
            StoreManager(10, &s_SlotTypes[6]);
        const EngineString result = LoadStartupGameManagers(kManagers);
        EXPECT_EQ(std::string(result.c_str()),
                  "Failed to load BuildSettings (internal index #10).\r\nMost likely data file is corrupted, or built "
                  "with mismatching\r\neditor and platform support versions.");
        EXPECT_EQ(GetGameManagerByIndex(0), player);
        EXPECT_EQ(GetGameManagerByIndex(1), input);
        EXPECT_EQ(GetGameManagerByIndex(6), nullptr) << "the walk stopped at slot 10";
        EXPECT_EQ(files.requests.size(), 3u);
    }
}

TEST_F(GameManagerLoadingTest, StartupSlotsWithoutAClassInThisBuildAreSkipped)
{
    // As in a build without input or build settings classes.
    GetManagerContext().managerTypes[kInputManager] = nullptr;
    GetManagerContext().managerTypes[kBuildSettingsManager] = nullptr;
    std::map<int32_t, Object*> stored;
    for (int32_t slot : {0, 6, 11, 18})
        stored[slot] = StoreManager(slot);
    EXPECT_EQ(std::string(LoadStartupGameManagers(kManagers).c_str()), "");
    const std::vector<std::pair<std::string, int64_t>> expected = {{kManagers, 1}, {kManagers, 7}, {kManagers, 12},
                                                                   {kManagers, 19}};
    EXPECT_EQ(files.requests, expected);
    for (const auto& [slot, object] : stored)
        EXPECT_EQ(GetGameManagerByIndex(slot), object) << slot;

    // A slot whose class exists is still required.
    ClearSlots();
    files.ids.erase({kManagers, 19});
    EXPECT_EQ(std::string(LoadStartupGameManagers(kManagers).c_str()).substr(0, 60),
              "Failed to load RuntimeInitializeOnLoadManager (internal inde");
    FillManagerContextTypes();
}

TEST_F(GameManagerLoadingTest, WithoutFileAccessTheFirstManagerIsMissing)
{
    SetGameManagerFileAccess(nullptr);
    EXPECT_EQ(std::string(LoadStartupGameManagers(kManagers).c_str()).substr(0, 50),
              "Failed to load PlayerSettings (internal index #0).");
}

TEST_F(GameManagerLoadingTest, GlobalManagersLoadTheMaskedSlotsAndThePreloadedAssets)
{
    const int32_t slots[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 18, 23};
    std::map<int32_t, Object*> stored;
    for (int32_t slot : slots)
        stored[slot] = StoreManager(slot);
    StorePreload({101, 102, 103});
    // Slot 8 has no class here: it is left alone even with its bit set.
    const uint32_t mask = (1u << 2) | (1u << 8) | (1u << 10) | (1u << 23);
    EXPECT_EQ(std::string(LoadGlobalGameManagers(kManagers, kAssets, mask).c_str()), "");
    for (int32_t slot : slots)
        EXPECT_EQ(GetGameManagerByIndex(slot), (mask >> slot & 1u) ? stored[slot] : nullptr) << slot;
    EXPECT_EQ(files.requests.size(), 4u) << "three managers and the preload list";
    EXPECT_EQ(files.loaded, (std::vector<InstanceID>{101, 102, 103}));
    EXPECT_EQ(files.completed, (std::vector<std::string>{kAssets}));
}

TEST_F(GameManagerLoadingTest, NoClassCheckForGlobalManagers)
{
    Object* wrong = StoreManager(3, &s_SlotTypes[4]);
    StorePreload({});
    EXPECT_EQ(std::string(LoadGlobalGameManagers(kManagers, kAssets, 1u << 3).c_str()), "");
    EXPECT_EQ(GetGameManagerByIndex(3), wrong);
}

TEST_F(GameManagerLoadingTest, ThePreloadListMustBeObjectOneOfTheAssets)
{
    struct Case
    {
        const char* name;
        bool storeOther;
    };
    for (const Case c : {Case{"no object 1", false}, Case{"object 1 is no preload list", true}})
    {
        SCOPED_TRACE(c.name);
        files.ids.clear();
        files.requests.clear();
        if (c.storeOther)
        {
            Object* other = ProduceObject(&s_SlotTypes[2], &s_SlotTypes[2], 0, kMemBaseObject, kObjectCreateNormal);
            files.ids[{kAssets, 1}] = other->GetInstanceID();
        }
        StoreManager(5);
        EXPECT_EQ(std::string(LoadGlobalGameManagers(kManagers, kAssets, 0).c_str()),
                  "PreloadData is missing. It should always be there.");
        EXPECT_EQ(files.requests.size(), 1u) << "mask 0 loads no manager";
        EXPECT_EQ(GetGameManagerByIndex(5), nullptr);
        EXPECT_TRUE(files.completed.empty());
    }
}

TEST_F(GameManagerLoadingTest, AFailedCompleteLoadIsReported)
{
    StorePreload({7});
    files.failComplete = true;
    EXPECT_EQ(std::string(LoadGlobalGameManagers(kManagers, kAssets, 0xFFFFFFu).c_str()),
              "PlayerInitEngineGraphics: Loading game manager assets failed");
    EXPECT_EQ(files.loaded, (std::vector<InstanceID>{7}));
}
} // namespace
} // namespace orvix::test
