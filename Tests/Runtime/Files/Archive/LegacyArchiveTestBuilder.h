#pragma once
// Writes the legacy container layouts byte by byte, for tests only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvix::test
{
// Writes the legacy layouts byte by byte, big-endian, as older packers did.
class LegacyBuilder
{
public:
    LegacyBuilder& U32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(v >> shift));
        return *this;
    }
    LegacyBuilder& U64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v >> 32));
        return U32(static_cast<uint32_t>(v));
    }
    LegacyBuilder& Text(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    LegacyBuilder& Fill(size_t count, uint8_t value = 0xEE)
    {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    size_t Size() const { return bytes.size(); }
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }

    std::vector<uint8_t> bytes;
};

struct DirectoryEntry
{
    std::string path;
    uint32_t offset;
    uint32_t size;
};

// "OrvixRaw"/"OrvixWeb" header of a version; headerBytes is patched to the
// header's own size, where the directory follows.
inline LegacyBuilder StreamArchive(const char* signature, uint32_t version,
                                   const std::vector<DirectoryEntry>& directory, uint32_t leading = 1,
                                   uint32_t entries = 2)
{
    LegacyBuilder b;
    b.Text(signature).U32(version).Text("2.6.1").Text("2.6.1f3");
    if (version >= 4)
        b.Fill(16).U32(7);
    b.U32(9);
    const size_t headerBytesAt = b.Size();
    b.U32(0).U32(leading).U32(entries);
    for (uint32_t i = 0; i < entries; ++i)
        b.U32(100 + i).U32(200 + i);
    if (version >= 2)
        b.U32(4096);
    if (version >= 3)
        b.U32(3);
    b.PatchU32(headerBytesAt, static_cast<uint32_t>(b.Size()));
    b.U32(static_cast<uint32_t>(directory.size()));
    for (const DirectoryEntry& e : directory)
        b.Text(e.path).U32(e.offset).U32(e.size);
    return b;
}

} // namespace orvix::test
