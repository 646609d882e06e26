#include "Runtime/Mono/ManagedArrayLength.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/ManagedArrays.h"

namespace
{
TEST(ManagedArrayLength, ReadsTheWholeCountWordBeforeTheElements)
{
    const uint64_t counts[] = {0, 3, 0x7FFFFFFF, 0x100000003ull};
    for (uint64_t count : counts)
    {
        // Header, bounds and count words, then one element word that must not be read as the count.
        std::vector<uint64_t> storage = {0x1111, 0x2222, 0, 0, 0xDEADBEEF};
        ScriptingArray* array = reinterpret_cast<ScriptingArray*>(storage.data());
        array->maxLength = uintptr_t(count);
        EXPECT_EQ(GetManagedArrayLengthUnchecked(array), count);
    }
}
} // namespace
