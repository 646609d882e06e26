#pragma once
// Writing and reading the commands of the threaded device's stream, both
// built from the one table of GfxCommandTable.h. A command is its 32-bit id
// and its payload; values lie in place, 8-byte values at 8-aligned cursors,
// and no field straddles the end of the carrier's buffer.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/threaded/GfxCommandArgs.h"
#include "Runtime/GfxDevice/threaded/GfxCommandTable.h"

class RingStreamBuffer;

inline constexpr uint32_t kGfxStreamChunkSize = 4096;

// Writes the command; the caller publishes when it wants the reader to see
// it. False, with a message and nothing written, when the arguments do not
// match the command's row, exceed its limits or cannot fit the carrier.
bool WriteGfxCommand(RingStreamBuffer& stream, uint32_t id, const GfxCommandArgs& args);

// The writer of the hot commands: the caller reserves each field of the
// row in order, as the table's writer would, and fills it in place, with no
// argument list and no check pass. Only for rows of in-place fields whose
// payload the caller keeps far below the carrier's size (see
// kGfxDirectCommandMaxPayload), so the checks of WriteGfxCommand could find
// nothing.
inline constexpr uint64_t kGfxDirectCommandMaxPayload = 1024;

class GfxCommandFieldWriter
{
public:
    GfxCommandFieldWriter(RingStreamBuffer& stream, uint32_t id);
    // A field of size bytes (a multiple of 4) at a cursor aligned to 4 or 8;
    // null once the carrier had no room, reported once.
    uint8_t* Field(uint64_t size, uint64_t alignment);
    bool Ok() const { return m_Ok; }

private:
    RingStreamBuffer& m_Stream;
    bool m_Ok;
};

// Whether a payload of this many bytes may take the direct writer on this carrier.
bool GfxDirectCommandFits(const RingStreamBuffer& stream, uint64_t payloadSize);

enum class GfxReadResult
{
    Read,
    // An id the table does not assign: reported, and no payload is read.
    NotHandled,
    // The stream ended or held a count beyond its limit.
    Failed,
};

// What a reader keeps between commands: the buffers streamed data is
// gathered into (a command has at most two streamed fields) and the id of
// the last command read.
struct GfxStreamReadContext
{
    explicit GfxStreamReadContext(MemoryLabel label)
        : gathered{dynamic_array<uint8_t>(label), dynamic_array<uint8_t>(label)}, kept(label)
    {
    }

    dynamic_array<uint8_t> gathered[2];
    // Fields read before the reader released their bytes, copied so they
    // stay valid for the rest of the command.
    dynamic_array<uint8_t> kept;
    uint32_t lastCommand = 0;
};

// Reads one command. Blocks, names and inline data point into the carrier
// and stay valid until the caller releases them; fields that precede data
// (whose reading releases the bytes before it) and streamed data lie in the
// context's buffers until the next command.
GfxReadResult ReadGfxCommand(RingStreamBuffer& stream, GfxStreamReadContext& context, uint32_t& outId,
                             GfxCommandArgs& out);

// Whether the data of n bytes goes streamed from the writer's side.
bool GfxDataIsStreamed(const RingStreamBuffer& stream, uint64_t size);
