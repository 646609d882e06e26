#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/FastPropertyName.h"

namespace
{
const char* const kVectorNames[] = {
    "orvix_LightColor0", "orvix_LightColor1", "orvix_LightColor2",
    "orvix_LightColor3", "orvix_LightColor4", "orvix_LightColor5",
    "orvix_LightColor6", "orvix_LightColor7", "orvix_LightPosition0",
    "orvix_LightPosition1", "orvix_LightPosition2", "orvix_LightPosition3",
    "orvix_LightPosition4", "orvix_LightPosition5", "orvix_LightPosition6",
    "orvix_LightPosition7", "orvix_SpotDirection0", "orvix_SpotDirection1",
    "orvix_SpotDirection2", "orvix_SpotDirection3", "orvix_SpotDirection4",
    "orvix_SpotDirection5", "orvix_SpotDirection6", "orvix_SpotDirection7",
    "orvix_LightAtten0", "orvix_LightAtten1", "orvix_LightAtten2",
    "orvix_LightAtten3", "orvix_LightAtten4", "orvix_LightAtten5",
    "orvix_LightAtten6", "orvix_LightAtten7", "orvix_VertexLightParams",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "orvix_WorldTransformParams", "_ProjectionParams",
    "_ScreenParams", "_ZBufferParams", "orvix_OrthoParams",
    "_LightPositionRange", "_LightProjectionParams", "orvix_Ambient",
    "orvix_LightmapFade", "orvix_OcclusionMaskSelector", "orvix_ProbesOcclusion",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
    "_ShadowOffsets3", "_LightShadowData", "orvix_LightShadowBias",
    "_LightSplitsNear", "_LightSplitsFar", "orvix_ShadowSplitSpheres0",
    "orvix_ShadowSplitSpheres1", "orvix_ShadowSplitSpheres2", "orvix_ShadowSplitSpheres3",
    "orvix_ShadowSplitSqRadii", "orvix_ShadowCascadeScales", "orvix_ShadowFadeCenterAndType",
    "orvix_ShadowColor", "orvix_LODFade", "orvix_LightmapST",
    "orvix_DynamicLightmapST", "orvix_SHAr", "orvix_SHAg",
    "orvix_SHAb", "orvix_SHBr", "orvix_SHBg",
    "orvix_SHBb", "orvix_SHC", "_Time",
    "_SinTime", "_CosTime", "_PiTime",
    "orvix_DeltaTime", "orvix_4LightPosX0", "orvix_4LightPosY0",
    "orvix_4LightPosZ0", "orvix_4LightAtten0", "orvix_FogStart",
    "orvix_FogEnd", "orvix_FogDensity", "orvix_FogColor",
    "orvix_FogParams", "orvix_CameraWorldClipPlanes0", "orvix_CameraWorldClipPlanes1",
    "orvix_CameraWorldClipPlanes2", "orvix_CameraWorldClipPlanes3", "orvix_CameraWorldClipPlanes4",
    "orvix_CameraWorldClipPlanes5", "orvix_AmbientSky", "orvix_AmbientEquator",
    "orvix_AmbientGround", "orvix_IndirectSpecColor", "orvix_SpecCube0_HDR",
    "orvix_SpecCube0_BoxMax", "orvix_SpecCube0_BoxMin", "orvix_SpecCube0_ProbePosition",
    "orvix_SpecCube1_HDR", "orvix_SpecCube1_BoxMax", "orvix_SpecCube1_BoxMin",
    "orvix_SpecCube1_ProbePosition", "orvix_BillboardNormal", "orvix_BillboardTangent",
    "orvix_BillboardCameraParams", "orvix_ProbeVolumeMin", "orvix_ProbeVolumeSizeInv",
    "orvix_ProbeVolumeParams", "orvix_StereoEyeIndex", "orvix_LightIndicesOffsetAndCount",
    "orvix_4LightIndices0", "orvix_4LightIndices1", "orvix_MotionVectorsParams",
};

const char* const kMatrixNames[] = {
    "glstate_matrix_projection", "orvix_MatrixV", "orvix_MatrixInvV",
    "orvix_MatrixVP", "orvix_WorldToCamera", "orvix_CameraToWorld",
    "orvix_WorldToShadow0", "orvix_WorldToShadow1", "orvix_WorldToShadow2",
    "orvix_WorldToShadow3", "orvix_LightmapMatrix", "orvix_Projector",
    "orvix_ProjectorDistance", "orvix_ProjectorClip", "orvix_GUIClipTextureMatrix",
    "orvix_WorldToLight", "orvix_CameraProjection", "orvix_CameraInvProjection",
    "orvix_ProbeVolumeWorldToObject", "orvix_MatrixPreviousM", "orvix_MatrixPreviousVP",
    "orvix_MatrixNonJitteredVP",
};

const char* const kTextureNames[] = {
    "white", "black", "red",
    "gray", "grey", "grayscaleRamp",
    "greyscaleRamp", "bump", "blackCube",
    "lightmap", "orvix_Lightmap", "orvix_LightmapInd",
    "orvix_ShadowMask", "orvix_DynamicLightmap", "orvix_DynamicDirectionality",
    "orvix_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D",
    "orvix_RandomRotation16", "orvix_NHxRoughness", "orvix_SpecCube0",
    "orvix_SpecCube1", "orvix_ProbeVolumeSH",
};

const char* const kProgramMatrixNames[] = {"orvix_ObjectToWorld",       "orvix_WorldToObject", "orvix_MatrixV",
                                           "orvix_MatrixInvV",          "glstate_matrix_projection",
                                           "orvix_MatrixVP"};

static_assert(std::size(kVectorNames) == kBuiltinVectorCount && std::size(kMatrixNames) == kBuiltinMatrixCount &&
              std::size(kTextureNames) == kBuiltinTextureCount && std::size(kProgramMatrixNames) == kProgramMatrixKindCount);

struct NameAndId
{
    const char* name;
    int32_t id;
};

struct ArrayName
{
    const char* name;
    int32_t first;
    uint16_t size;
};

const NameAndId kProgramMatrixAliases[] = {{"_Object2World", 0}, {"_World2Object", 1}};

const NameAndId kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},       {"glstate_light1_diffuse", 1},       {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},       {"glstate_light0_position", 8},      {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},     {"glstate_light3_position", 11},     {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},  {"glstate_light2_attenuation", 26},  {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};

