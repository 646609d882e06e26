// Wrappers of engine objects over the real runtime, made through the
// wrapper creator and binder that the scripting start-up installed.
#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ManagedThreads.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/Wrappers/ManagedWrappers.h"
#include "Tests/Runtime/Core/AllocationFailure.h"
#include "Tests/Runtime/Mono/ScriptableObjects/Process/ScriptingProcessWorld.h"

namespace
{
using orvix::test::WrappedThing;

// Stands in for the manager's class tables: the test type is wrapped in
// "Game.WrappedThing".
MonoClass* g_WrappedClass = nullptr;

ScriptingClass* ClassOfEngineType(const TypeRecord* type)
{
    return type == WrappedThing::GetClassType() ? reinterpret_cast<ScriptingClass*>(g_WrappedClass) : nullptr;
}

class ManagedWrappersProcessTest : public orvix::test::ScriptingProcessTest
{
protected:
    void SetUp() override
    {
        ScriptingProcessTest::SetUp();
        g_WrappedClass = ScriptClass("Game", "WrappedThing");
        ASSERT_NE(g_WrappedClass, nullptr);
        m_Previous = SetManagedClassQueryCalls(nullptr);
        ASSERT_NE(m_Previous, nullptr) << "the start-up installs the class queries";
        m_Calls = *m_Previous;
        m_Calls.classOfEngineType = &ClassOfEngineType;
        SetManagedClassQueryCalls(&m_Calls);
    }
    void TearDown() override
    {
        SetManagedClassQueryCalls(m_Previous);
        ScriptingProcessTest::TearDown();
    }

