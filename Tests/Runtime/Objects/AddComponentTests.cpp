#include "Runtime/Objects/AddComponent.h"

#include <string>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/RectTransform.h"
#include "Tests/Runtime/Objects/ScriptStandInWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
class AddComponentTest : public ComponentStandInWorldTest
{
};

struct AddCase
{
    const char* existing; // added first (no checks), or null
    const char* added;
    const char* message;    // expected refusal, or null when the add succeeds
    const char* components; // the GameObject's classes afterwards
};

TEST_F(AddComponentTest, PlansRequirementsAndRefusesRuleBreaks)
{
    const AddCase cases[] = {
        {nullptr, "HingeJoint2D", nullptr, "Transform, Rigidbody2D, HingeJoint2D"},
        {"Rigidbody2D", "BoxCollider",
         "Can't add component 'BoxCollider' to X because it conflicts with the existing 'Rigidbody2D' derived "
         "component!",
         "Transform, Rigidbody2D"},
        {"BoxCollider", "Rigidbody2D",
         "Can't add component 'Rigidbody2D' to X because it conflicts with the existing 'BoxCollider' derived "
         "component!",
         "Transform, BoxCollider"},
        {nullptr, "AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object "
         "'X' first.",
         "Transform"},
        {"AudioSource", "AudioLowPassFilter", nullptr, "Transform, AudioSource, AudioLowPassFilter"},
        {"MeshRenderer", "MeshRenderer",
         "Can't add component 'MeshRenderer' to X because such a component is already added to the game object!",
         "Transform, MeshRenderer"},
        {"WheelCollider", "WheelCollider",
         "Can't add component 'WheelCollider' to X because such a component is already added to the game object!",
         "Transform, WheelCollider"},
        {"BoxCollider", "BoxCollider", nullptr, "Transform, BoxCollider, BoxCollider"},
        {"PointEffector2D", "AreaEffector2D",
         "Can't add component 'AreaEffector2D' to X because it conflicts with the existing 'PointEffector2D' derived "
         "component!",
         "Transform, PointEffector2D"},
        {"RectTransform", "Transform",
         "Can't add component 'Transform' to X because such a component is already added to the game object!",
         "RectTransform"},
        {nullptr, "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from "
         "'Collider' instead.",
         "Transform"},
        {nullptr, "MeshRenderer", nullptr, "Transform, MeshRenderer"},
    };
    for (const AddCase& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("X");
        if (c.existing != nullptr)
        {
            EngineString ignored;
            ASSERT_NE(AddComponent(gameObject, Type(c.existing), nullptr, &ignored), nullptr) << ignored.c_str();
        }
        EngineString error;
        Component* added = AddComponent(gameObject, Type(c.added), nullptr, &error);
        if (c.message == nullptr)
        {
            ASSERT_NE(added, nullptr) << c.added << ": " << error.c_str();
            EXPECT_EQ(added->GetType(), Type(c.added));
            EXPECT_EQ(&gameObject.GetComponentAtIndex(gameObject.GetComponentCount() - 1), added);
            EXPECT_STREQ(error.c_str(), "");
        }
        else
        {
            EXPECT_EQ(added, nullptr) << c.added;
            EXPECT_STREQ(error.c_str(), c.message);
        }
        EXPECT_EQ(ComponentNames(gameObject), c.components) << c.added;
        // Without an error string the refusal is silent and only the result shows it.
        if (c.message != nullptr)
        {
            EXPECT_EQ(AddComponent(gameObject, Type(c.added), nullptr, nullptr), nullptr);
        }
    }
}

TEST_F(AddComponentTest, CanvasReplacesThePlainTransformKeepingChildren)
{
    GameObject& parent = NewNode("Parent", nullptr, true);
    GameObject& child = NewNode("Child", &parent, true);
    EngineString error;
    Component* canvas = AddComponent(parent, Type("Canvas"), nullptr, &error);
    ASSERT_NE(canvas, nullptr) << error.c_str();
    Component& first = parent.GetComponentAtIndex(0);
    EXPECT_EQ(first.GetType(), RectTransform::GetClassType());
    EXPECT_EQ(&parent.GetComponentAtIndex(parent.GetComponentCount() - 1), canvas);
    EXPECT_EQ(TransformOf(child).GetParent(), &first);
    EXPECT_EQ(static_cast<Transform&>(first).GetChildrenCount(), 1u);
    EXPECT_TRUE(WouldAddingAddTransform(child, Type("Canvas"), nullptr));
    EXPECT_FALSE(WouldAddingAddTransform(child, Type("BoxCollider"), nullptr));
}

