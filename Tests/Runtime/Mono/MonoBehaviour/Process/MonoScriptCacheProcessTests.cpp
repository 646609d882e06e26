#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"

#include <gtest/gtest.h>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Tests/Runtime/Mono/MonoBehaviour/Process/ScriptProcessWorld.h"

namespace orvix::test
{
namespace
{
class MonoScriptCacheTest : public ScriptProcessTest
{
protected:
    // A fresh record of the class, released again by the test's end.
    MonoScriptCache* Acquire(MonoClass* klass, const Object* script = nullptr, int32_t order = 0)
    {
        MonoScriptCache* cache = AcquireMonoScriptCache(klass, false, script, order);
        m_Held.push_back(cache);
        return cache;
    }
    void TearDown() override
    {
        for (MonoScriptCache* cache : m_Held)
            MonoScriptCache::Release(cache);
        ScriptProcessTest::TearDown();
    }
    static int32_t MessageSlot(const MessageDescriptor& message)
    {
        return kScriptMethodFixedCount + message.messageIndex;
    }
    std::vector<MonoScriptCache*> m_Held;
};

TEST_F(MonoScriptCacheTest, KindsFollowTheClassAndOnlyValidKindsGetMethodsAndOrder)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t order;
    };
    const Case cases[] = {
        {"Behaviour", kScriptKindBehaviour, 0}, {"Scriptable", kScriptKindScriptableObject, 0},
        {"Plain", kScriptKindNotDerived, 0},    {"Abstract", kScriptKindAbstract, 0},
        {"Generic`1", kScriptKindGeneric, 0},   {"Ordered", kScriptKindBehaviour, 42},
    };
    static int created = 0;
    created = 0;
    GetEngineCallbacks().scriptClassCached.Register([](MonoScriptCache&) { ++created; });
    int expectedCreated = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoClass* klass = ScriptClass("Kinds", c.name);
        ASSERT_NE(klass, nullptr);
        MonoScriptCache* cache = Acquire(klass);
        EXPECT_EQ(cache->m_ScriptKind, c.kind);
        EXPECT_EQ(cache->m_ExecutionOrder, c.order);
        EXPECT_EQ(cache->m_Methods.empty(), !IsValidScriptKind(c.kind));
        if (IsValidScriptKind(c.kind))
            ++expectedCreated;
    }
    // An instance of a generic class is refused the same way.
    MonoClass* closed = GetManagedClassParent(ScriptClass("Kinds", "Closed"));
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(Acquire(closed)->m_ScriptKind, kScriptKindGeneric);
    EXPECT_EQ(Acquire(nullptr)->m_ScriptKind, kScriptKindNullClass);
    EXPECT_EQ(created, expectedCreated);
    GetEngineCallbacks().scriptClassCached.Clear();
}

TEST_F(MonoScriptCacheTest, KindMessagesNameTheClass)
{
    struct Case
    {
        int32_t kind;
        const char* className;
        const char* text;
    };
    const Case cases[] = {
        {0, "Foo", ""},
        {1, "Foo", ""},
        {2, "Foo", ""},
        {-1, "Foo", "The class named 'Foo' is not yet initialized!"},
        {-2, "Foo", "The class named 'Foo' is not derived from MonoBehaviour or ScriptableObject!"},
        {-3, "", "The class named 'Unknown' does not exist!"},
        {-4, "Foo", "The class named 'Foo' is abstract. The script class can't be abstract!"},
        {-5, "Foo", "The class named 'Foo' is an interface. The script can't be an interface!"},
        {-6, "Foo", "The class named 'Foo' is generic. Generic MonoBehaviours are not supported!"},
        {-7, "Foo", "The referenced script on this Behaviour is missing!"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetScriptKindMessage(c.kind, c.className).c_str(), c.text) << c.kind;
        EXPECT_EQ(IsValidScriptKind(c.kind), c.kind >= 0 && c.kind <= 2);
    }
}

