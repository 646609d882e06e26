#include "Runtime/Profiling/ProfilerStatistics.h"

#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr uint64_t kByteUnit = 1024;

// The one field list, walked by the writer and by the reader so that the two
// can never disagree on the order.
template<typename Record, typename Visitor> bool TransferStatistics(Record& record, Visitor& visitor)
{
    auto& memory = record.memory;
    auto& rendering = record.rendering;
    auto& script = record.script;
    return visitor.Bytes(memory.usedTotal) && visitor.Bytes(memory.reservedTotal) && visitor.Bytes(memory.usedEngine) &&
           visitor.Bytes(memory.reservedEngine) && visitor.Bytes(memory.usedManaged) &&
           visitor.Bytes(memory.reservedManaged) && visitor.Bytes(memory.usedGraphics) &&
           visitor.Bytes(memory.reservedGraphics) && visitor.Bytes(memory.usedProfiler) &&
           visitor.Bytes(memory.reservedProfiler) && visitor.Bytes(memory.textureBytes) &&
           visitor.Bytes(memory.meshBytes) && visitor.Count(memory.textureCount) && visitor.Count(memory.meshCount) &&
           visitor.Count(memory.totalObjectCount) && visitor.ClassCounts(record.objectCountByClass) &&
           visitor.Count(rendering.drawCalls) && visitor.Count(rendering.batches) &&
           visitor.Count(rendering.batchedDrawCalls) && visitor.Count(rendering.setPassCalls) &&
           visitor.Count(rendering.triangles) && visitor.Count(rendering.vertices) &&
           visitor.Count(rendering.shadowCasters) && visitor.Bytes(rendering.renderTextureBytes) &&
           visitor.Bytes(rendering.vertexBufferBytes) && visitor.Flag(rendering.gpuTimingAvailable) &&
           visitor.Count(script.gcAllocationCount) && visitor.Bytes(script.gcAllocatedBytes) &&
           visitor.Flag(script.gcCollected) && visitor.Text(record.text);
}

class StatisticsWordWriter
{
public:
    explicit StatisticsWordWriter(dynamic_array<uint32_t>& words) : m_Words(words) {}

    bool Bytes(uint64_t bytes)
    {
        const uint64_t units = bytes / kByteUnit;
        return Word(units > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(units));
    }
    bool Count(uint32_t count) { return Word(count); }
    bool Flag(bool flag) { return Word(flag ? 1u : 0u); }

    bool ClassCounts(const uint32_t (&counts)[ProfilerStatistics::kClassSlotCount])
    {
        if (!Word(ProfilerStatistics::kClassSlotCount))
            return false;
        for (uint32_t typeIndex = 0; typeIndex < ProfilerStatistics::kClassSlotCount; ++typeIndex)
        {
            if (counts[typeIndex] == 0)
                continue;
            // A slot without a registered class has no ID a reader could map back.
            const TypeRecord* type = GetTypeByRuntimeIndex(typeIndex);
            if (type == nullptr || type->persistentTypeID == ProfilerStatistics::kClassCountsEnd)
                continue;
            if (!Word(static_cast<uint32_t>(type->persistentTypeID)) || !Word(counts[typeIndex]))
                return false;
        }
        return Word(static_cast<uint32_t>(ProfilerStatistics::kClassCountsEnd));
    }

    bool Text(const char (&text)[ProfilerStatistics::kTextCapacity])
    {
        // Bytes, the terminating zero, then zeros up to the word boundary.
        const size_t length = strnlen(text, ProfilerStatistics::kTextCapacity - 1);
        const size_t wordCount = length / sizeof(uint32_t) + 1;
        const size_t start = m_Words.size();
        if (!m_Words.resize_uninitialized(start + wordCount))
            return false;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(m_Words.data() + start);
        std::memset(bytes, 0, wordCount * sizeof(uint32_t));
        std::memcpy(bytes, text, length);
        return true;
    }

private:
    bool Word(uint32_t word) { return m_Words.push_back(word); }

