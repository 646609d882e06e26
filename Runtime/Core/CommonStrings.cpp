#include "Runtime/Core/CommonStrings.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"

// The trailing NUL of the literal is the empty name at offset 1093.
const char kBuiltinNameTable[kBuiltinNameTableSize] = "AABB\0"
                                                      "AnimationClip\0"
                                                      "AnimationCurve\0"
                                                      "AnimationState\0"
                                                      "Array\0"
                                                      "Base\0"
                                                      "BitField\0"
                                                      "bitset\0"
                                                      "bool\0"
                                                      "char\0"
                                                      "ColorRGBA\0"
                                                      "Component\0"
                                                      "data\0"
                                                      "deque\0"
                                                      "double\0"
                                                      "dynamic_array\0"
                                                      "FastPropertyName\0"
                                                      "first\0"
                                                      "float\0"
                                                      "Font\0"
                                                      "GameObject\0"
                                                      "Generic Mono\0"
                                                      "GradientNEW\0"
                                                      "GUID\0"
                                                      "GUIStyle\0"
                                                      "int\0"
                                                      "list\0"
                                                      "long long\0"
                                                      "map\0"
                                                      "Matrix4x4f\0"
                                                      "MdFour\0"
                                                      "MonoBehaviour\0"
                                                      "MonoScript\0"
                                                      "m_ByteSize\0"
                                                      "m_Curve\0"
                                                      "m_EditorClassIdentifier\0"
                                                      "m_EditorHideFlags\0"
                                                      "m_Enabled\0"
                                                      "m_ExtensionPtr\0"
                                                      "m_GameObject\0"
                                                      "m_Index\0"
                                                      "m_IsArray\0"
                                                      "m_IsStatic\0"
                                                      "m_MetaFlag\0"
                                                      "m_Name\0"
                                                      "m_ObjectHideFlags\0"
                                                      "m_PrefabInternal\0"
                                                      "m_PrefabParentObject\0"
                                                      "m_Script\0"
                                                      "m_StaticEditorFlags\0"
                                                      "m_Type\0"
                                                      "m_Version\0"
                                                      "Object\0"
                                                      "pair\0"
                                                      "PPtr<Component>\0"
                                                      "PPtr<GameObject>\0"
                                                      "PPtr<Material>\0"
                                                      "PPtr<MonoBehaviour>\0"
                                                      "PPtr<MonoScript>\0"
                                                      "PPtr<Object>\0"
                                                      "PPtr<Prefab>\0"
                                                      "PPtr<Sprite>\0"
                                                      "PPtr<TextAsset>\0"
                                                      "PPtr<Texture>\0"
                                                      "PPtr<Texture2D>\0"
                                                      "PPtr<Transform>\0"
                                                      "Prefab\0"
                                                      "Quaternionf\0"
                                                      "Rectf\0"
                                                      "RectInt\0"
                                                      "RectOffset\0"
                                                      "second\0"
                                                      "set\0"
                                                      "short\0"
                                                      "size\0"
                                                      "SInt16\0"
                                                      "SInt32\0"
                                                      "SInt64\0"
                                                      "SInt8\0"
                                                      "staticvector\0"
                                                      "string\0"
                                                      "TextAsset\0"
                                                      "TextMesh\0"
                                                      "Texture\0"
                                                      "Texture2D\0"
                                                      "Transform\0"
                                                      "TypelessData\0"
                                                      "UInt16\0"
                                                      "UInt32\0"
                                                      "UInt64\0"
                                                      "UInt8\0"
                                                      "unsigned int\0"
                                                      "unsigned long long\0"
                                                      "unsigned short\0"
                                                      "vector\0"
                                                      "Vector2f\0"
                                                      "Vector3f\0"
                                                      "Vector4f\0"
                                                      "m_ScriptingClassIdentifier\0"
                                                      "Gradient\0"
                                                      "Type*\0"
                                                      "int2_storage\0"
                                                      "int3_storage\0"
                                                      "BoundsInt\0";

static_assert(sizeof(CommonStringIndex) == 648, "the index block is 648 bytes");
static_assert(sizeof(CommonStringEntry) == 16, "bucket entries are 16 bytes");

