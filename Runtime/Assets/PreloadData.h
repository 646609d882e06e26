#pragma once
// The serialized list of what must be loaded before a scene or the global
// game managers can be used: the objects to preload, in load order, and the
// names of the asset bundles they come from. The unused-asset collection does
// not follow its references, so the list keeps nothing alive.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/SharedConstString.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectTypes.h"

class PreloadData : public NamedObject
{
public:
    static constexpr int32_t kPersistentTypeID = 150;

    PreloadData(MemoryLabel label, ObjectCreationMode mode);
    ~PreloadData() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // True: the collection of unused assets keeps nothing on this list's account.
    bool SkipsReferenceScan() const { return true; }

    // Sizes out to the list and copies its instance IDs (out's storage is
    // replaced when it is borrowed and too small).
    void GetAssets(dynamic_array<InstanceID>& out) const;
    void AddAsset(InstanceID id) { m_Assets.push_back(PPtr<Object>(id)); }
    // Read by the scene load, which hands them to the asset-bundle registry.
    const dynamic_array<SharedConstString>& GetDependencies() const { return m_Dependencies; }
    void AddDependency(const char* name);

private:
    void ReleaseDependencies();

    dynamic_array<PPtr<Object>> m_Assets;
    dynamic_array<SharedConstString> m_Dependencies;
};

// Class "PreloadData" of module "Core", based on NamedObject.
void RegisterPreloadDataClass();

// After a loaded scene has been integrated: the delayed calls that wait for
// the end of scene loading.
void FinishSceneIntegration();
