// First byte: bit 0 picks the byte-swapping reader. The rest is the object's
// data. Counts that cannot fit are refused before allocating; nothing is read
// outside the data.
#include <cstdint>
#include <cstring>

#include "Fuzz/SafeReadTransfer/FuzzedLayout.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"

namespace
{
template<class Reader> uint64_t ReadLayout(dynamic_array<uint8_t>& bytes, FuzzedLayout& layout)
{
    MemoryCacheReader cache(bytes);
    Reader reader(0, kMemTempAlloc);
    reader.GetCachedReader().InitRead(cache, 0, bytes.size());
    layout.Transfer(reader);
    return reader.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!bytes.resize_uninitialized(size - 1))
        return 0;
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    FuzzedLayout layout;
    if ((data[0] & 1) != 0)
        ReadLayout<SwappedBinaryReadTransfer>(bytes, layout);
    else
        ReadLayout<BinaryReadTransfer>(bytes, layout);
    volatile size_t length = std::strlen(layout.name.c_str());
    (void)length;
    return 0;
}
