#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Threading/RingStreamBuffer.h"

namespace
{
void ReportError(const char* message)
{
    LogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
}

uint64_t Padded(uint64_t size)
{
    return (size + 3) & ~uint64_t(3);
}

uint64_t ReadInner(const GfxSpan& span, uint32_t offset, uint32_t width)
{
    if (span.data == nullptr || uint64_t(offset) + width > span.size)
        return 0;
    const uint8_t* at = static_cast<const uint8_t*>(span.data) + offset;
    // Fixed widths copy inline; only odd ones take the library's copy.
    if (width == 4)
    {
        uint32_t word;
        std::memcpy(&word, at, 4);
        return word;
    }
    uint64_t value = 0;
    if (width == 8)
        std::memcpy(&value, at, 8);
    else
        std::memcpy(&value, at, width);
    return value;
}

DisplayListPatchTotals ReadTotals(uint64_t pointer)
{
    DisplayListPatchTotals totals = {};
    if (pointer != 0)
        std::memcpy(&totals, reinterpret_cast<const void*>(pointer), sizeof(totals));
    return totals;
}

uint64_t ReadPointeeSize(uint64_t pointer)
{
    uint64_t size = 0;
    if (pointer != 0)
        std::memcpy(&size, reinterpret_cast<const void*>(pointer), sizeof(size));
    return size;
}

// Runs the row over the arguments before anything is written: every value
// and span the row asks for must be there, every count within its limit
// and, in a ring, every in-place field no larger than the ring.
class CheckSide
{
public:
    CheckSide(const GfxCommandArgs& args, const RingStreamBuffer& stream)
        : m_Args(args), m_Stream(stream), m_Ring(stream.GetMode() == RingStreamBuffer::kModeThreaded)
    {
    }

    bool Ok() const { return m_Ok && m_Value == m_Args.valueCount && m_Span == m_Args.spanCount; }
    // The reader keeps a command's in-place fields until it has read them
    // all, releasing only before inline or streamed data: the fields between
    // two such points must fit the ring together, or both sides would wait.
    bool FitsRing() const { return !m_Ring || m_LargestRun <= m_Stream.GetBufferSize(); }

    uint64_t U32(GfxValueRole role = GfxValueRole::Plain, uint64_t max = UINT32_MAX)
    {
        Run(4);
        return Limit(NextValue(), role == GfxValueRole::Plain ? UINT32_MAX : max);
    }
    uint64_t Bool()
    {
        Run(4);
        return NextValue();
    }
    uint64_t Ptr(GfxValueRole = GfxValueRole::Plain)
    {
        Run(12);
        return NextValue();
    }
    uint64_t U64(GfxValueRole = GfxValueRole::Plain, uint64_t max = UINT64_MAX)
    {
        Run(12);
        return Limit(NextValue(), max);
    }
    const GfxSpan& Block(uint64_t size) { return InPlace(size, 0); }
    const GfxSpan& Block8(uint64_t size) { return InPlace(size, 4); }
    const GfxSpan& Bytes(uint64_t size) { return InPlace(size, 0); }
    const GfxSpan& Data(uint64_t size, bool byPointer)
    {
        if (size > kGfxStreamMaxDataSize)
            m_Ok = false;
        if (byPointer)
        {
            Run(12);
            EndRun();
            return Span(size);
        }
        EndRun();
        if (GfxDataIsStreamed(m_Stream, size))
            return Span(size);
        return InPlace(size, 0);
    }
    const GfxSpan& Streamed(uint64_t size)
    {
        if (size > kGfxStreamMaxDataSize)
            m_Ok = false;
        EndRun();
        return Span(size);
    }
    const GfxSpan& NullSpan() { return Span(0); }
    uint64_t Inner(const GfxSpan& span, uint32_t offset, uint32_t width, GfxValueRole, uint64_t max)
    {
        if (uint64_t(offset) + width > span.size)
            m_Ok = false;
        return Limit(ReadInner(span, offset, width), max);
    }
    uint64_t PointeeSize(uint64_t pointer)
    {
        if (pointer == 0)
            m_Ok = false;
        return m_Ok ? ReadPointeeSize(pointer) : 0;
    }
    DisplayListPatchTotals PatchTotals(uint64_t pointer) { return m_Ok ? ReadTotals(pointer) : DisplayListPatchTotals{}; }

private:
    uint64_t NextValue()
    {
        if (m_Value >= m_Args.valueCount)
        {
            m_Ok = false;
            return 0;
        }
        return m_Args.values[m_Value++];
    }
    uint64_t Limit(uint64_t value, uint64_t max)
    {
        if (value > max)
        {
            m_Ok = false;
            return 0;
        }
        return value;
    }
    const GfxSpan& Span(uint64_t size)
    {
        static const GfxSpan kEmpty = {nullptr, 0};
        if (m_Span >= m_Args.spanCount)
        {
            m_Ok = false;
            return kEmpty;
        }
        const GfxSpan& span = m_Args.spans[m_Span++];
        if (span.size != size || (size != 0 && span.data == nullptr))
        {
            m_Ok = false;
            return kEmpty;
        }
        return span;
    }
    const GfxSpan& InPlace(uint64_t size, uint64_t alignmentSlack)
    {
        if (size > kGfxStreamMaxDataSize || (m_Ring && Padded(size) > m_Stream.GetBufferSize()))
            m_Ok = false;
        else
            Run(Padded(size) + alignmentSlack);
        return Span(size);
    }
    // A run shorter than the ring wraps at most once, skipping less than the
    // field that wraps.
    void Run(uint64_t bytes)
    {
        m_Run += bytes;
        if (bytes > m_RunLargestField)
            m_RunLargestField = bytes;
        if (m_Run + m_RunLargestField > m_LargestRun)
            m_LargestRun = m_Run + m_RunLargestField;
    }
    void EndRun()
    {
        m_Run = 0;
        m_RunLargestField = 0;
    }

