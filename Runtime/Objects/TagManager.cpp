#include "Runtime/Objects/TagManager.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_TagManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;

const EngineString& EmptyName()
{
    static const EngineString empty;
    return empty;
}

const char kUnknownLayer[] = "<unknown layer>";
const char kDefaultLayerName[] = "Default";

struct BuiltinTag
{
    uint32_t id;
    const char* name;
};
// In registration order.
const BuiltinTag kBuiltinTags[] = {{0, "Untagged"},   {1, "Respawn"},        {2, "Finish"}, {3, "EditorOnly"},
                                   {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}};

struct BuiltinLayer
{
    int32_t index;
    const char* name;
};
const BuiltinLayer kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};

// Layers 0-7 are built in; stored settings name only the others.
constexpr int32_t kFirstUserLayer = 8;
constexpr int32_t kTagManagerVersion = 2;

// Whether the field just transferred was in the stored data; the stream
// reader has every field of the current layout.
template<class Visitor> bool WasFieldPresent(const Visitor& transfer)
{
    if constexpr (std::is_same_v<Visitor, SafeReadTransfer>)
        return transfer.DidReadLastProperty();
    else
        return true;
}

template<class Visitor> bool IsVersionOneData(const Visitor& transfer)
{
    if constexpr (std::is_same_v<Visitor, SafeReadTransfer>)
        return transfer.StoredVersionEquals(1);
    else
        return false;
}

void FormatVersionOneLayerField(int32_t index, char* buffer, size_t size)
{
    std::snprintf(buffer, size, index < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", index);
}
} // namespace

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_SortingLayers(kMemDynamicArray)
{
    Reset();
}

TagManager::~TagManager() = default;

const TypeRecord* TagManager::GetClassType()
{
    return &s_TagManagerType;
}

const TypeRecord* TagManager::GetType() const
{
    return &s_TagManagerType;
}

void TagManager::ClearTables()
{
    m_TagIDsByName.clear();
    m_TagNamesByID.clear();
    m_LayerIndexesByName.clear();
    for (EngineString& name : m_LayerNames)
        name = EngineString(kMemString);
    m_SortingLayers.clear();
}

void TagManager::Reset()
{
    ClearTables();
    m_SortingLayers.push_back(SortingLayerEntry(kDefaultLayerName, 0));
    m_DefaultSortingLayerIndex = 0;
    for (const BuiltinTag& tag : kBuiltinTags)
        RegisterDefaultTag(tag.id, EngineString(tag.name));
    for (const BuiltinLayer& layer : kBuiltinLayers)
        RegisterDefaultLayer(layer.index, EngineString(layer.name));
}

void TagManager::LogDuplicate(const char* prefix, const EngineString& name) const
{
    // The name is text, never a format: a "%" in it is printed as it is.
    EngineString message(prefix);
    message.append(name);
    message.append(" already registered");
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID(), 0, 0);
}

void TagManager::RegisterDefaultTag(uint32_t id, const EngineString& name)
{
    const bool nameIsNew = m_TagIDsByName.emplace(name, static_cast<int32_t>(id)).second;
    if (!nameIsNew && !name.empty())
        LogDuplicate("Default GameObject Tag: ", name);
    const bool idIsNew = m_TagNamesByID.emplace(id, name).second;
    if (!idIsNew)
        LogDuplicate("Default GameObject Tag for name: ", name);
}

void TagManager::RegisterDefaultLayer(int32_t index, const EngineString& name)
{
    if (index < 0 || index >= kLayerCount)
        return;
    const bool nameIsNew = m_LayerIndexesByName.emplace(name, index).second;
    if (!nameIsNew && !name.empty())
        LogDuplicate("Default GameObject BitMask: ", name);
    if (m_LayerNames[index].empty())
        m_LayerNames[index] = name;
    else
        LogDuplicate("Default GameObject BitMask for name: ", name);
}

const EngineString& TagManager::TagToString(uint32_t id) const
{
    const auto found = m_TagNamesByID.find(id);
    return found != m_TagNamesByID.end() ? found->second : EmptyName();
}

int32_t TagManager::StringToTag(const EngineString& name) const
{
    const auto found = m_TagIDsByName.find(name);
    return found != m_TagIDsByName.end() ? found->second : -1;
}

const EngineString& TagManager::LayerToName(int32_t index) const
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kLayerCount))
    {
        LogMessage("Layer index out of bounds", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return EmptyName();
    }
    return m_LayerNames[index];
}

