#include "Runtime/Mono/RuntimeInitializeOnLoad/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Support/FakeManagedCalls.h"

#include "Fuzz/StoredObjectRead.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace
{
using SceneList = EngineCallbacks::SceneIntegrationList;

std::vector<std::string> g_Calls;

// An assembly that is not loaded resolves nothing.
bool StaticMethodExists(const char* assembly, const char*, const char*, const char*)
{
    return std::string(assembly) != "Missing.dll";
}

orvix::test::FakeManagedCalls::Answer RecordStaticCall(const orvix::test::FakeManagedInvocation& call)
{
    g_Calls.push_back(call.className + "." + call.method);
    return {};
}

void First(int, SceneLoadedObjects&, int)
{
    g_Calls.push_back("first");
}
void Second(int, SceneLoadedObjects&, int)
{
    g_Calls.push_back("second");
}
void Third(int, SceneLoadedObjects&, int)
{
    g_Calls.push_back("third");
}

SceneLoadedObjects& NoObjects()
{
    static int placeholder = 0;
    return reinterpret_cast<SceneLoadedObjects&>(placeholder);
}

EngineString Text(const char* text)
{
    return EngineString(text);
}

class RuntimeInitializeOnLoadTest : public testing::Test
{
protected:
    orvix::test::FakeManagedCalls calls;
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterGameManagerClasses();
        RegisterRuntimeInitializeOnLoadManagerClass();
        GetTypeRegistry()->InitializeAllTypes();
        List().Clear();
        g_Calls.clear();
        calls.hasStatic = &StaticMethodExists;
        calls.onInvoke = &RecordStaticCall;
    }

    void TearDown() override
    {
        List().Clear();
        SetGameManagerByIndex(kRuntimeInitializeOnLoadManager, nullptr);
        if (manager != nullptr)
            DestroySingleObject(manager);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    static SceneList& List() { return GetEngineCallbacks().beforeSceneIntegration; }

    // Two engine-class methods (Boot.A, Boot.B) and two game methods
    // (Game.C, Game.D); one class lives in an assembly that is not loaded.
    RuntimeInitializeOnLoadManager& MakeManager()
    {
        manager = static_cast<RuntimeInitializeOnLoadManager*>(
            ProduceObject(RuntimeInitializeOnLoadManager::GetClassType(),
                          RuntimeInitializeOnLoadManager::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        RuntimeInitializeOnLoadManager& m = *manager;
        m.m_AssemblyNames.push_back(Text("OrvixEngine.dll"));
        m.m_AssemblyNames.push_back(Text("Game.dll"));
        m.m_AssemblyNames.push_back(Text("Missing.dll"));
        m.m_NamespaceNames.push_back(Text(""));
        const char* classes[] = {"Boot", "Game", "Gone"};
        for (int i = 0; i < 3; ++i)
        {
            RuntimeInitializeOnLoadManager::ClassInfo info;
            info.m_AssemblyNameIndex = i;
            info.m_ClassName = Text(classes[i]);
            info.m_IsOrvixClass = i == 0;
            m.m_ClassInfos.push_back(info);
        }
        const struct
        {
            int32_t classIndex;
            const char* name;
            int32_t orderNumber;
        } methods[] = {{0, "A", 5}, {0, "B", -5}, {1, "C", 0}, {1, "D", 0}, {2, "Lost", 0}, {9, "BadClass", 0}};
        for (const auto& method : methods)
        {
            RuntimeInitializeOnLoadManager::ClassMethodInfo info;
            info.m_ClassIndex = method.classIndex;
            info.m_MethodName = Text(method.name);
            info.m_OrderNumber = method.orderNumber;
            m.m_ClassMethodInfos.push_back(info);
        }
        // Game list first in storage, engine list first in run order; the
        // same entry twice runs twice; bad indices are skipped.
        for (int32_t i : {3, 4, 2, 3, 5, -1, 40})
            m.m_BeforeMethodExecutionOrders.push_back(i);
        for (int32_t i : {1, 0})
            m.m_BeforeOrvixMethodExecutionOrders.push_back(i);
        m.m_AfterOrvixMethodExecutionOrders.push_back(0);
        m.m_AfterMethodExecutionOrders.push_back(2);
        SetGameManagerByIndex(kRuntimeInitializeOnLoadManager, manager);
        return m;
    }

    RuntimeInitializeOnLoadManager* manager = nullptr;
};

const std::vector<std::string> kBeforeScene = {"Boot.B", "Boot.A", "Game.D", "Game.C", "Game.D"};
} // namespace

TEST_F(RuntimeInitializeOnLoadTest, SceneLoadsOfModeTwoOrFourRunTheBeforeListsInOrder)
{
    MakeManager();
    struct Case
    {
        int mode;
        bool runs;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {-1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        g_Calls.clear();
        RuntimeInitializeOnLoadManager::OnBeforeLoadedObjectsAwake(7, NoObjects(), c.mode);
        EXPECT_EQ(c.runs ? kBeforeScene : std::vector<std::string>{}, g_Calls);
    }
    g_Calls.clear();
    manager->ExecuteLoadMethods(0);
    EXPECT_EQ((std::vector<std::string>{"Boot.A", "Game.C"}), g_Calls);
}

TEST_F(RuntimeInitializeOnLoadTest, WithoutAManagerNothingRuns)
{
    RuntimeInitializeOnLoadManager::OnBeforeLoadedObjectsAwake(0, NoObjects(), 2);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(nullptr, GetRuntimeInitializeOnLoadManager());
}

TEST_F(RuntimeInitializeOnLoadTest, UnregisterTakesOutTheFirstEntryWithoutUserData)
{
    using Callback = SceneList::Callback;
    const Callback own = &RuntimeInitializeOnLoadManager::OnBeforeLoadedObjectsAwake;
    struct Case
    {
        const char* name;
        std::vector<Callback> before;
        std::vector<Callback> after;
    };
    const Case cases[] = {
        {"once among others", {&First, own, &Second, &Third}, {&First, &Second, &Third}},
        {"registered twice", {own, &First, own}, {&First, own}},
        {"only others", {&First, &Second}, {&First, &Second}},
        {"empty list", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        List().Clear();
        for (Callback callback : c.before)
            List().Register(callback);
        RuntimeInitializeOnLoadManager::CleanupClass();
        ASSERT_EQ(c.after.size(), List().Count());
        // The remaining entries keep their order, contiguous from index 0:
        // taking each out from the front finds the next one at index 0.
        for (Callback expected : c.after)
        {
            EXPECT_EQ(0, List().IndexOf(expected));
            List().Unregister(expected);
        }
    }

    // The followers still run, in order.
    List().Clear();
    List().Register(&First);
    List().Register(own);
    List().Register(&Second);
    List().Register(&Third);
    RuntimeInitializeOnLoadManager::CleanupClass();
    g_Calls.clear();
    List().Invoke(0, NoObjects(), 2);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), g_Calls);
}

TEST_F(RuntimeInitializeOnLoadTest, EntryWithUserDataIsNeverRemoved)
{
    // The same function stored with user data: compared, never called here.
    int token = 0;
    // Through a plain function pointer first, as the list itself stores it.
    const auto plain = reinterpret_cast<void (*)()>(&RuntimeInitializeOnLoadManager::OnBeforeLoadedObjectsAwake);
    const auto withUserData = reinterpret_cast<SceneList::CallbackWithUserData>(plain);
    List().Register(withUserData, &token);
    List().Register(&First);
    RuntimeInitializeOnLoadManager::CleanupClass();
    EXPECT_EQ(2u, List().Count());
    EXPECT_EQ(0, List().IndexOf(withUserData, &token));
    List().Clear();
}

TEST_F(RuntimeInitializeOnLoadTest, ClassCallbacksAddAndRemoveTheSceneLoadHook)
{
    MakeManager();
    List().Register(&First);
    GetTypeRegistry()->CallInitializeCallbacks();
    ASSERT_EQ(2u, List().Count());
    g_Calls.clear();
    List().Invoke(3, NoObjects(), 2);
    std::vector<std::string> expected = {"first"};
    expected.insert(expected.end(), kBeforeScene.begin(), kBeforeScene.end());
    EXPECT_EQ(expected, g_Calls);

    // After shut-down, first-scene loads run no load-time initialiser.
    GetTypeRegistry()->CallCleanupCallbacks();
    EXPECT_EQ(1u, List().Count());
    for (int mode : {2, 4})
    {
        g_Calls.clear();
        List().Invoke(3, NoObjects(), mode);
        EXPECT_EQ((std::vector<std::string>{"first"}), g_Calls);
    }
}

TEST_F(RuntimeInitializeOnLoadTest, EmptyListsRunNothingAndAllocateNothing)
{
    manager = static_cast<RuntimeInitializeOnLoadManager*>(ProduceObject(RuntimeInitializeOnLoadManager::GetClassType(),
                                                                         RuntimeInitializeOnLoadManager::GetClassType(),
                                                                         0, kMemBaseObject, kObjectCreateNormal));
    SetGameManagerByIndex(kRuntimeInitializeOnLoadManager, manager);
    const uint64_t before = GetTotalAllocatedMemory();
    RuntimeInitializeOnLoadManager::OnBeforeLoadedObjectsAwake(0, NoObjects(), 2);
    manager->ExecuteLoadMethods(0);
    EXPECT_EQ(before, GetTotalAllocatedMemory());
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(manager, GetRuntimeInitializeOnLoadManager());
    EXPECT_STREQ("RuntimeInitializeOnLoadManager", manager->GetType()->className);
    EXPECT_EQ(300, manager->GetType()->persistentTypeID);
}

namespace
{
std::vector<uint8_t> Write(RuntimeInitializeOnLoadManager& manager)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedWriter().InitWrite(cache);
    manager.VirtualTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void Append32(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

void AppendText(std::vector<uint8_t>& out, const char* text)
{
    const size_t length = std::strlen(text);
    Append32(out, static_cast<int32_t>(length));
    out.insert(out.end(), text, text + length);
    while (out.size() % 4 != 0)
        out.push_back(0);
}

dynamic_array<uint8_t> Copy(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> copy(kMemTempAlloc);
    for (uint8_t byte : bytes)
        copy.push_back(byte);
    return copy;
}
} // namespace

TEST_F(RuntimeInitializeOnLoadTest, StreamLayoutPadsEveryStringAndTheBoolToFourBytes)
{
    RuntimeInitializeOnLoadManager& m = MakeManager();
    // The stream of MakeManager's tables, written out by hand.
    std::vector<uint8_t> expected;
    Append32(expected, 3);
    for (const char* name : {"OrvixEngine.dll", "Game.dll", "Missing.dll"})
        AppendText(expected, name);
    Append32(expected, 1);
    AppendText(expected, "");
    Append32(expected, 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        Append32(expected, i);
        Append32(expected, 0);
        AppendText(expected, m.m_ClassInfos[static_cast<size_t>(i)].m_ClassName.c_str());
        Append32(expected, 0);
        Append32(expected, 0);
        expected.insert(expected.end(), {static_cast<uint8_t>(i == 0 ? 1 : 0), 0, 0, 0});
    }
    Append32(expected, static_cast<int32_t>(m.m_ClassMethodInfos.size()));
    for (const auto& method : m.m_ClassMethodInfos)
    {
        Append32(expected, method.m_ClassIndex);
        AppendText(expected, method.m_MethodName.c_str());
        Append32(expected, method.m_OrderNumber);
    }
    for (const dynamic_array<int32_t>* list :
         {&m.m_BeforeOrvixMethodExecutionOrders, &m.m_AfterOrvixMethodExecutionOrders, &m.m_BeforeMethodExecutionOrders,
          &m.m_AfterMethodExecutionOrders})
    {
        Append32(expected, static_cast<int32_t>(list->size()));
        for (int32_t index : *list)
            Append32(expected, index);
    }
    EXPECT_EQ(expected, Write(m));

    // Read back, the fresh manager runs the same lists.
    RuntimeInitializeOnLoadManager copy(kMemBaseObject, kObjectCreateNormal);
    dynamic_array<uint8_t> bytes = Copy(expected);
    stored_read::ReadBinary(copy, bytes, 0, kMemBaseObject);
    g_Calls.clear();
    copy.ExecuteLoadMethods(1);
    EXPECT_EQ(kBeforeScene, g_Calls);
    EXPECT_TRUE(copy.m_ClassInfos[0].m_IsOrvixClass);
    EXPECT_EQ(-5, copy.m_ClassMethodInfos[1].m_OrderNumber);
}

TEST_F(RuntimeInitializeOnLoadTest, TypeTreeHasVersionOneAndTheNamedFields)
{
    RuntimeInitializeOnLoadManager& m = MakeManager();
    TypeTree tree(kMemTypeTree);
    stored_read::BuildStoredLayout(tree, m, "RuntimeInitializeOnLoadManager");
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(1, root.GetNode().m_Version);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = root.FirstChild(); child; child = child.NextSibling())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ((std::vector<std::string>{"m_AssemblyNames:vector", "m_NamespaceNames:vector", "m_ClassInfos:vector",
                                        "m_ClassMethodInfos:vector", "m_BeforeOrvixMethodExecutionOrders:vector",
                                        "m_AfterOrvixMethodExecutionOrders:vector",
                                        "m_BeforeMethodExecutionOrders:vector",
                                        "m_AfterMethodExecutionOrders:vector"}),
              fields);
    const TypeTreeIterator classInfo = root.FindChildByPath("m_ClassInfos").ArrayElement();
    ASSERT_TRUE(classInfo);
    EXPECT_STREQ("ClassInfo", classInfo.Type());
    std::vector<std::string> members;
    for (TypeTreeIterator child = classInfo.FirstChild(); child; child = child.NextSibling())
        members.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ((std::vector<std::string>{"m_AssemblyNameIndex:int", "m_NamespaceIndex:int", "m_ClassName:string",
                                        "m_NumOfMethods:int", "m_MethodIndex:int", "m_IsOrvixClass:bool"}),
              members);

    // The reader with conversion over the manager's own layout reads it whole.
    RuntimeInitializeOnLoadManager copy(kMemBaseObject, kObjectCreateNormal);
    dynamic_array<uint8_t> bytes = Copy(Write(m));
    stored_read::ReadSafe(copy, tree, "RuntimeInitializeOnLoadManager", bytes, 0);
    g_Calls.clear();
    copy.ExecuteLoadMethods(0);
    EXPECT_EQ((std::vector<std::string>{"Boot.A", "Game.C"}), g_Calls);
}

TEST_F(RuntimeInitializeOnLoadTest, CountsPastTheEndSizeNothing)
{
    std::vector<uint8_t> stream;
    Append32(stream, 1);
    AppendText(stream, "Game.dll");
    Append32(stream, 0x7fffffff); // namespaces: far more than the bytes left
    Append32(stream, 3);
    RuntimeInitializeOnLoadManager manager(kMemBaseObject, kObjectCreateNormal);
    dynamic_array<uint8_t> bytes = Copy(stream);
    stored_read::ReadBinary(manager, bytes, 0, kMemBaseObject);
    EXPECT_EQ(1u, manager.m_AssemblyNames.size());
    EXPECT_TRUE(manager.m_NamespaceNames.empty());
    EXPECT_TRUE(manager.m_ClassInfos.empty());
    g_Calls.clear();
    manager.ExecuteLoadMethods(1);
    EXPECT_TRUE(g_Calls.empty());
}
