// Scriptable objects over the real runtime: made by name, by type and by a
// managed constructor through the internal call the domain start-up
// registered, and the engine types of managed classes.
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptableObjects/ScriptableObjectCreation.h"
#include "Runtime/Mono/Wrappers/ManagedWrappers.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Tests/Runtime/Mono/ScriptableObjects/Process/ScriptingProcessWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
using orvix::test::EngineMessageCapture;

class ScriptableObjectProcessTest : public orvix::test::ScriptingProcessTest
{
protected:
    // The scriptable object behind a managed instance; null when it has none.
    static MonoBehaviour* NativeOf(ManagedObjectRef instance)
    {
        auto* object = static_cast<Object*>(GetNativeObjectPointer(instance));
        if (object == nullptr || !object->IsDerivedFrom(MonoBehaviour::GetClassType()))
            return nullptr;
        return static_cast<MonoBehaviour*>(object);
    }

    static int32_t ConstructedCount(ManagedObjectRef instance)
    {
        MonoApiTable& mono = GetMonoApi();
        MonoClassField* field = mono.mono_class_get_field_from_name(GetManagedObjectMonoClass(instance), "constructed");
        int32_t value = -1;
        if (field != nullptr)
            mono.mono_field_get_value(reinterpret_cast<MonoObject*>(instance), field, &value);
        return value;
    }

    static ManagedObjectRef MakeWithNew(const char* nameSpace, const char* className)
    {
        ManagedCall call;
        call.InitForClassMethodByName(ScriptClass(nameSpace, className), "MakeWithNew");
        return call.Invoke();
    }
};

TEST_F(ScriptableObjectProcessTest, NamesWithoutAScriptableObjectScriptAreRefused)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"Nope", "Instance of Nope couldn't be created because there is no script with that name."},
        {"Game.PlainThing",
         "Instance of Game.PlainThing couldn't be created because there is no script with that name."},
        {"Game.Camera",
         "Instance of Game.Camera couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineMessageCapture log;
        EXPECT_EQ(CreateScriptableObjectByName(EngineString(c.name)), nullptr);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].text.rfind(c.message, 0), 0u) << log.Messages()[0].text;
        EXPECT_EQ(log.Messages()[0].mode & kLogModeError, kLogModeError);
    }
}

TEST_F(ScriptableObjectProcessTest, ByNameAndByTypeMakeANativeObjectWithoutTheConstructorWarning)
{
    MonoClass* klass = ScriptClass("Game", "MySO");
    ASSERT_NE(klass, nullptr);
    MonoApiTable& mono = GetMonoApi();
    ManagedObjectRef typeObject = reinterpret_cast<ManagedObjectRef>(
        mono.mono_type_get_object(mono.mono_domain_get(), mono.mono_class_get_type(klass)));
    EngineMessageCapture log;
    const ManagedObjectRef made[] = {CreateScriptableObjectByName(EngineString("Game.MySO")),
                                     CreateScriptableObjectFromType(typeObject, true)};
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0].text;
    for (ManagedObjectRef instance : made)
    {
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(GetManagedObjectMonoClass(instance), klass);
        MonoBehaviour* native = NativeOf(instance);
        ASSERT_NE(native, nullptr);
        EXPECT_LT(native->GetInstanceID(), 0);
        EXPECT_EQ(native->GetScriptClass(), klass);
        EXPECT_EQ(GetInstanceIDFromManagedWrapper(instance), native->GetInstanceID());
        EXPECT_EQ(InstanceIDToObject(native->GetInstanceID(), false), native);
        EXPECT_EQ(ConstructedCount(instance), 1) << "the managed constructor ran once";
        DestroySingleObject(native);
    }
}

TEST_F(ScriptableObjectProcessTest, ANewFromScriptWarnsAndStillGetsItsNativeObject)
{
    struct Case
    {
        const char* nameSpace;
        const char* className;
        const char* warning;
    };
    const Case cases[] = {
        {"Game", "MySO",
         "Game.MySO must be instantiated using the ScriptableObject.CreateInstance method instead of new MySO."},
        {"", "GlobalSO",
         "GlobalSO must be instantiated using the ScriptableObject.CreateInstance method instead of new GlobalSO."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        EngineMessageCapture log;
        ManagedObjectRef instance = MakeWithNew(c.nameSpace, c.className);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].text.rfind(c.warning, 0), 0u) << log.Messages()[0].text;
        EXPECT_EQ(log.Messages()[0].mode & kLogModeError, 0u);
        MonoBehaviour* native = NativeOf(instance);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(GetManagedWrapper(native, native->GetManagedHandle()), instance);
        DestroySingleObject(native);
    }
}

TEST_F(ScriptableObjectProcessTest, ManagedClassesMapToTheEngineTypeThatStandsForThem)
{
    struct Case
    {
        const char* nameSpace;
        const char* className;
        const TypeRecord* type;
    };
    const Case cases[] = {
        {"OrvixEngine", "ScriptableObject", MonoBehaviour::GetClassType()},
        {"Game", "MySO", MonoBehaviour::GetClassType()},
        // A script named like an engine class is still a script component.
        {"Game", "Camera", MonoBehaviour::GetClassType()},
        {"OrvixEngine", "MonoBehaviour", MonoBehaviour::GetClassType()},
        {"Game", "WrappedThing", orvix::test::WrappedThing::GetClassType()},
        {"OrvixEngine", "Object", Object::GetClassType()},
        {"Game", "PlainThing", nullptr},
        {"Game", "Thrower", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        MonoClass* klass = ScriptClass(c.nameSpace, c.className);
        ASSERT_NE(klass, nullptr);
        EXPECT_EQ(EngineTypeForManagedClass(klass), c.type);
    }
    EXPECT_EQ(EngineTypeForManagedClass(nullptr), nullptr);
}
} // namespace
