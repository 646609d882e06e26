// Reads one streamed-resource reference from the input in both byte orders.
#include <cstddef>
#include <cstdint>

#include "Runtime/Assets/AsyncRead/StreamedResource.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"

namespace
{
template<class Reader> void ReadOne(dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cache(bytes);
    Reader reader(0);
    reader.GetCachedReader().InitRead(cache, 0, bytes.size());
    StreamedResource value;
    value.Transfer(reader);
    if (value.m_Source.size() > bytes.size())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(data[i]);
    ReadOne<BinaryReadTransfer>(bytes);
    ReadOne<SwappedBinaryReadTransfer>(bytes);
    return 0;
}
