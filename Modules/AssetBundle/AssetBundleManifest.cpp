#include "Modules/AssetBundle/AssetBundleManifest.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <type_traits>
#include <utility>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_AssetBundleManifestType = ORVIX_UNREGISTERED_TYPE_RECORD;

constexpr uint32_t kWarningLogFlag = 0x200;

// The stored form of a name entry: read into a plain string first.
struct StoredNameEntry
{
    StoredNameEntry() = default;
    explicit StoredNameEntry(MemoryLabel) {}

    int32_t first = 0;
    EngineString second{kMemString};

    static const char* GetTypeString() { return "pair"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Unsigned bytes from the first; a prefix sorts first.
bool NameLess(const EngineString& a, const EngineString& b)
{
    const size_t common = std::min(a.size(), b.size());
    const int order = common != 0 ? std::memcmp(a.c_str(), b.c_str(), common) : 0;
    return order != 0 ? order < 0 : a.size() < b.size();
}

void SortNames(EngineStringVector& names)
{
    std::sort(names.begin(), names.end(), NameLess);
}

EngineString NormalisedName(const EngineString& name)
{
    EngineString copy(name.c_str(), name.size(), kMemTempAlloc);
    char* text = copy.GetMutableData();
    for (size_t i = 0; i < copy.size(); ++i)
    {
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        else if (text[i] == '\\')
            text[i] = '/';
    }
    return copy;
}

// First entry whose key is not less than index.
template<class Entry> size_t LowerBound(const dynamic_array<Entry>& table, int32_t index)
{
    const Entry* found = std::lower_bound(table.begin(), table.end(), index,
                                          [](const Entry& entry, int32_t key) { return entry.first < key; });
    return static_cast<size_t>(found - table.begin());
}

// Inserts a default entry at its sorted place when the key is missing; null
// only when the table could not grow.
template<class Entry> Entry* LookupWithInsertion(dynamic_array<Entry>& table, int32_t index)
{
    const size_t at = LowerBound(table, index);
    if (at < table.size() && table[at].first == index)
        return &table[at];
    Entry fresh;
    fresh.first = index;
    if (!table.push_back(fresh))
        return nullptr;
    std::rotate(table.begin() + at, table.end() - 1, table.end());
    return &table[at];
}

// Depth first; an index already reached is not walked again, so cycles end.
void Collect(const AssetBundleManifest& manifest, int32_t index, std::set<int32_t>& reached)
{
    dynamic_array<std::pair<int32_t, size_t>> stack(kMemTempAlloc);
    stack.push_back({index, 0});
    while (!stack.empty())
    {
        std::pair<int32_t, size_t>& top = stack[stack.size() - 1];
        const AssetBundleInfo* info = manifest.FindInfo(top.first);
        if (info == nullptr || top.second >= info->AssetBundleDependencies.size())
        {
            stack.pop_back();
            continue;
        }
        const int32_t dependency = info->AssetBundleDependencies[top.second++];
        if (reached.insert(dependency).second)
            stack.push_back({dependency, 0});
    }
}
} // namespace

AssetBundleInfo::AssetBundleInfo(const AssetBundleInfo& other) : AssetBundleHash(other.AssetBundleHash)
{
    AssetBundleDependencies.reserve(other.AssetBundleDependencies.size());
    for (int32_t dependency : other.AssetBundleDependencies)
        AssetBundleDependencies.push_back(dependency);
}

AssetBundleInfo& AssetBundleInfo::operator=(const AssetBundleInfo& other)
{
    if (this == &other)
        return *this;
    AssetBundleHash = other.AssetBundleHash;
    AssetBundleDependencies.clear();
    AssetBundleDependencies.reserve(other.AssetBundleDependencies.size());
    for (int32_t dependency : other.AssetBundleDependencies)
        AssetBundleDependencies.push_back(dependency);
    return *this;
}

AssetBundleManifest::AssetBundleManifest(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_AssetBundleInfos(label), m_AssetBundleNames(label), m_AssetBundlesWithVariant(label)
{
    SetHideFlags(kAssetBundleManifestHideFlags);
}

AssetBundleManifest::~AssetBundleManifest()
{
    m_AssetBundleInfos.FreeStorage();
    for (AssetBundleNameEntry& entry : m_AssetBundleNames)
        entry.second.Release();
    m_AssetBundleNames.FreeStorage();
    m_AssetBundlesWithVariant.FreeStorage();
}

const TypeRecord* AssetBundleManifest::GetClassType()
{
    return &s_AssetBundleManifestType;
}

const TypeRecord* AssetBundleManifest::GetType() const
{
    return &s_AssetBundleManifestType;
}

int32_t AssetBundleManifest::GetAssetBundleIndex(const EngineString& name) const
{
    const EngineString wanted = NormalisedName(name);
    for (const AssetBundleNameEntry& entry : m_AssetBundleNames)
    {
        if (std::strcmp(entry.second.c_str(), wanted.c_str()) == 0)
            return entry.first;
    }
    return -1;
}

const char* AssetBundleManifest::NameOf(int32_t index)
{
    AssetBundleNameEntry* entry = LookupWithInsertion(m_AssetBundleNames, index);
    return entry != nullptr ? entry->second.c_str() : "";
}

AssetBundleInfo* AssetBundleManifest::InfoOf(int32_t index)
{
    AssetBundleInfoEntry* entry = LookupWithInsertion(m_AssetBundleInfos, index);
    return entry != nullptr ? &entry->second : nullptr;
}

const AssetBundleInfo* AssetBundleManifest::FindInfo(int32_t index) const
{
    const size_t at = LowerBound(m_AssetBundleInfos, index);
    return at < m_AssetBundleInfos.size() && m_AssetBundleInfos[at].first == index ? &m_AssetBundleInfos[at].second
                                                                                   : nullptr;
}

void AssetBundleManifest::GetAllAssetBundles(EngineStringVector& out) const
{
    out.clear();
    out.reserve(m_AssetBundleNames.size());
    for (const AssetBundleNameEntry& entry : m_AssetBundleNames)
        out.emplace_back(entry.second.c_str());
    SortNames(out);
}

void AssetBundleManifest::GetAllAssetBundlesWithVariant(EngineStringVector& out)
{
    out.clear();
    for (size_t i = 0; i < m_AssetBundlesWithVariant.size(); ++i)
        out.emplace_back(NameOf(m_AssetBundlesWithVariant[i]));
    SortNames(out);
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const EngineString& name)
{
    const int32_t index = GetAssetBundleIndex(name);
    if (index == -1)
    {
        const EngineString message =
            PrintfToString("AssetBundle with name \"%s\" doesn't exist in the AssetBundleManifest.", name.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kWarningLogFlag, 0, 0, 0);
        return Hash128();
    }
    const AssetBundleInfo* info = InfoOf(index);
    return info != nullptr ? info->AssetBundleHash : Hash128();
}

void AssetBundleManifest::GetDirectDependencies(const EngineString& name, EngineStringVector& out)
{
    out.clear();
    const int32_t index = GetAssetBundleIndex(name);
    if (index == -1)
        return;
    const AssetBundleInfo* info = InfoOf(index);
    if (info == nullptr)
        return;
    for (int32_t dependency : info->AssetBundleDependencies)
        out.emplace_back(NameOf(dependency));
    SortNames(out);
}

void AssetBundleManifest::GetAllDependencies(const EngineString& name, EngineStringVector& out)
{
    out.clear();
    const int32_t index = GetAssetBundleIndex(name);
    if (index == -1)
        return;
    std::set<int32_t> reached;
    Collect(*this, index, reached);
    reached.erase(index);
    for (int32_t dependency : reached)
        out.emplace_back(NameOf(dependency));
    SortNames(out);
}

void AssetBundleManifest::SetAssetBundleName(int32_t index, const char* name)
{
    AssetBundleNameEntry* entry = LookupWithInsertion(m_AssetBundleNames, index);
    if (entry != nullptr)
        entry->second.SetTextWithLabel(name != nullptr ? name : "", kMemString);
}

void AssetBundleManifest::SetAssetBundleInfo(int32_t index, const Hash128& hash, const int32_t* dependencies,
                                             size_t count)
{
    AssetBundleInfo* info = InfoOf(index);
    if (info == nullptr)
        return;
    info->AssetBundleHash = hash;
    info->AssetBundleDependencies.clear();
    info->AssetBundleDependencies.reserve(count);
    for (size_t i = 0; i < count; ++i)
        info->AssetBundleDependencies.push_back(dependencies[i]);
}

template<class Visitor> void AssetBundleManifest::TransferTables(Visitor& transfer)
{
    // Names go through plain strings; the stored order is kept, not re-sorted.
    dynamic_array<StoredNameEntry> names(kMemTempAlloc);
    names.reserve(m_AssetBundleNames.size());
    for (const AssetBundleNameEntry& entry : m_AssetBundleNames)
    {
        StoredNameEntry stored;
        stored.first = entry.first;
        stored.second = EngineString::Reference(entry.second.c_str());
        names.push_back(stored);
    }
    transfer.TransferContainer(names, "AssetBundleNames", "map");
    transfer.TransferContainer(m_AssetBundlesWithVariant, "AssetBundlesWithVariant", "set");
    transfer.TransferContainer(m_AssetBundleInfos, "AssetBundleInfos", "map");
    if constexpr (std::is_same_v<Visitor, BinaryReadTransfer> || std::is_same_v<Visitor, SafeReadTransfer>)
    {
        while (m_AssetBundleNames.size() > names.size())
        {
            m_AssetBundleNames[m_AssetBundleNames.size() - 1].second.Release();
            m_AssetBundleNames.pop_back();
        }
        while (m_AssetBundleNames.size() < names.size())
        {
            if (!m_AssetBundleNames.push_back(AssetBundleNameEntry()))
                break;
        }
        for (size_t i = 0; i < m_AssetBundleNames.size(); ++i)
        {
            m_AssetBundleNames[i].first = names[i].first;
            m_AssetBundleNames[i].second.SetTextWithLabel(names[i].second.c_str(), kMemString);
        }
    }
}

void AssetBundleManifest::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferTables(transfer);
}

void AssetBundleManifest::VirtualTransfer(BinaryReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferTables(transfer);
}

void AssetBundleManifest::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    // The manifest holds no references.
    NamedObject::VirtualTransfer(transfer);
}

void AssetBundleManifest::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferTables(transfer);
}

void AssetBundleManifest::VirtualTransfer(SafeReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferTables(transfer);
}

void RegisterAssetBundleManifestClass()
{
    RegisterConcreteClass(s_AssetBundleManifestType, "AssetBundleManifest", "Core", kAssetBundleManifestClassID,
                          NamedObject::GetClassType(), static_cast<int32_t>(sizeof(AssetBundleManifest)),
                          &ProduceObjectOfClass<AssetBundleManifest>);
}
