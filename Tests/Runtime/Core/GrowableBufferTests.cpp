#include "Runtime/Core/GrowableBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
struct GrowCase
{
    size_t span;
    size_t expectedCapacity;
};

TEST(GrowableBufferTests, GrowsByTheLargerOfIncrementAndSpanKeepingTheBytes)
{
    const GrowCase cases[] = {{64, 5120}, {10000, 11024}, {4096, 5120}};
    for (const GrowCase& c : cases)
    {
        GrowableBuffer buffer;
        ASSERT_TRUE(buffer.Init(kMemTempAlloc, 1024, 4096));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);
        std::memset(buffer.GetData(), 0x5A, 1024);
        buffer.SetSize(1024);
        ASSERT_TRUE(buffer.Grow(1000, 1000 + c.span));
        EXPECT_EQ(buffer.GetCapacity(), c.expectedCapacity) << c.span;
        EXPECT_EQ(buffer.GetData()[0], 0x5A);
        EXPECT_EQ(buffer.GetData()[1023], 0x5A);
        EXPECT_EQ(buffer.GetMemoryLabel(), kMemTempAlloc);
    }
}

TEST(GrowableBufferTests, CopyFromTakesEverythingAndCopiesTheUsedBytes)
{
    GrowableBuffer source;
    ASSERT_TRUE(source.Init(kMemDefault, 256, 128));
    std::memcpy(source.GetData(), "command stream", 14);
    source.SetSize(14);
    GrowableBuffer copy;
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.GetCapacity(), 256u);
    EXPECT_EQ(copy.GetSize(), 14u);
    EXPECT_EQ(copy.GetIncrement(), 128u);
    EXPECT_NE(copy.GetData(), source.GetData());
    EXPECT_EQ(std::memcmp(copy.GetData(), "command stream", 14), 0);
    copy.Free();
    EXPECT_EQ(copy.GetData(), nullptr);
}
} // namespace
