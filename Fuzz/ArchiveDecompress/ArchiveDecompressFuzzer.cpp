// First byte: the kind (odd LZMA, even LZ4); second: the piece size of the
// streamed pass; third: the output room in KiB. The rest is the block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Runtime/Files/Archive/Decompressor.h"

namespace
{
// A streamed LZMA decoder allocates the dictionary that the property word
// names, up to 4 GiB; larger ones than this are left out of the streamed pass
// so a run stays within the fuzzer's malloc limit and no input pays for
// megabytes it cannot fill (the output room is 256 KiB at most).
constexpr uint32_t kLargestStreamDictionary = 1u << 20;
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardSize = 32;

// Exactly the room and the guard, so the sanitizer still sees a write past
// both; only the guard is filled, as filling up to 256 KiB twice per input
// cost more than most decodes.
std::unique_ptr<uint8_t[]> MakeOutput(size_t room)
{
    std::unique_ptr<uint8_t[]> out(new uint8_t[room + kGuardSize]);
    std::memset(out.get() + room, kGuard, kGuardSize);
    return out;
}

void CheckGuard(const uint8_t* out, size_t room)
{
    for (size_t i = room; i < room + kGuardSize; ++i)
        if (out[i] != kGuard)
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const CompressionKind kind = (data[0] & 1) != 0 ? kCompressionLZMA : kCompressionLZ4;
    const size_t piece = static_cast<size_t>(data[1]) + 1;
    const size_t room = (static_cast<size_t>(data[2]) + 1) * 1024;
    const uint8_t* block = data + 3;
    const size_t blockSize = size - 3;
    Decompressor* decompressor = CreateDecompressor(kind, kMemFile);
    if (decompressor == nullptr)
        return 0;

    const std::unique_ptr<uint8_t[]> out = MakeOutput(room);
    uint64_t srcSize = blockSize;
    uint64_t dstSize = room;
    if (decompressor->Decompress(block, &srcSize, out.get(), &dstSize) && (dstSize > room || srcSize > blockSize))
        __builtin_trap();
    CheckGuard(out.get(), room);

    const bool hugeDictionary = kind == kCompressionLZMA && blockSize >= 5 &&
                                (uint32_t(block[1]) | uint32_t(block[2]) << 8 | uint32_t(block[3]) << 16 |
                                 uint32_t(block[4]) << 24) > kLargestStreamDictionary;
    void* state = nullptr;
    if (!hugeDictionary && decompressor->CreateStreamState(&state))
    {
        const std::unique_ptr<uint8_t[]> streamed = MakeOutput(room);
        size_t consumed = 0;
        size_t produced = 0;
        bool first = true;
        while (consumed < blockSize && produced < room)
        {
            const size_t give = first ? piece + 5 : piece;
            uint64_t in = give < blockSize - consumed ? give : blockSize - consumed;
            uint64_t outRoom = room - produced;
            const uint64_t offered = in;
            if (!decompressor->DecompressStream(state, block + consumed, &in, streamed.get() + produced, &outRoom,
                                                consumed + in == blockSize))
                break;
            if (in > offered || outRoom > room - produced)
                __builtin_trap();
            first = false;
            consumed += in;
            produced += outRoom;
            if (in == 0 && outRoom == 0)
                break;
        }
        CheckGuard(streamed.get(), room);
        decompressor->DestroyStreamState(state);
    }
    DestroyDecompressor(decompressor, kMemFile);
    return 0;
}
