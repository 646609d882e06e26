#pragma once
// The materials of the built-in blits, each made on first use from its
// built-in shader and kept until the runtime clean-up drops them. Main thread
// only.
class Material;

enum BuiltinBlitMaterial
{
    kBlitCopy,
    kBlitTexArraySlice,
    kBlitCopyDepth,
    kBlitConvertTexture,
    kBlitToDepth,
    kBlitToDepthMSAA,
    kBlitTexArraySliceToDepth,
    kBlitTexArraySliceToDepthMSAA,
    kBuiltinBlitMaterialCount
};

// The shader a blit material is made from; null for a kind outside the table.
const char* GetBuiltinBlitShaderName(int kind);
// Null when the shader is not found, the kind is outside the table or the
// material class is not registered; asked again on the next call then.
Material* GetBuiltinBlitMaterial(int kind);
// The slot as it is, without making the material.
Material* GetCachedBuiltinBlitMaterial(int kind);
// The clean-up entry: every slot becomes empty.
void ClearBuiltinBlitMaterials(void* userData);