namespace
{
const TypeRecord* s_SpriteRendererType = nullptr;

const TypeRecord* SpriteRendererStandIn()
{
    return s_SpriteRendererType;
}

bool NoSprite(Component&, float&, float&, float&, Vector3f&, Vector3f&)
{
    return false;
}
} // namespace

TEST_F(AddComponentTest, ARectTransformBesideASpriteRendererWithoutSpriteGetsAUnitSize)
{
    s_SpriteRendererType = Type("SpriteRenderer");
    static const RectTransformSpriteCalls calls = {&SpriteRendererStandIn, &NoSprite};
    SetRectTransformSpriteCalls(&calls);
    for (bool withRenderer : {true, false})
    {
        SCOPED_TRACE(withRenderer);
        GameObject& node = NewNode("Sprite", nullptr, true);
        EngineString error;
        if (withRenderer)
        {
            ASSERT_NE(AddComponent(node, Type("SpriteRenderer"), nullptr, &error), nullptr) << error.c_str();
        }
        Component* rect = AddComponent(node, RectTransform::GetClassType(), nullptr, &error);
        ASSERT_NE(rect, nullptr) << error.c_str();
        ASSERT_EQ(rect->GetType(), RectTransform::GetClassType());
        const Vector2f size = static_cast<RectTransform*>(rect)->GetSizeDelta();
        const Vector2f expected = withRenderer ? Vector2f(1.0f, 1.0f) : Vector2f(100.0f, 100.0f);
        EXPECT_EQ(size.x, expected.x);
        EXPECT_EQ(size.y, expected.y);
    }
    SetRectTransformSpriteCalls(nullptr);
}

TEST_F(AddComponentTest, AddsByNameWithOrWithoutTheEnginePrefix)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"BoxCollider", nullptr},
        {"OrvixEngine.BoxCollider", nullptr},
        {"GameObject", "Can't add component because 'GameObject' is not derived from Component."},
        {"OrvixEngine.NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {"", "Can't add component because class '' doesn't exist!"},
        {nullptr, "Can't add component because class '' doesn't exist!"},
        {"boxcollider", "Can't add component because class 'boxcollider' doesn't exist!"},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("Y");
        EngineString error;
        Component* added = AddComponentByName(gameObject, c.name, &error);
        if (c.message == nullptr)
        {
            ASSERT_NE(added, nullptr) << c.name;
            EXPECT_EQ(added->GetType(), Type("BoxCollider"));
        }
        else
        {
            EXPECT_EQ(added, nullptr);
            EXPECT_STREQ(error.c_str(), c.message);
        }
    }
    GameObject& longName = NewBareGameObject("Z");
    const std::string huge(1000000, 'a');
    EngineString error;
    EXPECT_EQ(AddComponentByName(longName, huge.c_str(), &error), nullptr);
    EXPECT_EQ(longName.GetComponentCount(), 1);
}

