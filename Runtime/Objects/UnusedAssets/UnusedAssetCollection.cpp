#include "Runtime/Objects/UnusedAssets/UnusedAssetCollection.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/UnusedAssets/LiveObjectTable.h"
#include "Runtime/Objects/UnusedAssets/ManagedLiveness.h"
#include "Runtime/Objects/UnusedAssets/MarkingState.h"
#include "Runtime/Objects/UnusedAssets/NotScannedForUnloadAttribute.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetMarking.h"
#include "Runtime/Profiling/ProfilerTime.h"

namespace
{
constexpr size_t kMaxReferenceMarkers = 32;

struct ReferenceMarkerEntry
{
    const TypeRecord* type;
    UnloadReferenceMarker marker;
};

// Main thread only, like the pass that reads them.
ReferenceMarkerEntry g_ReferenceMarkers[kMaxReferenceMarkers] = {};
size_t g_ReferenceMarkerCount = 0;
AssetBundleKeepAliveCollector g_BundleKeepAlive = nullptr;

// The classes the pass treats by name; records of classes not registered in
// this process carry no type index and match nothing.
struct PassClasses
{
    const TypeRecord* gameObject;
    const TypeRecord* transform;
    const TypeRecord* monoBehaviour;
    const TypeRecord* component;
    const TypeRecord* assetBundle;
};

bool IsExactly(uint32_t typeIndex, const TypeRecord* type)
{
    return type != nullptr && type->typeIndex == typeIndex;
}

bool IsDerivedFrom(uint32_t typeIndex, const TypeRecord* type)
{
    return type != nullptr && typeIndex - type->typeIndex < type->descendantCount;
}

uint32_t EntryTypeIndex(const Object& object)
{
    const uint32_t cached = object.GetCachedTypeIndex();
    if (cached != kUnregisteredCachedTypeIndex)
        return cached;
    const TypeRecord* type = object.GetType();
    if (type == nullptr || type->typeIndex == kNoTypeIndex)
        return LiveObjectEntry::kTypeIndexMask; // an index no class has
    return type->typeIndex & LiveObjectEntry::kTypeIndexMask;
}

// The wrapper managed code may still hold: the strong handle's target, or a
// weak handle's target while the collector has not taken it.
ScriptingWrapper* LiveManagedWrapper(const Object& object)
{
    const ManagedHandle& handle = object.GetManagedHandle();
    if (handle.mode == kManagedHandleStrong && handle.target != nullptr)
        return handle.target;
    if (handle.handle == -1)
        return nullptr;
    return GetManagedHandleTarget(handle.handle);
}

bool IsScanned(uint32_t typeIndex)
{
    return !IsNotScannedForUnload(typeIndex);
}

// Roots found after the table is built go to the root queue, not the
// pending stack, and are processed with the roots of FindLiveObjects.
void MarkRoot(LiveObjectTable& table, InstanceID id)
{
    const int32_t position = table.FindPosition(id);
    if (position < 0)
        return;
    LiveObjectEntry& entry = table.GetEntries()[static_cast<size_t>(position)];
    if (entry.IsMarked())
        return;
    entry.SetMarked();
    if (IsScanned(entry.GetTypeIndex()))
        table.GetRootQueue().push_back(position);
}

void OnManagedObjects(void** objects, int32_t count, void* userData)
{
    MarkingState& state = *static_cast<MarkingState*>(userData);
    for (int32_t i = 0; i < count; ++i)
    {
        void* native = GetNativeObjectPointer(static_cast<ScriptingWrapper*>(objects[i]));
        if (native != nullptr)
            MarkInstanceIDReachable(static_cast<Object*>(native)->GetInstanceID(), state);
    }
}

// The runtime stops and restarts the world around its walk; the memory
// manager has nothing to do then but keeps the hooks.
void OnManagedWorldStopped()
{
    GetMemoryManager().OnUnloadUnusedAssetsBegin();
}

void OnManagedWorldStarted()
{
    GetMemoryManager().OnUnloadUnusedAssetsEnd();
}

class ObjectScanner
{
public:
    ObjectScanner(MarkingState& state, const PassClasses& classes, const ManagedLivenessFunctions* liveness)
        : m_State(state), m_Classes(classes), m_Liveness(liveness)
    {
        for (UnloadReferenceMarker& marker : m_MarkerByTypeIndex)
            marker = nullptr;
        for (size_t i = 0; i < g_ReferenceMarkerCount; ++i)
        {
            const uint32_t index = g_ReferenceMarkers[i].type->typeIndex;
            if (index < TypeTable::kCapacity)
                m_MarkerByTypeIndex[index] = g_ReferenceMarkers[i].marker;
        }
    }

