#pragma once
// The parameter value stream: the values one GPU program needs, flattened in
// the program's own parameter order. Value blocks (global, then one per
// constant buffer) hold {int16 index, uint16 count, elements} entries ended
// by {-1, 0}; then the counted texture bindings, the buffer pairs ended by
// -1, and the counted samplers.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GpuProgramReflection;
struct BuiltinValueBlock;

// Where a value that did not come from the local sheet went, so a recorded
// list can be patched with the current value when it is replayed.
struct DisplayListPatch
{
    uint32_t offset;
    int32_t name;
    // Byte offset in the global sheet, a built-in's identifier, or -1 for a default.
    int32_t sheetPosition;
    int32_t textureArgument1;
    int32_t textureArgument2;
    uint32_t knownCount;
    uint32_t count;
};

enum DisplayListPatchKind
{
    kPatchFloats = 0,
    kPatchVectors = 1,
    kPatchMatrices = 2,
    kPatchTextures = 3,
    kPatchBuffers = 4,
    kPatchKindCount = 5,
};

struct DisplayListPatchTables
{
    explicit DisplayListPatchTables(MemoryLabel label)
        : tables{dynamic_array<DisplayListPatch>(label), dynamic_array<DisplayListPatch>(label),
                 dynamic_array<DisplayListPatch>(label), dynamic_array<DisplayListPatch>(label),
                 dynamic_array<DisplayListPatch>(label)}
    {
    }

    dynamic_array<DisplayListPatch> tables[kPatchKindCount];
    // Value tables count elements, the texture and buffer tables patches.
    uint32_t totals[kPatchKindCount] = {};
};

// Only what the sheet sets. False, with nothing appended, when the
// reflection's counts cannot be encoded in the stream.
bool WriteSheetValues(const GpuProgramReflection& reflection, const ShaderValueBlock& sheet,
                      dynamic_array<uint8_t>& out);

// Every parameter, from the local sheet, the global sheet, the built-in
// values or a default. Null, with nothing appended, when the counts cannot
// be encoded; else out's data. patchTables and outUsesDefaultTexture may be null.
const uint8_t* WriteAllValues(const GpuProgramReflection& reflection, const ShaderValueBlock* localSheet,
                              const ShaderValueBlock* globalSheet, dynamic_array<uint8_t>& out, uint32_t patchBase,
                              DisplayListPatchTables* patchTables, bool* outUsesDefaultTexture,
                              const BuiltinValueBlock* builtins);

// Both return the position after their block.
const uint8_t* ApplyTexturesFromStream(const uint8_t* position, GfxDevice& device, ShaderType stage);
const uint8_t* ApplySamplersFromStream(const uint8_t* position, GfxDevice& device, ShaderType stage);
