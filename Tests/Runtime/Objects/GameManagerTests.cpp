#include "Runtime/Objects/GameManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
TypeRecord s_AudioSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_InputSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_LoudAudioSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_SceneSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;

class AudioSettings : public GlobalGameManager
{
public:
    AudioSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    const TypeRecord* GetType() const override { return &s_AudioSettingsType; }
    void Reset() override { events.push_back("reset"); }
    void AwakeAfterLoad(int32_t mode) override { events.push_back("awake " + std::to_string(mode)); }
    void SetName(const char* name) override { events.push_back(std::string("name ") + name); }
    std::vector<std::string> events;
};

class InputSettings : public AudioSettings
{
public:
    InputSettings(MemoryLabel label, ObjectCreationMode mode) : AudioSettings(label, mode) {}
    const TypeRecord* GetType() const override { return &s_InputSettingsType; }
};

// A subclass of a slot's class is not that slot's class.
class LoudAudioSettings : public AudioSettings
{
public:
    LoudAudioSettings(MemoryLabel label, ObjectCreationMode mode) : AudioSettings(label, mode) {}
    const TypeRecord* GetType() const override { return &s_LoudAudioSettingsType; }
};

class SceneSettings : public LevelGameManager
{
public:
    SceneSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    const TypeRecord* GetType() const override { return &s_SceneSettingsType; }
    bool IsManagerIncluded() const override { return included; }
    bool included = true;
};

class GameManagerTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        RegisterTestClass(s_AudioSettingsType, "AudioSettings", 9101, GlobalGameManager::GetClassType(),
                          &ProduceObjectOfClass<AudioSettings>);
        RegisterTestClass(s_InputSettingsType, "InputSettings", 9102, GlobalGameManager::GetClassType(),
                          &ProduceObjectOfClass<InputSettings>);
        RegisterTestClass(s_LoudAudioSettingsType, "LoudAudioSettings", 9103, &s_AudioSettingsType,
                          &ProduceObjectOfClass<LoudAudioSettings>);
        RegisterTestClass(s_SceneSettingsType, "SceneSettings", 9104, LevelGameManager::GetClassType(),
                          &ProduceObjectOfClass<SceneSettings>);
    }
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        ClearContext();
    }
    void TearDown() override
    {
        ObjectWorldTest::TearDown();
        ClearContext();
    }
    static void ClearContext()
    {
        ManagerContext& context = GetManagerContext();
        for (int32_t i = 0; i < kManagerContextCount; ++i)
        {
            context.managers[i] = nullptr;
            context.managerTypes[i] = nullptr;
        }
    }
    template<class T> T* Make(const TypeRecord& type)
    {
        return static_cast<T*>(ProduceObject(&type, &type, 0, kMemBaseObject, kObjectCreateNormal));
    }
};

TEST_F(GameManagerTest, DestroyingAManagerEmptiesEverySlotHoldingIt)
{
    AudioSettings* manager = Make<AudioSettings>(s_AudioSettingsType);
    AudioSettings* other = Make<AudioSettings>(s_AudioSettingsType);
    for (int32_t slot : {3, 17, 26})
        SetGameManagerByIndex(slot, manager);
    SetGameManagerByIndex(4, other);
    DestroySingleObject(manager);
    for (int32_t slot : {3, 17, 26})
        EXPECT_EQ(GetGameManagerByIndex(slot), nullptr) << slot;
    EXPECT_EQ(GetGameManagerByIndex(4), other);
}