    const GfxCommandArgs& m_Args;
    const RingStreamBuffer& m_Stream;
    bool m_Ring;
    bool m_Ok = true;
    uint32_t m_Value = 0;
    uint32_t m_Span = 0;
    // The id, then the fields since the last release point.
    uint64_t m_Run = 4;
    uint64_t m_RunLargestField = 4;
    uint64_t m_LargestRun = 8;
};

// Stores the checked arguments field by field.
class WriteSide
{
public:
    WriteSide(const GfxCommandArgs& args, RingStreamBuffer& stream) : m_Args(args), m_Stream(stream) {}

    bool Ok() const { return m_Ok; }

    uint64_t U32(GfxValueRole = GfxValueRole::Plain, uint64_t = 0)
    {
        const uint64_t value = m_Args.values[m_Value++];
        const uint32_t word = static_cast<uint32_t>(value);
        Store(&word, 4, 4, 4);
        return value;
    }
    uint64_t Bool()
    {
        const uint64_t value = m_Args.values[m_Value++];
        const uint8_t bytes[4] = {static_cast<uint8_t>(value != 0 ? 1 : 0), 0, 0, 0};
        Store(bytes, 4, 4, 4);
        return value;
    }
    uint64_t Ptr(GfxValueRole = GfxValueRole::Plain) { return Value64(); }
    uint64_t U64(GfxValueRole = GfxValueRole::Plain, uint64_t = 0) { return Value64(); }
    const GfxSpan& Block(uint64_t size) { return InPlace(size, 4); }
    const GfxSpan& Block8(uint64_t size) { return InPlace(size, 8); }
    const GfxSpan& Bytes(uint64_t size) { return InPlace(size, 4); }
    const GfxSpan& Data(uint64_t size, bool byPointer)
    {
        const GfxSpan& span = m_Args.spans[m_Span];
        if (byPointer)
        {
            ++m_Span;
            const uint64_t pointer = reinterpret_cast<uint64_t>(span.data);
            Store(&pointer, 8, 8, 8);
            return span;
        }
        if (GfxDataIsStreamed(m_Stream, size))
            return Streamed(size);
        // Everything before the data is seen first, and the data as soon as it is whole.
        m_Stream.PublishWritten();
        const GfxSpan& written = InPlace(size, 4);
        m_Stream.PublishWritten();
        return written;
    }
    const GfxSpan& Streamed(uint64_t size)
    {
        const GfxSpan& span = m_Args.spans[m_Span++];
        if (m_Ok && !m_Stream.Write(span.data, static_cast<size_t>(size), 4, kGfxStreamChunkSize))
            m_Ok = false;
        return span;
    }
    const GfxSpan& NullSpan() { return m_Args.spans[m_Span++]; }
    uint64_t Inner(const GfxSpan& span, uint32_t offset, uint32_t width, GfxValueRole, uint64_t)
    {
        return ReadInner(span, offset, width);
    }
    uint64_t PointeeSize(uint64_t pointer) { return ReadPointeeSize(pointer); }
    DisplayListPatchTotals PatchTotals(uint64_t pointer) { return ReadTotals(pointer); }

private:
    uint64_t Value64()
    {
        const uint64_t value = m_Args.values[m_Value++];
        Store(&value, 8, 8, 8);
        return value;
    }
    void Store(const void* data, uint64_t size, uint64_t fieldSize, size_t alignment)
    {
        if (!m_Ok)
            return;
        uint8_t* field = static_cast<uint8_t*>(m_Stream.ReserveField(static_cast<size_t>(fieldSize), alignment));
        if (field == nullptr)
        {
            m_Ok = false;
            return;
        }
        // The values' fixed widths copy inline.
        if (size == fieldSize && size == 8)
            std::memcpy(field, data, 8);
        else if (size == fieldSize && size == 4)
            std::memcpy(field, data, 4);
        else
        {
            if (size != 0)
                std::memcpy(field, data, static_cast<size_t>(size));
            if (fieldSize > size)
                std::memset(field + size, 0, static_cast<size_t>(fieldSize - size));
        }
    }
    const GfxSpan& InPlace(uint64_t size, size_t alignment)
    {
        const GfxSpan& span = m_Args.spans[m_Span++];
        Store(span.data, size, Padded(size), alignment);
        return span;
    }

