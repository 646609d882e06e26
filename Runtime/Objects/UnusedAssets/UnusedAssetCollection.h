#pragma once
// The collection of unused assets: a mark-and-sweep pass over the loaded
// engine objects that destroys every object no root reaches through object
// references. It runs on the main thread while the loading queue integrates
// its unload operation, and no other thread creates or destroys objects then.
#include "Runtime/Objects/ObjectTypes.h"

class Object;
struct MarkingState;
struct TypeRecord;
template<typename T> class dynamic_array;

// One full pass, with its two report lines.
void UnloadUnusedAssets(bool includeManaged);

// The player carries no memory profiler: logs that and does nothing else.
void CalculateAllObjectReferences();

// Classes above the object layer enumerate their references directly for
// objects of exactly their class, instead of through their reference transfer.
// A null marker removes the class's entry; false when the table is full.
using UnloadReferenceMarker = void (*)(Object& object, MarkingState& marker);
bool SetUnloadReferenceMarker(const TypeRecord* exactType, UnloadReferenceMarker marker);

// The asset-bundle registry installs what it keeps alive: it appends the
// instance IDs of its active bundles' objects. Null: none.
using AssetBundleKeepAliveCollector = void (*)(dynamic_array<InstanceID>& out);
void SetAssetBundleKeepAliveCollector(AssetBundleKeepAliveCollector collector);
