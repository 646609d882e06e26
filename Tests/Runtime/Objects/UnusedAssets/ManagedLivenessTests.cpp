#include "Runtime/Objects/UnusedAssets/ManagedLiveness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetCollection.h"
#include "Tests/Runtime/Objects/UnusedAssets/UnusedAssetTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
// A stand-in of the runtime's liveness calculation: statics and the managed
// graph below each root are lists of wrappers the test sets up.
struct LivenessDouble
{
    std::vector<ScriptingWrapper*> statics;
    std::vector<std::pair<ScriptingWrapper*, ScriptingWrapper*>> graph; // root -> reached
    std::vector<std::string> calls;
    ManagedLivenessObjectsCallback callback = nullptr;
    void* userData = nullptr;
    uint32_t maxObjects = 0;
    void* filter = nullptr;
};
LivenessDouble* g_Double = nullptr;
char g_ObjectClass = 0;

void* Begin(void* filterClass, uint32_t maxObjectCount, ManagedLivenessObjectsCallback callback, void* userData,
            ManagedLivenessWorldCallback worldStarted, ManagedLivenessWorldCallback worldStopped)
{
    g_Double->calls.push_back("begin");
    g_Double->filter = filterClass;
    g_Double->maxObjects = maxObjectCount;
    g_Double->callback = callback;
    g_Double->userData = userData;
    worldStopped();
    worldStarted();
    return g_Double;
}

void Report(LivenessDouble& state, std::vector<ScriptingWrapper*> found)
{
    if (!found.empty())
        state.callback(reinterpret_cast<void**>(found.data()), static_cast<int32_t>(found.size()), state.userData);
}

void FromRoot(ScriptingWrapper* root, void* state)
{
    auto& liveness = *static_cast<LivenessDouble*>(state);
    liveness.calls.push_back("root");
    std::vector<ScriptingWrapper*> found;
    for (const auto& edge : liveness.graph)
    {
        if (edge.first == root)
            found.push_back(edge.second);
    }
    Report(liveness, found);
}

void FromStatics(void* state)
{
    auto& liveness = *static_cast<LivenessDouble*>(state);
    liveness.calls.push_back("statics");
    Report(liveness, liveness.statics);
}

void End(void* state)
{
    static_cast<LivenessDouble*>(state)->calls.push_back("end");
}

void* LookUpAll(void*, const char* name)
{
    const std::pair<const char*, void*> table[] = {
        {"mono_orvix_liveness_calculation_begin", reinterpret_cast<void*>(&Begin)},
        {"mono_orvix_liveness_calculation_from_root", reinterpret_cast<void*>(&FromRoot)},
        {"mono_orvix_liveness_calculation_from_statics", reinterpret_cast<void*>(&FromStatics)},
        {"mono_orvix_liveness_calculation_end", reinterpret_cast<void*>(&End)},
    };
    for (const auto& entry : table)
    {
        if (std::strcmp(entry.first, name) == 0)
            return entry.second;
    }
    return nullptr;
}

const char* g_Missing = nullptr;
void* LookUpAllBut(void* library, const char* name)
{
    return std::strcmp(name, g_Missing) == 0 ? nullptr : LookUpAll(library, name);
}

class ManagedLivenessTest : public UnusedAssetWorldTest
{
protected:
    void SetUp() override
    {
        UnusedAssetWorldTest::SetUp();
        g_Double = &m_Double;
    }
    void TearDown() override
    {
        SetManagedLivenessFunctions(nullptr);
        // The test's handles belong to no runtime: drop them before teardown.
        for (size_t i = 0; i < m_Wrapped.size(); ++i)
        {
            if (IsAlive(m_WrappedIDs[i]))
                m_Wrapped[i]->GetManagedHandle() = ManagedHandle{};
        }
        g_Double = nullptr;
        UnusedAssetWorldTest::TearDown();
    }

    // A wrapper bound to the object, held strongly (as a handle of mode 2).
    ScriptingWrapper* Wrap(Object& object)
    {
        m_Wrappers.push_back(std::make_unique<ScriptingWrapper>());
        ScriptingWrapper* wrapper = m_Wrappers.back().get();
        wrapper->cachedNativePointer = &object;
        ManagedHandle& handle = object.GetManagedHandle();
        handle.handle = 1000 + static_cast<int64_t>(m_Wrappers.size());
        handle.mode = kManagedHandleStrong;
        handle.target = wrapper;
        m_Wrapped.push_back(&object);
        m_WrappedIDs.push_back(object.GetInstanceID());
        return wrapper;
    }
    // A wrapper the object does not hold: only managed code knows it.
    ScriptingWrapper* UnboundWrapper(Object& object)
    {
        m_Wrappers.push_back(std::make_unique<ScriptingWrapper>());
        m_Wrappers.back()->cachedNativePointer = &object;
        return m_Wrappers.back().get();
    }

