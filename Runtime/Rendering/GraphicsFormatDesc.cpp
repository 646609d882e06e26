#include "Runtime/Rendering/GraphicsFormatDesc.h"

namespace
{
const GraphicsFormatDesc kNoDescription{};

const GraphicsFormatDesc* GetTable()
{
    // Filled on first use, from every thread alike (a function-local static).
    static const GraphicsFormatDesc table[kGraphicsFormatCount] = {};
    return table;
}
} // namespace

const GraphicsFormatDesc& GetGraphicsFormatDesc(int format)
{
    if (format < 0 || format >= kGraphicsFormatCount)
        return kNoDescription;
    return GetTable()[format];
}
