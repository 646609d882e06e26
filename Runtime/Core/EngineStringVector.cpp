#include "Runtime/Core/EngineStringVector.h"

void ResizeExact(EngineStringVector& strings, uint32_t count)
{
    const size_t wanted = count;
    if (wanted == strings.size())
        return;
    if (wanted > strings.size() && wanted == strings.capacity())
    {
        while (strings.size() < wanted)
            strings.emplace_back();
        return;
    }
    EngineStringVector replacement;
    replacement.reserve(wanted);
    if (wanted > strings.size())
    {
        for (const EngineString& text : strings)
            replacement.emplace_back(text);
        while (replacement.size() < wanted)
            replacement.emplace_back();
    }
    else
    {
        // Each kept string carries its own label into the new storage.
        for (size_t i = 0; i < wanted; ++i)
        {
            replacement.emplace_back(strings[i].GetMemoryLabel());
            replacement.back() = strings[i];
        }
    }
    strings.swap(replacement);
}
