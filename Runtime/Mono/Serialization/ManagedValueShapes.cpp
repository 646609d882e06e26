#include "Runtime/Mono/Serialization/ManagedValueShapes.h"

#include "Runtime/Mono/MonoApiTable.h"

namespace
{
constexpr uint32_t kCompound = 0x200000;

constexpr ManagedValueShape kVector2 = {"Vector2f", 8, kCompound, 0, nullptr, {}, false, false, 2,
                                        {{"x", "float", 0, 0}, {"y", "float", 1, 0}}};
constexpr ManagedValueShape kVector3 = {"Vector3f", 12, kCompound, 0, nullptr, {}, false, false, 3,
                                        {{"x", "float", 0, 0}, {"y", "float", 1, 0}, {"z", "float", 2, 0}}};
constexpr ManagedValueShape kVector4 = {
    "Vector4f", 16, kCompound, 0, nullptr, {}, false, false, 4,
    {{"x", "float", 0, 0}, {"y", "float", 1, 0}, {"z", "float", 2, 0}, {"w", "float", 3, 0}}};
constexpr ManagedValueShape kQuaternion = {
    "Quaternionf", 16, kCompound, 0, nullptr, {}, false, false, 4,
    {{"x", "float", 0, 0}, {"y", "float", 1, 0}, {"z", "float", 2, 0}, {"w", "float", 3, 0}}};
constexpr ManagedValueShape kColor = {
    "ColorRGBA", 16, kCompound, 0, nullptr, {}, false, false, 4,
    {{"r", "float", 0, 0}, {"g", "float", 1, 0}, {"b", "float", 2, 0}, {"a", "float", 3, 0}}};
constexpr ManagedValueShape kColor32 = {"ColorRGBA", 4, 0, 2, nullptr, {}, true, false, 1,
                                        {{"rgba", "unsigned int", 0, 1}}};
constexpr ManagedValueShape kRect = {
    "Rectf", 16, 0, 2, nullptr, {}, false, false, 4,
    {{"x", "float", 0, 0}, {"y", "float", 1, 0}, {"width", "float", 2, 0}, {"height", "float", 3, 0}}};
constexpr ManagedValueShape kVector2Int = {"int2_storage", 8, kCompound, 0, nullptr, {}, false, false, 2,
                                           {{"x", "int", 0, 0}, {"y", "int", 1, 0}}};
constexpr ManagedValueShape kVector3Int = {"int3_storage", 12, kCompound, 0, nullptr, {}, false, false, 3,
                                           {{"x", "int", 0, 0}, {"y", "int", 1, 0}, {"z", "int", 2, 0}}};
constexpr ManagedValueShape kRectInt = {
    "RectInt", 16, 0, 0, nullptr, {}, false, false, 4,
    {{"x", "int", 0, 0}, {"y", "int", 1, 0}, {"width", "int", 2, 0}, {"height", "int", 3, 0}}};
constexpr ManagedValueShape kBounds = {"AABB", 24, 0, 0, "Vector3f", {"m_Center", "m_Extent"}, false, false, 6,
                                       {{"x", "float", 0, 0},
                                        {"y", "float", 1, 0},
                                        {"z", "float", 2, 0},
                                        {"x", "float", 3, 0},
                                        {"y", "float", 4, 0},
                                        {"z", "float", 5, 0}}};
constexpr ManagedValueShape kBoundsInt = {"BoundsInt", 24, 0, 0, "int3_storage", {"m_Position", "m_Size"}, false,
                                          false, 6,
                                          {{"x", "int", 0, 0},
                                           {"y", "int", 1, 0},
                                           {"z", "int", 2, 0},
                                           {"x", "int", 3, 0},
                                           {"y", "int", 4, 0},
                                           {"z", "int", 5, 0}}};
// Stored row after row; held column after column ("e" row column at 4 column + row).
constexpr ManagedValueShape kMatrix4x4 = {"Matrix4x4f", 64, 0, 0, nullptr, {}, false, false, 16,
                                          {{"e00", "float", 0, 0},
                                           {"e01", "float", 4, 0},
                                           {"e02", "float", 8, 0},
                                           {"e03", "float", 12, 0},
                                           {"e10", "float", 1, 0},
                                           {"e11", "float", 5, 0},
                                           {"e12", "float", 9, 0},
                                           {"e13", "float", 13, 0},
                                           {"e20", "float", 2, 0},
                                           {"e21", "float", 6, 0},
                                           {"e22", "float", 10, 0},
                                           {"e23", "float", 14, 0},
                                           {"e30", "float", 3, 0},
                                           {"e31", "float", 7, 0},
                                           {"e32", "float", 11, 0},
                                           {"e33", "float", 15, 0}}};
constexpr ManagedValueShape kLayerMask = {"BitField", 4, 0, 2, nullptr, {}, false, false, 1,
                                          {{"m_Bits", "unsigned int", 0, 0x400001}}};
constexpr ManagedValueShape kPropertyName = {"string", 4, 0, 0, nullptr, {}, false, true, 1, {{"id", "int", 0, 0}}};

constexpr ManagedPrimitiveInfo kInt32 = {"int", 4, false};
constexpr ManagedPrimitiveInfo kUInt32 = {"unsigned int", 4, false};
constexpr ManagedPrimitiveInfo kInt64 = {"SInt64", 8, false};
constexpr ManagedPrimitiveInfo kUInt64 = {"UInt64", 8, false};
constexpr ManagedPrimitiveInfo kInt16 = {"SInt16", 2, false};
constexpr ManagedPrimitiveInfo kUInt16 = {"UInt16", 2, false};
constexpr ManagedPrimitiveInfo kSByte = {"SInt8", 1, false};
constexpr ManagedPrimitiveInfo kByte = {"UInt8", 1, false};
constexpr ManagedPrimitiveInfo kSingle = {"float", 4, true};
constexpr ManagedPrimitiveInfo kDouble = {"double", 8, true};
} // namespace