TEST_F(GameManagerTest, MissingGlobalManagersAreCreatedResetAwokenAndNamed)
{
    ManagerContext& context = GetManagerContext();
    for (int32_t i = 0; i < kManagerContextCount; ++i)
        context.managerTypes[i] = (i % 2 == 0) ? &s_AudioSettingsType : &s_InputSettingsType;
    AudioSettings* present = Make<AudioSettings>(s_AudioSettingsType);
    SetGameManagerByIndex(6, present);
    CreateMissingGlobalGameManagers();
    for (int32_t i = 0; i < kGlobalGameManagerSlotCount; ++i)
    {
        Object* object = GetGameManagerByIndex(i);
        ASSERT_NE(object, nullptr) << i;
        EXPECT_EQ(object->GetType(), context.managerTypes[i]) << i;
        if (i == 6)
        {
            EXPECT_EQ(object, present);
            EXPECT_TRUE(present->events.empty());
            continue;
        }
        const std::string name = context.managerTypes[i]->className;
        EXPECT_EQ(static_cast<AudioSettings*>(object)->events,
                  (std::vector<std::string>{"reset", "awake 0", "name " + name}))
            << i;
        EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
        EXPECT_EQ(name, object->GetName()) << "a manager is named after its class";
    }
    for (int32_t i = kGlobalGameManagerSlotCount; i < kManagerContextCount; ++i)
        EXPECT_EQ(GetGameManagerByIndex(i), nullptr) << "level slots are the scenes' own";
}

TEST_F(GameManagerTest, SlotsWithoutAClassStayEmpty)
{
    GetManagerContext().managerTypes[2] = &s_AudioSettingsType;
    CreateMissingGlobalGameManagers();
    EXPECT_NE(GetGameManagerByIndex(2), nullptr);
    EXPECT_EQ(GetGameManagerByIndex(3), nullptr);
}

TEST_F(GameManagerTest, RegisteringAGlobalManagerStoresItInItsClassSlot)
{
    ManagerContext& context = GetManagerContext();
    context.managerTypes[1] = &s_InputSettingsType;
    context.managerTypes[5] = &s_AudioSettingsType;
    context.managerTypes[9] = &s_AudioSettingsType;
    AudioSettings* first = Make<AudioSettings>(s_AudioSettingsType);
    AudioSettings* second = Make<AudioSettings>(s_AudioSettingsType);
    EngineMessageCapture capture;
    RegisterGlobalGameManager(first);
    RegisterGlobalGameManager(first);
    EXPECT_TRUE(capture.Messages().empty()) << "the same object twice is no conflict";
    EXPECT_EQ(GetGameManagerByIndex(5), first);
    EXPECT_EQ(GetGameManagerByIndex(9), nullptr) << "only the first matching slot";

    RegisterGlobalGameManager(second);
    ASSERT_EQ(capture.Messages().size(), 1u);
    const CapturedMessage& message = capture.Messages()[0];
    EXPECT_EQ(message.text.substr(0, message.text.find('\n')), "GlobalGameManager of type 'AudioSettings' already exists.");
    EXPECT_EQ(message.mode, kLogModeError);
    EXPECT_EQ(message.instanceID, 0);
    EXPECT_EQ(GetGameManagerByIndex(5), second);
}

