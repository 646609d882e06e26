// The bundle, text-asset and caching calls as a game makes them, over the
// real runtime (the platform's Mono behind the shim) started once for this
// process from a data folder laid out at build time: assembly 0 the engine,
// 1 its core module with the managed classes, 48 a probe game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/OrvixConnect/AssetBundlePatchingModule.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Threading/BackgroundJobQueue.h"
#include "Tests/Runtime/Mono/MonoManager/MonoManagerTestWorld.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
const std::string kData = ORVIX_BUNDLE_DATA_FOLDER;

void RegisterBundleClasses()
{
    RegisterAssetBundleClass();
    RegisterTextAssetClass();
}

struct Started
{
    orvix::test::RealRuntimeStart runtime;
    MonoManager* manager = nullptr;
};

std::string CallProbe(const MonoManager& manager, const char* name);

const Started& StartedWorld()
{
    static const Started started = [] {
        Started result;
        // The caching manager's folders go to a temporary place.
        static orvix::test::TemporaryFolder cacheHome;
        setenv("XDG_CACHE_HOME", cacheHome.Path().c_str(), 1);
        // The player's module list adds the patching call's registrar.
        RegisterAssetBundlePatchingModule();
        result.runtime = orvix::test::StartRealRuntime(kData);
        if (!result.runtime.started)
            return result;
        CreateFileSystem();
        SetCurrentDirectory(EngineString(kData.c_str()));
        static orvix::test::MonoManagerWorld world(&RegisterBundleClasses);
        FillManagerContextTypes();
        CreatePersistentStore();
        CreateAssetBundleManager();
        if (GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        result.manager = &world.NewManager();
        std::vector<std::string> names = {"OrvixEngine.dll", "OrvixEngine.CoreModule.dll"};
        names.resize(48);
        names.push_back("BundleProbe.dll");
        for (size_t i = 0; i < names.size(); ++i)
        {
            result.manager->m_AssemblyNames.push_back(EngineString(names[i].c_str()));
            result.manager->m_AssemblyTypes.push_back(i >= 48 ? 1 : 0);
        }
        SetGameManagerByIndex(kMonoManager, result.manager);
        result.manager->AwakeAfterLoad(0);
        CallProbe(*result.manager, "Start");
        return result;
    }();
    return started;
}

// Runs a static method of the probe; its text result, "" when it fails.
std::string CallProbe(const MonoManager& manager, const char* name)
{
    MonoApiTable& mono = GetMonoApi();
    MonoImage* image = manager.GetLoadedImage(48);
    MonoClass* probe = image != nullptr ? mono.mono_class_from_name(image, "", "BundleProbe") : nullptr;
    MonoMethod* method = probe != nullptr ? mono.mono_class_get_method_from_name(probe, name, 0) : nullptr;
    if (method == nullptr)
        return "";
    MonoObject* exception = nullptr;
    MonoObject* result = mono.mono_runtime_invoke(method, nullptr, nullptr, &exception);
    if (exception != nullptr || result == nullptr)
        return exception != nullptr ? "raised" : "";
    char* utf8 = mono.mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    const std::string text = utf8 != nullptr ? utf8 : "";
    mono.mono_orvix_g_free(utf8);
    return text;
}

std::string CallProbe(const char* name)
{
    return CallProbe(*StartedWorld().manager, name);
}

class AssetBundleProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartedWorld().runtime.started) << StartedWorld().runtime.log;
        ASSERT_NE(StartedWorld().manager->GetLoadedImage(1), nullptr);
        ASSERT_NE(StartedWorld().manager->GetLoadedImage(48), nullptr);
    }
};

TEST_F(AssetBundleProcessTest, EveryRegisteredNameAnswersAManagedCall)
{
    EXPECT_EQ(CallProbe("CallEveryName"), "all");
    EXPECT_EQ(CallProbe("NullSelfRaisesAnEmptyNullReference"), "NullReferenceException:");
}

TEST_F(AssetBundleProcessTest, StreamReadsRunOnAnAttachedBackgroundWorker)
{
    EXPECT_EQ(CallProbe("StreamReadsOffTheMainThread"), "null off=some on=0");
}

TEST_F(AssetBundleProcessTest, FailedRequestGivesNullOnceDone)
{
    EXPECT_EQ(CallProbe("CompletionOfAFreshRequest"), "completed");
    EXPECT_EQ(CallProbe("FailedFileRequestGivesNull"), "done null");
}

TEST_F(AssetBundleProcessTest, CachedVersionsKeepALongEnoughListArray)
{
    EXPECT_EQ(CallProbe("ListKeepsALongEnoughArray"), "kept count=0");
}

TEST_F(AssetBundleProcessTest, ScriptsMakeTextAssets)
{
    EXPECT_EQ(CallProbe("TextAssetOfAScript"), "text=[] bytes=0");
}
} // namespace