const ManagedValueShape* GetManagedValueShape(int32_t row)
{
    switch (row)
    {
    case kRowVector2: return &kVector2;
    case kRowVector3: return &kVector3;
    case kRowVector4: return &kVector4;
    case kRowQuaternion: return &kQuaternion;
    case kRowColor: return &kColor;
    case kRowColor32: return &kColor32;
    case kRowRect: return &kRect;
    case kRowVector2Int: return &kVector2Int;
    case kRowVector3Int: return &kVector3Int;
    case kRowRectInt: return &kRectInt;
    case kRowBounds: return &kBounds;
    case kRowBoundsInt: return &kBoundsInt;
    case kRowMatrix4x4: return &kMatrix4x4;
    case kRowLayerMask: return &kLayerMask;
    case kRowPropertyName: return &kPropertyName;
    default: return nullptr;
    }
}

const ManagedPrimitiveInfo* GetManagedPrimitiveInfo(int32_t row)
{
    switch (row)
    {
    case kRowInt32: return &kInt32;
    case kRowUInt32: return &kUInt32;
    case kRowInt64: return &kInt64;
    case kRowUInt64: return &kUInt64;
    case kRowInt16: return &kInt16;
    case kRowUInt16:
    case kRowChar: return &kUInt16;
    case kRowSByte: return &kSByte;
    case kRowByte:
    case kRowBoolean: return &kByte;
    case kRowSingle: return &kSingle;
    case kRowDouble: return &kDouble;
    default: return nullptr;
    }
}

void StoreManagedReference(void* slot, void* value)
{
    MonoApiTable& mono = GetMonoApi();
    if (mono.mono_gc_wbarrier_generic_store != nullptr)
        mono.mono_gc_wbarrier_generic_store(slot, static_cast<MonoObject*>(value));
    else
        __builtin_memcpy(slot, &value, sizeof value);
}
