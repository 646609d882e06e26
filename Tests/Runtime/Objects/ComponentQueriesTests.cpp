#include "Runtime/Objects/ComponentQueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/AddComponent.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TagManager.h"
#include "Tests/Runtime/Objects/ScriptStandInWorld.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
TypeRecord s_Camera = ORVIX_UNREGISTERED_TYPE_RECORD;

// Stands in for the rendering subsystem's Camera.
class StandInCamera : public Component
{
public:
    StandInCamera(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Camera; }
    static const TypeRecord* GetClassType() { return &s_Camera; }
    bool GetEnabled() const override { return enabled; }
    bool enabled = true;
};

class ComponentQueriesTest : public TransformWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        TransformWorldTest::RegisterMoreClasses();
        RegisterTestClass(s_Camera, "Camera", 9431, Component::GetClassType(), &ProduceObjectOfClass<StandInCamera>);
    }

    StandInCamera& AddCamera(GameObject& gameObject, bool enabled)
    {
        auto& camera =
            *static_cast<StandInCamera*>(ProduceObject(&s_Camera, &s_Camera, 0, kMemBaseObject, kObjectCreateNormal));
        camera.enabled = enabled;
        gameObject.AppendComponent(camera);
        return camera;
    }

    static std::vector<std::string> OwnerNames(const dynamic_array<Component*>& components)
    {
        std::vector<std::string> names;
        for (const Component* component : components)
            names.push_back(component->GetGameObject().GetName());
        return names;
    }
};

// root -> a -> a1, root -> b; "a" may be inactive.
struct Tree
{
    Transform* root;
    Transform* a;
    Transform* a1;
    Transform* b;
};