const ArrayName kVectorArrays[] = {
    {"orvix_LightColor", 0, 8},      {"orvix_LightPosition", 8, 8},       {"orvix_SpotDirection", 16, 8},
    {"orvix_LightAtten", 24, 8},     {"_ShadowOffsets", 48, 4},           {"orvix_ShadowSplitSpheres", 56, 4},
    {"orvix_CameraWorldClipPlanes", 88, 6},
};

const NameAndId kMatrixAliases[] = {
    {"_World2Shadow", 6},        {"_World2Shadow0", 6},       {"_World2Shadow1", 7},     {"_World2Shadow2", 8},
    {"_World2Shadow3", 9},       {"orvix_World2Shadow", 6},   {"orvix_World2Shadow0", 6}, {"orvix_World2Shadow1", 7},
    {"orvix_World2Shadow2", 8},  {"orvix_World2Shadow3", 9},  {"_WorldToCamera", 4},     {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15},     {"_Projector", 11},        {"_ProjectorDistance", 12},
    {"_ProjectorClip", 13},
};

const ArrayName kMatrixArrays[] = {{"orvix_WorldToShadow", 6, 4}};

using NameTable = dynamic_array<NameAndId>;
using SizeTable = dynamic_array<uint16_t>;

struct NameTables
{
    NameTables()
        : programMatrices(kMemDynamicArray), vectors(kMemDynamicArray), vectorSizes(kMemDynamicArray),
          matrices(kMemDynamicArray), matrixSizes(kMemDynamicArray), textures(kMemDynamicArray)
    {
    }
    NameTable programMatrices;
    NameTable vectors;
    SizeTable vectorSizes;
    NameTable matrices;
    SizeTable matrixSizes;
    NameTable textures;
};

// Built and destroyed on the main thread; read-only in between.
NameTables* gTables = nullptr;

bool NameLess(const NameAndId& entry, const char* name)
{
    return std::strcmp(entry.name, name) < 0;
}

void Sort(NameTable& table)
{
    std::sort(table.begin(), table.end(),
              [](const NameAndId& a, const NameAndId& b) { return std::strcmp(a.name, b.name) < 0; });
}

template<size_t N> void AppendNames(NameTable& table, const char* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        table.push_back(NameAndId{names[i], static_cast<int32_t>(i)});
}

template<size_t N> void AppendAliases(NameTable& table, const NameAndId (&aliases)[N])
{
    for (const NameAndId& alias : aliases)
        table.push_back(alias);
}

void FillSizes(SizeTable& sizes, size_t count)
{
    if (!sizes.ResizeInitialized(count, true))
        return;
    for (size_t i = 0; i < count; ++i)
        sizes[i] = 1;
}

template<size_t N> void AppendArrays(NameTable& table, SizeTable& sizes, const ArrayName (&arrays)[N])
{
    for (const ArrayName& array : arrays)
    {
        table.push_back(NameAndId{array.name, array.first});
        if (static_cast<size_t>(array.first) < sizes.size())
            sizes[array.first] = array.size;
    }
}

bool Find(const NameTable& table, const char* name, int32_t* id)
{
    if (name == nullptr)
        return false;
    const NameAndId* found = std::lower_bound(table.begin(), table.end(), name, NameLess);
    if (found == table.end() || std::strcmp(found->name, name) != 0)
        return false;
    if (id != nullptr)
        *id = found->id;
    return true;
}

