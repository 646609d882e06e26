#include "Runtime/Objects/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Threading/Semaphore.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
TypeRecord s_Zeta = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Alpha = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_AbstractMiddle = ORVIX_UNREGISTERED_TYPE_RECORD;

class TypeRegistryTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterTestClass(s_AbstractMiddle, "AbstractMiddle", 9100, TestThing::GetClassType(), nullptr);
        RegisterTestClass(s_Zeta, "Zeta", 9101, &s_AbstractMiddle, &ProduceObjectOfClass<TestThing>);
        RegisterTestClass(s_Alpha, "Alpha", 9102, &s_AbstractMiddle, &ProduceObjectOfClass<TestThing>);
    }
};

TEST_F(TypeRegistryTest, SiblingsAreNumberedByNameNotByRegistration)
{
    EXPECT_LT(s_Alpha.typeIndex, s_Zeta.typeIndex);
    EXPECT_EQ(s_AbstractMiddle.descendantCount, 3u);
    EXPECT_EQ(s_Alpha.typeIndex, s_AbstractMiddle.typeIndex + 1);
    EXPECT_TRUE(s_Zeta.IsDerivedFrom(TestThing::GetClassType()));
    EXPECT_FALSE(s_Zeta.IsDerivedFrom(&s_Alpha));
    EXPECT_FALSE(TestThing::GetClassType()->IsDerivedFrom(&s_AbstractMiddle));
}

TEST_F(TypeRegistryTest, ObjectRootsTheTreeAndValueTypesAreRootsOfTheirOwn)
{
    const TypeRecord* object = Object::GetClassType();
    EXPECT_EQ(object->typeIndex, 0u);
    // Object, EditorExtension, NamedObject, the three test classes and the three added here.
    EXPECT_EQ(object->descendantCount, 9u);
    EXPECT_EQ(GetTypeTable().count, 9u + 12u);
    const struct
    {
        int32_t classID;
        const char* name;
    } values[] = {{100000, "int"},
                  {100001, "bool"},
                  {100002, "float"},
                  {100003, "MonoObject"},
                  {100004, "Collision"},
                  {100005, "Vector3f"},
                  {100006, "RootMotionData"},
                  {100007, "Collision2D"},
                  {100008, "AudioMixerLiveUpdateFloat"},
                  {100009, "AudioMixerLiveUpdateBool"},
                  {100010, "Polygon2D"},
                  {100011, "void"}};
    for (const auto& v : values)
    {
        SCOPED_TRACE(v.name);
        const TypeRecord* record = FindTypeByPersistentTypeID(v.classID);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->className, v.name);
        EXPECT_EQ(record->descendantCount, 1u);
        EXPECT_EQ(record->size, 0);
        EXPECT_EQ(record->base, nullptr);
        EXPECT_GE(record->typeIndex, object->descendantCount);
        EXPECT_EQ(GetTypeByRuntimeIndex(record->typeIndex), record);
    }
}

TEST_F(TypeRegistryTest, NamesAreFoundExactlyOrIgnoringCase)
{
    const struct
    {
        const char* name;
        int32_t mode;
        const TypeRecord* expected;
    } cases[] = {
        {"namedobject", 1, NamedObject::GetClassType()},
        {"namedobject", 0, nullptr},
        {"NamedObject", 0, NamedObject::GetClassType()},
        {"NAMEDOBJECT", 1, NamedObject::GetClassType()},
        {"NamedObjec", 1, nullptr},
        {"Object", 0, Object::GetClassType()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(FindTypeByName(c.name, c.mode), c.expected);
    }
}

TEST_F(TypeRegistryTest, DerivedClassesComeInIndexOrderWithoutAbstractOnesInModeOne)
{
    dynamic_array<const TypeRecord*> all(kMemTest);
    FindDerivedClasses(&s_AbstractMiddle, all, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], &s_AbstractMiddle);
    EXPECT_EQ(all[1], &s_Alpha);
    EXPECT_EQ(all[2], &s_Zeta);
    dynamic_array<const TypeRecord*> concrete(kMemTest);
    FindDerivedClasses(&s_AbstractMiddle, concrete, 1);
    ASSERT_EQ(concrete.size(), 2u);
    EXPECT_EQ(concrete[0], &s_Alpha);
}

TEST_F(TypeRegistryTest, ADuplicateClassIDIsReportedOnceAndTheLaterClassOwnsIt)
{
    static TypeRecord s_Intruder = ORVIX_UNREGISTERED_TYPE_RECORD;
    LogMessageRecorder recorder;
    RegisterTestClass(s_Intruder, "Intruder", kTestLeafClassID, TestThing::GetClassType(),
                      &ProduceObjectOfClass<TestLeaf>);
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "ClassID 9002 (Intruder) conflicts with that of another class (TestLeaf). Please resolve the conflict.");
    EXPECT_EQ(messages[0].mode, 0x8011u);
    EXPECT_EQ(FindTypeByPersistentTypeID(kTestLeafClassID), &s_Intruder);
    EXPECT_EQ(FindTypeByName("TestLeaf", 0), TestLeaf::GetClassType()) << "the name map keeps both names";
}

TEST_F(TypeRegistryTest, AnUnownedClassIDGetsOnePlaceholderSharedByAllThreads)
{
    EXPECT_EQ(FindTypeByPersistentTypeID(55555), nullptr);
    const TypeRecord* seen[8] = {};
    std::thread threads[8];
    for (int i = 0; i < 8; ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = GetOrCreateTypeForPersistentTypeID(55555); });
    for (std::thread& thread : threads)
        thread.join();
    for (const TypeRecord* record : seen)
        EXPECT_EQ(record, seen[0]);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_STREQ(seen[0]->className, "[UNREGISTERED]");
    EXPECT_EQ(seen[0]->persistentTypeID, 55555);
    EXPECT_EQ(seen[0]->size, -1);
    EXPECT_EQ(seen[0]->typeIndex, kNoTypeIndex);
    EXPECT_EQ(seen[0]->factory, nullptr);
    EXPECT_NE(GetOrCreateTypeForPersistentTypeID(55556), seen[0]);
}