    void Scan(const LiveObjectEntry& entry)
    {
        Object& object = *entry.object;
        const uint32_t typeIndex = entry.GetTypeIndex();
        // Run-time game objects, transforms and components are roots or
        // dropped, never candidates: only a persistent one's owner or
        // components can still be unmarked.
        if (IsExactly(typeIndex, m_Classes.gameObject))
        {
            if (entry.IsPersistent())
                static_cast<GameObject&>(object).MarkComponentsReachable(&MarkInstanceIDReachableThrough, &m_State);
            return;
        }
        if (IsExactly(typeIndex, m_Classes.transform))
        {
            Transform& transform = static_cast<Transform&>(object);
            if (entry.IsPersistent())
                transform.MarkGameObjectReachable(&MarkInstanceIDReachableThrough, &m_State);
            for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
                MarkObjectReachable(&transform.GetChild(i), m_State);
            MarkObjectReachable(transform.GetParent(), m_State);
            return;
        }
        if (m_Liveness != nullptr && IsExactly(typeIndex, m_Classes.monoBehaviour))
        {
            MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
            if (entry.IsPersistent())
                behaviour.MarkGameObjectReachable(&MarkInstanceIDReachableThrough, &m_State);
            // The script asset is no managed reference: the walk below never meets it.
            MarkInstanceIDReachable(behaviour.GetScriptInstanceID(), m_State);
            if (ScriptingWrapper* wrapper = LiveManagedWrapper(behaviour))
                m_Liveness->fromRoot(wrapper, m_State.livenessState);
            return;
        }
        if (typeIndex < TypeTable::kCapacity && m_MarkerByTypeIndex[typeIndex] != nullptr)
        {
            m_MarkerByTypeIndex[typeIndex](object, m_State);
            return;
        }
        object.VirtualTransfer(m_State.visitor);
    }