TEST_F(ComponentQueriesTest, ParentSearchFindsNearestAncestorAndNullWithoutMatchOrTransform)
{
    Transform& root = NewTransform("root");
    Transform& child = NewTransform("child", &root);
    Transform& leaf = NewTransform("leaf", &child);
    StandInCamera& rootCamera = AddCamera(root.GetGameObject(), true);

    EXPECT_EQ(GetComponentInParents(&leaf.GetGameObject(), &s_Camera), &rootCamera);
    EXPECT_EQ(GetComponentExactInParents(&leaf.GetGameObject(), &s_Camera), &rootCamera);
    StandInCamera& childCamera = AddCamera(child.GetGameObject(), true);
    EXPECT_EQ(GetComponentInParents(&leaf.GetGameObject(), &s_Camera), &childCamera);
    // The GameObject's own components come first; a Transform is of class Component.
    EXPECT_EQ(GetComponentInParents(&leaf.GetGameObject(), Component::GetClassType()), &leaf);
    // Exact: the RectTransform class is not matched by an exact Transform search and vice versa.
    EXPECT_EQ(GetComponentExactInParents(&leaf.GetGameObject(), RectTransform::GetClassType()), nullptr);
    EXPECT_EQ(GetComponentExactInParents(&leaf.GetGameObject(), Component::GetClassType()), nullptr);

    auto& bare = *static_cast<GameObject*>(
        ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    EXPECT_EQ(GetComponentInParents(&bare, Component::GetClassType()), nullptr);
    EXPECT_EQ(GetComponentInParents(nullptr, Component::GetClassType()), nullptr);
}

TEST_F(ComponentQueriesTest, ChildSearchOrderAndActivity)
{
    struct Case
    {
        const char* label;
        bool rootActive;
        bool includeInactive;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"active root", true, false, {"root", "a", "a1", "b"}},
        {"inactive root without flag", false, false, {}},
        {"inactive root with flag", false, true, {"root", "a", "a1", "b"}},
        {"active root with flag", true, true, {"root", "a", "a1", "b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Transform& root = NewTransform("root", nullptr, c.rootActive);
        Transform& a = NewTransform("a", &root, true);
        NewTransform("a1", &a, true);
        NewTransform("b", &root, true);
        dynamic_array<Component*> found(kMemTempAlloc);
        GetComponentsInChildren(root.GetGameObject(), c.includeInactive, TransformProbe::GetClassType(), found);
        EXPECT_EQ(OwnerNames(found), c.expected);

        dynamic_array<Component*> derived(kMemTempAlloc);
        GetComponentsDerivedInChildren(&root.GetGameObject(), TransformProbe::GetClassType(), derived);
        EXPECT_EQ(OwnerNames(derived), (std::vector<std::string>{"root", "a", "a1", "b"}));
        DestroySingleObject(&root.GetGameObject());
    }
}

TEST_F(ComponentQueriesTest, ChildSearchSkipsOnlyTheInactiveGameObjectsOwnComponents)
{
    Transform& root = NewTransform("root");
    Transform& a = NewTransform("a", &root);
    NewTransform("a1", &a);
    a.GetGameObject().SetActive(false);
    dynamic_array<Component*> found(kMemTempAlloc);
    GetComponentsInChildren(root.GetGameObject(), false, TransformProbe::GetClassType(), found);
    EXPECT_EQ(OwnerNames(found), (std::vector<std::string>{"root"}));
}

TEST_F(ComponentQueriesTest, ExactChildSearchAndCounting)
{
    Transform& root = NewTransform("root");
    RectTransform& rect = NewRectTransform("rect", &root);
    struct Case
    {
        const TypeRecord* type;
        bool exact;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Transform::GetClassType(), false, {"root", "rect"}},
        {Transform::GetClassType(), true, {"root"}},
        {RectTransform::GetClassType(), true, {"rect"}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Component*> found(kMemTempAlloc);
        if (c.exact)
            GetComponentsExactInChildren(&root.GetGameObject(), c.type, found);
        else
            GetComponentsDerivedInChildren(&root.GetGameObject(), c.type, found);
        EXPECT_EQ(OwnerNames(found), c.expected) << c.type->className << (c.exact ? " exact" : "");
    }
    AddCamera(rect.GetGameObject(), true);
    AddCamera(rect.GetGameObject(), false);
    EXPECT_EQ(CountComponentsOfType(&rect.GetGameObject(), &s_Camera), 2);
    EXPECT_EQ(CountComponentsOfType(&rect.GetGameObject(), Component::GetClassType()), 4);
    EXPECT_EQ(CountComponentsOfType(&root.GetGameObject(), &s_Camera), 0);
}

TEST_F(ComponentQueriesTest, FindByTagSkipsUntaggedAndInactive)
{
    Transform& untagged = NewTransform("untagged");
    Transform& inactive = NewTransform("inactive", nullptr, false);
    inactive.GetGameObject().SetTag(7);
    Transform& tagged = NewTransform("tagged");
    tagged.GetGameObject().SetTag(7);
    Transform& other = NewTransform("other");
    other.GetGameObject().SetTag(3);
    struct Case
    {
        uint32_t tag;
        GameObject* expected;
    };
    const Case cases[] = {
        {0, nullptr},
        {7, &tagged.GetGameObject()},
        {3, &other.GetGameObject()},
        {9, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindGameObjectWithTag(c.tag), c.expected) << "tag " << c.tag;
    (void)untagged;
}

TEST_F(ComponentQueriesTest, MainCameraSkipsTaggedObjectsWithoutAnEnabledCamera)
{
    Transform& noCamera = NewTransform("noCamera");
    noCamera.GetGameObject().SetTag(5);
    Transform& disabled = NewTransform("disabled");
    disabled.GetGameObject().SetTag(5);
    AddCamera(disabled.GetGameObject(), false);
    Transform& untagged = NewTransform("untagged");
    AddCamera(untagged.GetGameObject(), true);
    EXPECT_EQ(FindMainCamera(), nullptr);

    Transform& main = NewTransform("main");
    main.GetGameObject().SetTag(5);
    StandInCamera& camera = AddCamera(main.GetGameObject(), true);
    EXPECT_EQ(FindMainCamera(), &camera);
}

TEST_F(ComponentQueriesTest, BroadcastReachesOnlyGameObjectsActiveInTheHierarchy)
{
    Transform& root = NewTransform("root");
    Transform& child = NewTransform("child", &root);
    NewTransform("grandchild", &child);
    child.GetGameObject().SetActive(false);
    NewTransform("loose", nullptr, false);
    EventLog().clear();
    MessageData data;
    SendMessageToAllActiveGameObjects(kTransformChildrenChangedMessage, data);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"root:" + std::string(kTransformChildrenChangedMessage.name)}));
}

