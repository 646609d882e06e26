#pragma once
// The shader parameters the engine feeds itself: their identifiers in four
// groups, the lookups between names and identifiers, and the block of
// current values each device keeps.

#include <cstdint>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

inline constexpr int kProgramMatrixKindCount = 6;
inline constexpr int kBuiltinVectorCount = 117;
inline constexpr int kBuiltinMatrixCount = 22;
inline constexpr int kBuiltinTextureCount = 23;

enum BuiltinVectorId : int32_t
{
    kBuiltinVectorLightColor0 = 0,
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorWorldSpaceLightPos0 = 34,
    // "_LightColor0": the main light's colour in forward rendering.
    kBuiltinVectorMainLightColor = 35,
    kBuiltinVectorProjectionParams = 38,
    kBuiltinVectorStereoEyeIndex = 112,
};

// The text of an identifier; "<noninit>" outside the group.
const char* GetProgramMatrixName(int32_t id);
const char* GetBuiltinVectorName(int32_t id);
const char* GetBuiltinMatrixName(int32_t id);
const char* GetBuiltinTextureName(int32_t id);

// Aliases and array names included; the identifier is left alone on a miss.
bool FindProgramMatrix(const char* name, int32_t* id = nullptr);
bool FindBuiltinVector(const char* name, int32_t* id = nullptr);
bool FindBuiltinMatrix(const char* name, int32_t* id = nullptr);
bool FindBuiltinTexture(const char* name, int32_t* id = nullptr);

// The element count of an array starting at the identifier, else 1.
int GetBuiltinVectorArraySize(int32_t id);
int GetBuiltinMatrixArraySize(int32_t id);
bool IsBuiltinArrayName(const char* name);

class BuiltinParamNames
{
public:
    // Once, before any shader property name is made; again does nothing.
    static void Create();
    static void Destroy();
};

struct BuiltinTextureRecord
{
    int32_t textureID;
    int32_t boundDimension;
    // 1: any dimension.
    int32_t requiredDimension;
    int32_t reserved0;
    int32_t reserved1;
    int32_t reserved2;
};

struct BuiltinValueBlock
{
    BuiltinValueBlock();

    // Every writer of a value sets it.
    uint8_t changed;
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureRecord textures[kBuiltinTextureCount];
};
