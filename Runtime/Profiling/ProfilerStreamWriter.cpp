#include "Runtime/Profiling/ProfilerStreamWriter.h"

#include "Runtime/Profiling/ProfilerBlockPool.h"
#include "Runtime/Profiling/ProfilerDataFormat.h"
#include "Runtime/Profiling/ProfilerTime.h"

void WriteProfilerDataHeader(uint8_t* out, uint64_t mainThreadId)
{
    const TicksToNanosecondsRatio ratio = GetTicksToNanosecondsRatio();
    const uint32_t magic = kProfilerDataMagic;
    const uint8_t first = 1, second = 0;
    const uint16_t third = 0;
    const uint32_t version = kProfilerDataVersion;
    std::memcpy(out + 0, &magic, 4);
    std::memcpy(out + 4, &first, 1);
    std::memcpy(out + 5, &second, 1);
    std::memcpy(out + 6, &third, 2);
    std::memcpy(out + 8, &version, 4);
    std::memcpy(out + 12, &ratio.numerator, 8);
    std::memcpy(out + 20, &ratio.denominator, 8);
    std::memcpy(out + 28, &mainThreadId, 8);
}

ProfilerStreamWriter::ProfilerStreamWriter(uint64_t threadId, bool disabled, bool needsLock)
    : m_Disabled(disabled ? 1 : 0), m_NeedsLock(needsLock ? 1 : 0), m_Cursor(nullptr), m_BlockEnd(nullptr),
      m_PayloadStart(nullptr), m_Block(nullptr), m_ThreadId(threadId), m_BlockCounter(0)
{
}

ProfilerStreamWriter::~ProfilerStreamWriter() = default;

void ProfilerStreamWriter::SubmitCurrentBlock()
{
    if (m_Block == nullptr)
        return;
    if (m_Cursor >= m_PayloadStart && m_Cursor <= m_BlockEnd)
    {
        uint8_t* data = m_Block->data;
        const uint32_t payload = static_cast<uint32_t>(m_Cursor - m_PayloadStart);
        std::memcpy(data + 16, &payload, 4);
        const uint32_t footerIndex = m_BlockCounter + 1;
        const uint32_t footerMagic = kProfilerBlockFooterMagic;
        std::memcpy(m_Cursor, &footerIndex, 4);
        std::memcpy(m_Cursor + 4, &footerMagic, 4);
        m_Cursor += kProfilerBlockFooterSize;
        ++m_BlockCounter;
        m_Block->usedSize = static_cast<uint32_t>(m_Cursor - data);
        ProfilerBlock* block = m_Block;
        m_Block = nullptr;
        m_Cursor = m_BlockEnd = m_PayloadStart = nullptr;
        SubmitBlock(block);
        return;
    }
    m_Block = nullptr;
    m_Cursor = m_BlockEnd = m_PayloadStart = nullptr;
}

void ProfilerStreamWriter::Flush()
{
    if (HoldsRecords())
        SubmitCurrentBlock();
}

bool ProfilerStreamWriter::EnsureSpace(uint32_t size)
{
    SubmitCurrentBlock();
    const uint64_t wanted = static_cast<uint64_t>(size) + kProfilerBlockFramingSize;
    if (wanted > UINT32_MAX)
        return false;
    ProfilerBlock* block = AcquireBlock(static_cast<uint32_t>(wanted));
    if (block == nullptr)
        return false;
    uint8_t* data = block->data;
    const uint32_t headerMagic = kProfilerBlockHeaderMagic;
    const uint32_t payload = 0;
    std::memcpy(data + 0, &headerMagic, 4);
    std::memcpy(data + 4, &m_BlockCounter, 4);
    std::memcpy(data + 8, &m_ThreadId, 8);
    std::memcpy(data + 16, &payload, 4);
    m_Block = block;
    m_BlockEnd = data + block->GetCapacity() - kProfilerBlockFooterSize;
    m_PayloadStart = m_Cursor = data + kProfilerBlockHeaderSize;
    return true;
}

bool ProfilerStreamWriter::PutBytesAcrossBlocks(const void* bytes, size_t size)
{
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    while (size != 0)
    {
        if (m_Block == nullptr || m_Cursor == m_BlockEnd)
        {
            if (!EnsureSpace(4))
                return false;
        }
        const size_t room = static_cast<size_t>(m_BlockEnd - m_Cursor);
        const size_t piece = size < room ? size : room;
        PutBytes(source, piece);
        source += piece;
        size -= piece;
    }
    return true;
}

void ProfilerStreamWriter::WriteSampleRecord(uint16_t type, uint8_t flag, int32_t samplerId, uint64_t time)
{
    if (!Reserve(kProfilerSampleRecordSize))
        return;
    Put(type);
    Put(flag);
    Put(samplerId);
    Put(time);
}

void ProfilerStreamWriter::WriteStateRecord(bool enabled, uint64_t time, uint32_t frameIndex)
{
    if (!Reserve(kProfilerStateRecordSize))
        return;
    Put(static_cast<uint16_t>(kProfilerRecordState));
    Put(static_cast<uint32_t>(enabled ? 1 : 0));
    Put(time);
    Put(frameIndex);
}

void ProfilerStreamWriter::WriteThreadRecord(uint64_t threadId, uint32_t flag, const char* group, size_t groupLength,
                                             const char* name, size_t nameLength)
{
    const uint64_t size = 22 + static_cast<uint64_t>(groupLength) + nameLength;
    if (size > UINT32_MAX || !Reserve(static_cast<uint32_t>(size)))
        return;
    Put(static_cast<uint16_t>(kProfilerRecordThread));
    Put(threadId);
    Put(flag);
    Put(static_cast<uint32_t>(groupLength));
    PutBytes(group, groupLength);
    Put(static_cast<uint32_t>(nameLength));
    PutBytes(name, nameLength);
}

void ProfilerStreamWriter::WriteFrameRecordInOwnBlock(int32_t frameIndex, uint64_t time)
{
    // A frame record travels alone, so a reader can cut the stream at block
    // boundaries: every block before it belongs to earlier frames.
    Flush();
    if (!Reserve(kProfilerFrameRecordSize))
        return;
    Put(static_cast<uint16_t>(kProfilerRecordFrame));
    Put(frameIndex);
    Put(time);
    SubmitCurrentBlock();
}