TEST_F(ComponentQueriesTest, HierarchyPaths)
{
    Transform& root = NewTransform("root");
    Transform& child = NewTransform("child", &root);
    Transform& leaf = NewTransform("leaf", &child);
    struct Case
    {
        Object* object;
        const char* path;
        const char* message;
    };
    Component* leafProbe = leaf.GetGameObject().QueryComponent<TransformProbe>();
    Component* rootProbe = root.GetGameObject().QueryComponent<TransformProbe>();
    const Case cases[] = {
        {leafProbe, "root/child/leaf", "Scene hierarchy path \"root/child/leaf\""},
        {&child.GetGameObject(), "root/child", "Scene hierarchy path \"root/child\""},
        {rootProbe, "root", "Scene hierarchy path \"root\""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetHierarchyPath(c.object).c_str(), c.path);
        EXPECT_STREQ(GetHierarchyPathForMessage(c.object).c_str(), c.message);
    }
    EXPECT_EQ(GetTransformOfObject(leafProbe), &leaf);
    EXPECT_EQ(GetTransformOfObject(&child.GetGameObject()), &child);
    EXPECT_EQ(GetTransformOfObject(nullptr), nullptr);
}
TEST_F(ComponentQueriesTest, DisplayStrings)
{
    Transform& holder = NewTransform("Main");
    StandInCamera& camera = AddCamera(holder.GetGameObject(), true);
    struct Case
    {
        const Object* object;
        const char* expected;
    };
    const Case cases[] = {
        {&camera, "Main (OrvixEngine.Camera)"},
        {&holder.GetGameObject(), "Main (OrvixEngine.GameObject)"},
        {nullptr, "null"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ObjectToDisplayString(c.object).c_str(), c.expected);
}

TEST_F(ComponentQueriesTest, HideFlagCollectionPrunesMaskedObjects)
{
    constexpr uint32_t kMask = 2;
    struct Case
    {
        const char* label;
        const char* flagged; // the GameObject (and its Transform) given the masked flag
        bool flagProbeOnly;  // only the probe component of that GameObject
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing masked",
         nullptr,
         false,
         {"GameObject root", "Transform root", "TransformProbe root", "GameObject a", "Transform a", "TransformProbe a",
          "GameObject a1", "Transform a1", "TransformProbe a1"}},
        {"masked child prunes its subtree", "a", false, {"GameObject root", "Transform root", "TransformProbe root"}},
        {"masked root collects nothing", "root", false, {}},
        {"masked component only",
         "a",
         true,
         {"GameObject root", "Transform root", "TransformProbe root", "GameObject a", "Transform a", "GameObject a1",
          "Transform a1", "TransformProbe a1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Transform& root = NewTransform("root");
        Transform& a = NewTransform("a", &root);
        NewTransform("a1", &a);
        Transform* flagged = c.flagged == nullptr ? nullptr : (std::string(c.flagged) == "a" ? &a : &root);
        if (flagged != nullptr)
        {
            GameObject& owner = flagged->GetGameObject();
            if (c.flagProbeOnly)
                owner.QueryComponent<TransformProbe>()->SetHideFlags(kMask);
            else
            {
                owner.SetHideFlags(kMask);
                flagged->SetHideFlags(kMask);
            }
        }
        dynamic_array<Object*> out(kMemTempAlloc);
        CollectHierarchyObjectsByHideFlags(&root.GetGameObject(), kMask, out);
        std::vector<std::string> names;
        for (const Object* object : out)
            names.push_back(std::string(object->GetType()->className) + " " + object->GetName());
        EXPECT_EQ(names, c.expected);
        DestroySingleObject(&root.GetGameObject());
    }
}
class TagConversionTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        RegisterTagManagerClass();
    }
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        FillManagerContextTypes();
        Object* manager = ProduceObject(TagManager::GetClassType(), TagManager::GetClassType(), 0, kMemBaseObject,
                                        kObjectCreateNormal);
        ASSERT_NE(manager, nullptr);
        SetGameManagerByIndex(kTagManager, manager);
    }
    void TearDown() override
    {
        ObjectWorldTest::TearDown();
        SetGameManagerByIndex(kTagManager, nullptr);
    }
};

// A managed string laid out as the runtime lays it out.
struct ManagedText
{
    explicit ManagedText(const std::string& text) : storage(sizeof(ScriptingString) + 2 * text.size() + 2)
    {
        auto* string = reinterpret_cast<ScriptingString*>(storage.data());
        string->length = static_cast<int32_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            string->characters[i] = static_cast<unsigned char>(text[i]);
    }
    ScriptingString* Get() { return reinterpret_cast<ScriptingString*>(storage.data()); }
    std::vector<uint8_t> storage;
};

