#include "Runtime/Core/EngineStringVector.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
EngineStringVector MakeStrings(size_t count, size_t capacity)
{
    EngineStringVector strings;
    strings.reserve(capacity);
    for (size_t i = 0; i < count; ++i)
    {
        const std::string text = "string number " + std::to_string(i) + " of the list";
        strings.emplace_back(text.c_str(), text.size(), i % 2 == 0 ? kMemString : kMemTempAlloc);
    }
    return strings;
}

struct ResizeExactCase
{
    size_t count;
    size_t capacity;
    uint32_t target;
};

TEST(EngineStringVectorTests, ResizeExactLeavesNoSpareCapacity)
{
    const ResizeExactCase cases[] = {{10, 16, 4}, {2, 10, 5}, {3, 5, 5}, {4, 4, 4}, {6, 8, 0}};
    for (const ResizeExactCase& c : cases)
    {
        EngineStringVector strings = MakeStrings(c.count, c.capacity);
        const EngineStringVector original = MakeStrings(c.count, c.capacity);
        ResizeExact(strings, c.target);
        EXPECT_EQ(strings.size(), c.target);
        EXPECT_EQ(strings.capacity(), c.target) << c.count << " -> " << c.target;
        for (size_t i = 0; i < c.target; ++i)
        {
            if (i < c.count)
            {
                EXPECT_EQ(strings[i], original[i]);
                EXPECT_EQ(strings[i].GetMemoryLabel(), original[i].GetMemoryLabel()) << i;
            }
            else
            {
                EXPECT_TRUE(strings[i].empty());
            }
        }
    }
}
} // namespace