int32_t TagManager::NameToLayer(const EngineString& name) const
{
    const auto found = m_LayerIndexesByName.find(name);
    return found != m_LayerIndexesByName.end() ? found->second : -1;
}

EngineString TagManager::GetSortingLayerName(int32_t index) const
{
    if (index < 0 || index >= GetSortingLayerCount())
        return EngineString(kUnknownLayer);
    return m_SortingLayers[index].name;
}

EngineString TagManager::GetSortingLayerNameFromValue(int32_t value) const
{
    return GetSortingLayerName(value + m_DefaultSortingLayerIndex);
}

EngineString TagManager::GetSortingLayerNameFromUniqueID(uint32_t id) const
{
    if (id == 0)
        return EngineString(kDefaultLayerName);
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == id)
            return entry.name;
    }
    return EngineString(kUnknownLayer);
}

uint32_t TagManager::GetSortingLayerUniqueID(int32_t index) const
{
    // Callers walk the count; an index outside it answers "Default".
    if (index < 0 || index >= GetSortingLayerCount())
        return 0;
    return m_SortingLayers[index].uniqueID;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const
{
    const int32_t index = value + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= GetSortingLayerCount())
        return 0;
    return m_SortingLayers[index].uniqueID;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const EngineString& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.name == name)
            return entry.uniqueID;
    }
    return 0;
}

int32_t TagManager::GetSortingLayerIndexFromValue(int32_t value) const
{
    const int32_t index = value + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= GetSortingLayerCount())
        return 0;
    return index;
}

int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t id) const
{
    if (id == 0)
        return 0;
    for (int32_t i = 0; i < GetSortingLayerCount(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == id)
            return i - m_DefaultSortingLayerIndex;
    }
    return 0;
}

int32_t TagManager::GetSortingLayerValueFromName(const EngineString& name) const
{
    if (name.empty())
        return 0;
    for (int32_t i = 0; i < GetSortingLayerCount(); ++i)
    {
        if (m_SortingLayers[i].name == name)
            return i - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t id) const
{
    if (id == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == id)
            return true;
    }
    return false;
}

void TagManager::RegisterStoredTags(const dynamic_array<EngineString>& names)
{
    for (size_t i = 0; i < names.size(); ++i)
        RegisterDefaultTag(kFirstUserTag + static_cast<uint32_t>(i), names[i]);
}

void TagManager::RegisterStoredLayers(const dynamic_array<EngineString>& names)
{
    const int32_t count = names.size() < size_t(kLayerCount) ? static_cast<int32_t>(names.size()) : kLayerCount;
    for (int32_t i = kFirstUserLayer; i < count; ++i)
        RegisterDefaultLayer(i, names[i]);
}

void TagManager::CollectUserTags(dynamic_array<EngineString>& out, bool skipEmpty) const
{
    for (auto it = m_TagNamesByID.lower_bound(kFirstUserTag); it != m_TagNamesByID.end() && it->first <= kLastUserTag;
         ++it)
    {
        if (skipEmpty && it->second.empty())
            continue;
        out.push_back(it->second);
    }
}

void TagManager::SetStoredSortingLayers(const dynamic_array<SortingLayerEntry>& layers)
{
    m_SortingLayers.clear();
    for (const SortingLayerEntry& entry : layers)
        m_SortingLayers.push_back(entry);
    FinishSortingLayers();
}

void TagManager::FinishSortingLayers()
{
    int32_t defaultIndex = -1;
    for (int32_t i = 0; i < GetSortingLayerCount(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            defaultIndex = i;
            break;
        }
    }
    if (defaultIndex < 0)
    {
        // "Default" goes in front of the stored layers.
        dynamic_array<SortingLayerEntry> stored(kMemTempAlloc);
        for (const SortingLayerEntry& entry : m_SortingLayers)
            stored.push_back(entry);
        m_SortingLayers.clear();
        m_SortingLayers.push_back(SortingLayerEntry(kDefaultLayerName, 0));
        for (const SortingLayerEntry& entry : stored)
            m_SortingLayers.push_back(entry);
        defaultIndex = 0;
    }
    m_DefaultSortingLayerIndex = defaultIndex;
}

template<class Visitor> void TagManager::TransferWrite(Visitor& transfer)
{
    Object::Transfer(transfer);
    transfer.SetVersion(kTagManagerVersion);
    dynamic_array<EngineString> tags(kMemTempAlloc);
    CollectUserTags(tags, transfer.HasFlag(kReadWriteFromSerializedFile));
    transfer.Transfer(tags, "tags");
    dynamic_array<EngineString> layers(kMemTempAlloc);
    for (const EngineString& name : m_LayerNames)
        layers.push_back(name);
    transfer.Transfer(layers, "layers");
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
}

