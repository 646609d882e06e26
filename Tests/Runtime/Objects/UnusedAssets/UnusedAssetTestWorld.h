#pragma once
// The game-object test world with the script component and stand-ins of the
// engine classes the collection treats by name or by attribute: a texture
// and a resource container whose references are not scanned, a material, a
// renderer, an asset bundle and a game manager, each holding plain object
// references that its reference transfer reports.
#include <functional>
#include <type_traits>
#include <vector>

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"

namespace orvix::test
{
enum StandInKind
{
    kStandInTexture,   // "Texture2D", not scanned
    kStandInMaterial,  // "Material"
    kStandInBundle,    // "AssetBundle", not scanned
    kStandInResources, // "ResourceManager", not scanned
    kStandInManager,   // a game manager of a late slot
    kStandInKindCount,
};

class ReferencingAsset : public NamedObject
{
public:
    ReferencingAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    bool IsExemptFromUnload() const override { return exempt; }

    std::vector<PPtr<Object>> references;
    bool exempt = false;
};

template<int Kind> class StandInAsset : public ReferencingAsset
{
public:
    StandInAsset(MemoryLabel label, ObjectCreationMode mode) : ReferencingAsset(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Type; }
    static const TypeRecord* GetClassType() { return &s_Type; }
    static inline TypeRecord s_Type = ORVIX_UNREGISTERED_TYPE_RECORD;
};

using TextureStandIn = StandInAsset<kStandInTexture>;
using MaterialStandIn = StandInAsset<kStandInMaterial>;
using BundleStandIn = StandInAsset<kStandInBundle>;
using ResourcesStandIn = StandInAsset<kStandInResources>;
using ManagerStandIn = StandInAsset<kStandInManager>;

// A mesh renderer's place: its materials are object references.
class RendererStandIn : public Component
{
public:
    RendererStandIn(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;

    std::vector<PPtr<Object>> materials;
    // Runs while the collection scans the renderer.
    std::function<void()> onScan;
};

class UnusedAssetWorldTest : public GameObjectWorldTest
{
protected:
    void RegisterMoreClasses() override;
    void TearDown() override;

    template<typename T> T& NewObject(const char* name = "")
    {
        Object* object = ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
        if constexpr (std::is_base_of_v<NamedObject, T>)
            object->SetName(name);
        return *static_cast<T*>(object);
    }
    // An ID stays valid after its object is destroyed; the object may not.
    static bool IsAlive(InstanceID id) { return FindInObjectRegistry(id) != nullptr; }
    // Sets a manager slot that TearDown empties again.
    void SetManager(int32_t index, Object* manager);

private:
    std::vector<int32_t> m_ManagerSlots;
};
} // namespace orvix::test