    const GfxCommandArgs& m_Args;
    RingStreamBuffer& m_Stream;
    bool m_Ok = true;
    uint32_t m_Value = 0;
    uint32_t m_Span = 0;
};

// Reads the fields in place; a value beyond its limit means the stream no
// longer agrees with the table, and reading stops.
class ReadSide
{
public:
    ReadSide(RingStreamBuffer& stream, GfxStreamReadContext& context, GfxCommandArgs& out)
        : m_Stream(stream), m_Context(context), m_Out(out)
    {
        m_Out.Reset();
        m_Context.kept.clear();
    }

    bool Ok() const { return m_Ok; }

    uint64_t U32(GfxValueRole role = GfxValueRole::Plain, uint64_t max = UINT32_MAX)
    {
        uint32_t word = 0;
        Load(&word, 4, 4);
        return Keep(word, role == GfxValueRole::Plain ? UINT32_MAX : max);
    }
    uint64_t Bool()
    {
        uint8_t first = 0;
        Load(&first, 1, 4);
        return Keep(first, UINT64_MAX);
    }
    uint64_t Ptr(GfxValueRole = GfxValueRole::Plain)
    {
        uint64_t value = 0;
        Load(&value, 8, 8);
        return Keep(value, UINT64_MAX);
    }
    uint64_t U64(GfxValueRole = GfxValueRole::Plain, uint64_t max = UINT64_MAX)
    {
        uint64_t value = 0;
        Load(&value, 8, 8);
        return Keep(value, max);
    }
    const GfxSpan& Block(uint64_t size) { return InPlace(size, 4); }
    const GfxSpan& Block8(uint64_t size) { return InPlace(size, 8); }
    const GfxSpan& Bytes(uint64_t size) { return InPlace(size, 4); }
    const GfxSpan& Data(uint64_t size, bool byPointer)
    {
        if (byPointer)
        {
            uint64_t pointer = 0;
            Load(&pointer, 8, 8);
            Release();
            return AddSpan(reinterpret_cast<const void*>(pointer), size);
        }
        const int mode = m_Stream.GetMode();
        const bool carrierStreams = mode == RingStreamBuffer::kModeThreaded || mode == RingStreamBuffer::kModeBlockChain;
        if (carrierStreams && size > m_Stream.GetReaderHalfSize())
            return Streamed(size);
        Release();
        return InPlace(size, 4);
    }
    const GfxSpan& Streamed(uint64_t size)
    {
        if (!m_Ok || size > kGfxStreamMaxDataSize || m_Gathered >= 2)
            return Fail();
        // Reading streamed data releases the bytes before it.
        KeepReadSpans();
        dynamic_array<uint8_t>& target = m_Context.gathered[m_Gathered++];
        if (!target.resize_uninitialized(static_cast<size_t>(size)) ||
            !m_Stream.Read(target.data(), static_cast<size_t>(size), 4, kGfxStreamChunkSize))
            return Fail();
        return AddSpan(target.data(), size);
    }
    const GfxSpan& NullSpan() { return AddSpan(nullptr, 0); }
    uint64_t Inner(const GfxSpan& span, uint32_t offset, uint32_t width, GfxValueRole, uint64_t max)
    {
        const uint64_t value = ReadInner(span, offset, width);
        if (value > max)
            m_Ok = false;
        return m_Ok ? value : 0;
    }
    uint64_t PointeeSize(uint64_t pointer) { return m_Ok ? ReadPointeeSize(pointer) : 0; }
    DisplayListPatchTotals PatchTotals(uint64_t pointer) { return m_Ok ? ReadTotals(pointer) : DisplayListPatchTotals{}; }

private:
    void Release()
    {
        KeepReadSpans();
        m_Stream.ReleaseRead();
    }
    // The writer may reuse released bytes at once: the fields of this
    // command read so far move to the context first.
    void KeepReadSpans()
    {
        size_t total = 0;
        for (uint32_t i = m_Kept; i < m_Out.spanCount; ++i)
            total += static_cast<size_t>(Padded(m_Out.spans[i].size));
        if (total == 0)
            return;
        dynamic_array<uint8_t>& kept = m_Context.kept;
        const size_t start = kept.size();
        const uint8_t* oldBase = kept.data();
        if (!kept.resize_uninitialized(start + total))
        {
            m_Ok = false;
            return;
        }
        // Spans kept earlier in this command follow their bytes when the buffer moves.
        if (oldBase != kept.data())
        {
            for (uint32_t i = 0; i < m_Kept; ++i)
            {
                const uint8_t* data = static_cast<const uint8_t*>(m_Out.spans[i].data);
                if (data != nullptr && data >= oldBase && data < oldBase + start)
                    m_Out.spans[i].data = kept.data() + (data - oldBase);
            }
        }
        size_t offset = start;
        for (uint32_t i = m_Kept; i < m_Out.spanCount; ++i)
        {
            GfxSpan& span = m_Out.spans[i];
            if (span.size == 0 || span.data == nullptr || !InCarrier(span.data))
                continue;
            std::memcpy(kept.data() + offset, span.data, static_cast<size_t>(span.size));
            span.data = kept.data() + offset;
            offset += static_cast<size_t>(Padded(span.size));
        }
        m_Kept = m_Out.spanCount;
    }
    bool InCarrier(const void* data) const
    {
        for (const dynamic_array<uint8_t>& gathered : m_Context.gathered)
        {
            if (data >= gathered.data() && data < gathered.data() + gathered.size())
                return false;
        }
        return true;
    }
    void Load(void* target, size_t size, size_t fieldSize)
    {
        if (!m_Ok)
            return;
        const void* field = m_Stream.ReadField(fieldSize, fieldSize == 8 ? 8 : 4);
        if (field == nullptr)
        {
            m_Ok = false;
            return;
        }
        if (size == 8)
            std::memcpy(target, field, 8);
        else if (size == 4)
            std::memcpy(target, field, 4);
        else
            std::memcpy(target, field, size);
    }
    uint64_t Keep(uint64_t value, uint64_t max)
    {
        if (value > max)
            m_Ok = false;
        if (!m_Ok || !m_Out.AddValue(value))
        {
            m_Ok = false;
            return 0;
        }
        return value;
    }
    const GfxSpan& Fail()
    {
        m_Ok = false;
        return kEmpty;
    }
    const GfxSpan& AddSpan(const void* data, uint64_t size)
    {
        if (!m_Ok || !m_Out.AddSpan(data, size))
            return Fail();
        return m_Out.spans[m_Out.spanCount - 1];
    }
    const GfxSpan& InPlace(uint64_t size, size_t alignment)
    {
        if (!m_Ok || size > kGfxStreamMaxDataSize)
            return Fail();
        const void* field = m_Stream.ReadField(static_cast<size_t>(Padded(size)), alignment);
        if (field == nullptr)
            return Fail();
        return AddSpan(field, size);
    }