    dynamic_array<uint32_t>& m_Words;
};

class StatisticsWordReader
{
public:
    StatisticsWordReader(const uint32_t* words, size_t wordCount) : m_Words(words), m_End(wordCount) {}

    bool Bytes(uint64_t& bytes)
    {
        uint32_t units;
        if (!Word(units))
            return false;
        bytes = uint64_t(units) * kByteUnit;
        return true;
    }
    bool Count(uint32_t& count) { return Word(count); }
    bool Flag(bool& flag)
    {
        uint32_t word;
        if (!Word(word))
            return false;
        flag = word != 0;
        return true;
    }

    bool ClassCounts(uint32_t (&counts)[ProfilerStatistics::kClassSlotCount])
    {
        uint32_t slotCount;
        if (!Word(slotCount))
            return false;
        if (slotCount > ProfilerStatistics::kClassSlotCount)
            return Fail("Profiler statistics name more class slots than the player has.");
        // Each class appears at most once, so a list longer than the slots
        // lacks its end marker.
        for (uint32_t pairs = 0;; ++pairs)
        {
            uint32_t typeID;
            if (!Word(typeID))
                return false;
            if (static_cast<int32_t>(typeID) == ProfilerStatistics::kClassCountsEnd)
                return true;
            if (pairs == slotCount)
                return Fail("Profiler statistics: the object counts per class have no end marker.");
            uint32_t count;
            if (!Word(count))
                return false;
            const TypeRecord* type = FindTypeByPersistentTypeID(static_cast<int32_t>(typeID));
            if (type != nullptr && type->typeIndex < ProfilerStatistics::kClassSlotCount)
                counts[type->typeIndex] = count;
        }
    }

    bool Text(char (&text)[ProfilerStatistics::kTextCapacity])
    {
        if (m_Position >= m_End)
            return Fail("Profiler statistics data is truncated.");
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_Words + m_Position);
        const size_t available = (m_End - m_Position) * sizeof(uint32_t);
        const void* zero = std::memchr(bytes, 0, available);
        if (zero == nullptr)
            return Fail("Profiler statistics: the text has no terminating zero.");
        const size_t length = static_cast<const uint8_t*>(zero) - bytes;
        if (length >= ProfilerStatistics::kTextCapacity)
            return Fail("Profiler statistics: the text is longer than the record holds.");
        std::memcpy(text, bytes, length);
        std::memset(text + length, 0, ProfilerStatistics::kTextCapacity - length);
        m_Position += length / sizeof(uint32_t) + 1;
        return true;
    }

    size_t GetPosition() const { return m_Position; }

private:
    bool Word(uint32_t& word)
    {
        if (m_Position >= m_End)
            return Fail("Profiler statistics data is truncated.");
        word = m_Words[m_Position++];
        return true;
    }

    static bool Fail(const char* message)
    {
        LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return false;
    }

    const uint32_t* m_Words;
    size_t m_End;
    size_t m_Position = 0;
};
} // namespace

bool ProfilerStatistics::WriteWords(dynamic_array<uint32_t>& words) const
{
    const size_t start = words.size();
    StatisticsWordWriter writer(words);
    if (TransferStatistics(*this, writer))
        return true;
    words.resize_uninitialized(start);
    LogMessage("Profiler statistics could not be stored: out of memory.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
    return false;
}

bool ProfilerStatistics::ReadWords(const uint32_t* words, size_t wordCount, size_t* wordsRead)
{
    if (words == nullptr)
        wordCount = 0;
    // Read into a fresh record so that bad input leaves this one untouched.
    ProfilerStatistics incoming;
    StatisticsWordReader reader(words, wordCount);
    if (!TransferStatistics(incoming, reader))
        return false;
    *this = incoming;
    if (wordsRead != nullptr)
        *wordsRead = reader.GetPosition();
    return true;
}