TEST_F(MonoScriptCacheTest, MethodTableKeepsOnlyFittingSignaturesAndReportsTheRest)
{
    const int32_t collision = MessageSlot(CollisionMessage());
    const int32_t quiet = MessageSlot(QuietMessage());
    const int32_t level = MessageSlot(LevelMessage());
    struct Case
    {
        const char* nameSpace;
        std::vector<int32_t> set;
        std::vector<int32_t> empty;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"StartEnumerator", {kScriptStartCoroutine}, {kScriptStart}, {}},
        {"StartVoid", {kScriptStart, kScriptStartCoroutine}, {}, {}},
        {"UpdateCoroutine", {}, {kScriptUpdate}, {"Script error (Foo): Update() can not be a coroutine."}},
        {"UpdateParameter", {}, {kScriptUpdate}, {"Script error (Foo): Update() can not take parameters."}},
        {"StaticUpdate", {}, {kScriptUpdate}, {}},
        {"PrivateBaseAwake", {kScriptAwake}, {}, {}},
        {"RenderImageOne",
         {},
         {kScriptOnRenderImage},
         {"Script error (Foo): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be "
          "ignored."}},
        {"RenderImageTexture", {kScriptOnRenderImage}, {}, {}},
        {"RenderImageInt",
         {},
         {kScriptOnRenderImage},
         {"Script error(Foo): OnRenderImage.\nThe function parameters have to be of type: RenderTexture and "
          "RenderTexture.\nThe function will be ignored."}},
        {"CollisionTwo",
         {},
         {collision},
         {"Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored."}},
        {"CollisionObject", {collision}, {}, {}},
        {"CollisionNone", {collision}, {}, {}},
        {"ParameterlessWithData",
         {},
         {quiet},
         {"Script error: OnQuiet\nThe message may not have any parameters.\nThe message will be ignored."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nameSpace);
        MonoClass* klass = ScriptClass(c.nameSpace, "Foo");
        ASSERT_NE(klass, nullptr);
        LogRecordCapture log;
        MonoScriptCache* cache = Acquire(klass, m_Manager);
        ASSERT_EQ(cache->m_ScriptKind, kScriptKindBehaviour);
        ASSERT_EQ(cache->m_Methods.size(), kScriptMethodFixedCount + GetMessageList()->size());
        for (int32_t index : c.set)
            EXPECT_NE(cache->GetMethod(index), nullptr) << index;
        for (int32_t index : c.empty)
            EXPECT_EQ(cache->GetMethod(index), nullptr) << index;
        std::vector<std::string> errors;
        for (const LoggedRecord& record : log.Records())
        {
            errors.push_back(record.message);
            EXPECT_EQ(record.mode, 0x804);
            EXPECT_EQ(record.file, "Runtime/Mono/MonoScriptCache");
            EXPECT_EQ(record.instanceID, m_Manager->GetInstanceID());
            EXPECT_EQ(record.identifier, m_Manager->GetInstanceID());
        }
        EXPECT_EQ(errors, c.messages);
    }
    (void)level;
}

TEST_F(MonoScriptCacheTest, DerivedAwakeReplacesTheBaseOne)
{
    MonoScriptCache* derived = Acquire(ScriptClass("DerivedAwake", "Foo"));
    MonoScriptCache* base = Acquire(ScriptClass("DerivedAwake", "Base"));
    ASSERT_NE(derived->GetMethod(kScriptAwake), nullptr);
    ASSERT_NE(base->GetMethod(kScriptAwake), nullptr);
    EXPECT_NE(derived->GetMethod(kScriptAwake), base->GetMethod(kScriptAwake));
    EXPECT_EQ(GetManagedMethodClass(derived->GetMethod(kScriptAwake)), ScriptClass("DerivedAwake", "Foo"));
}

TEST_F(MonoScriptCacheTest, DeprecatedLevelMessageWarnsAndIsKept)
{
    LogRecordCapture log;
    MonoScriptCache* cache = Acquire(ScriptClass("LevelLoaded", "Foo"));
    EXPECT_NE(cache->GetMethod(MessageSlot(LevelMessage())), nullptr);
    const std::vector<LoggedRecord> records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mode, 0x200);
    EXPECT_EQ(records[0].message,
              "OnLevelWasLoaded was found on Foo\nThis message has been deprecated and will be removed in a later "
              "version of Orvix.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications after "
              "scene loading has completed");
}

TEST_F(MonoScriptCacheTest, ScriptsOfOneClassShareOneRecordUntilTheLastLetsGo)
{
    MonoClass* klass = ScriptClass("UpdateCoroutine", "Foo");
    LogRecordCapture log;
    const size_t before = GetScriptCacheCount();
    MonoScriptCache* first = AcquireMonoScriptCache(klass, false, nullptr, 0);
    MonoScriptCache* second = AcquireMonoScriptCache(klass, false, nullptr, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->m_Key, ~reinterpret_cast<uint64_t>(klass));
    EXPECT_EQ(MonoScriptCache::GetRefCount(first), 3);
    EXPECT_EQ(GetScriptCacheCount(), before + 1);
    EXPECT_EQ(log.Records().size(), 1u);

    MonoScriptCache::Release(first);
    EXPECT_EQ(FindScriptCache(ScriptCacheKeyOf(klass)), second);
    MonoScriptCache::Release(second);
    EXPECT_EQ(FindScriptCache(ScriptCacheKeyOf(klass)), nullptr);
    EXPECT_EQ(GetScriptCacheCount(), before);

    // Built again, with its messages again.
    MonoScriptCache* again = Acquire(klass);
    EXPECT_EQ(MonoScriptCache::GetRefCount(again), 2);
    EXPECT_EQ(log.Records().size(), 2u);
}

TEST_F(MonoScriptCacheTest, ALaterNonZeroOrderOverwritesTheSharedOne)
{
    MonoClass* klass = ScriptClass("Kinds", "Ordered");
    MonoScriptCache* cache = Acquire(klass, nullptr, 0);
    EXPECT_EQ(cache->m_ExecutionOrder, 42);
    EXPECT_EQ(Acquire(klass, nullptr, 0)->m_ExecutionOrder, 42);
    EXPECT_EQ(Acquire(klass, nullptr, -5)->m_ExecutionOrder, -5);
}
} // namespace
} // namespace orvix::test