    std::string Collect(bool includeManaged)
    {
        LogCapture capture;
        UnloadUnusedAssets(includeManaged);
        return capture.Text();
    }

    LivenessDouble m_Double;
    std::vector<std::unique_ptr<ScriptingWrapper>> m_Wrappers;
    std::vector<Object*> m_Wrapped;
    std::vector<InstanceID> m_WrappedIDs;
};

TEST_F(ManagedLivenessTest, ResolvesTheFourFunctionsByNameOrNoneAtAll)
{
    ASSERT_TRUE(ResolveManagedLivenessFunctions(&LookUpAll, nullptr, &g_ObjectClass));
    const ManagedLivenessFunctions* functions = GetManagedLivenessFunctions();
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(functions->begin), reinterpret_cast<void*>(&Begin));
    EXPECT_EQ(reinterpret_cast<void*>(functions->fromRoot), reinterpret_cast<void*>(&FromRoot));
    EXPECT_EQ(reinterpret_cast<void*>(functions->fromStatics), reinterpret_cast<void*>(&FromStatics));
    EXPECT_EQ(reinterpret_cast<void*>(functions->end), reinterpret_cast<void*>(&End));
    EXPECT_EQ(functions->objectFilterClass, &g_ObjectClass);

    for (const char* missing : {"mono_orvix_liveness_calculation_begin", "mono_orvix_liveness_calculation_from_root",
                                "mono_orvix_liveness_calculation_from_statics", "mono_orvix_liveness_calculation_end"})
    {
        SCOPED_TRACE(missing);
        g_Missing = missing;
        EXPECT_FALSE(ResolveManagedLivenessFunctions(&LookUpAllBut, nullptr, &g_ObjectClass));
        EXPECT_EQ(GetManagedLivenessFunctions(), nullptr);
    }
    EXPECT_FALSE(ResolveManagedLivenessFunctions(nullptr, nullptr, &g_ObjectClass));
}

TEST_F(ManagedLivenessTest, AssetHeldOnlyByAScriptStaticSurvivesOnlyWithManagedObjectsIncluded)
{
    ASSERT_TRUE(ResolveManagedLivenessFunctions(&LookUpAll, nullptr, &g_ObjectClass));
    for (const bool includeManaged : {true, false})
    {
        SCOPED_TRACE(includeManaged);
        m_Double.calls.clear();
        MaterialStandIn& asset = NewObject<MaterialStandIn>("held by a static");
        TextureStandIn& behind = NewObject<TextureStandIn>("referenced by it");
        asset.references.push_back(PPtr<Object>(&behind));
        m_Double.statics = {UnboundWrapper(asset)};
        const InstanceID assetID = asset.GetInstanceID();
        const InstanceID behindID = behind.GetInstanceID();

        Collect(includeManaged);

        EXPECT_EQ(IsAlive(assetID), includeManaged);
        EXPECT_EQ(IsAlive(behindID), includeManaged);
        if (includeManaged)
        {
            EXPECT_EQ(m_Double.calls, (std::vector<std::string>{"begin", "statics", "end"}));
            EXPECT_EQ(m_Double.filter, &g_ObjectClass);
            EXPECT_GE(m_Double.maxObjects, 2u);
            DestroySingleObject(&asset);
            DestroySingleObject(&behind);
        }
        else
        {
            EXPECT_TRUE(m_Double.calls.empty());
        }
    }
}

TEST_F(ManagedLivenessTest, ScriptComponentsKeepWhatTheirManagedGraphReaches)
{
    ASSERT_TRUE(ResolveManagedLivenessFunctions(&LookUpAll, nullptr, &g_ObjectClass));
    GameObject& holder = NewGameObject("holder");
    MonoBehaviour& behaviour = Add<MonoBehaviour>(holder);
    ScriptingWrapper* root = Wrap(behaviour);
    MaterialStandIn& field = NewObject<MaterialStandIn>("in a field");
    MaterialStandIn& stray = NewObject<MaterialStandIn>("nowhere");
    m_Double.graph = {{root, UnboundWrapper(field)}};
    const InstanceID strayID = stray.GetInstanceID();

    Collect(true);

    EXPECT_TRUE(IsAlive(field.GetInstanceID()));
    EXPECT_FALSE(IsAlive(strayID));
    EXPECT_EQ(m_Double.calls, (std::vector<std::string>{"begin", "statics", "root", "end"}));
}