namespace
{
CommonStringIndex* g_CommonStringIndex = nullptr;

bool PushEntry(CommonStringBucket& bucket, const CommonStringEntry& entry)
{
    if (bucket.size == bucket.capacity)
    {
        const uint64_t grown = bucket.capacity == 0 ? 1 : bucket.capacity * 2;
        void* block = ReallocateMemory(bucket.entries, grown * sizeof(CommonStringEntry), alignof(CommonStringEntry),
                                       bucket.label);
        if (block == nullptr)
            return false;
        bucket.entries = static_cast<CommonStringEntry*>(block);
        bucket.capacity = grown;
    }
    bucket.entries[bucket.size++] = entry;
    return true;
}

void TrimToSize(CommonStringBucket& bucket)
{
    if (bucket.entries == nullptr || bucket.size == bucket.capacity)
        return;
    void* block = ReallocateMemory(bucket.entries, bucket.size * sizeof(CommonStringEntry), 8, bucket.label);
    if (block == nullptr)
        return;
    bucket.entries = static_cast<CommonStringEntry*>(block);
    bucket.capacity = bucket.size;
}

void CreateIndexEntry(void*)
{
    CreateCommonStringIndex();
}
void DestroyIndexEntry(void*)
{
    DestroyCommonStringIndex();
}

// Order -1: before every initialise function of the default order, after
// their clean-ups.
RegisterRuntimeInitializeAndCleanup s_CommonStringIndexRegistration(CreateIndexEntry, DestroyIndexEntry, -1, nullptr);

struct CommonStringIndexExitHandler
{
    CommonStringIndexExitHandler()
    {
        std::atexit([] { RegisterRuntimeInitializeAndCleanup::Unregister(s_CommonStringIndexRegistration); });
    }
} s_CommonStringIndexExitHandler;
} // namespace

uint32_t CommonStringHash(const char* text)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        hash ^= *p;
        hash *= 16777619u;
    }
    return hash;
}

void CreateCommonStringIndex()
{
    if (g_CommonStringIndex != nullptr)
        return;
    void* block = AllocateMemory(sizeof(CommonStringIndex), 16, kMemString);
    if (block == nullptr)
        return;
    CommonStringIndex* index = static_cast<CommonStringIndex*>(block);
    index->label = kMemString;
    for (CommonStringBucket& bucket : index->buckets)
        bucket = CommonStringBucket{nullptr, kMemString, 0, 0};

    for (const char* name = kBuiltinNameTable; name < kBuiltinNameTable + kBuiltinNameTableSize;
         name += std::strlen(name) + 1)
    {
        const uint32_t hash = CommonStringHash(name);
        PushEntry(index->buckets[hash % kCommonStringBucketCount], CommonStringEntry{hash, name});
    }
    for (CommonStringBucket& bucket : index->buckets)
        TrimToSize(bucket);
    g_CommonStringIndex = index;
}

void DestroyCommonStringIndex()
{
    CommonStringIndex* index = g_CommonStringIndex;
    if (index == nullptr)
        return;
    for (int i = kCommonStringBucketCount - 1; i >= 0; --i)
    {
        if (index->buckets[i].entries != nullptr)
            FreeMemory(index->buckets[i].entries, index->buckets[i].label);
    }
    FreeMemory(index, kMemString);
    g_CommonStringIndex = nullptr;
}

CommonStringIndex* GetCommonStringIndex()
{
    return g_CommonStringIndex;
}

const char* FindCommonString(const CommonStringIndex* index, const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (IsInBuiltinNameTable(text))
        return text;
    if (index == nullptr)
        return nullptr;
    const uint32_t hash = CommonStringHash(text);
    const CommonStringBucket& bucket = index->buckets[hash % kCommonStringBucketCount];
    for (uint64_t i = 0; i < bucket.size; ++i)
    {
        const CommonStringEntry& entry = bucket.entries[i];
        if (entry.hash == hash && std::strcmp(entry.name, text) == 0)
            return entry.name;
    }
    return nullptr;
}
