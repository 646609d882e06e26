#pragma once
// The renderer that draws the mesh its GameObject's MeshFilter names. The
// filter writes the mesh reference; the renderer never reads the filter.
#include "Runtime/Rendering/Renderer.h"

class MeshRenderer : public Renderer
{
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void SetSharedMesh(InstanceID mesh) { m_SharedMeshID = mesh; }
    InstanceID GetSharedMesh() const { return m_SharedMeshID; }

private:
    // Handed over by the MeshFilter; not serialized.
    InstanceID m_SharedMeshID;
};

void RegisterMeshRendererClass();