TEST_F(TagConversionTest, LoggingFormGivesTagOrLogsAndMinusOne)
{
    struct Case
    {
        const char* name; // null: a null reference
        int32_t expected;
        const char* message; // null: nothing logged
    };
    const Case cases[] = {
        {"Untagged", 0, nullptr},
        {"MainCamera", 5, nullptr},
        {"Nope", -1, "Tag: Nope is not defined."},
        {"", -1, "Tag: tag name is null or empty."},
        {nullptr, -1, "Tag: tag name is null or empty."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        LogMessageRecorder recorder;
        ManagedText text(c.name == nullptr ? "" : c.name);
        EXPECT_EQ(TagFromManagedStringOrLog(c.name == nullptr ? nullptr : text.Get(), nullptr), c.expected);
        const auto messages = recorder.Messages();
        if (c.message == nullptr)
            EXPECT_TRUE(messages.empty());
        else
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text.rfind(c.message, 0), 0u) << messages[0].text;
        }
    }
}
std::vector<std::string>& Raised()
{
    static std::vector<std::string> raised;
    return raised;
}
void RecordArgument(const char* message)
{
    Raised().push_back(std::string("argument:") + message);
}
void RecordEngine(const char* message)
{
    Raised().push_back(std::string("engine:") + message);
}

TEST_F(TagConversionTest, ThrowingFormRaisesTheRightException)
{
    struct Case
    {
        const char* name; // null: a null reference
        int32_t expected;
        const char* raised; // null: nothing raised
    };
    const Case cases[] = {
        {"MainCamera", 5, nullptr},
        {"Nope", -1, "engine:Tag: Nope is not defined."},
        {"", -1, "argument:Tag: tag name is null or empty."},
        {nullptr, -1, "argument:Tag: tag name is null or empty."},
    };
    SetTagArgumentExceptionRaiser(&RecordArgument);
    SetManagedEngineExceptionRaiser(&RecordEngine);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        Raised().clear();
        ManagedText text(c.name == nullptr ? "" : c.name);
        EXPECT_EQ(TagFromManagedStringOrThrow(c.name == nullptr ? nullptr : text.Get()), c.expected);
        EXPECT_EQ(Raised(), c.raised == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.raised});
    }
    SetTagArgumentExceptionRaiser(nullptr);
    SetManagedEngineExceptionRaiser(nullptr);
}
} // namespace
} // namespace orvix::test

