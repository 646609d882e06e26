#pragma once
// What every transfer visitor shares: the transfer flags of the pass and a
// stack of meta flags that brackets fields.
#include <cstdint>

using TransferMetaFlags = int32_t;

// Meta flag of a type-tree node whose data is padded to 4 bytes.
inline constexpr TransferMetaFlags kAlignBytesFlag = 0x4000;

class TransferVisitor
{
public:
    explicit TransferVisitor(uint32_t flags) : m_Flags(flags) {}

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }

    // Deeper brackets than the stack holds keep the innermost recorded flags.
    void PushMetaFlags(TransferMetaFlags flags)
    {
        const TransferMetaFlags combined = GetMetaFlags() | flags;
        if (m_MetaDepth < kMaxMetaDepth)
            m_MetaFlags[m_MetaDepth] = combined;
        ++m_MetaDepth;
    }
    void PopMetaFlags()
    {
        if (m_MetaDepth > 0)
            --m_MetaDepth;
    }
    TransferMetaFlags GetMetaFlags() const
    {
        if (m_MetaDepth == 0)
            return 0;
        return m_MetaFlags[(m_MetaDepth <= kMaxMetaDepth ? m_MetaDepth : kMaxMetaDepth) - 1];
    }

private:
    static constexpr int kMaxMetaDepth = 32;
    uint32_t m_Flags;
    int m_MetaDepth = 0;
    TransferMetaFlags m_MetaFlags[kMaxMetaDepth] = {};
};