    static constexpr GfxSpan kEmpty = {nullptr, 0};
    RingStreamBuffer& m_Stream;
    GfxStreamReadContext& m_Context;
    GfxCommandArgs& m_Out;
    bool m_Ok = true;
    int m_Gathered = 0;
    uint32_t m_Kept = 0;
};
} // namespace

const char* GetGfxCommandName(uint32_t id)
{
    switch (id)
    {
#define ORVIX_GFX_COMMAND_NAME(id, name, ...) \
    case id: \
        return #name;
        ORVIX_GFX_COMMANDS(ORVIX_GFX_COMMAND_NAME)
#undef ORVIX_GFX_COMMAND_NAME
    default:
        return nullptr;
    }
}

bool GfxDataIsStreamed(const RingStreamBuffer& stream, uint64_t size)
{
    const int mode = stream.GetMode();
    return mode != RingStreamBuffer::kModeGrowable && mode != RingStreamBuffer::kModeReadOnly &&
           size > stream.GetHalfSize();
}

bool WriteGfxCommand(RingStreamBuffer& stream, uint32_t id, const GfxCommandArgs& args)
{
    CheckSide check(args, stream);
    if (!TransferGfxCommandPayload(id, check) || !check.Ok())
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Gfx command %u: arguments do not match its stream form",
                      static_cast<unsigned>(id));
        ReportError(message);
        return false;
    }
    if (!check.FitsRing())
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Gfx command %u: its in-place payload is larger than the command ring",
                      static_cast<unsigned>(id));
        ReportError(message);
        return false;
    }
    void* field = stream.ReserveField(4, 4);
    if (field == nullptr)
    {
        ReportError("Gfx command stream: no room for a command");
        return false;
    }
    std::memcpy(field, &id, sizeof(id));
    WriteSide write(args, stream);
    TransferGfxCommandPayload(id, write);
    if (!write.Ok())
    {
        // Only a carrier that could not grow gets here, with the command cut short.
        ReportError("Gfx command stream: no room for a command");
        return false;
    }
    return true;
}

