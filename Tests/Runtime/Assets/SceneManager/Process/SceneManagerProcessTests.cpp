// The scene registry's events and the start-up methods over the real
// runtime (the platform's Mono behind the shim), started once for this
// process from a data folder laid out at build time: assembly 0 the engine,
// 1 its core module with the scene manager's managed side, 48 a test game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Assets/SceneManager/SceneLoadOperation.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/RuntimeInitializeOnLoad/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Mono/MonoManager/MonoManagerTestWorld.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
const std::string kData = ORVIX_SCENE_DATA_FOLDER;

struct Started
{
    orvix::test::RealRuntimeStart runtime;
    MonoManager* manager = nullptr;
};

MonoObject* CallLogMethod(const MonoManager& manager, const char* name);

// The runtime, the registries and one scripting manager for the process;
// the game listens to the scene events.
const Started& StartedWorld()
{
    static const Started started = [] {
        Started result;
        result.runtime = orvix::test::StartRealRuntime(kData);
        if (!result.runtime.started)
            return result;
        CreateFileSystem();
        SetCurrentDirectory(EngineString(kData.c_str()));
        // Lives as long as the process.
        static orvix::test::MonoManagerWorld world(&RegisterRuntimeInitializeOnLoadManagerClass);
        FillManagerContextTypes();
        result.manager = &world.NewManager();
        std::vector<std::string> names = {"OrvixEngine.dll", "OrvixEngine.CoreModule.dll"};
        names.resize(48);
        names.push_back("SceneStartupScripts.dll");
        for (size_t i = 0; i < names.size(); ++i)
        {
            result.manager->m_AssemblyNames.push_back(EngineString(names[i].c_str()));
            result.manager->m_AssemblyTypes.push_back(i >= 48 ? 1 : 0);
        }
        SetGameManagerByIndex(kMonoManager, result.manager);
        result.manager->AwakeAfterLoad(0);
        CallLogMethod(*result.manager, "ListenToScenes");
        return result;
    }();
    return started;
}

// Runs a static method of the test game's call log; null when it fails.
MonoObject* CallLogMethod(const MonoManager& manager, const char* name)
{
    MonoApiTable& mono = GetMonoApi();
    MonoImage* image = manager.GetLoadedImage(48);
    MonoClass* log = image != nullptr ? mono.mono_class_from_name(image, "", "CallLog") : nullptr;
    MonoMethod* method = log != nullptr ? mono.mono_class_get_method_from_name(log, name, 0) : nullptr;
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono.mono_runtime_invoke(method, nullptr, nullptr, &exception);
    return exception == nullptr ? result : nullptr;
}

// The game's log of calls, emptied; "" when it cannot be read.
std::string TakeCallLog()
{
    MonoApiTable& mono = GetMonoApi();
    MonoObject* text = CallLogMethod(*StartedWorld().manager, "Take");
    if (text == nullptr)
        return "";
    char* utf8 = mono.mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    const std::string result = utf8 != nullptr ? utf8 : "";
    mono.mono_orvix_g_free(utf8);
    return result;
}

class SceneManagerProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartedWorld().runtime.started) << StartedWorld().runtime.log;
        ASSERT_NE(StartedWorld().manager->GetLoadedImage(1), nullptr);
        ASSERT_NE(StartedWorld().manager->GetLoadedImage(48), nullptr);
        DestroySceneManager();
        CreateSceneManager();
        TakeCallLog();
    }
    void TearDown() override
    {
        DestroySceneManager();
        TakeCallLog();
    }
};

TEST_F(SceneManagerProcessTest, ScriptsReceiveTheSceneEventsWithTheHandles)
{
    SceneRegistry& registry = *GetSceneManager();
    registry.CreateInitialScene();
    SceneRecord* first = registry.GetActiveScene();
    SceneRecord* second = registry.CreateScene();
    const std::string a = std::to_string(first->GetHandle());
    const std::string b = std::to_string(second->GetHandle());
    ASSERT_TRUE(registry.SetActiveScene(second));
    ASSERT_TRUE(registry.UnloadScene(second));
    first->SendSceneLoaded(kSceneLoadAdditive);
    EXPECT_EQ(TakeCallLog(), "active(0," + a + ") active(" + a + "," + b + ") active(" + b + "," + a + ") unloaded(" +
                                 b + ") loaded(" + a + ",1)");
}

TEST_F(SceneManagerProcessTest, StartupMethodsRunEngineListsFirstAndSkipWhatDoesNotResolve)
{
    auto* manager = static_cast<RuntimeInitializeOnLoadManager*>(
        ProduceObject(RuntimeInitializeOnLoadManager::GetClassType(), RuntimeInitializeOnLoadManager::GetClassType(),
                      0, kMemBaseObject, kObjectCreateNormal));
    ASSERT_NE(manager, nullptr);
    for (const char* name : {"SceneStartupScripts.dll", "NotLoaded.dll"})
        manager->m_AssemblyNames.push_back(EngineString(name));
    manager->m_NamespaceNames.push_back(EngineString(""));
    const std::pair<int32_t, const char*> classes[] = {{0, "Boot"}, {0, "Game"}, {1, "Boot"}};
    for (const auto& entry : classes)
    {
        RuntimeInitializeOnLoadManager::ClassInfo info;
        info.m_AssemblyNameIndex = entry.first;
        info.m_ClassName = EngineString(entry.second);
        manager->m_ClassInfos.push_back(info);
    }
    const std::pair<int32_t, const char*> methods[] = {{0, "Early"},       {0, "Late"},    {1, "Before"},
                                                       {1, "Throws"},      {1, "Inherited"}, {1, "GenericOnly"},
                                                       {2, "Early"},       {1, "Missing"}};
    for (const auto& entry : methods)
    {
        RuntimeInitializeOnLoadManager::ClassMethodInfo info;
        info.m_ClassIndex = entry.first;
        info.m_MethodName = EngineString(entry.second);
        // The build's order values do not change the run order.
        info.m_OrderNumber = 100 - static_cast<int32_t>(manager->m_ClassMethodInfos.size());
        manager->m_ClassMethodInfos.push_back(info);
    }
    for (int32_t index : {3, 4, 5, 6, 7, 2, 2, 99})
        manager->m_BeforeMethodExecutionOrders.push_back(index);
    for (int32_t index : {1, 0})
        manager->m_BeforeOrvixMethodExecutionOrders.push_back(index);
    SetGameManagerByIndex(kRuntimeInitializeOnLoadManager, manager);

    orvix::test::EngineMessageCapture messages;
    SceneLoadedObjects none(kMemTempAlloc);
    RuntimeInitializeOnLoadManager::OnBeforeLoadedObjectsAwake(0, none, 0);
    RuntimeInitializeOnLoadManager::OnBeforeLoadedObjectsAwake(0, none, 1);
    EXPECT_EQ(TakeCallLog(), "") << "modes 0 and 1 run nothing";
    manager->ExecuteLoadMethods(1);
    EXPECT_EQ(TakeCallLog(),
              "Boot.Late Boot.Early Game.Throws BaseOfGame.Inherited Game.Before Game.Before")
        << "a throw is logged and the next runs; generic-only, unloaded and missing entries are skipped";
    // The invocation logs the raised exception once (its text is the
    // exception logger's business).
    EXPECT_EQ(messages.Messages().size(), 1u);
    SetGameManagerByIndex(kRuntimeInitializeOnLoadManager, nullptr);
    DestroySingleObject(manager);
}
} // namespace
