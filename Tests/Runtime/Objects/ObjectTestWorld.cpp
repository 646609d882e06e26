#include "Tests/Runtime/Objects/ObjectTestWorld.h"

#include <algorithm>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/EventList.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PersistentStoreCalls.h"

namespace orvix::test
{
namespace
{
TypeRecord s_TestThing = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_TestLeaf = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_TestAsset = ORVIX_UNREGISTERED_TYPE_RECORD;
} // namespace

std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

const TypeRecord* TestThing::GetType() const
{
    return &s_TestThing;
}
const TypeRecord* TestThing::GetClassType()
{
    return &s_TestThing;
}
void TestThing::CleanupBeforeDestroy()
{
    EventLog().push_back("cleanup");
}
const TypeRecord* TestLeaf::GetType() const
{
    return &s_TestLeaf;
}
const TypeRecord* TestLeaf::GetClassType()
{
    return &s_TestLeaf;
}
const TypeRecord* TestAsset::GetType() const
{
    return &s_TestAsset;
}
const TypeRecord* TestAsset::GetClassType()
{
    return &s_TestAsset;
}

void RegisterTestClass(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base,
                       ObjectFactory factory)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = classID;
    descriptor.init.size = 64;
    descriptor.init.isAbstract = factory == nullptr ? 1 : 0;
    descriptor.type = &record;
    RegisterType(descriptor);
}

void ObjectWorldTest::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterNonObjectTypes();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    RegisterTestClass(s_TestThing, "TestThing", kTestThingClassID, EditorExtension::GetClassType(),
                      &ProduceObjectOfClass<TestThing>);
    RegisterTestClass(s_TestLeaf, "TestLeaf", kTestLeafClassID, &s_TestThing, &ProduceObjectOfClass<TestLeaf>);
    RegisterTestClass(s_TestAsset, "TestAsset", kTestAssetClassID, NamedObject::GetClassType(),
                      &ProduceObjectOfClass<TestAsset>);
    RegisterMoreClasses();
    GetTypeRegistry()->InitializeAllTypes();
    EventLog().clear();
}

void ObjectWorldTest::TearDown()
{
    SetPersistentStoreCalls(nullptr);
    SetGameManagerByIndex(kMonoManager, nullptr);
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), left, false);
    for (Object* object : left)
        DestroySingleObject(object);
    GetMessageHandlerRegistry().Clear();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    // A registry set up by the test indexed the process's messages; the next
    // test finds them as static initialisation left them, before any start-up.
    if (MessageList* messages = GetMessageList())
    {
        for (MessageDescriptor* message : *messages)
            message->messageIndex = -1;
    }
}

ScopedFreeRecord* g_FreeRecord = nullptr;

ScopedFreeRecord::ScopedFreeRecord()
{
    g_FreeRecord = this;
}

ScopedFreeRecord::~ScopedFreeRecord()
{
    g_FreeRecord = nullptr;
}

int32_t ScopedFreeRecord::LabelOf(const void* block) const
{
    for (const auto& freed : frees)
    {
        if (freed.first == block)
            return freed.second;
    }
    return -1;
}
} // namespace orvix::test

// The free path of the engine, recorded while a ScopedFreeRecord is alive.
extern "C"
{
    void __real__Z10FreeMemoryPv11MemoryLabel(void* ptr, MemoryLabel label);
    void __wrap__Z10FreeMemoryPv11MemoryLabel(void* ptr, MemoryLabel label)
    {
        if (orvix::test::g_FreeRecord != nullptr && ptr != nullptr)
            orvix::test::g_FreeRecord->frees.emplace_back(ptr, label);
        __real__Z10FreeMemoryPv11MemoryLabel(ptr, label);
    }
}
