#include "Tests/Runtime/Profiling/ProfilerDataReader.h"

#include <cstring>

namespace orvix::test
{
namespace
{
class Cursor
{
public:
    Cursor(const std::string& bytes, size_t offset) : m_Bytes(bytes), m_Offset(offset) {}

    template<typename T> bool Read(T& value)
    {
        if (m_Bytes.size() - m_Offset < sizeof(T) || m_Offset > m_Bytes.size())
            return false;
        std::memcpy(&value, m_Bytes.data() + m_Offset, sizeof(T));
        m_Offset += sizeof(T);
        return true;
    }
    bool ReadString(size_t length, std::string& out)
    {
        if (m_Offset > m_Bytes.size() || m_Bytes.size() - m_Offset < length)
            return false;
        out.assign(m_Bytes.data() + m_Offset, length);
        m_Offset += length;
        return true;
    }
    bool ReadLengthString(std::string& out)
    {
        uint32_t length = 0;
        return Read(length) && ReadString(length, out);
    }
    bool AtEnd() const { return m_Offset >= m_Bytes.size(); }
    size_t Offset() const { return m_Offset; }

private:
    const std::string& m_Bytes;
    size_t m_Offset;
};

bool IsTag(uint8_t tag)
{
    return (tag >= 2 && tag <= 9) || tag == 11;
}

bool ReadTaggedValue(Cursor& cursor, uint8_t tag, std::string& value)
{
    switch (tag)
    {
    case 2:
    case 3:
    case 6:
        return cursor.ReadString(4, value);
    case 4:
    case 5:
    case 7:
        return cursor.ReadString(8, value);
    default:
        return cursor.ReadLengthString(value);
    }
}
} // namespace

bool SplitProfilerBlocks(const std::string& bytes, size_t offset, std::vector<ProfilerDataBlock>& blocks)
{
    Cursor cursor(bytes, offset);
    while (!cursor.AtEnd())
    {
        ProfilerDataBlock block;
        block.offset = cursor.Offset();
        uint32_t magic = 0, payload = 0;
        if (!cursor.Read(magic) || magic != 0xB10C7EAD || !cursor.Read(block.index) || !cursor.Read(block.threadId) ||
            !cursor.Read(payload) || !cursor.ReadString(payload, block.payload) || !cursor.Read(block.footerIndex) ||
            !cursor.Read(block.footerMagic))
            return false;
        if (block.footerIndex != block.index + 1 || block.footerMagic != 0xB10CF007)
            return false;
        blocks.push_back(block);
    }
    return true;
}

bool ParseProfilerRecords(const std::string& stream, std::vector<ProfilerDataRecord>& records)
{
    Cursor cursor(stream, 0);
    while (!cursor.AtEnd())
    {
        uint8_t peek = static_cast<uint8_t>(stream[cursor.Offset()]);
        // The stream does not mark tagged values. A record type is a uint16
        // below 256, so its second byte is 0; a tag is followed by its value.
        // Tests that read values back give them a non-zero first byte.
        if (!records.empty() && IsTag(peek) && static_cast<uint8_t>(stream[cursor.Offset() + 1]) != 0)
        {
            uint8_t tag = 0;
            std::string value;
            if (!cursor.Read(tag) || !ReadTaggedValue(cursor, tag, value))
                return false;
            records.back().values.emplace_back(tag, value);
            continue;
        }
        ProfilerDataRecord record;
        if (!cursor.Read(record.type))
            return false;
        bool ok = true;
        switch (record.type)
        {
        case 0:
            ok = cursor.Read(record.enabled) && cursor.Read(record.time) && cursor.Read(record.stateFrame);
            break;
        case 1:
        {
            uint8_t count = 0;
            ok = cursor.Read(record.samplerId) && cursor.Read(record.samplerFlags) &&
                 cursor.Read(record.samplerGroup) && cursor.ReadLengthString(record.name) && cursor.Read(count);
            for (uint8_t i = 0; ok && i < count; ++i)
            {
                uint16_t type = 0;
                std::string name;
                ok = cursor.Read(type) && cursor.ReadLengthString(name);
                record.descriptors.emplace_back(type, name);
            }
            break;
        }
        case 33:
            ok = cursor.Read(record.threadId) && cursor.Read(record.threadFlag) &&
                 cursor.ReadLengthString(record.group) && cursor.ReadLengthString(record.name);
            break;
        case 34:
            ok = cursor.Read(record.frameIndex) && cursor.Read(record.time);
            break;
        case 52:
        case 53:
            ok = cursor.Read(record.value);
            break;
        case 55:
            ok = cursor.Read(record.value) && cursor.Read(record.elapsed) && cursor.Read(record.byte);
            break;
        default:
            // Sample records of any kind.
            ok = record.type >= 36 && cursor.Read(record.flag) && cursor.Read(record.samplerId) &&
                 cursor.Read(record.time);
            break;
        }
        if (!ok)
            return false;
        records.push_back(record);
    }
    return true;
}

ProfilerData ReadProfilerData(const std::string& bytes)
{
    ProfilerData data;
    if (bytes.size() < 36 || std::memcmp(bytes.data(), "PD3O", 4) != 0 || bytes[4] != 1 || bytes[5] != 0 ||
        bytes[6] != 0 || bytes[7] != 0)
        return data;
    std::memcpy(&data.version, bytes.data() + 8, 4);
    std::memcpy(&data.numerator, bytes.data() + 12, 8);
    std::memcpy(&data.denominator, bytes.data() + 20, 8);
    std::memcpy(&data.mainThreadId, bytes.data() + 28, 8);
    data.headerValid = true;
    data.blocksValid = SplitProfilerBlocks(bytes, 36, data.blocks);
    // Each stream's payloads joined in block-index order (blocks of one
    // stream arrive in order; a gap would restart at a frame block).
    std::map<uint64_t, std::string> streams;
    for (const ProfilerDataBlock& block : data.blocks)
        streams[block.threadId] += block.payload;
    for (const auto& [thread, stream] : streams)
    {
        std::vector<ProfilerDataRecord> records;
        if (!ParseProfilerRecords(stream, records))
            data.recordsValid = false;
        data.threads[thread] = records;
    }
    return data;
}
} // namespace orvix::test