GfxCommandFieldWriter::GfxCommandFieldWriter(RingStreamBuffer& stream, uint32_t id) : m_Stream(stream), m_Ok(true)
{
    if (uint8_t* field = Field(4, 4))
        std::memcpy(field, &id, sizeof(id));
}

uint8_t* GfxCommandFieldWriter::Field(uint64_t size, uint64_t alignment)
{
    if (!m_Ok)
        return nullptr;
    auto* field = static_cast<uint8_t*>(m_Stream.ReserveField(static_cast<size_t>(size), static_cast<size_t>(alignment)));
    if (field == nullptr)
    {
        m_Ok = false;
        ReportError("Gfx command stream: no room for a command");
    }
    return field;
}

bool GfxDirectCommandFits(const RingStreamBuffer& stream, uint64_t payloadSize)
{
    // Four times the largest payload: the whole command fits a lap with room to spare.
    return payloadSize <= kGfxDirectCommandMaxPayload &&
           (stream.GetMode() != RingStreamBuffer::kModeThreaded || stream.GetBufferSize() >= 4 * kGfxDirectCommandMaxPayload);
}

GfxReadResult ReadGfxCommand(RingStreamBuffer& stream, GfxStreamReadContext& context, uint32_t& outId,
                             GfxCommandArgs& out)
{
    out.Reset();
    const void* field = stream.ReadField(4, 4);
    if (field == nullptr)
        return GfxReadResult::Failed;
    uint32_t id = 0;
    std::memcpy(&id, field, sizeof(id));
    outId = id;
    ReadSide read(stream, context, out);
    if (!TransferGfxCommandPayload(id, read))
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)",
                      static_cast<int>(id), static_cast<int>(context.lastCommand));
        ReportError(message);
        return GfxReadResult::NotHandled;
    }
    context.lastCommand = id;
    if (!read.Ok())
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Gfx command %d: the stream does not hold its payload",
                      static_cast<int>(id));
        ReportError(message);
        return GfxReadResult::Failed;
    }
    return GfxReadResult::Read;
}