// The script asset is named by instance ID, not reached through the managed
// graph: the walk alone would lose it.
TEST_F(ManagedLivenessTest, ScriptComponentsKeepTheirScriptAsset)
{
    ASSERT_TRUE(ResolveManagedLivenessFunctions(&LookUpAll, nullptr, &g_ObjectClass));
    GameObject& holder = NewGameObject("holder");
    MonoBehaviour& behaviour = Add<MonoBehaviour>(holder);
    Wrap(behaviour);
    MaterialStandIn& script = NewObject<MaterialStandIn>("the script");
    behaviour.SetScriptInstanceID(script.GetInstanceID());
    const InstanceID strayID = NewObject<MaterialStandIn>("nowhere").GetInstanceID();

    Collect(true);

    EXPECT_TRUE(IsAlive(script.GetInstanceID()));
    EXPECT_FALSE(IsAlive(strayID));
    behaviour.SetScriptInstanceID(0);
}

TEST_F(ManagedLivenessTest, WithoutTheFunctionsEveryObjectWithALiveWrapperIsKeptAndTheFallbackIsLoggedOnce)
{
    SetManagedLivenessFunctions(nullptr);
    MaterialStandIn& wrapped = NewObject<MaterialStandIn>("wrapped");
    TextureStandIn& behind = NewObject<TextureStandIn>("behind the wrapped");
    wrapped.references.push_back(PPtr<Object>(&behind));
    Wrap(wrapped);
    MonoBehaviour& scriptOnly = NewObject<MonoBehaviour>();
    Wrap(scriptOnly);
    const InstanceID plainID = NewObject<MaterialStandIn>("plain").GetInstanceID();
    LogMessageRecorder recorder;

    Collect(true);

    EXPECT_TRUE(IsAlive(wrapped.GetInstanceID()));
    EXPECT_TRUE(IsAlive(behind.GetInstanceID()));
    EXPECT_TRUE(IsAlive(scriptOnly.GetInstanceID()));
    EXPECT_FALSE(IsAlive(plainID));
    EXPECT_EQ(recorder.CountContaining("no liveness calculation"), 1u);

    Collect(true);
    EXPECT_TRUE(IsAlive(wrapped.GetInstanceID()));
    EXPECT_EQ(recorder.CountContaining("no liveness calculation"), 1u) << "logged once";

    // Without managed objects the wrappers keep nothing.
    const InstanceID ids[] = {wrapped.GetInstanceID(), behind.GetInstanceID(), scriptOnly.GetInstanceID()};
    Collect(false);
    for (InstanceID id : ids)
        EXPECT_FALSE(IsAlive(id)) << id;
    EXPECT_EQ(recorder.CountContaining("no liveness calculation"), 1u);
}

TEST_F(ManagedLivenessTest, WeakWrapperKeepsItsObjectOnlyWhileItsTargetLives)
{
    static ScriptingWrapper s_Target = {};
    static bool s_Collected = false;
    static const ManagedHandleRuntimeCalls s_Calls = {
        [](ScriptingWrapper*, bool) -> int64_t { return 7; },
        [](int64_t) {},
        [](int64_t) -> ScriptingWrapper* { return s_Collected ? nullptr : &s_Target; },
    };
    const ManagedHandleRuntimeCalls* previous = SetManagedHandleRuntimeCalls(&s_Calls);
    SetManagedLivenessFunctions(nullptr);
    for (const bool collected : {false, true})
    {
        SCOPED_TRACE(collected);
        s_Collected = collected;
        MaterialStandIn& asset = NewObject<MaterialStandIn>("weakly wrapped");
        NewManagedHandle(asset.GetManagedHandle(), &s_Target, kManagedHandleWeak);
        const InstanceID id = asset.GetInstanceID();

        Collect(true);

        EXPECT_EQ(IsAlive(id), !collected);
        if (IsAlive(id))
        {
            asset.GetManagedHandle() = ManagedHandle{};
            DestroySingleObject(&asset);
        }
    }
    SetManagedHandleRuntimeCalls(previous);
}
} // namespace
} // namespace orvix::test
