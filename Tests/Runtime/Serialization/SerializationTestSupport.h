#pragma once
// Shared helpers of the serialization tests: byte arrays from lists, writing
// and reading a value through the stream visitors, and building a tree from
// a transfer function.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace orvix::test
{
inline void EnsureSerializationRuntime()
{
    // The registries and the common-name index come from start-up entries.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
}

inline dynamic_array<uint8_t> MakeBytes(const std::vector<uint8_t>& values)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    for (uint8_t value : values)
        bytes.push_back(value);
    return bytes;
}

inline std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Writes value's fields with the stream writer (flags as given).
template<class T, class Writer = BinaryWriteTransfer> std::vector<uint8_t> WriteFields(T& value, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter cache(bytes);
    Writer writer(flags);
    writer.GetCachedWriter().InitWrite(cache);
    value.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return ToVector(bytes);
}

// Builds the tree of value's transfer function under a "Base" root.
template<class T> void BuildTree(TypeTree& tree, T& value, const char* className, uint32_t flags = 0)
{
    TypeTreeBuildTransfer builder(tree, flags, &value, static_cast<int32_t>(sizeof(T)));
    builder.BeginField("Base", className, &value, 0);
    value.Transfer(builder);
    builder.EndField();
}
} // namespace orvix::test
