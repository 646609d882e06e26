#pragma once
// A fresh object model per test with every hook of the engine sequences
// replaced by a double that writes its name to one call record, and a few
// test classes whose destruction is written there too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Tests/Runtime/Mono/MonoBehaviour/FakeScripts.h"

class GameObject;
class Transform;

namespace orvix::test
{
std::vector<std::string>& CallRecord();
void Record(const std::string& entry);

// Written to the record when destroyed: "object:<tag>".
class RecordingThing : public NamedObject
{
public:
    RecordingThing(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void CleanupBeforeDestroy() override;
    std::string tag;
};

// Written to the record when destroyed: "component:<tag>", with "(root
// going)" when its root GameObject was being destroyed at that moment.
class RecordingComponent : public Component
{
public:
    RecordingComponent(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void CleanupBeforeDestroy() override;
    std::string tag;
    GameObject* root = nullptr;
    InstanceID rootID = 0;
};

// A global manager that records "manager:<tag>" when destroyed and, unlike
// the base class, leaves the slots it sits in alone: the slots are then
// emptied only by whoever destroys it. Its awake is recorded as
// "awake<mode>:<tag>".
class RecordingManager : public GlobalGameManager
{
public:
    RecordingManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int32_t mode) override;
    std::string tag;
};

// Persistent type IDs of the two classes whose class callbacks record.
inline constexpr int32_t kFirstCallbackClassID = 9200;
inline constexpr int32_t kSecondCallbackClassID = 9201;

// Resets the object model and installs the doubles; the engine is not started.
class EngineLifecycleWorld : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs both start-up routines with a device that can be made.
    void StartEngine();
    // The shutdown, unless the test ran it already.
    void StopEngine();

    RecordingThing& NewThing(const char* tag);
    RecordingManager& NewManager(const char* tag, int32_t slot);
    // A GameObject with a Transform (under the parent's, when given) and a
    // recording component tagged with the name.
    GameObject& NewNode(const char* name, GameObject* parent);
    // A GameObject without any component.
    GameObject& NewLooseGameObject(const char* name);
    MonoBehaviour& NewBehaviour(const FakeScript* script, InstanceID id = 0);
    static Transform& TransformOf(GameObject& gameObject);
    static bool IsAlive(InstanceID id);

    bool m_EngineStarted = false;
    bool m_EngineStopped = false;
};

// The engine started with call record and log cleared.
class EngineStartedTest : public EngineLifecycleWorld
{
protected:
    void SetUp() override;
};
} // namespace orvix::test