    template<class Class> Class* NewObject()
    {
        // Instance ID 0: a new one is assigned and the object registered.
        return static_cast<Class*>(
            ProduceObject(Class::GetClassType(), Class::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    }

    static ManagedObjectRef WrapperOf(Object* object) { return GetManagedWrapper(object, object->GetManagedHandle()); }

    const ManagedClassQueryCalls* m_Previous = nullptr;
    ManagedClassQueryCalls m_Calls{};
};

TEST_F(ManagedWrappersProcessTest, ASecondRequestGivesTheFirstWrapperAndAllocatesNothing)
{
    WrappedThing* thing = NewObject<WrappedThing>();
    ManagedObjectRef first = WrapperOf(thing);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetManagedObjectMonoClass(first), g_WrappedClass);
    EXPECT_EQ(GetNativeObjectPointer(first), thing);
    EXPECT_EQ(GetInstanceIDFromManagedWrapper(first), thing->GetInstanceID());
    EXPECT_EQ(thing->GetManagedHandle().mode, kManagedHandleStrong);
    ManagedObjectRef second = nullptr;
    {
        ScopedAllocationRecord allocations;
        second = WrapperOf(thing);
        EXPECT_TRUE(allocations.GetRequests().empty());
    }
    EXPECT_EQ(second, first);
    EXPECT_EQ(InstanceIDToManagedWrapper(thing->GetInstanceID()), first);
    EXPECT_EQ(InstanceIDToManagedWrapper(0), nullptr);
    DestroySingleObject(thing);
}

TEST_F(ManagedWrappersProcessTest, ObjectsWithoutAWrapperClassAndScriptObjectsGetNone)
{
    // No class for the type or any of its bases.
    orvix::test::Camera* named = NewObject<orvix::test::Camera>();
    MonoBehaviour* behaviour = NewObject<MonoBehaviour>();
    EXPECT_EQ(WrapperOf(named), nullptr);
    EXPECT_EQ(WrapperOf(behaviour), nullptr);
    EXPECT_EQ(named->GetManagedHandle().handle, -1);
    EXPECT_EQ(GetManagedWrapper(nullptr, named->GetManagedHandle()), nullptr);
    DestroySingleObject(named);
    DestroySingleObject(behaviour);
}

TEST_F(ManagedWrappersProcessTest, ADestroyedObjectsWrapperGivesInstanceIDZero)
{
    WrappedThing* thing = NewObject<WrappedThing>();
    const int32_t id = thing->GetInstanceID();
    ManagedObjectRef wrapper = WrapperOf(thing);
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(GetInstanceIDFromManagedWrapper(wrapper), id);
    DestroySingleObject(thing);
    EXPECT_EQ(GetNativeObjectPointer(wrapper), nullptr);
    EXPECT_EQ(GetInstanceIDFromManagedWrapper(wrapper), 0);
    EXPECT_EQ(GetInstanceIDFromManagedWrapper(nullptr), 0);
    EXPECT_EQ(InstanceIDToManagedWrapper(id), nullptr);
}

TEST_F(ManagedWrappersProcessTest, TheLoadingThreadsLookupGivesTheSameWrapper)
{
    WrappedThing* thing = NewObject<WrappedThing>();
    const int32_t id = thing->GetInstanceID();
    ManagedObjectRef locked = InstanceIDToManagedWrapperThreaded(id, kTransferLoadingThread);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(InstanceIDToManagedWrapperThreaded(id, 0), locked);
    EXPECT_EQ(InstanceIDToManagedWrapperThreaded(0, kTransferLoadingThread), nullptr);
    DestroySingleObject(thing);
    EXPECT_EQ(InstanceIDToManagedWrapperThreaded(id, kTransferLoadingThread), nullptr);
}

TEST_F(ManagedWrappersProcessTest, AHandleRecordKeepsOneWrapperPointingAtTheRecord)
{
    EXPECT_EQ(GetOrCreateHandleWrapper(nullptr, g_WrappedClass), nullptr);
    ManagedHandle record;
    ManagedObjectRef first = GetOrCreateHandleWrapper(&record, g_WrappedClass);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(record.mode, kManagedHandleStrong);
    EXPECT_EQ(GetNativeObjectPointer(first), &record);
    EXPECT_EQ(GetOrCreateHandleWrapper(&record, g_WrappedClass), first);
    FreeManagedHandle(record);
    ManagedObjectRef second = GetOrCreateHandleWrapper(&record, g_WrappedClass);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(GetNativeObjectPointer(second), &record);
    FreeManagedHandle(record);
}

TEST_F(ManagedWrappersProcessTest, TwoThreadsRacingToBindGetTheSameWrapper)
{
    MonoDomain* domain = GetMonoApi().mono_domain_get();
    constexpr int kObjects = 64;
    std::vector<WrappedThing*> things;
    for (int i = 0; i < kObjects; ++i)
        things.push_back(NewObject<WrappedThing>());
    std::vector<ManagedObjectRef> got[2];
    std::atomic<int> ready{0};
    auto race = [&](int side) {
        ManagedThreadAttachScope attached(domain);
        got[side].resize(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            ManagedObjectRef mine = NewManagedObject(g_WrappedClass);
            // Both sides hold a fresh object before either binds.
            ready.fetch_add(1);
            while (ready.load() < 2 * (i + 1))
                std::this_thread::yield();
            got[side][size_t(i)] = BindManagedWrapper(mine, things[size_t(i)]);
        }
    };
    std::thread a(race, 0);
    std::thread b(race, 1);
    a.join();
    b.join();
    for (int i = 0; i < kObjects; ++i)
    {
        ASSERT_NE(got[0][size_t(i)], nullptr) << i;
        EXPECT_EQ(got[0][size_t(i)], got[1][size_t(i)]) << i;
        EXPECT_EQ(WrapperOf(things[size_t(i)]), got[0][size_t(i)]) << i;
        EXPECT_EQ(GetNativeObjectPointer(got[0][size_t(i)]), things[size_t(i)]) << i;
        DestroySingleObject(things[size_t(i)]);
    }
}
// Without the test's own class answers: the manager's tables, as the player has them.
using ManagerClassTablesProcessTest = orvix::test::ScriptingProcessTest;

TEST_F(ManagerClassTablesProcessTest, TheManagersTablesGiveEngineTypesTheirClassesAndWrappers)
{
    const ManagedClassQueryCalls* installed = SetManagedClassQueryCalls(nullptr);
    SetManagedClassQueryCalls(installed);
    ASSERT_NE(installed, nullptr);
    EXPECT_NE(installed->classOfEngineType, nullptr) << "the reload installs the class tables' answer";
    EXPECT_EQ(GetManagedClassOfEngineType(Behaviour::GetClassType()),
              reinterpret_cast<ScriptingClass*>(ScriptClass("OrvixEngine", "Behaviour")));
    EXPECT_EQ(GetManagedClassOfEngineType(MonoBehaviour::GetClassType()),
              reinterpret_cast<ScriptingClass*>(ScriptClass("OrvixEngine", "MonoBehaviour")));

    // An engine object's wrapper is made of its type's class.
    auto* camera = static_cast<orvix::test::Camera*>(ProduceObject(orvix::test::Camera::GetClassType(),
                                                                   orvix::test::Camera::GetClassType(), 0,
                                                                   kMemBaseObject, kObjectCreateNormal));
    ManagedObjectRef wrapper = GetManagedWrapper(camera, camera->GetManagedHandle());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetManagedObjectClass(wrapper), GetManagedClassOfEngineType(orvix::test::Camera::GetClassType()));
}
} // namespace