// Without the tables (before Create) every lookup misses.
const NameTables* Tables()
{
    return gTables;
}

template<size_t N> const char* NameOf(const char* const (&names)[N], int32_t id)
{
    return static_cast<uint32_t>(id) < N ? names[id] : "<noninit>";
}

int ArraySize(const SizeTable* sizes, int32_t id)
{
    // Out-of-range identifiers answer 1, like every identifier outside an array.
    if (sizes == nullptr || static_cast<uint32_t>(id) >= sizes->size())
        return 1;
    return (*sizes)[id];
}
} // namespace

namespace
{
const BuiltinPropertyNameLookups kPropertyNameLookups = {
    {&FindBuiltinVector, &FindBuiltinMatrix, &FindBuiltinTexture},
    {&GetBuiltinVectorName, &GetBuiltinMatrixName, &GetBuiltinTextureName},
};

// The property-name service starts with the built-in names in place, before
// any name is registered, and drops them last.
void StartPropertyNames(void*)
{
    BuiltinParamNames::Create();
}
void StopPropertyNames(void*)
{
    BuiltinParamNames::Destroy();
    CleanupFastPropertyNames();
}
RegisterRuntimeInitializeAndCleanup gPropertyNames(&StartPropertyNames, &StopPropertyNames, -100);
} // namespace

void BuiltinParamNames::Create()
{
    if (gTables != nullptr)
        return;
    NameTables* tables = new (kMemDynamicArray, 16, "", __LINE__) NameTables();
    if (tables == nullptr)
        return;

    AppendNames(tables->programMatrices, kProgramMatrixNames);
    AppendAliases(tables->programMatrices, kProgramMatrixAliases);
    Sort(tables->programMatrices);

    AppendNames(tables->vectors, kVectorNames);
    FillSizes(tables->vectorSizes, kBuiltinVectorCount);
    AppendAliases(tables->vectors, kVectorAliases);
    AppendArrays(tables->vectors, tables->vectorSizes, kVectorArrays);
    Sort(tables->vectors);

    AppendNames(tables->matrices, kMatrixNames);
    FillSizes(tables->matrixSizes, kBuiltinMatrixCount);
    AppendAliases(tables->matrices, kMatrixAliases);
    AppendArrays(tables->matrices, tables->matrixSizes, kMatrixArrays);
    Sort(tables->matrices);

    AppendNames(tables->textures, kTextureNames);
    Sort(tables->textures);
    gTables = tables;
    SetBuiltinPropertyNameLookups(&kPropertyNameLookups);
}

void BuiltinParamNames::Destroy()
{
    SetBuiltinPropertyNameLookups(nullptr);
    DeleteLabelled(gTables, kMemDynamicArray);
    gTables = nullptr;
}

const char* GetProgramMatrixName(int32_t id)
{
    return NameOf(kProgramMatrixNames, id);
}

const char* GetBuiltinVectorName(int32_t id)
{
    return NameOf(kVectorNames, id);
}

const char* GetBuiltinMatrixName(int32_t id)
{
    return NameOf(kMatrixNames, id);
}

const char* GetBuiltinTextureName(int32_t id)
{
    return NameOf(kTextureNames, id);
}

bool FindProgramMatrix(const char* name, int32_t* id)
{
    return Tables() != nullptr && Find(Tables()->programMatrices, name, id);
}

bool FindBuiltinVector(const char* name, int32_t* id)
{
    return Tables() != nullptr && Find(Tables()->vectors, name, id);
}

bool FindBuiltinMatrix(const char* name, int32_t* id)
{
    return Tables() != nullptr && Find(Tables()->matrices, name, id);
}

bool FindBuiltinTexture(const char* name, int32_t* id)
{
    return Tables() != nullptr && Find(Tables()->textures, name, id);
}

int GetBuiltinVectorArraySize(int32_t id)
{
    return ArraySize(Tables() != nullptr ? &Tables()->vectorSizes : nullptr, id);
}

int GetBuiltinMatrixArraySize(int32_t id)
{
    return ArraySize(Tables() != nullptr ? &Tables()->matrixSizes : nullptr, id);
}

bool IsBuiltinArrayName(const char* name)
{
    if (name == nullptr)
        return false;
    for (const ArrayName& array : kVectorArrays)
    {
        if (std::strcmp(array.name, name) == 0)
            return true;
    }
    return std::strcmp(kMatrixArrays[0].name, name) == 0;
}

BuiltinValueBlock::BuiltinValueBlock() : changed(0)
{
    for (Vector4f& vector : vectors)
        vector = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i)
        vectors[kBuiltinVectorLightPosition0 + i].x = 1.0f;
    for (Matrix4x4f& matrix : matrices)
        std::memset(matrix.GetPtr(), 0, sizeof(float) * 16);
    for (BuiltinTextureRecord& record : textures)
        record = BuiltinTextureRecord{0, 0, 1, 0, 0, -1};
}
