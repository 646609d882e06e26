#pragma once
// Display lists: a block of commands that the recording device captured once
// (between BeginRecording and EndRecording) and replays any number of times
// with the shader values that are current at the call. Values that did not
// come from the material's own sheet were noted as patches while the
// recording was made; a call sends fresh values for each of them.

#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ParameterValueStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommandArgs.h"

class RingStreamBuffer;
struct BuiltinValueBlock;
struct ShaderValueBlock;

// Where commands are captured: context 0 is the live stream, context 1 the
// growable stream a recording fills. Only the recorder's thread touches it.
struct RecordingContext
{
    RecordingContext() : patches(kMemDynamicArray) {}
    RecordingContext(const RecordingContext&) = delete;
    RecordingContext& operator=(const RecordingContext&) = delete;

    // Flags, patches and totals cleared; a growable stream emptied.
    void Reset();

    RingStreamBuffer* stream = nullptr;
    DisplayListPatchTables patches;
    // Set by a recorded operation that a list must not replay.
    uint8_t notCacheable = 0;
    uint8_t shadersSet = 0;
    uint8_t stereo = 0;
    // Per shader stage: a program of that stage's kind is bound.
    uint8_t stageFlags[kShaderTypeCount] = {};
    int32_t passStencilRef = 0;
};

// What EndRecording's first call of the new list applies.
struct DisplayListPatchData
{
    // Null: the global shader properties.
    const ShaderValueBlock* properties;
};

// A reference-counted list as its owners hold it.
struct DisplayList
{
    explicit DisplayList(MemoryLabel label) : m_Label(label) {}
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // Replays the list on the calling thread's device with these values.
    virtual void Call(const ShaderValueBlock& properties) = 0;

    void AddReference();
    // The last release destroys the list and frees it under its label.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

protected:
    virtual ~DisplayList() = default;

private:
    MemoryLabel m_Label;
    // The owner's reference plus one per call the worker has not replayed
    // yet. Increments are relaxed (the caller already holds a reference);
    // the decrement is acq_rel so the last holder sees every other holder's
    // writes to the list before it destroys it.
    std::atomic<int32_t> m_ReferenceCount{1};
};

class RecordedDisplayList : public DisplayList
{
public:
    // Copies `size` recorded bytes and the context's patches and flags; the
    // reference count starts at 1 (the owner's).
    RecordedDisplayList(MemoryLabel label, const void* data, size_t size, const RecordingContext& context);

    void Call(const ShaderValueBlock& properties) override;

    // Writes the current value of every patch into the list's own bytes.
    void PatchInPlace(const ShaderValueBlock& properties, const BuiltinValueBlock& builtins);
    // Appends the values of one patch table, in table order, as CallDisplayList carries them.
    bool WritePatchValues(int kind, const ShaderValueBlock& properties, const BuiltinValueBlock& builtins,
                          dynamic_array<uint8_t>& out) const;
    // The worker's side of CallDisplayList: the five value blocks, each empty
    // for a table without patches, copied to the patch offsets.
    void ApplyStreamedValues(const GfxSpan* blocks);

    // The stream carries the list as its patch totals, which size the blocks.
    uint64_t StreamRecord() const { return reinterpret_cast<uint64_t>(&m_Header); }
    static RecordedDisplayList* FromStreamRecord(uint64_t record);

    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }
    const DisplayListPatchTables& GetPatches() const { return m_Patches; }
    bool GetShadersSet() const { return m_ShadersSet != 0; }
    const uint8_t* GetStageFlags() const { return m_StageFlags; }
    int32_t GetPassStencilRef() const { return m_PassStencilRef; }

protected:
    ~RecordedDisplayList() override = default;

private:

    // The totals first, so a reader of the stream finds them at the pointer.
    struct StreamHeader
    {
        DisplayListPatchTotals totals;
        RecordedDisplayList* list;
    };

    StreamHeader m_Header;
    dynamic_array<uint8_t> m_Data;
    DisplayListPatchTables m_Patches;
    uint8_t m_ShadersSet;
    uint8_t m_StageFlags[kShaderTypeCount];
    int32_t m_PassStencilRef;
};

// Element bytes of a patch table's values: 4, 16 or 64; 16 per texture
// binding, 4 per buffer value.
uint32_t DisplayListPatchElementSize(int kind);

// The values of one patch, `count` elements (one binding or buffer value),
// found in the sheet or the built-in values; what is missing is filled with
// zeros (identity matrices). `out` holds the patch's bytes.
void ResolveDisplayListPatch(int kind, const DisplayListPatch& patch, const ShaderValueBlock& properties,
                             const BuiltinValueBlock& builtins, uint8_t* out);

// The six stages' values packed without patches into one array, for a real
// device that takes threadable shader setting; null values for a stage
// without a program. False when a program's counts cannot be encoded.
struct ShaderPassPrograms;
bool PackShaderStageValues(dynamic_array<uint8_t>& packed, GpuProgram* outPrograms[kShaderTypeCount],
                           const GpuProgramReflection* outLayouts[kShaderTypeCount],
                           const uint8_t* outValues[kShaderTypeCount], const ShaderPassPrograms& stages,
                           const ShaderValueBlock& properties, const ShaderValueBlock& globalProperties,
                           const BuiltinValueBlock& builtins);
