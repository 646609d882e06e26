#pragma once
// What every marking call of an unused-asset pass receives: the pass's table,
// the stack of objects marked but not yet scanned, and the reference visitor
// whose remapper marks each reference it is shown.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"

class LiveObjectTable;
struct MarkingState;

// Marks every reference the visitor reports and hands it back unchanged.
class MarkingRemapper : public ReferenceRemapper
{
public:
    explicit MarkingRemapper(MarkingState& state) : m_State(state) {}
    int32_t Remap(int32_t instanceID, TransferMetaFlags metaFlags) override;

private:
    MarkingState& m_State;
};

struct MarkingState
{
    // The two bits each class's reference transfer may test during a pass.
    static constexpr uint32_t kVisitorFlags = 0x2002000;

    explicit MarkingState(LiveObjectTable& liveObjects);
    MarkingState(const MarkingState&) = delete;
    MarkingState& operator=(const MarkingState&) = delete;

    // The managed runtime's liveness calculation; null unless managed
    // objects are walked with it.
    void* livenessState = nullptr;
    LiveObjectTable* table;
    // Positions marked during the walk, scanned last in first out.
    dynamic_array<int32_t> pending;
    PPtrRemapTransfer visitor;
    MarkingRemapper remapper;
};