TEST_F(AddComponentTest, BeingDestroyedGameObjectTakesNoComponent)
{
    GameObject& gameObject = NewBareGameObject("D");
    gameObject.MarkBeingDestroyed();
    EngineString error;
    EXPECT_EQ(AddComponent(gameObject, Type("BoxCollider"), nullptr, &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component to object that is being destroyed.");
    EXPECT_EQ(AddComponent(gameObject, nullptr, nullptr, &error), nullptr);
}

TEST_F(AddComponentTest, CreatesGameObjectsWithNamedComponents)
{
    LogCapture quiet;
    LogMessageRecorder log;
    GameObject* made =
        CreateGameObject("Made", "MeshRenderer", "OrvixEngine.HingeJoint2D", "Nope", "GameObject", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Made");
    EXPECT_TRUE(made->IsActive());
    EXPECT_LT(made->GetInstanceID(), 0);
    EXPECT_EQ(InstanceIDToObject(made->GetInstanceID(), false), made);
    // No Transform was named: the joint's requirements bring one.
    EXPECT_EQ(ComponentNames(*made), "Transform, MeshRenderer, Rigidbody2D, HingeJoint2D");
    const std::vector<LogMessageRecorder::Message> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Can't add component because class 'Nope' doesn't exist!");
    EXPECT_EQ(messages[1].text, "Can't add component because 'GameObject' is not derived from Component.");
    EXPECT_NE(messages[0].mode & kLogModeError, 0u);

    GameObject* hidden = CreateGameObjectWithComponents("Hidden", false, 1, "Transform", nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsSelfActive());
    EXPECT_EQ(hidden->GetHideFlags(), 1u);
    EXPECT_EQ(ComponentNames(*hidden), "Transform");
    EXPECT_EQ(hidden->GetComponentAtIndex(0).GetHideFlags(), 1u);
    GameObject* shown = CreateGameObjectWithComponents("Shown", true, 0, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsActive());
    EXPECT_EQ(shown->GetComponentCount(), 0);

    GameObject* scripted = CreateGameObjectFromScript(nullptr);
    ASSERT_NE(scripted, nullptr);
    EXPECT_STREQ(scripted->GetName(), "New Game Object");
    EXPECT_EQ(ComponentNames(*scripted), "Transform");
    EXPECT_TRUE(scripted->IsActive());
    GameObject* named = CreateGameObjectFromScript("Named");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), "Named");

    GameObject& target = NewBareGameObject("Target");
    AddComponentsByNames(target, nullptr, "BoxCollider", nullptr);
    EXPECT_EQ(ComponentNames(target), "Transform");
    AddComponentsByNames(target, "MeshRenderer", "MeshRenderer", nullptr);
    EXPECT_EQ(ComponentNames(target), "Transform, MeshRenderer");
}

TEST_F(AddComponentTest, UncheckedAttachAndTransformReplacement)
{
    GameObject& gameObject = NewBareGameObject("U");
    Component* first = AttachNewComponentUnchecked(gameObject, Type("MeshRenderer"));
    Component* second = AttachNewComponentUnchecked(gameObject, Type("MeshRenderer"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ComponentNames(gameObject), "Transform, MeshRenderer, MeshRenderer");
    EXPECT_EQ(AttachNewComponentUnchecked(gameObject, Type("Collider")), nullptr);
    EXPECT_EQ(AttachNewComponentUnchecked(gameObject, nullptr), nullptr);

    GameObject& parent = NewBareGameObject("P");
    GameObject& child = NewBareGameObject("Child");
    TransformOf(child).SetParent(&TransformOf(parent), kSetParentKeepLocal);
    Component* rect = ReplaceTransformWithNew(parent, RectTransform::GetClassType());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(ComponentNames(parent), "RectTransform");
    EXPECT_EQ(TransformOf(child).GetParent(), rect);
    EXPECT_EQ(ReplaceTransformWithNew(parent, Type("BoxCollider")), nullptr);
}

class AddScriptTest : public ScriptStandInWorldTest
{
};

TEST_F(AddScriptTest, CompileStatusDecidesWhetherTheScriptIsAdded)
{
    struct Case
    {
        int32_t status;
        bool editorScript;
        const char* message; // null: added
    };
    const Case cases[] = {
        {0, false, nullptr},
        {0, true, nullptr},
        {-3, false,
         "Can't add script behaviour Mover. The scripts file name does not match the name of the class defined in the "
         "script!"},
        {-3, true,
         "Can't add script behaviour Mover. The scripts file name does not match the name of the class defined in the "
         "script!"},
        {1, true,
         "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to be outside "
         "the 'Editor' folder."},
        {-1, false,
         "Script Mover has not finished compilation yet. Please wait until compilation of the script has finished and "
         "try again."},
        {-4, false, "Can't add script behaviour Mover. The script class can't be abstract!"},
        {-5, false, "Can't add script behaviour Mover. The script can't be an interface!"},
        {-6, false, "Can't add script behaviour Mover. Generic MonoBehaviours are not supported!"},
        {1, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {2, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {-2, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {7, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
    };
    for (const Case& c : cases)
    {
        FakeClass& mover = scripting->Class("Mover");
        FakeScript& script = scripting->Script(mover, c.status);
        script.editorScript = c.editorScript;
        GameObject& gameObject = NewBareGameObject("S");
        EngineString error;
        Component* added = AddScript(gameObject, mover, &error);
        EXPECT_STREQ(error.c_str(), c.message == nullptr ? "" : c.message) << c.status;
        if (c.message == nullptr)
        {
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(ScriptClassOf(*added), &mover);
            EXPECT_EQ(ComponentNames(gameObject), "Transform, MonoBehaviour");
        }
        else
        {
            EXPECT_EQ(added, nullptr);
            EXPECT_EQ(ComponentNames(gameObject), "Transform");
        }
    }
}

TEST_F(AddScriptTest, ClassesThatDisallowSeveralRefuseASecond)
{
    FakeClass& single = scripting->Class("Single");
    single.disallowMultipleRoot = &single;
    FakeClass& derived = scripting->Class("DerivedSingle", &single);
    derived.disallowMultipleRoot = &single;
    FakeClass& other = scripting->Class("Other");
    FakeClass& free = scripting->Class("Free");
    struct Case
    {
        FakeClass* existing;
        FakeClass* added;
        const char* message;
    };
    const Case cases[] = {
        {&single, &single, "Can't add 'Single' to X because a 'Single' is already added to the game object!"},
        {&single, &derived, "Can't add 'DerivedSingle' to X because a 'Single' is already added to the game object!"},
        {&derived, &single,
         "Can't add 'Single' to X because a 'DerivedSingle' is already added to the game object!\nA GameObject can "
         "only contain one 'Single' component."},
        {&derived, &derived,
         "Can't add 'DerivedSingle' to X because a 'DerivedSingle' is already added to the game object!\nA GameObject "
         "can only contain one 'Single' component."},
        {&other, &single, nullptr},
        {nullptr, &single, nullptr},
        {&free, &free, nullptr},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("X");
        if (c.existing != nullptr)
        {
            ASSERT_NE(AddScript(gameObject, *c.existing, nullptr), nullptr);
        }
        const int before = gameObject.GetComponentCount();
        EngineString error;
        Component* added = AddScript(gameObject, *c.added, &error);
        EXPECT_STREQ(error.c_str(), c.message == nullptr ? "" : c.message);
        EXPECT_EQ(added == nullptr, c.message != nullptr);
        EXPECT_EQ(gameObject.GetComponentCount(), before + (c.message == nullptr ? 1 : 0));
    }
}

TEST_F(AddScriptTest, RequiredScriptsAndEngineClassesAreAddedFirst)
{
    FakeClass& helper = scripting->Class("Helper", nullptr, "Game");
    scripting->Script(helper);
    FakeClass& derivedHelper = scripting->Class("DerivedHelper", &helper, "Game");
    scripting->Script(derivedHelper);
    FakeClass& needer = scripting->Class("Needer", nullptr, "Game");
    needer.required = {&helper};
    scripting->Script(needer);
    FakeClass& body = scripting->EngineClass("Rigidbody2D");
    FakeClass& physical = scripting->Class("Physical");
    physical.required = {&body};
    FakeClass& lowerCaseNamespace = scripting->Class("Rigidbody2D", nullptr, "orvixengine");
    FakeClass& lowerNeeder = scripting->Class("LowerNeeder");
    lowerNeeder.required = {&lowerCaseNamespace};
    FakeClass& ghost = scripting->Class("Ghost", nullptr, "Game");
    FakeClass& engineGhost = scripting->EngineClass("NoSuchEngineClass");
    FakeClass& haunted = scripting->Class("Haunted");
    haunted.required = {&ghost, nullptr, &engineGhost};
    FakeClass& chain = scripting->Class("Chain");
    chain.required = {&needer, &body};
    struct Case
    {
        FakeClass* existing; // a script added first
        FakeClass* added;
        const char* components;
        std::vector<const char*> scriptClasses; // of the script components in list order
    };
    const Case cases[] = {
        {nullptr, &needer, "Transform, MonoBehaviour, MonoBehaviour", {"Helper", "Needer"}},
        {&helper, &needer, "Transform, MonoBehaviour, MonoBehaviour", {"Helper", "Needer"}},
        {&derivedHelper, &needer, "Transform, MonoBehaviour, MonoBehaviour", {"DerivedHelper", "Needer"}},
        {nullptr, &physical, "Transform, Rigidbody2D, MonoBehaviour", {"Physical"}},
        {nullptr, &lowerNeeder, "Transform, Rigidbody2D, MonoBehaviour", {"LowerNeeder"}},
        {nullptr, &haunted, "Transform, MonoBehaviour", {"Haunted"}},
        {nullptr,
         &chain,
         "Transform, MonoBehaviour, MonoBehaviour, Rigidbody2D, MonoBehaviour",
         {"Helper", "Needer", "Chain"}},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("R");
        if (c.existing != nullptr)
        {
            ASSERT_NE(AddScript(gameObject, *c.existing, nullptr), nullptr);
        }
        EngineString error;
        Component* added = AddScript(gameObject, *c.added, &error);
        ASSERT_NE(added, nullptr) << error.c_str();
        EXPECT_STREQ(error.c_str(), "");
        EXPECT_EQ(ScriptClassOf(*added), c.added);
        EXPECT_EQ(ComponentNames(gameObject), c.components) << c.added->name;
        std::vector<const char*> scripts;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (FakeClass* klass = ScriptClassOf(gameObject.GetComponentAtIndex(i)))
                scripts.push_back(klass->name.c_str());
        }
        ASSERT_EQ(scripts.size(), c.scriptClasses.size()) << c.added->name;
        for (size_t i = 0; i < scripts.size(); ++i)
            EXPECT_STREQ(scripts[i], c.scriptClasses[i]);
    }
}

TEST_F(AddScriptTest, AbstractOrConflictingScriptRequirementRefusesEverything)
{
    FakeClass& audio = scripting->EngineClass("AudioBehaviour");
    scripting->EngineClass("AudioSource", &audio);
    FakeClass& listener = scripting->Class("NeedsAudio");
    listener.required = {&audio};
    FakeClass& box = scripting->EngineClass("BoxCollider");
    FakeClass& boxed = scripting->Class("Boxed");
    boxed.required = {&box};
    struct Case
    {
        const char* existing;
        FakeClass* added;
        const char* message;
        const char* components;
    };
    const Case cases[] = {
        {nullptr, &listener,
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object "
         "'A' first.",
         "Transform"},
        {"AudioSource", &listener, nullptr, "Transform, AudioSource, MonoBehaviour"},
        {"Rigidbody2D", &boxed,
         "Can't add component 'BoxCollider' to A because it conflicts with the existing 'Rigidbody2D' derived "
         "component!",
         "Transform, Rigidbody2D"},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("A");
        if (c.existing != nullptr)
        {
            ASSERT_NE(AddComponent(gameObject, Type(c.existing), nullptr, nullptr), nullptr);
        }
        EngineString error;
        Component* added = AddScript(gameObject, *c.added, &error);
        EXPECT_EQ(added == nullptr, c.message != nullptr);
        EXPECT_STREQ(error.c_str(), c.message == nullptr ? "" : c.message);
        EXPECT_EQ(ComponentNames(gameObject), c.components);
    }
}

TEST_F(AddScriptTest, RequirementCycleIsPlannedOnce)
{
    FakeClass& a = scripting->Class("CycleA");
    FakeClass& b = scripting->Class("CycleB");
    scripting->Script(a);
    scripting->Script(b);
    a.required = {&b};
    b.required = {&a};
    GameObject& gameObject = NewBareGameObject("C");
    Component* added = AddScript(gameObject, a, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ComponentNames(gameObject), "Transform, MonoBehaviour, MonoBehaviour");
    EXPECT_EQ(ScriptClassOf(gameObject.GetComponentAtIndex(1)), &b);
    EXPECT_EQ(ScriptClassOf(gameObject.GetComponentAtIndex(2)), &a);
}

TEST_F(AddScriptTest, ScriptAssignmentThatDestroysTheComponentGivesNull)
{
    FakeClass& suicidal = scripting->Class("Suicidal");
    scripting->Script(suicidal);
    scripting->onAssign = [](StandInMonoBehaviour& behaviour) {
        if (behaviour.scriptClass != nullptr && behaviour.scriptClass->name == "Suicidal")
        {
            if (GameObject* owner = behaviour.GetGameObjectPtr())
                owner->RemoveComponentAtIndex(owner->GetComponentIndex(&behaviour));
            DestroySingleObject(&behaviour);
        }
    };
    GameObject& gameObject = NewBareGameObject("D");
    EXPECT_EQ(AddScript(gameObject, suicidal, nullptr), nullptr);
    EXPECT_EQ(ComponentNames(gameObject), "Transform");
    EXPECT_EQ(scripting->calls.back(), "SetScript Suicidal");
    EXPECT_EQ(CreateFreeComponent(StandInMonoBehaviour::GetClassType(),
                                  scripting->FindMonoScriptForClass(FakeScripting::Ref(&suicidal)), nullptr),
              nullptr);
}

TEST_F(AddScriptTest, ScriptsAreAssignedByAssetOrByClass)
{
    FakeClass& withAsset = scripting->Class("WithAsset");
    scripting->Script(withAsset);
    FakeClass& classOnly = scripting->Class("ClassOnly");
    GameObject& gameObject = NewBareGameObject("E");
    ASSERT_NE(AddScript(gameObject, withAsset, nullptr), nullptr);
    ASSERT_NE(AddScript(gameObject, classOnly, nullptr), nullptr);
    ASSERT_NE(CreateAndAttachComponentWithClass(gameObject, StandInMonoBehaviour::GetClassType(),
                                                FakeScripting::Ref(&withAsset), nullptr),
              nullptr);
    const std::vector<std::string> expected = {
        "GetParentTypeDisallowingMultipleInclusion WithAsset", "GetParentTypeDisallowingMultipleInclusion ClassOnly",
        "SetScript WithAsset", "SetScriptClass ClassOnly", "SetScript WithAsset"};
    std::vector<std::string> seen;
    for (const std::string& call : scripting->calls)
        seen.push_back(call);
    // The two plans and their creations interleave: plan, create, plan, create.
    const std::vector<std::string> interleaved = {expected[0], expected[2], expected[1], expected[3], expected[4]};
    EXPECT_EQ(seen, interleaved);
}

TEST_F(AddScriptTest, FreeComponentsBelongToNoGameObject)
{
    EngineString error;
    Component* loose = CreateFreeComponent(Type("BoxCollider"), nullptr, &error);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(InstanceIDToObject(loose->GetInstanceID(), false), loose);
    EXPECT_EQ(CreateFreeComponent(nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(CreateFreeComponent(Type("Collider"), nullptr, &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Failure to create component of type 'Collider' (0x00002522)");
    EXPECT_EQ(CreateFreeComponent(GameObject::GetClassType(), nullptr, &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Failure to create component of type 'GameObject' (0x00000001)");

    FakeClass& mover = scripting->Class("FreeMover");
    FakeScript& script = scripting->Script(mover);
    Component* freeScript =
        CreateFreeComponent(StandInMonoBehaviour::GetClassType(), FakeScripting::Ref(&script), nullptr);
    ASSERT_NE(freeScript, nullptr);
    EXPECT_EQ(ScriptClassOf(*freeScript), &mover);
    EXPECT_EQ(freeScript->GetGameObjectPtr(), nullptr);
}

TEST_F(AddScriptTest, NamesResolveToEngineClassesThenScripts)
{
    FakeClass& mover = scripting->Class("Mover", nullptr, "Game");
    scripting->Script(mover);
    FakeClass& plain = scripting->Class("Plain");
    scripting->Script(plain);
    struct Case
    {
        const char* name;
        FakeClass* script; // null: an engine BoxCollider or a refusal
        const char* message;
    };
    const Case cases[] = {
        {"Game.Mover", &mover, nullptr},
        {"Plain", &plain, nullptr},
        {"Mover", nullptr, "Can't add component because class 'Mover' doesn't exist!"},
        {"OrvixEngine.BoxCollider", nullptr, nullptr},
        {"GameObject", nullptr, "Can't add component because 'GameObject' is not derived from Component."},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("N");
        EngineString error;
        Component* added = AddComponentByName(gameObject, c.name, &error);
        EXPECT_STREQ(error.c_str(), c.message == nullptr ? "" : c.message) << c.name;
        if (c.message != nullptr)
        {
            EXPECT_EQ(added, nullptr);
            continue;
        }
        ASSERT_NE(added, nullptr) << c.name;
        if (c.script != nullptr)
            EXPECT_EQ(ScriptClassOf(*added), c.script);
        else
            EXPECT_EQ(added->GetType(), Type("BoxCollider"));
    }
}

ScriptingWrapper g_EngineWrapper;
ScriptingWrapper* WrapEngineObject(void* native)
{
    g_EngineWrapper.cachedNativePointer = native;
    return &g_EngineWrapper;
}

TEST_F(AddScriptTest, ScriptingEntryAddsByManagedTypeAndLogsRefusals)
{
    SetManagedWrapperCreator(&WrapEngineObject);
    FakeClass& box = scripting->EngineClass("BoxCollider");
    FakeClass& meshRenderer = scripting->EngineClass("MeshRenderer");
    FakeClass& unknownEngine = scripting->EngineClass("NotAnEngineType");
    FakeClass& gameObjectClass = scripting->EngineClass("GameObject");
    FakeClass& mover = scripting->Class("NewMover");
    FakeClass* monoBehaviour = scripting->monoBehaviourClass;
    struct Case
    {
        FakeClass* type; // null: a type object that names no class
        bool added;
        const char* logged; // null: nothing logged
    };
    const Case cases[] = {
        {&box, true, nullptr},
        {&mover, true, nullptr},
        {nullptr, false, "AddComponent asking for invalid type"},
        {monoBehaviour, false,
         "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it "
         "instead."},
        {&unknownEngine, false, "AddComponent asking for \"NotAnEngineType\" which is not a Orvix engine type."},
        {&gameObjectClass, false, "Can't add component because 'GameObject' is not derived from Component."},
        {&meshRenderer, false,
         "Can't add component 'MeshRenderer' to T because such a component is already added to the game object!"},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("T");
        ASSERT_NE(AddComponent(gameObject, Type("MeshRenderer"), nullptr, nullptr), nullptr);
        const int before = gameObject.GetComponentCount();
        LogCapture quiet;
        LogMessageRecorder log;
        ScriptingWrapper nullType{};
        ManagedObjectRef typeObject = c.type != nullptr ? &c.type->instance : &nullType;
        ManagedObjectRef wrapper = AddComponentByTypeFromScript(gameObject, typeObject);
        EXPECT_EQ(wrapper != nullptr, c.added);
        EXPECT_EQ(gameObject.GetComponentCount(), before + (c.added ? 1 : 0));
        if (c.added && c.type == &mover)
        {
            // A script component answers with its script's managed instance.
            EXPECT_EQ(wrapper, &mover.instance);
        }
        else if (c.added)
        {
            EXPECT_EQ(GetNativeObjectPointer(wrapper), &gameObject.GetComponentAtIndex(before));
        }
        const std::vector<LogMessageRecorder::Message> messages = log.Messages();
        if (c.logged == nullptr)
        {
            EXPECT_TRUE(messages.empty());
        }
        else
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.logged);
        }
    }
    EXPECT_EQ(scripting->calls.front(), "CreateMonoScriptForClass NewMover");
    EXPECT_NE(scripting->FindMonoScriptForClass(FakeScripting::Ref(&mover)), nullptr);
    SetManagedWrapperCreator(nullptr);
}

TEST_F(AddScriptTest, ScriptingEntryByNameLogsTheRefusalWithTheGameObject)
{
    GameObject& gameObject = NewBareGameObject("L");
    LogCapture quiet;
    LogMessageRecorder log;
    EXPECT_EQ(AddComponentByNameFromScript(gameObject, "NoSuchClass"), nullptr);
    EXPECT_EQ(AddComponentByNameFromScript(gameObject, nullptr), nullptr);
    const std::vector<LogMessageRecorder::Message> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Can't add component because class 'NoSuchClass' doesn't exist!");
    EXPECT_EQ(messages[1].text, "Can't add component because class '' doesn't exist!");
}
} // namespace
} // namespace orvix::test
