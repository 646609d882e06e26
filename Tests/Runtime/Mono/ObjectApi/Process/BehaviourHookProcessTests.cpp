// Script components in the engine features beyond the update phases, over the
// real runtime: the GUI module (a recording stand-in in its interface slot),
// the render manager's "OnRenderObject" pass and the camera's image filters
// (both the engine's own, installed as the player installs them).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Runtime/Core/AudioModuleInterface.h"
#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/MonoBehaviour/ImageFilter.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/RenderManager/RenderManager.h"
#include "Tests/Runtime/Mono/ObjectApi/Process/ObjectApiProcessWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
// Records what the behaviour hands over and runs the "OnGUI" it is given.
class RecordingGUI final : public IMGUIModuleInterface
{
public:
    RecordingGUI() { InitBehaviourListHead(listed); }
    ~RecordingGUI() override { UnlinkBehaviourList(listed); }

    bool DoBehaviourGUI(int32_t skinMode, GUIBehaviourState& state, int32_t layout, bool flag, MonoMethod* onGUI,
                        int32_t instanceID) override
    {
        calls.push_back({skinMode, &state, layout, flag, onGUI, instanceID});
        auto* behaviour = static_cast<MonoBehaviour*>(InstanceIDToObject(instanceID, false));
        ManagedCall call;
        call.InitForObject(behaviour->GetInstance(), onGUI);
        call.InvokeNoResult();
        return true;
    }
    void ClearDeveloperConsole() override {}
    void SetDeveloperConsoleVisible(bool) override {}
    bool IsDeveloperConsoleVisible() override { return false; }
    int32_t RegisterGUIScript(MonoClass* scriptClass, MonoScriptCache* cache) override
    {
        registrations.push_back({scriptClass, cache});
        return 7;
    }
    void AddGUIBehaviour(BehaviourListNode& node) override { AppendToBehaviourList(listed, node); }

    struct Call
    {
        int32_t skinMode;
        GUIBehaviourState* state;
        int32_t layout;
        bool flag;
        MonoMethod* onGUI;
        int32_t instanceID;
    };
    struct Registration
    {
        MonoClass* scriptClass;
        MonoScriptCache* cache;
    };
    std::vector<Call> calls;
    std::vector<Registration> registrations;
    BehaviourListLink listed;
};

// Filters and units are records of the stand-in; it notes what is asked.
class RecordingAudio final : public AudioModuleInterface
{
public:
    struct Filter
    {
        Object* owner = nullptr;
        bool hasUnit = false;
        bool bypassed = false;
        bool deleted = false;
    };

    int32_t GetOutputDriverCount() override { return 1; }
    AudioCustomFilter* CreateAudioCustomFilter(Object& behaviour) override
    {
        filters.push_back(Filter{&behaviour});
        return reinterpret_cast<AudioCustomFilter*>(filters.size());
    }
    void DeleteAudioCustomFilter(AudioCustomFilter& filter) override { Of(filter).deleted = true; }
    AudioDSPUnit* GetOrCreateFilterDSP(AudioCustomFilter& filter) override
    {
        Of(filter).hasUnit = true;
        return reinterpret_cast<AudioDSPUnit*>(&filter);
    }
    AudioDSPUnit* GetFilterDSP(AudioCustomFilter& filter) override
    {
        return Of(filter).hasUnit ? reinterpret_cast<AudioDSPUnit*>(&filter) : nullptr;
    }
    void SetDSPBypass(AudioDSPUnit& unit, bool bypass) override
    {
        Of(reinterpret_cast<AudioCustomFilter&>(unit)).bypassed = bypass;
        ++bypassCalls;
    }

    Filter& Of(AudioCustomFilter& filter) { return filters[reinterpret_cast<size_t>(&filter) - 1]; }

    std::deque<Filter> filters;
    int bypassCalls = 0;
};

