#pragma once
// The project's name tables: tags (a name per tag ID), the 32 layers and the
// ordered sorting layers. Built-in entries come first; the stored settings
// add user entries; at run time the tables are only read.
#include <cstdint>
#include <map>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"
#include "Runtime/Objects/SortingLayerEntry.h"

inline constexpr int32_t kLayerCount = 32;
inline constexpr uint32_t kFirstUserTag = 20000;
inline constexpr uint32_t kLastUserTag = 30000;

class TagManager : public GlobalGameManager
{
public:
    TagManager(MemoryLabel label, ObjectCreationMode mode);
    ~TagManager() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    // The built-in tables; also the first step of every read.
    void Reset() override;
    bool IsExemptFromUnload() const override { return true; }

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // The empty string for an ID that is not registered.
    const EngineString& TagToString(uint32_t id) const;
    // -1 for a name that is not registered.
    int32_t StringToTag(const EngineString& name) const;
    // The empty string, after an error, for an index outside 0-31.
    const EngineString& LayerToName(int32_t index) const;
    int32_t NameToLayer(const EngineString& name) const;

    // The first registration of a name and of an ID wins.
    void RegisterDefaultTag(uint32_t id, const EngineString& name);
    void RegisterDefaultLayer(int32_t index, const EngineString& name);

    int32_t GetSortingLayerCount() const { return static_cast<int32_t>(m_SortingLayers.size()); }
    EngineString GetSortingLayerName(int32_t index) const;
    EngineString GetSortingLayerNameFromValue(int32_t value) const;
    EngineString GetSortingLayerNameFromUniqueID(uint32_t id) const;
    uint32_t GetSortingLayerUniqueID(int32_t index) const;
    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromName(const EngineString& name) const;
    int32_t GetSortingLayerIndexFromValue(int32_t value) const;
    int32_t GetSortingLayerValueFromUniqueID(uint32_t id) const;
    int32_t GetSortingLayerValueFromName(const EngineString& name) const;
    bool IsSortingLayerUniqueIDValid(uint32_t id) const;
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }

private:
    template<class Visitor> void TransferWrite(Visitor& transfer);
    template<class Visitor> void TransferRead(Visitor& transfer);
    void RegisterStoredTags(const dynamic_array<EngineString>& names);
    void RegisterStoredLayers(const dynamic_array<EngineString>& names);
    void CollectUserTags(dynamic_array<EngineString>& out, bool skipEmpty) const;
    void SetStoredSortingLayers(const dynamic_array<SortingLayerEntry>& layers);
    void FinishSortingLayers();

    using TagIDsByName = std::map<EngineString, int32_t, std::less<EngineString>,
                                  GameManagerAllocator<std::pair<const EngineString, int32_t>, kMemString>>;
    using TagNamesByID = std::map<uint32_t, EngineString, std::less<uint32_t>,
                                  GameManagerAllocator<std::pair<const uint32_t, EngineString>, kMemString>>;

    void ClearTables();
    void LogDuplicate(const char* prefix, const EngineString& name) const;

    TagIDsByName m_TagIDsByName;
    TagNamesByID m_TagNamesByID;
    TagIDsByName m_LayerIndexesByName;
    EngineString m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

void RegisterTagManagerClass();
// The manager of manager-context slot 2, or null.
TagManager* GetTagManager();

// The sorting-layer queries of the loaded manager; without one, as for an
// empty list.
int32_t GetSortingLayerCount();
EngineString GetSortingLayerName(int32_t index);
EngineString GetSortingLayerNameFromValue(int32_t value);
EngineString GetSortingLayerNameFromUniqueID(uint32_t id);
uint32_t GetSortingLayerUniqueID(int32_t index);
uint32_t GetSortingLayerUniqueIDFromValue(int32_t value);
int32_t GetSortingLayerIndexFromValue(int32_t value);
int32_t GetSortingLayerValueFromName(const EngineString& name);
