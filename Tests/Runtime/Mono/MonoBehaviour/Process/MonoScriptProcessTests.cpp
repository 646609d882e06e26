#include "Runtime/Mono/Scripts/MonoScript.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Tests/Runtime/Mono/MonoBehaviour/Process/ScriptProcessWorld.h"

namespace orvix::test
{
namespace
{
class MonoScriptTest : public ScriptProcessTest
{
protected:
    void RegisterMoreScriptClasses() override
    {
        RegisterTextAssetClass();
        RegisterMonoScriptClass();
    }
    void SetUp() override
    {
        ScriptProcessTest::SetUp();
        GetTypeRegistry()->CallInitializeCallbacks();
    }
    void TearDown() override
    {
        GetTypeRegistry()->CallCleanupCallbacks();
        ScriptProcessTest::TearDown();
    }

    MonoScript& NewScript(const char* nameSpace, const char* className)
    {
        MonoScript* script = static_cast<MonoScript*>(ProduceObject(
            MonoScript::GetClassType(), MonoScript::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        script->Init(EngineString(kMemString), EngineString(className), EngineString(nameSpace),
                     EngineString("BehaviourScripts.dll"), false);
        return *script;
    }
};

TEST_F(MonoScriptTest, ALoadedScriptBindsItsClassOnceOnTheLoadingPath)
{
    MonoScript& script = NewScript("StartVoid", "Foo");
    EXPECT_EQ(script.GetScriptKind(), kScriptKindNotInitialized);
    script.PrepareAfterLoadThreaded();
    MonoScriptCache* cache = script.GetScriptCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(script.GetManagedClass(), ScriptClass("StartVoid", "Foo"));
    EXPECT_EQ(MonoScriptCache::GetRefCount(cache), 2);
    script.AwakeAfterLoad(3);
    EXPECT_EQ(script.GetScriptCache(), cache);
    EXPECT_EQ(MonoScriptCache::GetRefCount(cache), 2) << "mode 3 carries bit 0x2: no second binding";
    script.AwakeAfterLoad(4);
    EXPECT_EQ(MonoScriptCache::GetRefCount(script.GetScriptCache()), 2) << "a new binding lets the old one go";
}

TEST_F(MonoScriptTest, ScriptsOfOneClassShareTheRecordAndAMissingClassGetsTheNullOne)
{
    MonoScript& first = NewScript("StartVoid", "Foo");
    MonoScript& second = NewScript("StartVoid", "Foo");
    MonoScript& missing = NewScript("Nowhere", "Foo");
    for (MonoScript* script : {&first, &second, &missing})
        script->AwakeAfterLoad(4);
    EXPECT_EQ(first.GetScriptCache(), second.GetScriptCache());
    EXPECT_EQ(MonoScriptCache::GetRefCount(first.GetScriptCache()), 3);
    EXPECT_EQ(missing.GetScriptKind(), kScriptKindNullClass);
    EXPECT_EQ(missing.GetManagedClass(), nullptr);
    MonoClass* klass = first.GetManagedClass();
    first.ReleaseScriptCache();
    second.ReleaseScriptCache();
    EXPECT_EQ(FindScriptCache(ScriptCacheKeyOf(klass)), nullptr);
}

TEST_F(MonoScriptTest, ANestedClassIsNamedByItsPathAndTheOuterNamespace)
{
    ScriptClassIdentity identity = GetScriptClassIdentity(ScriptClass("N", "Outer/Inner"));
    EXPECT_STREQ(identity.classNamePath.c_str(), "Outer/Inner");
    EXPECT_STREQ(identity.nameSpace.c_str(), "N");
    EXPECT_STREQ(identity.assemblyName.c_str(), "BehaviourScripts");

    MonoScript* script = CreateMonoScriptForClass(ScriptClass("N", "Outer/Inner"));
    ASSERT_NE(script, nullptr);
    EXPECT_NE(script->GetInstanceID(), 0);
    EXPECT_STREQ(script->GetScriptFullClassName().c_str(), "N.Outer/Inner");
    EXPECT_EQ(script->GetManagedClass(), ScriptClass("N", "Outer/Inner"));
    EXPECT_EQ(script->GetScriptKind(), kScriptKindBehaviour);
    EXPECT_EQ(FindMonoScriptForClass(m_Manager->m_Scripts, ScriptClass("N", "Outer/Inner")), script);

    MonoScript* global = CreateMonoScriptForClass(ScriptClass("", "GlobalScript"));
    ASSERT_NE(global, nullptr);
    EXPECT_STREQ(global->GetScriptFullClassName().c_str(), "GlobalScript");
}

TEST_F(MonoScriptTest, TheInstalledServicesAnswerFromTheScripts)
{
    ScriptComponentServices& services = GetScriptComponentServices();
    MonoClass* klass = ScriptClass("StartVoid", "Foo");
    EXPECT_EQ(services.FindMonoScriptForClass(reinterpret_cast<ScriptingClass*>(klass)), nullptr);
    MonoScript* made = services.CreateMonoScriptForClass(reinterpret_cast<ScriptingClass*>(klass));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(services.FindMonoScriptForClass(reinterpret_cast<ScriptingClass*>(klass)), made);
    EXPECT_EQ(services.FindMonoScriptByClassName("StartVoid.Foo"), made);
    EXPECT_EQ(services.GetScriptCompileStatus(made), kScriptKindBehaviour);
    EXPECT_STREQ(services.GetScriptName(made), "Foo");
}
TEST_F(MonoScriptTest, TheTextStopsAtTheFirstNulAndTheBytesHoldEverything)
{
    TextAsset asset(kMemBaseObject, kObjectCreateNormal);
    const char content[] = {'a', 'b', '\0', 'd', 'e'};
    asset.SetScript(EngineString(content, sizeof content, kMemString));
    ManagedStringRef text = TextAssetGetText(asset);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(ReadManagedString(text, kMemTempAlloc).c_str(), "ab");
    auto* bytes = reinterpret_cast<ManagedArrayRef>(TextAssetGetBytes(asset));
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(GetManagedArrayLength(bytes), 5);
    EXPECT_EQ(std::memcmp(ManagedArrayElementAddress(bytes, 0, 1), content, sizeof content), 0);
}
} // namespace
} // namespace orvix::test
