#pragma once
// What every transfer visitor shares, and the bits that transfer functions
// and the callers of a transfer pass.
//
// The calling convention of a transfer function, for every visitor:
//     template<class TransferFunction> void Transfer(TransferFunction& transfer)
//     {
//         Base::Transfer(transfer);
//         transfer.Transfer(m_Field, "m_Field");              // meta flags 0
//         transfer.Transfer(m_Flag, "m_Flag", kHideInEditorMask);
//         transfer.Align();                                    // after a run of small fields
//     }
// Scalars, EngineString, dynamic_array, PPtr and any type with its own
// Transfer (and a static GetTypeString) are accepted by every visitor.
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

using TransferMetaFlags = uint32_t;

// Transfer flags: set by whoever starts a pass.
enum TransferFlags : uint32_t
{
    kTransferNone = 0,
    kReadWriteFromSerializedFile = 0x1,
    kIgnoreDebugPropertiesForIndex = 0x20,
    kSerializedFileTransfer = 0x100,
    kSwapEndianess = 0x200,
    kBuildTypeTreeForComparison = 0x2000,
    kTransferInMemory = 0x4000,
    kSerializedFileLoadMode = 0x800000,
    kLoadingBuiltinResources = 0x1000000,
};

// Field meta flags: carried into the type tree node of a field.
enum TransferMetaFlagBits : uint32_t
{
    kNoTransferMetaFlags = 0,
    kHideInEditorMask = 0x1,
    kStrongPPtrMask = 0x40,
    kDebugPropertyMask = 0x1000,
    kAlignBytesFlag = 0x4000,
    kAnyChildUsesAlignBytesFlag = 0x8000,
    kTransferAsCompoundValue = 0x200000,
    kPPtrFieldMetaFlags = 0x800001,
};

class TransferVisitor
{
public:
    explicit TransferVisitor(uint32_t flags, MemoryLabel label = static_cast<MemoryLabel>(0))
        : m_Flags(flags), m_UserData(nullptr), m_MemoryLabel(label)
    {
    }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    bool ConvertEndianess() const { return HasFlag(kSwapEndianess); }
    bool IsInMemoryTransfer() const { return HasFlag(kTransferInMemory); }

    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }
    void SetMemoryLabel(MemoryLabel label) { m_MemoryLabel = label; }

    // Only the reference visitor keeps meta flags; for the others these do
    // nothing so that one transfer function serves every visitor.
    void PushMetaFlags(TransferMetaFlags) {}
    void PopMetaFlags() {}
    void AddMetaFlags(TransferMetaFlags) {}

    // Only the type-tree builder and the safe reader keep versions.
    void SetVersion(int32_t) {}
    bool StoredVersionIsCurrent() const { return true; }
    bool StoredVersionEquals(int32_t) const { return false; }
    bool StoredVersionAtMost(int32_t) const { return false; }

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }

protected:
    uint32_t m_Flags;
    void* m_UserData;
    MemoryLabel m_MemoryLabel;
};
