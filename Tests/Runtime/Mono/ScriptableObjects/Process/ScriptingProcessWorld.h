#pragma once
// The real runtime (the platform's Mono behind the shim) started once for the
// process as the player starts it, and per test the object world with the
// script component, the scripting manager and two test engine types, and a
// manager that loaded the engine assembly, a module with the script base
// classes and the test scripts the way the player's global game managers do.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessageCallbacks.h"
#include "Runtime/Logging/LogMessageRecord.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Runtime/Mono/ScriptingManagerFixture.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/LogRecordCapture.h"

namespace orvix::test
{
inline const std::string kScriptingData = ORVIX_SCRIPTING_DATA_FOLDER;
inline constexpr const char* kScriptsAssembly = "ScriptingObjectScripts.dll";

inline const RealRuntimeStart& StartedScriptingRuntime()
{
    static const RealRuntimeStart runtime = StartRealRuntimeInDataFolder(kScriptingData);
    return runtime;
}

// An engine class that managed code sees through the wrapper class
// "Game.WrappedThing", and an engine "Camera" that is no script component.
class WrappedThing : public NamedObject
{
public:
    WrappedThing(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override { return GetClassType(); }
    static const TypeRecord* GetClassType()
    {
        static TypeRecord type = ORVIX_UNREGISTERED_TYPE_RECORD;
        return &type;
    }
};

class Camera : public Behaviour
{
public:
    Camera(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void RegisterWithUpdateManager() override {}
    void UnregisterFromUpdateManager() override {}
    const TypeRecord* GetType() const override { return GetClassType(); }
    static const TypeRecord* GetClassType()
    {
        static TypeRecord type = ORVIX_UNREGISTERED_TYPE_RECORD;
        return &type;
    }
};

class ScriptingProcessTest : public ObjectWorldTest
{
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        ASSERT_TRUE(StartedScriptingRuntime().started) << StartedScriptingRuntime().log;
        m_Manager = ProduceScriptingManager(kScriptsAssembly);
        m_Manager->AwakeAfterLoad(0);
        ASSERT_NE(m_Manager->GetLoadedImage(MonoManager::kFirstGameAssembly), nullptr);
    }

    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        RegisterComponentClass();
        RegisterBehaviourClass();
        RegisterMonoBehaviourClass();
        RegisterMonoManagerClass();
        RegisterTestClass(*const_cast<TypeRecord*>(WrappedThing::GetClassType()), "WrappedThing", 90001,
                          NamedObject::GetClassType(), &ProduceObjectOfClass<WrappedThing>);
        RegisterTestClass(*const_cast<TypeRecord*>(Camera::GetClassType()), "Camera", 90002, Behaviour::GetClassType(),
                          &ProduceObjectOfClass<Camera>);
    }

    static MonoClass* ScriptClass(const char* nameSpace, const char* name)
    {
        return FindClassInLoadedImages(nameSpace, name);
    }

    // Destroyed with the other objects the test left.
    MonoManager* m_Manager = nullptr;
};
} // namespace orvix::test
