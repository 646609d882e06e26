#include "Tests/Runtime/Objects/UnusedAssets/UnusedAssetTestWorld.h"

#include <cstring>

#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/UnusedAssets/NotScannedForUnloadAttribute.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"

namespace orvix::test
{
namespace
{
TypeRecord s_Renderer = ORVIX_UNREGISTERED_TYPE_RECORD;

void RegisterStandIn(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base,
                     ObjectFactory factory, bool notScanned)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = classID;
    descriptor.init.size = 64;
    if (notScanned)
    {
        descriptor.init.attributes = &NotScannedForUnloadAttribute::kEntry;
        descriptor.init.attributeCount = 1;
    }
    descriptor.type = &record;
    RegisterType(descriptor);
}
} // namespace

void ReferencingAsset::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    for (PPtr<Object>& reference : references)
        transfer.Transfer(reference, "m_Reference");
}

const TypeRecord* RendererStandIn::GetType() const
{
    return &s_Renderer;
}

const TypeRecord* RendererStandIn::GetClassType()
{
    return &s_Renderer;
}

void RendererStandIn::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    if (onScan)
        onScan();
    for (PPtr<Object>& material : materials)
        transfer.Transfer(material, "m_Materials");
}

void UnusedAssetWorldTest::RegisterMoreClasses()
{
    GameObjectWorldTest::RegisterMoreClasses();
    RegisterMonoBehaviourClass();
    // The set outlives each test's registry; indexing sets bits, never clears.
    TypeAttributeRegistration& notScanned = GetNotScannedForUnloadRegistration();
    std::memset(notScanned.bits, 0, sizeof(notScanned.bits));
    const TypeRecord* named = NamedObject::GetClassType();
    RegisterStandIn(TextureStandIn::s_Type, "Texture2D", 28, named, &ProduceObjectOfClass<TextureStandIn>, true);
    RegisterStandIn(MaterialStandIn::s_Type, "Material", 21, named, &ProduceObjectOfClass<MaterialStandIn>, false);
    RegisterStandIn(BundleStandIn::s_Type, "AssetBundle", 142, named, &ProduceObjectOfClass<BundleStandIn>, true);
    RegisterStandIn(ResourcesStandIn::s_Type, "ResourceManager", 147, named, &ProduceObjectOfClass<ResourcesStandIn>,
                    true);
    RegisterStandIn(ManagerStandIn::s_Type, "LateManager", 9301, named, &ProduceObjectOfClass<ManagerStandIn>, false);
    RegisterStandIn(s_Renderer, "MeshRenderer", 23, Component::GetClassType(), &ProduceObjectOfClass<RendererStandIn>,
                    false);
}

void UnusedAssetWorldTest::SetManager(int32_t index, Object* manager)
{
    SetGameManagerByIndex(index, manager);
    m_ManagerSlots.push_back(index);
}

void UnusedAssetWorldTest::TearDown()
{
    for (int32_t index : m_ManagerSlots)
        SetGameManagerByIndex(index, nullptr);
    GameObjectWorldTest::TearDown();
}
} // namespace orvix::test
