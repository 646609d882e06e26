#include "Tests/Runtime/Objects/Resources/ResourceManagerTestWorld.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace orvix::test
{
namespace
{
TypeRecord s_StandInScript = ORVIX_UNREGISTERED_TYPE_RECORD;

Object* DoubleFindLive(InstanceID id)
{
    auto& live = ResourceManagerTest::Access().live;
    const auto found = live.find(id);
    return found != live.end() ? found->second : nullptr;
}
const TypeRecord* DoubleRecordedType(InstanceID id)
{
    auto& recorded = ResourceManagerTest::Access().recorded;
    const auto found = recorded.find(id);
    return found != recorded.end() ? found->second : nullptr;
}
Object* DoubleLoad(InstanceID id)
{
    auto& access = ResourceManagerTest::Access();
    access.loads.push_back(id);
    const TypeRecord* type = DoubleRecordedType(id);
    if (type == nullptr)
        return nullptr;
    Object* object = ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal);
    access.live[id] = object;
    return object;
}
const ResourceObjectAccess kAccessDouble = {&DoubleFindLive, &DoubleRecordedType, &DoubleLoad};
} // namespace

const TypeRecord* StandInScript::GetType() const
{
    return &s_StandInScript;
}
const TypeRecord* StandInScript::GetClassType()
{
    return &s_StandInScript;
}

StoredBytes& StoredBytes::Int32(int32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    return *this;
}

StoredBytes& StoredBytes::Int64(int64_t value)
{
    for (int i = 0; i < 8; ++i)
        m_Bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return *this;
}

StoredBytes& StoredBytes::Text(const std::string& text)
{
    Int32(static_cast<int32_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

std::vector<uint8_t> WriteStoredTables(const StoredTables& tables)
{
    StoredBytes out;
    out.Int32(static_cast<int32_t>(tables.container.size()));
    for (const auto& entry : tables.container)
        out.Text(entry.first).Reference(entry.second);
    out.Int32(static_cast<int32_t>(tables.dependents.size()));
    for (const auto& entry : tables.dependents)
    {
        out.Reference(entry.first).Int32(static_cast<int32_t>(entry.second.size()));
        for (int32_t id : entry.second)
            out.Reference(id);
    }
    return out.Bytes();
}

void ResourceManagerTest::RegisterMoreClasses()
{
    RegisterGameManagerClasses();
    RegisterResourceManagerClass();
    RegisterTestClass(s_StandInScript, "MonoScript", 115, NamedObject::GetClassType(),
                      &ProduceObjectOfClass<StandInScript>);
}

void ResourceManagerTest::SetUp()
{
    ObjectWorldTest::SetUp();
    Access() = AccessDouble();
    FillManagerContextTypes();
    manager = Produce();
    ASSERT_NE(manager, nullptr);
    SetGameManagerByIndex(kResourceManager, manager);
}

void ResourceManagerTest::TearDown()
{
    SetResourceObjectAccess(nullptr);
    SetGameManagerByIndex(kResourceManager, nullptr);
    ObjectWorldTest::TearDown();
}

ResourceManager* ResourceManagerTest::Produce()
{
    return static_cast<ResourceManager*>(ProduceObject(ResourceManager::GetClassType(), ResourceManager::GetClassType(),
                                                       0, kMemBaseObject, kObjectCreateNormal));
}

ResourceManagerTest::AccessDouble& ResourceManagerTest::Access()
{
    static AccessDouble access;
    return access;
}

void ResourceManagerTest::UseAccessDouble()
{
    SetResourceObjectAccess(&kAccessDouble);
}

std::vector<uint8_t> ResourceManagerTest::Write(ResourceManager& source, uint32_t flags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter store(bytes);
    BinaryWriteTransfer writer(flags);
    writer.GetCachedWriter().InitWrite(store);
    source.VirtualTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ResourceManagerTest::Read(ResourceManager& target, Reader reader, const std::vector<uint8_t>& stored,
                               uint32_t flags, const TypeTree* tree)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t b : stored)
        bytes.push_back(b);
    MemoryCacheReader cache(bytes);
    if (reader == kStreamReader)
    {
        BinaryReadTransfer transfer(flags, kMemBaseObject);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        target.VirtualTransfer(transfer);
        const bool inside = !transfer.GetCachedReader().IsOutOfBounds();
        transfer.GetCachedReader().End();
        return inside;
    }
    TypeTree own;
    if (tree == nullptr)
    {
        TypeTreeBuildTransfer builder(own, 0, nullptr, 0);
        builder.BeginField("Base", "ResourceManager", nullptr, 0);
        target.VirtualTransfer(builder);
        builder.EndField();
        tree = &own;
    }
    SafeReadTransfer transfer;
    transfer.Init(tree->Root(), 0, bytes.size(), flags, kMemBaseObject).InitRead(cache, 0, bytes.size());
    transfer.BeginField("Base", "ResourceManager", nullptr, true);
    target.VirtualTransfer(transfer);
    transfer.EndField();
    const bool inside = !transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().End();
    return inside;
}

std::vector<std::pair<std::string, int32_t>> ResourceManagerTest::Entries(ResourceManager::Range range)
{
    std::vector<std::pair<std::string, int32_t>> out;
    for (auto it = range.first; it != range.second; ++it)
        out.emplace_back(std::string(it->first.c_str(), it->first.size()), it->second.GetInstanceID());
    return out;
}

std::vector<std::pair<std::string, int32_t>> ResourceManagerTest::Entries(const ResourceManager& source)
{
    return Entries(source.GetAllEntries());
}

std::vector<std::pair<int32_t, std::vector<int32_t>>> ResourceManagerTest::Dependents(const ResourceManager& source)
{
    std::vector<std::pair<int32_t, std::vector<int32_t>>> out;
    for (const ResourceManager_Dependency& entry : source.GetDependentAssets())
    {
        std::vector<int32_t> ids;
        for (const PPtr<Object>& dependency : entry.m_Dependencies)
            ids.push_back(dependency.GetInstanceID());
        out.emplace_back(entry.m_Object.GetInstanceID(), ids);
    }
    return out;
}
} // namespace orvix::test
