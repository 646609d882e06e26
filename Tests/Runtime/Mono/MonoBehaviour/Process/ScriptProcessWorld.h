#pragma once
// The real runtime started once for the process as the player starts it, a
// scripting manager that loaded the engine assemblies and the test scripts of
// Tests/Runtime/Mono/Managed/BehaviourScripts, and a few engine messages the
// method tables are built against.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessageCallbacks.h"
#include "Runtime/Logging/LogMessageRecord.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Runtime/Mono/ScriptingManagerFixture.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/LogRecordCapture.h"

namespace orvix::test
{
inline const std::string kBehaviourData = ORVIX_BEHAVIOUR_DATA_FOLDER;

inline const RealRuntimeStart& StartedBehaviourRuntime()
{
    static const RealRuntimeStart runtime = StartRealRuntimeInDataFolder(kBehaviourData);
    return runtime;
}

// Messages scripts receive: one with a collision, one without data and
// numbered into the interest mask, and the level notice. The engine's own
// descriptors of those names are used where the binary has them.
inline const MessageDescriptor& CollisionMessage()
{
    return *FindMessageDescriptor("OnCollisionEnter");
}
inline const MessageDescriptor& QuietMessage()
{
    return *FindMessageDescriptor("OnQuiet");
}
inline const MessageDescriptor& LevelMessage()
{
    return *FindMessageDescriptor("OnLevelWasLoaded");
}

inline void EnsureTestMessages()
{
    if (GetMessageList() == nullptr)
        CreateMessageList();
    static MessageDescriptor collision;
    static MessageDescriptor quiet;
    static MessageDescriptor level;
    auto add = [](MessageDescriptor& message, const char* name, int32_t options, const TypeRecord* type) {
        if (FindMessageDescriptor(name) != nullptr)
            return;
        message.name = name;
        message.options = options;
        message.parameterType = type;
        GetMessageList()->push_back(&message);
    };
    add(collision, "OnCollisionEnter", kMessageToScripts | kMessageSkipWhenDisabled,
        &GetNonObjectTypeRecord(kNonObjectCollision));
    add(quiet, "OnQuiet", kMessageToScripts | kMessageInInterestMask, nullptr);
    add(level, "OnLevelWasLoaded", kMessageToScripts, nullptr);
    static MessageDescriptor pause;
    static MessageDescriptor skipped;
    static MessageDescriptor texture;
    add(pause, "OnApplicationPause", kMessageToScripts, &GetNonObjectTypeRecord(kNonObjectBool));
    add(skipped, "OnSkipWhenDisabled", kMessageToScripts | kMessageSkipWhenDisabled, nullptr);
    add(texture, "OnTexture", kMessageToScripts, &GetNonObjectTypeRecord(kNonObjectMonoObject));
    IndexMessageList(*GetMessageList());
}

class ScriptProcessTest : public ObjectWorldTest
{
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        ASSERT_TRUE(StartedBehaviourRuntime().started) << StartedBehaviourRuntime().log;
        m_Manager = ProduceScriptingManager("BehaviourScripts.dll");
        m_Manager->AwakeAfterLoad(0);
        ASSERT_NE(m_Manager->GetLoadedImage(MonoManager::kFirstGameAssembly), nullptr);
        EnsureTestMessages();
    }

    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        RegisterComponentClass();
        RegisterBehaviourClass();
        RegisterMoreScriptClasses();
        RegisterMonoManagerClass();
    }
    virtual void RegisterMoreScriptClasses() {}

    static MonoClass* ScriptClass(const char* nameSpace, const char* name)
    {
        return FindClassInLoadedImages(nameSpace, name);
    }

    MonoManager* m_Manager = nullptr;
};
} // namespace orvix::test