class BehaviourHookProcessTest : public ObjectApiProcessTest
{
protected:
    void RegisterCameraType() override { RegisterCameraClass(); }

    void TearDown() override
    {
        SetIMGUIInterface(nullptr);
        SetAudioInterface(nullptr);
        ObjectApiProcessTest::TearDown();
        // The registry goes without running class clean-ups.
        SetImageFilterHost(nullptr);
    }

    GameObject& ActiveHolder(const char* name)
    {
        GameObject& holder = NewGameObject(name);
        holder.Activate();
        return holder;
    }

    Camera& AddCamera(GameObject& holder)
    {
        auto& camera = *static_cast<Camera*>(
            ProduceObject(Camera::GetClassType(), Camera::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        holder.AppendComponent(camera);
        camera.AwakeAfterLoad(4);
        return camera;
    }

    static int CountOf(const dynamic_array<ImageFilter>& filters, const Object& owner)
    {
        int count = 0;
        for (const ImageFilter& filter : filters)
            count += filter.owner == &owner ? 1 : 0;
        return count;
    }
};

TEST_F(BehaviourHookProcessTest, AnOnGUIScriptRegistersWithTheGUIModuleAndItsFirstGUICallRunsStart)
{
    RecordingGUI gui;
    SetIMGUIInterface(&gui);
    LogCapture capture;
    GameObject& holder = ActiveHolder("Gui");
    MonoBehaviour& script = AddScript(holder, "GuiStarter");
    EXPECT_EQ(capture.Text().find("IMGUI module is stripped"), std::string::npos);
    ASSERT_EQ(gui.registrations.size(), 1u);
    EXPECT_EQ(gui.registrations[0].scriptClass, script.GetScriptClass());
    EXPECT_EQ(gui.registrations[0].cache, script.GetScriptCache());
    EXPECT_EQ(script.GetGUIRegistration(), 7);
    EXPECT_EQ(gui.listed.next, &script.GetGUINode());

    EXPECT_TRUE(script.DoGUI(3, true, 5));
    EXPECT_EQ(JournalText(), "start,gui") << "Start runs before the first OnGUI";
    ASSERT_EQ(gui.calls.size(), 1u);
    const RecordingGUI::Call& call = gui.calls[0];
    EXPECT_EQ(call.skinMode, 5);
    EXPECT_EQ(call.layout, 3);
    EXPECT_TRUE(call.flag);
    EXPECT_EQ(call.onGUI, script.GetScriptCache()->m_Methods[kScriptOnGUI]);
    EXPECT_EQ(call.instanceID, script.GetInstanceID());
    ASSERT_EQ(call.state, script.GetOrCreateGUIState()) << "one state, kept";
    EXPECT_EQ(call.state->layoutIDs[0], -1);
    EXPECT_EQ(call.state->layoutIDs[1], -1);
    EXPECT_TRUE(call.state->layoutEntries.empty());
    EXPECT_EQ(call.state->layoutEntries.GetMemoryLabel(), kMemDynamicArray);
    EXPECT_EQ(call.state->layoutDepth, 0);

    EXPECT_TRUE(script.DoGUI(0, false, 0));
    EXPECT_EQ(JournalText(), "gui") << "Start runs once";

    holder.SetActive(false);
    EXPECT_FALSE(script.GetGUINode().IsInList());
    holder.SetActive(true);
    EXPECT_EQ(gui.registrations.size(), 2u) << "each activation registers";
    EXPECT_TRUE(script.GetGUINode().IsInList());

    MonoBehaviour& plain = AddScript(ActiveHolder("Plain"), "RenderObjectScript");
    EXPECT_FALSE(plain.DoGUI(0, false, 0)) << "no OnGUI, no call";
    EXPECT_EQ(gui.registrations.size(), 2u);
    EXPECT_EQ(gui.calls.size(), 2u);
    EXPECT_EQ(JournalText(), "");
}

TEST_F(BehaviourHookProcessTest, TheRenderManagerCallsOnRenderObjectInJoinOrderAfterStart)
{
    // Made by the runtime's start, as in the player.
    RenderManager* manager = GetRenderManager();
    ASSERT_NE(manager, nullptr);
    GameObject& first = ActiveHolder("A");
    GameObject& second = ActiveHolder("B");
    GameObject& third = ActiveHolder("C");
    MonoBehaviour& a = AddScript(first, "RenderObjectScript", "a");
    AddScript(second, "RenderObjectScript", "b");
    AddScript(third, "RenderObjectScript", "c");
    MonoBehaviour& filter = AddScript(ActiveHolder("Filter"), "PlainFilter");
    EXPECT_FALSE(filter.GetRenderObjectNode().IsInList()) << "no OnRenderObject, not listed";
    JournalText();

    manager->RenderOnRenderObjects();
    EXPECT_EQ(JournalText(), "a start,a render object,b start,b render object,c start,c render object");
    second.SetActive(false);
    manager->RenderOnRenderObjects();
    EXPECT_EQ(JournalText(), "a render object,c render object");
    second.SetActive(true);
    manager->RenderOnRenderObjects();
    EXPECT_EQ(JournalText(), "a render object,c render object,b render object") << "joins at the end again";
    DestroyObjectWithChecks(&third, false);
    manager->RenderOnRenderObjects();
    EXPECT_EQ(JournalText(), "a render object,b render object");

    // Without a render manager activation joins no list.
    GetRenderManagerHolder().Destroy();
    EXPECT_EQ(GetRenderObjectBehaviourList(), nullptr);
    EXPECT_FALSE(a.GetRenderObjectNode().IsInList()) << "the going manager lets its behaviours go";
    first.SetActive(false);
    first.SetActive(true);
    EXPECT_FALSE(a.GetRenderObjectNode().IsInList());
    GetRenderManagerHolder().Create();
    EXPECT_NE(GetRenderObjectBehaviourList(), nullptr);
}

TEST_F(BehaviourHookProcessTest, AnImageFilterTakesTheKindAndLDRFlagOfItsAttributes)
{
    struct Case
    {
        const char* script;
        int32_t kind;
        uint8_t transformsToLDR;
    };
    const Case cases[] = {
        {"OpaqueAfterScaleFilter", kImageFilterAfterOpaque, 0},
        {"OpaqueOnlyFilter", kImageFilterAfterOpaque, 0},
        {"AfterScaleLDRFilter", kImageFilterAfterScale, 1},
        {"PlainFilter", kImageFilterAtEnd, 0},
    };
    for (const Case& c : cases)
    {
        GameObject& holder = ActiveHolder(c.script);
        Camera& camera = AddCamera(holder);
        MonoBehaviour& script = AddScript(holder, c.script);
        const dynamic_array<ImageFilter>& kept =
            c.kind == kImageFilterAfterOpaque ? camera.GetAfterOpaqueFilters() : camera.GetImageFilters();
        const dynamic_array<ImageFilter>& other =
            c.kind == kImageFilterAfterOpaque ? camera.GetImageFilters() : camera.GetAfterOpaqueFilters();
        ASSERT_EQ(kept.size(), 1u) << c.script;
        EXPECT_TRUE(other.empty()) << c.script;
        EXPECT_EQ(kept[0].owner, &script) << c.script;
        EXPECT_EQ(kept[0].callback, &MonoBehaviour::RenderImageFilterCallback) << c.script;
        EXPECT_EQ(kept[0].kind, c.kind) << c.script;
        EXPECT_EQ(kept[0].transformsToLDR, c.transformsToLDR) << c.script;
        script.SetEnabled(false);
        EXPECT_FALSE(camera.HasImageFilters()) << c.script << ": deactivation removes it";
    }
}

TEST_F(BehaviourHookProcessTest, ACameraTakesTheFiltersOfItsGameObjectsEnabledScriptsOnceAndRunsThem)
{
    GameObject& holder = ActiveHolder("Seen");
    MonoBehaviour& plain = AddScript(holder, "PlainFilter");
    MonoBehaviour& opaque = AddScript(holder, "OpaqueOnlyFilter");
    MonoBehaviour& disabled = AddScript(holder, "AfterScaleLDRFilter");
    disabled.SetEnabled(false);
    JournalText();
    Camera& camera = AddCamera(holder);
    EXPECT_EQ(CountOf(camera.GetImageFilters(), plain), 1);
    EXPECT_EQ(CountOf(camera.GetAfterOpaqueFilters(), opaque), 1);
    EXPECT_EQ(CountOf(camera.GetImageFilters(), disabled), 0) << "a disabled script adds nothing";

    // The script's activation and the camera's awake both add; one record stays.
    holder.SetActive(false);
    holder.SetActive(true);
    camera.AwakeAfterLoad(4);
    EXPECT_EQ(CountOf(camera.GetImageFilters(), plain), 1);
    EXPECT_EQ(CountOf(camera.GetAfterOpaqueFilters(), opaque), 1);

    camera.RunImageFiltersAfterOpaque(nullptr, nullptr);
    EXPECT_EQ(JournalText(), "opaque only");
    camera.RunImageFilters(nullptr, nullptr);
    EXPECT_EQ(JournalText(), "filter start,filter") << "Start runs before the first OnRenderImage";
    camera.RunImageFilters(nullptr, nullptr);
    EXPECT_EQ(JournalText(), "filter");

    DestroyObjectWithChecks(&plain, false);
    EXPECT_EQ(camera.GetImageFilters().size(), 0u) << "a destroyed script leaves the camera";
    camera.RunImageFilters(nullptr, nullptr);
    EXPECT_EQ(JournalText(), "");
}
TEST_F(BehaviourHookProcessTest, TheAudioFilterRunsWhileActiveIsBypassedWhenNotAndGoesWithTheComponent)
{
    GameObject& inactive = NewGameObject("Silent");
    MonoBehaviour& early = AddScript(inactive, "AudioFilterScript");
    EXPECT_EQ(early.GetOrCreateAudioFilterDSP(), nullptr) << "no audio module";

    RecordingAudio audio;
    SetAudioInterface(&audio);
    EXPECT_TRUE(early.HasAudioFilterRead());
    EXPECT_EQ(early.GetOrCreateAudioFilterDSP(), nullptr) << "an inactive game object gets no filter";
    EXPECT_TRUE(audio.filters.empty());

    GameObject& holder = ActiveHolder("Heard");
    MonoBehaviour& script = AddScript(holder, "AudioFilterScript");
    ASSERT_EQ(audio.filters.size(), 1u) << "activation makes the filter and runs it";
    EXPECT_EQ(audio.filters[0].owner, &script);
    EXPECT_TRUE(audio.filters[0].hasUnit);
    EXPECT_FALSE(audio.filters[0].bypassed);
    EXPECT_NE(script.GetAudioFilterDSP(), nullptr);

    script.SetEnabled(false);
    EXPECT_TRUE(audio.filters[0].bypassed) << "deactivation bypasses";
    EXPECT_FALSE(audio.filters[0].deleted) << "and keeps the filter";
    script.SetEnabled(true);
    EXPECT_FALSE(audio.filters[0].bypassed);
    EXPECT_EQ(audio.filters.size(), 1u);

    MonoBehaviour& plain = AddScript(holder, "PlainFilter");
    EXPECT_FALSE(plain.HasAudioFilterRead());
    EXPECT_EQ(plain.GetOrCreateAudioFilterDSP(), nullptr);
    EXPECT_EQ(audio.filters.size(), 1u);

    DestroyObjectWithChecks(&script, false);
    EXPECT_TRUE(audio.filters[0].deleted) << "the component's destruction deletes it";
}
} // namespace
} // namespace orvix::test