TEST_F(TypeRegistryTest, CallbacksRunInClassIDOrderAndCleanUpInReverse)
{
    static std::string order;
    order.clear();
    static TypeRecord s_A = ORVIX_UNREGISTERED_TYPE_RECORD;
    static TypeRecord s_B = ORVIX_UNREGISTERED_TYPE_RECORD;
    TypeRegistrationDescriptor b = {};
    b.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    b.init.className = "CallbackB";
    b.init.persistentTypeID = 9301;
    b.type = &s_B;
    b.initializeCallback = [] { order += "b"; };
    b.cleanupCallback = [] { order += "B"; };
    TypeRegistrationDescriptor a = b;
    a.init.className = "CallbackA";
    a.init.persistentTypeID = 9300;
    a.type = &s_A;
    a.initializeCallback = [] { order += "a"; };
    a.postInitializeCallback = [] { order += "p"; };
    a.cleanupCallback = [] { order += "A"; };
    RegisterType(b);
    RegisterType(a);
    GetTypeRegistry()->CallInitializeCallbacks();
    GetTypeRegistry()->CallPostInitializeCallbacks();
    GetTypeRegistry()->CallCleanupCallbacks();
    EXPECT_EQ(order, "abpBA");
}

TEST_F(TypeRegistryTest, FullNamesCarryTheNamespaceWhenItIsSet)
{
    TypeRecord record = ORVIX_UNREGISTERED_TYPE_RECORD;
    record.className = "Component";
    record.classNamespace = "Orvix";
    EXPECT_EQ(TypeRecord::GetFullName(record), "Orvix::Component");
    record.classNamespace = "";
    EXPECT_EQ(TypeRecord::GetFullName(record), "Component");
    record.classNamespace = nullptr;
    EXPECT_EQ(TypeRecord::GetFullName(record), "Component");
}

// Registered again, as a second start in one process does, the attribute
// stays one entry: indexing still ends and sets the class's bit.
TEST_F(TypeRegistryTest, AttributesSetTheBitsOfTheClassesThatListThem)
{
    static TypeAttributeRegistration s_Attribute;
    static const int s_Identity = 0;
    RegisterTypeAttribute(s_Attribute, &s_Identity);
    RegisterTypeAttribute(s_Attribute, &s_Identity);
    static const TypeAttributeEntry s_Entries[] = {{&s_Identity, nullptr}};
    static TypeRecord s_Marked = ORVIX_UNREGISTERED_TYPE_RECORD;
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.className = "Marked";
    descriptor.init.persistentTypeID = 9400;
    descriptor.init.base = Object::GetClassType();
    descriptor.init.attributes = s_Entries;
    descriptor.init.attributeCount = 1;
    descriptor.type = &s_Marked;
    RegisterType(descriptor);
    GetTypeRegistry()->InitializeAllTypes();
    EXPECT_TRUE(s_Attribute.HasType(s_Marked.typeIndex));
    EXPECT_FALSE(s_Attribute.HasType(TestThing::GetClassType()->typeIndex));
}

void RegisterTooManyClassesAndIndex()
{
    LogCapture::SendLogToStandardError();
    static TypeRecord s_Many[1100];
    for (int i = 0; i < 1100; ++i)
    {
        s_Many[i] = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
        RegisterTestClass(s_Many[i], "Many", 20000 + i, Object::GetClassType(), nullptr);
    }
    GetTypeRegistry()->InitializeAllTypes();
    std::exit(0);
}

TEST_F(TypeRegistryTest, MoreClassesThanTheTypeTableStopStartUpWithAMessage)
{
    EXPECT_EXIT(RegisterTooManyClassesAndIndex(), ::testing::ExitedWithCode(1), "the type table holds 1024");
}

int FailingInit(sem_t*, int, unsigned int)
{
    errno = ENOSYS;
    return -1;
}
int PassDestroy(sem_t*)
{
    return 0;
}
int PassWait(sem_t*)
{
    return 0;
}
int PassPost(sem_t*)
{
    return 0;
}

TEST(TypeRegistryLockTest, ASemaphoreFailureIsLoggedAndTheLockGoesOn)
{
    const SemaphorePlatformCalls failing = {&FailingInit, &PassDestroy, &PassWait, &PassPost};
    LogMessageRecorder recorder;
    const SemaphorePlatformCalls* previous = SetSemaphorePlatformCalls(&failing);
    {
        TypeRegistryLock lock;
        lock.ReadLock();
        lock.ReadUnlock();
        lock.WriteLock();
        lock.WriteUnlock();
    }
    SetSemaphorePlatformCalls(previous);
    EXPECT_GE(recorder.CountContaining("Failed to open a semaphore ("), 1u);
}

TEST(TypeRegistryLockTest, WritersExcludeReadersAndEachOther)
{
    TypeRegistryLock lock;
    int shared = 0;
    std::thread threads[6];
    for (int t = 0; t < 6; ++t)
    {
        threads[t] = std::thread([&, t] {
            for (int i = 0; i < 2000; ++i)
            {
                if (t % 2 == 0)
                {
                    lock.WriteLock();
                    shared += 1;
                    lock.WriteUnlock();
                }
                else
                {
                    lock.ReadLock();
                    volatile int seen = shared;
                    (void)seen;
                    lock.ReadUnlock();
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared, 6000);
}
} // namespace
} // namespace orvix::test