    void DrainPending()
    {
        dynamic_array<LiveObjectEntry>& entries = m_State.table->GetEntries();
        while (!m_State.pending.empty())
        {
            const int32_t position = m_State.pending.back();
            m_State.pending.pop_back();
            Scan(entries[static_cast<size_t>(position)]);
        }
    }

private:
    MarkingState& m_State;
    const PassClasses& m_Classes;
    const ManagedLivenessFunctions* m_Liveness;
    UnloadReferenceMarker m_MarkerByTypeIndex[TypeTable::kCapacity];
};

enum class Placement
{
    Drop,
    Root,
    Candidate,
};

Placement PlaceAsset(const LiveObjectEntry& entry, uint32_t typeIndex, const PassClasses& classes,
                     bool keepManagedWrappers)
{
    if (IsDerivedFrom(typeIndex, classes.assetBundle))
        return Placement::Drop;
    if (entry.IsDoNotUnload() || entry.object->IsExemptFromUnload())
        return Placement::Root;
    if (keepManagedWrappers && LiveManagedWrapper(*entry.object) != nullptr)
        return Placement::Root;
    return Placement::Candidate;
}

Placement PlaceEntry(const LiveObjectEntry& entry, const PassClasses& classes, bool keepManagedWrappers)
{
    const uint32_t typeIndex = entry.GetTypeIndex();
    if (!entry.IsPersistent())
    {
        if (IsExactly(typeIndex, classes.gameObject) || IsExactly(typeIndex, classes.transform))
            return Placement::Drop;
        if (IsExactly(typeIndex, classes.monoBehaviour))
        {
            if (static_cast<const MonoBehaviour*>(entry.object)->IsAttached())
                return Placement::Root;
            return PlaceAsset(entry, typeIndex, classes, keepManagedWrappers) == Placement::Root ? Placement::Root
                                                                                                 : Placement::Candidate;
        }
        if (IsDerivedFrom(typeIndex, classes.component))
            return Placement::Root;
    }
    return PlaceAsset(entry, typeIndex, classes, keepManagedWrappers);
}

void FindLiveObjects(LiveObjectTable& table, const ObjectRegistry& registry, const PassClasses& classes,
                     bool keepManagedWrappers)
{
    dynamic_array<LiveObjectEntry>& entries = table.GetEntries();
    entries.reserve(registry.GetCount());
    registry.ForEachEntry([&entries](InstanceID, Object* object) {
        if (object == nullptr)
            return;
        uint32_t bits = EntryTypeIndex(*object);
        if (object->IsPersistent())
            bits |= LiveObjectEntry::kPersistentBit;
        if ((object->GetHideFlags() & 32u) != 0)
            bits |= LiveObjectEntry::kDoNotUnloadBit;
        entries.push_back(LiveObjectEntry{object, bits});
    });

    table.GetRootQueue().reserve(entries.size());
    size_t position = 0;
    while (position < entries.size())
    {
        LiveObjectEntry& entry = entries[position];
        switch (PlaceEntry(entry, classes, keepManagedWrappers))
        {
        case Placement::Drop:
            // The moved-in last entry is examined next; queued roots lie
            // before this position and never move.
            table.DropEntry(position);
            continue;
        case Placement::Root:
            entry.SetMarked();
            if (IsScanned(entry.GetTypeIndex()))
                table.GetRootQueue().push_back(static_cast<int32_t>(position));
            break;
        case Placement::Candidate:
            break;
        }
        ++position;
    }
}

void MarkObjects(LiveObjectTable& table, const PassClasses& classes, const ManagedLivenessFunctions* liveness)
{
    // Every loaded manager and whatever the bundles keep stays, with its
    // references.
    for (int32_t index = 0; index < kManagerContextCount; ++index)
    {
        if (Object* manager = GetGameManagerByIndex(index))
            MarkRoot(table, manager->GetInstanceID());
    }
    if (g_BundleKeepAlive != nullptr)
    {
        dynamic_array<InstanceID> kept(kMemTempAlloc);
        g_BundleKeepAlive(kept);
        for (InstanceID id : kept)
            MarkRoot(table, id);
    }

    MarkingState state(table);
    state.pending.reserve(table.GetEntries().size());
    ObjectScanner scanner(state, classes, liveness);
    if (liveness != nullptr)
    {
        state.livenessState =
            liveness->begin(liveness->objectFilterClass, static_cast<uint32_t>(table.GetEntries().size()),
                            &OnManagedObjects, &state, &OnManagedWorldStarted, &OnManagedWorldStopped);
    }

    dynamic_array<int32_t>& roots = table.GetRootQueue();
    std::atomic<int32_t>& countdown = table.GetRootCountdown();
    // Release: a helper taking positions sees the queue as filled here.
    countdown.store(static_cast<int32_t>(roots.size()), std::memory_order_release);

    GetEngineCallbacks().collectUnusedAssetRoots.Invoke(state);
    if (liveness != nullptr)
        liveness->fromStatics(state.livenessState);

    for (;;)
    {
        // Acquire-release: each position is taken by exactly one caller.
        const int32_t remaining = countdown.fetch_sub(1, std::memory_order_acq_rel);
        if (remaining <= 0)
            break;
        scanner.Scan(table.GetEntries()[static_cast<size_t>(roots[static_cast<size_t>(remaining - 1)])]);
        scanner.DrainPending();
    }
    scanner.DrainPending();

    if (liveness != nullptr)
        liveness->end(state.livenessState);
}

double TicksToMilliseconds(uint64_t ticks)
{
    return static_cast<double>(TicksToNanoseconds(ticks)) / 1000000.0;
}
} // namespace

MarkingState::MarkingState(LiveObjectTable& liveObjects)
    : table(&liveObjects), pending(kMemDynamicArray), visitor(kVisitorFlags, false), remapper(*this)
{
    visitor.SetRemapper(&remapper);
}

int32_t MarkingRemapper::Remap(int32_t instanceID, TransferMetaFlags metaFlags)
{
    (void)metaFlags;
    MarkInstanceIDReachable(instanceID, m_State);
    return instanceID;
}

void MarkInstanceIDReachable(InstanceID id, MarkingState& marker)
{
    if (id == 0)
        return;
    LiveObjectTable& table = *marker.table;
    const int32_t position = table.FindPosition(id);
    if (position < 0)
        return;
    LiveObjectEntry& entry = table.GetEntries()[static_cast<size_t>(position)];
    if (entry.IsMarked())
        return;
    entry.SetMarked();
    if (IsScanned(entry.GetTypeIndex()))
        marker.pending.push_back(position);
}

