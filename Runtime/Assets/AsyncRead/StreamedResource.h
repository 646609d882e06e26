#pragma once
// The serialized reference from an asset to a range of bytes kept in a
// resource file beside it (sound data, video data). Consumers open the file
// and read or stream the range themselves.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/TransferVisitor.h"

struct StreamedResource
{
    StreamedResource() : m_Source(kMemString), m_Offset(0), m_Size(0) {}

    static const char* GetTypeString() { return "StreamedResource"; }

    // One transfer function for every visitor: a string (length, characters,
    // padding to 4) and two 64-bit values, each field hidden in the editor.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", kHideInEditorMask);
        transfer.Transfer(m_Offset, "m_Offset", kHideInEditorMask);
        transfer.Transfer(m_Size, "m_Size", kHideInEditorMask);
    }

    // Same source text (length and bytes), offset and size.
    bool operator==(const StreamedResource& other) const;
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }

    EngineString m_Source;
    uint64_t m_Offset;
    uint64_t m_Size;
};
