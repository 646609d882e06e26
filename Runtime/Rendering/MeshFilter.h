#pragma once
// The component that names the mesh a GameObject shows. It only stores the
// mesh's instance ID and keeps the MeshRenderer of its GameObject in step,
// telling the other components through "OnMeshFilterChanged".
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectLookup.h"

class Mesh;
struct MessageDescriptor;

extern MessageDescriptor kOnMeshFilterChangedMessage;

class MeshFilter : public Component
{
public:
    MeshFilter(MemoryLabel label, ObjectCreationMode mode);
    ~MeshFilter() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void AwakeAfterLoad(int32_t mode) override;
    void WillRemoveFromGameObject() override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // Stores the mesh (0 = none) and hands it to the renderer, always.
    void SetSharedMesh(InstanceID mesh);
    InstanceID GetSharedMesh() const { return m_Mesh.GetInstanceID(); }
    // Hands the mesh to the MeshRenderer (forced, or only when the renderer
    // holds another) and sends "OnMeshFilterChanged".
    void SyncMeshRenderer(bool forced);

private:
    PPtr<Mesh> m_Mesh;
};

void RegisterMeshFilterClass();