TEST_F(GameManagerTest, RegisteringIgnoresObjectsOutsideTheGlobalSlots)
{
    ManagerContext& context = GetManagerContext();
    context.managerTypes[5] = &s_AudioSettingsType;
    context.managerTypes[25] = &s_SceneSettingsType;
    struct Case
    {
        const char* name;
        Object* object;
    };
    const Case cases[] = {
        {"subclass of the slot's class", Make<LoudAudioSettings>(s_LoudAudioSettingsType)},
        {"level manager", Make<SceneSettings>(s_SceneSettingsType)},
        {"not a manager", Make<TestThing>(*TestThing::GetClassType())},
        {"class of no slot", Make<InputSettings>(s_InputSettingsType)},
        {"null", nullptr},
    };
    EngineMessageCapture capture;
    for (const Case& c : cases)
    {
        RegisterGlobalGameManager(c.object);
        for (int32_t i = 0; i < kManagerContextCount; ++i)
            EXPECT_EQ(GetGameManagerByIndex(i), nullptr) << c.name << " slot " << i;
    }
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(GameManagerTest, ValidationReportsMissingAndRepeatedManagersInOneError)
{
    ManagerContext& context = GetManagerContext();
    context.managerTypes[0] = &s_AudioSettingsType;
    context.managerTypes[1] = &s_InputSettingsType;
    context.managerTypes[2] = &s_SceneSettingsType;
    Make<InputSettings>(s_InputSettingsType);
    Make<InputSettings>(s_InputSettingsType);
    Make<SceneSettings>(s_SceneSettingsType);
    EngineMessageCapture capture;
    ValidateLoadedGameManagers();
    ASSERT_EQ(capture.Messages().size(), 1u);
    const std::string& text = capture.Messages()[0].text;
    EXPECT_EQ(text.substr(0, text.find("\n\n") == std::string::npos ? text.size() : text.find("\n\n") + 1),
              "No managers are loaded of type: AudioSettings\nMultiple managers are loaded of type: InputSettings\n");
    EXPECT_EQ(capture.Messages()[0].mode, kLogModeError);
    EXPECT_EQ(capture.Messages()[0].instanceID, 0);
}

TEST_F(GameManagerTest, ValidationIsQuietWhenEachClassHasOneManager)
{
    ManagerContext& context = GetManagerContext();
    context.managerTypes[0] = &s_AudioSettingsType;
    context.managerTypes[1] = &s_InputSettingsType;
    Make<LoudAudioSettings>(s_LoudAudioSettingsType); // counts for its base class
    Make<InputSettings>(s_InputSettingsType);
    EngineMessageCapture capture;
    ValidateLoadedGameManagers();
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(GameManagerTest, LevelManagerIDsAreCollectedInSlotOrder)
{
    SceneSettings* late = Make<SceneSettings>(s_SceneSettingsType);
    SceneSettings* early = Make<SceneSettings>(s_SceneSettingsType);
    SceneSettings* excluded = Make<SceneSettings>(s_SceneSettingsType);
    excluded->included = false;
    SetGameManagerByIndex(27, late);
    SetGameManagerByIndex(24, early);
    SetGameManagerByIndex(25, excluded);
    SetGameManagerByIndex(3, Make<AudioSettings>(s_AudioSettingsType));
    struct Case
    {
        bool onlyIncluded;
        std::vector<InstanceID> expected;
    };
    const Case cases[] = {
        {false, {early->GetInstanceID(), excluded->GetInstanceID(), late->GetInstanceID()}},
        {true, {early->GetInstanceID(), late->GetInstanceID()}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        ids.push_back(42);
        CollectLevelGameManagerIDs(ids, c.onlyIncluded);
        std::vector<InstanceID> got(ids.begin() + 1, ids.end());
        EXPECT_EQ(ids[0], 42) << "appended";
        EXPECT_EQ(got, c.expected) << c.onlyIncluded;
    }
    EXPECT_EQ(GetGameManagerOrNull(27), late);
    EXPECT_EQ(GetGameManagerOrNull(26), nullptr);
}

TEST_F(GameManagerTest, TheBaseClassesAreAbstractCoreClasses)
{
    const struct
    {
        int32_t id;
        const char* name;
        const TypeRecord* type;
        const TypeRecord* base;
    } cases[] = {
        {9, "GameManager", GameManager::GetClassType(), Object::GetClassType()},
        {6, "GlobalGameManager", GlobalGameManager::GetClassType(), GameManager::GetClassType()},
        {3, "LevelGameManager", LevelGameManager::GetClassType(), GameManager::GetClassType()},
    };
    for (const auto& c : cases)
    {
        const TypeRecord* type = FindTypeByPersistentTypeID(c.id);
        ASSERT_EQ(type, c.type) << c.name;
        EXPECT_STREQ(type->className, c.name);
        EXPECT_EQ(type->base, c.base);
        EXPECT_EQ(type->isAbstract, 1);
        EXPECT_EQ(type->factory, nullptr);
        EXPECT_STREQ(type->module, "Core");
    }
    SceneSettings* scene = Make<SceneSettings>(s_SceneSettingsType);
    EXPECT_STREQ(scene->GetName(), "SceneSettings");
}
} // namespace
} // namespace orvix::test
