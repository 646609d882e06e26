#pragma once
// The real runtime (the platform's Mono behind the shim) started once for the
// process as the player starts it, and per test an object world with game
// objects, transforms, script components, the delayed-call manager and an
// engine "Camera" whose wrapper class implements a test interface, over a
// manager that loaded the engine assemblies and the test scripts.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessageCallbacks.h"
#include "Runtime/Logging/LogMessageRecord.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ObjectApi/ScriptMethods.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Runtime/Mono/ScriptingManagerFixture.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"
#include "Tests/Support/LogRecordCapture.h"

namespace orvix::test
{
inline const std::string kObjectApiData = ORVIX_OBJECTAPI_DATA_FOLDER;

// Run by the scripts' Hooks.AfterReceive after a receiver wrote its label.
inline std::function<void(MonoBehaviour&)>& AfterReceiveHook()
{
    static std::function<void(MonoBehaviour&)> hook;
    return hook;
}

inline void AfterReceive(ScriptingWrapper* receiver)
{
    auto* behaviour = static_cast<MonoBehaviour*>(GetNativeObjectPointer(receiver));
    if (behaviour != nullptr && AfterReceiveHook())
        AfterReceiveHook()(*behaviour);
}

inline const RealRuntimeStart& StartedObjectApiRuntime()
{
    static const RealRuntimeStart runtime = [] {
        RealRuntimeStart result = StartRealRuntimeInDataFolder(kObjectApiData);
        if (result.started)
            GetMonoApi().mono_add_internal_call("ObjectApiTests.Hooks::AfterReceive",
                                                reinterpret_cast<const void*>(&AfterReceive));
        return result;
    }();
    return runtime;
}

class ScriptCamera : public Behaviour
{
public:
    ScriptCamera(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void RegisterWithUpdateManager() override {}
    void UnregisterFromUpdateManager() override {}
    const TypeRecord* GetType() const override { return GetClassType(); }
    static const TypeRecord* GetClassType()
    {
        static TypeRecord type = ORVIX_UNREGISTERED_TYPE_RECORD;
        return &type;
    }
};

class ObjectApiProcessTest : public GameObjectWorldTest
{
protected:
    void SetUp() override
    {
        GameObjectWorldTest::SetUp();
        ASSERT_TRUE(StartedObjectApiRuntime().started) << StartedObjectApiRuntime().log;
        m_Manager = ProduceScriptingManager("ObjectApiScripts.dll");
        // The reload sets the runtime profiler's events; the call is recorded
        // and passed on.
        MonoApiTable& mono = GetMonoApi();
        s_SetEvents = mono.mono_profiler_set_events;
        s_EventMask = -1;
        mono.mono_profiler_set_events = &RecordEvents;
        m_Manager->AwakeAfterLoad(0);
        mono.mono_profiler_set_events = s_SetEvents;
        ASSERT_NE(m_Manager->GetLoadedImage(MonoManager::kFirstGameAssembly), nullptr);

        m_Delayed = static_cast<DelayedCallManager*>(ProduceObject(DelayedCallManager::GetClassType(),
                                                                   DelayedCallManager::GetClassType(), 0,
                                                                   kMemBaseObject, kObjectCreateNormal));
        SetGameManagerByIndex(kDelayedCallManager, m_Delayed);
        SetGameClockReader(&ReadClock);
        Clock() = 0.0;

        // The test camera type is wrapped in ObjectApiTests.HitCamera.
        s_HitCamera = ScriptClass("HitCamera");
        ASSERT_NE(s_HitCamera, nullptr);
        SetManagedClassUserData(s_HitCamera, const_cast<TypeRecord*>(ScriptCamera::GetClassType()));
        m_PreviousQueries = SetManagedClassQueryCalls(nullptr);
        ASSERT_NE(m_PreviousQueries, nullptr);
        m_Queries = *m_PreviousQueries;
        s_BaseClassOfEngineType = m_PreviousQueries->classOfEngineType;
        m_Queries.classOfEngineType = &ClassOfEngineType;
        SetManagedClassQueryCalls(&m_Queries);
        CallStatic("Journal", "Clear");
        SetPlayModeActive(true);
    }

