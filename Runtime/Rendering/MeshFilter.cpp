#include "Runtime/Rendering/MeshFilter.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

MessageDescriptor kOnMeshFilterChangedMessage;

namespace
{
TypeRecord s_MeshFilterType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kMeshFilterClassID = 33;

// Defined before main; indexed with every other message at start-up.
const bool g_MeshFilterMessagesCreated = [] {
    MessageDescriptor::Init(kOnMeshFilterChangedMessage, "OnMeshFilterChanged", 0, nullptr, nullptr);
    return true;
}();

void SendMeshFilterChanged(Component& filter)
{
    MessageData data;
    filter.SendMessage(kOnMeshFilterChangedMessage, data);
}
} // namespace

MeshFilter::MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

MeshFilter::~MeshFilter() = default;

const TypeRecord* MeshFilter::GetType() const
{
    return &s_MeshFilterType;
}

const TypeRecord* MeshFilter::GetClassType()
{
    return &s_MeshFilterType;
}

void MeshFilter::AwakeAfterLoad(int32_t mode)
{
    Component::AwakeAfterLoad(mode);
    SyncMeshRenderer(false);
}

void MeshFilter::WillRemoveFromGameObject()
{
    if (m_GameObject == nullptr)
        return;
    MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>();
    if (renderer != nullptr && renderer->GetSharedMesh() != 0)
        renderer->SetSharedMesh(0);
    SendMeshFilterChanged(*this);
}

void MeshFilter::SetSharedMesh(InstanceID mesh)
{
    m_Mesh.SetInstanceID(mesh);
    SyncMeshRenderer(true);
}

void MeshFilter::SyncMeshRenderer(bool forced)
{
    if (m_GameObject == nullptr)
        return;
    MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>();
    if (renderer != nullptr && (forced || renderer->GetSharedMesh() != m_Mesh.GetInstanceID()))
        renderer->SetSharedMesh(m_Mesh.GetInstanceID());
    SendMeshFilterChanged(*this);
}

void MeshFilter::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
void MeshFilter::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
void MeshFilter::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
void MeshFilter::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
void MeshFilter::VirtualTransfer(SafeReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

namespace
{
void InitializeMeshFilterClass()
{
    RegisterRenamedSerializedField("MeshFilter", "m_LodMesh", "m_Mesh");
}
} // namespace

void RegisterMeshFilterClass()
{
    RegisterConcreteClass(s_MeshFilterType, "MeshFilter", "Core", kMeshFilterClassID, Component::GetClassType(),
                          static_cast<int32_t>(sizeof(MeshFilter)), &ProduceObjectOfClass<MeshFilter>,
                          &InitializeMeshFilterClass);
}