namespace orvix::test
{
namespace
{
class ScriptQueriesTest : public ScriptStandInWorldTest
{
};

TEST_F(ScriptQueriesTest, ComponentOfTypeOrScriptMatchesTheScriptClassOrItsSubclasses)
{
    FakeClass& mover = scripting->Class("Mover", nullptr, "Game");
    FakeClass& fastMover = scripting->Class("FastMover", &mover, "Game");
    FakeClass& other = scripting->Class("Other");
    FakeScript& moverScript = scripting->Script(mover);
    FakeScript& fastScript = scripting->Script(fastMover);
    FakeScript& otherScript = scripting->Script(other);
    GameObject& gameObject = NewBareGameObject("Q");
    Component* box = CreateAndAttachComponent(gameObject, Type("BoxCollider"), nullptr, nullptr, nullptr);
    // A script component whose managed object is gone is passed over.
    Component* orphan = CreateAndAttachComponent(gameObject, StandInMonoBehaviour::GetClassType(),
                                                 FakeScripting::Ref(&mover), nullptr, nullptr);
    orphan->GetManagedHandle().target = nullptr;
    Component* fast = CreateAndAttachComponent(gameObject, StandInMonoBehaviour::GetClassType(),
                                               FakeScripting::Ref(&fastMover), nullptr, nullptr);
    Component* plain = CreateAndAttachComponent(gameObject, StandInMonoBehaviour::GetClassType(),
                                                FakeScripting::Ref(&mover), nullptr, nullptr);
    const TypeRecord* monoBehaviour = StandInMonoBehaviour::GetClassType();
    struct Case
    {
        GameObject* gameObject;
        const TypeRecord* type;
        FakeScript* script;
        Component* expected;
    };
    const Case cases[] = {
        {&gameObject, Type("BoxCollider"), nullptr, box},     {&gameObject, Type("Collider"), &moverScript, box},
        {&gameObject, Type("Rigidbody2D"), nullptr, nullptr}, {&gameObject, monoBehaviour, &moverScript, fast},
        {&gameObject, monoBehaviour, &fastScript, fast},      {&gameObject, monoBehaviour, &otherScript, nullptr},
        {&gameObject, monoBehaviour, nullptr, nullptr},       {&gameObject, Behaviour::GetClassType(), nullptr, orphan},
        {nullptr, monoBehaviour, &moverScript, nullptr},      {&gameObject, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        MonoScript* script = c.script != nullptr ? FakeScripting::Ref(c.script) : nullptr;
        EXPECT_EQ(GetComponentOfTypeOrScript(c.gameObject, c.type, script), c.expected)
            << (c.type != nullptr ? c.type->className : "null");
    }
    (void)plain;
}

TEST_F(ScriptQueriesTest, GameObjectWithoutTransformHasNoParentsButItsOwnChildSearch)
{
    GameObject& loose = NewGameObject("Loose");
    Component* box = AttachNewComponentUnchecked(loose, Type("BoxCollider"));
    Component* renderer = AttachNewComponentUnchecked(loose, Type("MeshRenderer"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(GetComponentInParents(&loose, Component::GetClassType()), nullptr);
    EXPECT_EQ(GetComponentExactInParents(&loose, Type("BoxCollider")), nullptr);
    dynamic_array<Component*> found(kMemTempAlloc);
    GetComponentsInChildren(loose, true, Component::GetClassType(), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], box);
    EXPECT_EQ(found[1], renderer);
    found.clear();
    GetComponentsDerivedInChildren(&loose, Type("Collider"), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], box);
    found.clear();
    GetComponentsExactInChildren(&loose, Type("MeshRenderer"), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], renderer);
    EXPECT_EQ(GetTransformOfObject(box), nullptr);
}

TEST_F(ScriptQueriesTest, ScriptComponentsShowTheirScriptsFullClassName)
{
    FakeClass& mover = scripting->Class("Mover", nullptr, "Game.Motion");
    FakeClass& plain = scripting->Class("Plain");
    GameObject& gameObject = NewBareGameObject("Thing");
    struct Case
    {
        Component* component;
        const char* expected;
    };
    const Case cases[] = {
        {CreateAndAttachComponent(gameObject, StandInMonoBehaviour::GetClassType(), FakeScripting::Ref(&mover), nullptr,
                                  nullptr),
         "Thing (Game.Motion.Mover)"},
        {CreateAndAttachComponent(gameObject, StandInMonoBehaviour::GetClassType(), FakeScripting::Ref(&plain), nullptr,
                                  nullptr),
         "Thing (Plain)"},
        {CreateAndAttachComponent(gameObject, StandInMonoBehaviour::GetClassType(), nullptr, nullptr, nullptr),
         "Thing ()"},
        {CreateAndAttachComponent(gameObject, Type("BoxCollider"), nullptr, nullptr, nullptr),
         "Thing (OrvixEngine.BoxCollider)"},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.component, nullptr);
        EXPECT_STREQ(ObjectToDisplayString(c.component).c_str(), c.expected);
    }
}
} // namespace
} // namespace orvix::test

namespace orvix::test
{
namespace
{
class TagBadInputTest : public TagConversionTest
{
};

TEST_F(TagBadInputTest, HugeNamesAreUndefinedAndEmptyNamesNeedNoTagManager)
{
    const std::string huge(1000000, 'a');
    ManagedText hugeText(huge);
    {
        LogCapture quiet;
        LogMessageRecorder recorder;
        EXPECT_EQ(TagFromManagedStringOrLog(hugeText.Get(), nullptr), -1);
        const auto messages = recorder.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text.rfind("Tag: aaaa", 0), 0u);
    }
    // The empty-name check comes before the lookup: it needs no tag manager.
    SetGameManagerByIndex(kTagManager, nullptr);
    ManagedText empty("");
    LogCapture quiet;
    LogMessageRecorder recorder;
    EXPECT_EQ(TagFromManagedStringOrLog(empty.Get(), nullptr), -1);
    EXPECT_EQ(TagFromManagedStringOrLog(nullptr, nullptr), -1);
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages)
        EXPECT_EQ(message.text, "Tag: tag name is null or empty.");
}
} // namespace
} // namespace orvix::test