    void TearDown() override
    {
        AfterReceiveHook() = nullptr;
        SetObjectOperationRestrictions(0);
        SetManagedClassQueryCalls(m_PreviousQueries);
        // Queued destructions run while the world is still whole.
        SetGameManagerByIndex(kDelayedCallManager, nullptr);
        DestroySingleObject(m_Delayed);
        SetGameClockReader(nullptr);
        GameObjectWorldTest::TearDown();
    }

    void RegisterMoreClasses() override
    {
        GameObjectWorldTest::RegisterMoreClasses();
        RegisterGameManagerClasses();
        RegisterMonoBehaviourClass();
        RegisterMonoManagerClass();
        RegisterDelayedCallManagerClass();
        RegisterCameraType();
    }

    virtual void RegisterCameraType()
    {
        RegisterTestClass(*const_cast<TypeRecord*>(ScriptCamera::GetClassType()), "Camera", 90002,
                          Behaviour::GetClassType(), &ProduceObjectOfClass<ScriptCamera>);
    }

    static void RecordEvents(int events)
    {
        s_EventMask = events;
        s_SetEvents(events);
    }

    static double& Clock()
    {
        static double now = 0.0;
        return now;
    }

    static void ReadClock(GameClockValues& out)
    {
        out.fixedTime = Clock();
        out.frameTime = Clock();
        out.activeTime = Clock();
        out.frameCount = int32_t(Clock() * 10);
    }

    static ScriptingClass* ClassOfEngineType(const TypeRecord* type)
    {
        if (type == ScriptCamera::GetClassType())
            return reinterpret_cast<ScriptingClass*>(s_HitCamera);
        return s_BaseClassOfEngineType != nullptr ? s_BaseClassOfEngineType(type) : nullptr;
    }

    static MonoClass* ScriptClass(const char* name) { return FindClassInLoadedImages("ObjectApiTests", name); }

    static MonoObject* CallStatic(const char* className, const char* method, void** arguments = nullptr,
                                  int32_t count = 0)
    {
        MonoMethod* found = QueryManagedMethod(ScriptClass(className), method, count, kManagedMethodAny);
        EXPECT_NE(found, nullptr) << className << "." << method;
        MonoObject* exception = nullptr;
        return found != nullptr ? InvokeManagedMethod(found, nullptr, arguments, &exception) : nullptr;
    }

    static std::string JournalText()
    {
        MonoObject* text = CallStatic("Journal", "Text");
        EngineString out(kMemString);
        EngineStringFromManagedRef(out, reinterpret_cast<ManagedStringRef>(text));
        CallStatic("Journal", "Clear");
        return out.c_str();
    }

    // A script component of the class on the game object, labelled for the
    // journal.
    MonoBehaviour& AddScript(GameObject& gameObject, const char* className, const char* label = "")
    {
        auto& behaviour = *static_cast<MonoBehaviour*>(ProduceObject(
            MonoBehaviour::GetClassType(), MonoBehaviour::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        gameObject.AppendComponent(behaviour);
        behaviour.SetScriptClass(ScriptClass(className), nullptr);
        Label(behaviour, label);
        return behaviour;
    }

    MonoBehaviour& NewScriptable(const char* className)
    {
        auto& behaviour = *static_cast<MonoBehaviour*>(ProduceObject(
            MonoBehaviour::GetClassType(), MonoBehaviour::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        behaviour.SetScriptClass(ScriptClass(className), nullptr);
        return behaviour;
    }

    static void Label(MonoBehaviour& behaviour, const char* label)
    {
        MonoClassField* field = GetManagedClassField(behaviour.GetScriptClass(), "label");
        if (field != nullptr)
            SetManagedFieldValue(behaviour.GetInstance(), field, NewManagedString(label));
    }

    static ManagedObjectRef TypeOf(MonoClass* klass) { return GetReflectionTypeObject(klass); }

    MonoManager* m_Manager = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    const ManagedClassQueryCalls* m_PreviousQueries = nullptr;
    ManagedClassQueryCalls m_Queries{};
    static inline MonoClass* s_HitCamera = nullptr;
    static inline int s_EventMask = -1;
    static inline void (*s_SetEvents)(int) = nullptr;
    static inline ScriptingClass* (*s_BaseClassOfEngineType)(const TypeRecord*) = nullptr;
};
} // namespace orvix::test
