// The input, cut to whole little-endian words, is a statistics record. A
// record that reads must write back to words that read to the same words
// again; nothing may read past the input.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Profiling/ProfilerStatistics.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// The plain value types give the reader a few known persistent IDs.
bool RegisterKnownClasses()
{
    TypeRegistry::CreateGlobal();
    RegisterNonObjectTypes();
    GetTypeRegistry()->InitializeAllTypes();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = RegisterKnownClasses();
    (void)registered;

    const size_t wordCount = size / sizeof(uint32_t);
    // Exactly as many words as the input holds, so a read past them is caught.
    std::unique_ptr<uint32_t[]> words(new uint32_t[wordCount == 0 ? 1 : wordCount]);
    if (wordCount != 0)
        std::memcpy(words.get(), data, wordCount * sizeof(uint32_t));

    std::unique_ptr<ProfilerStatistics> first(new ProfilerStatistics);
    size_t used = 0;
    if (!first->ReadWords(wordCount == 0 ? nullptr : words.get(), wordCount, &used))
        return 0;
    if (used > wordCount)
        __builtin_trap();

    dynamic_array<uint32_t> written(kMemProfiler);
    if (!first->WriteWords(written))
        return 0;
    std::unique_ptr<ProfilerStatistics> second(new ProfilerStatistics);
    size_t usedAgain = 0;
    if (!second->ReadWords(written.data(), written.size(), &usedAgain) || usedAgain != written.size())
        __builtin_trap();
    dynamic_array<uint32_t> rewritten(kMemProfiler);
    if (!second->WriteWords(rewritten) || rewritten.size() != written.size() ||
        std::memcmp(rewritten.data(), written.data(), written.size() * sizeof(uint32_t)) != 0)
        __builtin_trap();
    return 0;
}