template<class Visitor> void TagManager::TransferRead(Visitor& transfer)
{
    Object::Transfer(transfer);
    transfer.SetVersion(kTagManagerVersion);
    Reset();

    dynamic_array<EngineString> tags(kMemTempAlloc);
    transfer.Transfer(tags, "tags");
    if (WasFieldPresent(transfer))
        RegisterStoredTags(tags);

    if (IsVersionOneData(transfer))
    {
        char field[32];
        for (int32_t i = 0; i < kLayerCount; ++i)
        {
            FormatVersionOneLayerField(i, field, sizeof field);
            EngineString name(kMemString);
            transfer.Transfer(name, field);
            if (WasFieldPresent(transfer) && i >= kFirstUserLayer)
                RegisterDefaultLayer(i, name);
        }
    }
    else
    {
        dynamic_array<EngineString> layers(kMemTempAlloc);
        for (const EngineString& name : m_LayerNames)
            layers.push_back(name);
        transfer.Transfer(layers, "layers");
        if (WasFieldPresent(transfer))
            RegisterStoredLayers(layers);
    }

    dynamic_array<SortingLayerEntry> sortingLayers(kMemTempAlloc);
    for (const SortingLayerEntry& entry : m_SortingLayers)
        sortingLayers.push_back(entry);
    transfer.Transfer(sortingLayers, "m_SortingLayers");

    // Data refused as corrupt leaves the built-in tables, never a part of it.
    if (transfer.GetCachedReader().IsOutOfBounds())
    {
        Reset();
        return;
    }
    SetStoredSortingLayers(sortingLayers);
}

void TagManager::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    TransferWrite(transfer);
}

void TagManager::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    TransferWrite(transfer);
}

void TagManager::VirtualTransfer(BinaryReadTransfer& transfer)
{
    TransferRead(transfer);
}

void TagManager::VirtualTransfer(SafeReadTransfer& transfer)
{
    TransferRead(transfer);
}

void TagManager::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    // The tables hold names only: nothing to remap.
    Object::Transfer(transfer);
}

void RegisterTagManagerClass()
{
    RegisterConcreteClass(s_TagManagerType, "TagManager", "Core", 78, GlobalGameManager::GetClassType(),
                          sizeof(TagManager), &ProduceObjectOfClass<TagManager>);
}

TagManager* GetTagManager()
{
    Object* manager = GetGameManagerByIndex(kTagManager);
    if (manager == nullptr || !manager->IsDerivedFrom(&s_TagManagerType))
        return nullptr;
    return static_cast<TagManager*>(manager);
}

int32_t GetSortingLayerCount()
{
    const TagManager* manager = GetTagManager();
    return manager != nullptr ? manager->GetSortingLayerCount() : 0;
}

EngineString GetSortingLayerName(int32_t index)
{
    const TagManager* manager = GetTagManager();
    return manager != nullptr ? manager->GetSortingLayerName(index) : EngineString(kUnknownLayer);
}

EngineString GetSortingLayerNameFromValue(int32_t value)
{
    const TagManager* manager = GetTagManager();
    return manager != nullptr ? manager->GetSortingLayerNameFromValue(value) : EngineString(kUnknownLayer);
}

EngineString GetSortingLayerNameFromUniqueID(uint32_t id)
{
    const TagManager* manager = GetTagManager();
    if (manager == nullptr)
        return EngineString(id == 0 ? kDefaultLayerName : kUnknownLayer);
    return manager->GetSortingLayerNameFromUniqueID(id);
}

uint32_t GetSortingLayerUniqueID(int32_t index)
{
    const TagManager* manager = GetTagManager();
    return manager != nullptr ? manager->GetSortingLayerUniqueID(index) : 0;
}

uint32_t GetSortingLayerUniqueIDFromValue(int32_t value)
{
    const TagManager* manager = GetTagManager();
    return manager != nullptr ? manager->GetSortingLayerUniqueIDFromValue(value) : 0;
}

int32_t GetSortingLayerIndexFromValue(int32_t value)
{
    const TagManager* manager = GetTagManager();
    return manager != nullptr ? manager->GetSortingLayerIndexFromValue(value) : 0;
}

int32_t GetSortingLayerValueFromName(const EngineString& name)
{
    const TagManager* manager = GetTagManager();
    return manager != nullptr ? manager->GetSortingLayerValueFromName(name) : 0;
}