void MarkObjectReachable(const Object* object, MarkingState& marker)
{
    if (object != nullptr)
        MarkInstanceIDReachable(object->GetInstanceID(), marker);
}

void MarkInstanceIDReachableThrough(void* marker, InstanceID id)
{
    MarkInstanceIDReachable(id, *static_cast<MarkingState*>(marker));
}

bool SetUnloadReferenceMarker(const TypeRecord* exactType, UnloadReferenceMarker marker)
{
    if (exactType == nullptr)
        return false;
    for (size_t i = 0; i < g_ReferenceMarkerCount; ++i)
    {
        if (g_ReferenceMarkers[i].type != exactType)
            continue;
        if (marker != nullptr)
        {
            g_ReferenceMarkers[i].marker = marker;
            return true;
        }
        g_ReferenceMarkers[i] = g_ReferenceMarkers[--g_ReferenceMarkerCount];
        return true;
    }
    if (marker == nullptr)
        return true;
    if (g_ReferenceMarkerCount == kMaxReferenceMarkers)
        return false;
    g_ReferenceMarkers[g_ReferenceMarkerCount++] = ReferenceMarkerEntry{exactType, marker};
    return true;
}

void SetAssetBundleKeepAliveCollector(AssetBundleKeepAliveCollector collector)
{
    g_BundleKeepAlive = collector;
}

void CalculateAllObjectReferences()
{
    LogMessage("Internal: CalculateAllObjectReferences is not implemented when memory profiler is disabled. Enable "
               "memory profiler for the build",
               0, "", __LINE__, kLogModeError, 0, 0, 0);
}

void UnloadUnusedAssets(bool includeManaged)
{
    ObjectRegistry* registry = GetObjectRegistry();
    if (registry == nullptr)
        return;

    const PassClasses classes = {GameObject::GetClassType(), Transform::GetClassType(), MonoBehaviour::GetClassType(),
                                 Component::GetClassType(), FindTypeByName("AssetBundle", 0)};
    const ManagedLivenessFunctions* liveness = includeManaged ? GetManagedLivenessFunctions() : nullptr;
    const bool keepManagedWrappers = includeManaged && liveness == nullptr;
    if (keepManagedWrappers)
        NoteManagedLivenessFallback();

    const uint64_t passStart = GetProfilerTicks();
    const int32_t countBefore = static_cast<int32_t>(registry->GetCount());
    LiveObjectTable table(kMemTempAlloc);
    table.SetIncludesManaged(includeManaged);
    FindLiveObjects(table, *registry, classes, keepManagedWrappers);
    const uint64_t foundLive = GetProfilerTicks();

    const bool mapped = table.BuildMapping();
    const uint64_t mappedAt = GetProfilerTicks();

    if (mapped)
        MarkObjects(table, classes, liveness);
    const uint64_t markedAt = GetProfilerTicks();

    if (static_cast<int32_t>(registry->GetCount()) != countBefore)
        LogMessage("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                   "crashes.",
                   0, "", __LINE__, kLogModeError, 0, 0, 0);

    if (mapped)
    {
        dynamic_array<InstanceID> unreached(kMemTempAlloc);
        unreached.reserve(table.GetEntries().size());
        for (const LiveObjectEntry& entry : table.GetEntries())
        {
            if (!entry.IsMarked())
                unreached.push_back(entry.object->GetInstanceID());
        }
        // Resolved through the instance-ID map alone: nothing loads here.
        DeleteObjectsByInstanceID(unreached.data(), unreached.size());
    }
    else
    {
        // Without the mapping nothing could be marked: destroy nothing.
        LogMessage("UnloadUnusedAssets: out of memory for the object mapping; nothing was unloaded.", 0, "", __LINE__,
                   kLogModeError, 0, 0, 0);
    }
    const uint64_t passEnd = GetProfilerTicks();

    const int32_t countNow = static_cast<int32_t>(registry->GetCount());
    LogPrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", countBefore - countNow,
              countNow);
    LogPrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f "
              "ms)\n\n",
              TicksToMilliseconds(passEnd - passStart), TicksToMilliseconds(foundLive - passStart),
              TicksToMilliseconds(mappedAt - foundLive), TicksToMilliseconds(markedAt - mappedAt),
              TicksToMilliseconds(passEnd - markedAt));
}
