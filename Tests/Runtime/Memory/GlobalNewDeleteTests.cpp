#include "Runtime/Memory/MemoryManager.h"

#include "Tests/Runtime/Memory/LogCapture.h"
#include "Tests/Runtime/Memory/TestAllocators.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace
{
// The operators serve the process manager, which stays in bootstrap; this
// binds NewDelete to a test allocator and switches to the label table for the
// guard's lifetime only. Every other label stays on the fallback heap. Nothing
// that may allocate (the test framework) runs inside the window.
class ScopedNewDeleteAllocator
{
public:
    explicit ScopedNewDeleteAllocator(AllocatorInterface* allocator)
    {
        MemoryManager& manager = GetMemoryManager();
        manager.BindLabel(kMemNewDelete, allocator);
        manager.SetInitialized(true);
    }
    ~ScopedNewDeleteAllocator()
    {
        MemoryManager& manager = GetMemoryManager();
        manager.SetInitialized(false);
        manager.BindLabel(kMemNewDelete, manager.GetFallbackAllocator());
    }
};

// Lives for the whole process and is known to the owner lookup (as a custom
// allocator), so a block it served is still found once the window closes.
RecordingAllocator& Recorder()
{
    static RecordingAllocator* recorder = [] {
        RecordingAllocator* made = new RecordingAllocator("ALLOC_NEWDELETE_TEST");
        GetMemoryManager().AddCustomAllocator(made);
        return made;
    }();
    return *recorder;
}

RefusingAllocator& Refuser()
{
    static RefusingAllocator refuser("ALLOC_NEWDELETE_REFUSING");
    return refuser;
}

int s_ConstructedWidgets = 0;

struct Widget
{
    Widget() : value(7) { ++s_ConstructedWidgets; }
    explicit Widget(int v) : value(v) { ++s_ConstructedWidgets; }
    ~Widget() { --s_ConstructedWidgets; }
    int value;
};
} // namespace

TEST(GlobalNewDelete, SizeZeroAsksForFourBytesThrowingAndOneNothrow)
{
    struct Case
    {
        const char* name;
        void* (*allocate)();
        void (*release)(void*);
        size_t asked;
    };
    const Case cases[] = {
        {"new", [] { return operator new(0); }, [](void* p) { operator delete(p); }, 4},
        {"new[]", [] { return operator new[](0); }, [](void* p) { operator delete[](p); }, 4},
        {"new nothrow", [] { return operator new(0, std::nothrow); }, [](void* p) { operator delete(p, std::nothrow); },
         1},
        {"new[] nothrow", [] { return operator new[](0, std::nothrow); },
         [](void* p) { operator delete[](p, std::nothrow); }, 1},
        {"new 100", [] { return operator new(100); }, [](void* p) { operator delete(p); }, 100},
    };
    RecordingAllocator& recorder = Recorder();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int freedBefore = recorder.deallocations;
        void* block;
        size_t asked, align;
        {
            ScopedNewDeleteAllocator scope(&recorder);
            block = c.allocate();
            asked = recorder.lastSize;
            align = recorder.lastAlign;
            c.release(block);
        }
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(align, 16u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(recorder.deallocations, freedBefore + 1);
    }
}

TEST(GlobalNewDelete, ExhaustedAllocatorReportsTheOperatorAndAnswersNull)
{
    struct Case
    {
        const char* name;
        void* (*allocate)();
        const char* site;
    };
    const Case cases[] = {
        {"new", [] { return operator new(64); }, "Overloaded New"},
        {"new[]", [] { return operator new[](64); }, "Overloaded New[]"},
        {"new nothrow", [] { return operator new(64, std::nothrow); }, "Overloaded New"},
        {"new[] nothrow", [] { return operator new[](64, std::nothrow); }, "Overloaded New[]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        testing::internal::CaptureStdout();
        void* block;
        {
            ScopedNewDeleteAllocator scope(&Refuser());
            block = c.allocate();
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(block, nullptr);
        ASSERT_EQ(log.Count(), 1);
        EXPECT_EQ(log.At(0).mode, 0x8011u);
        const std::string expected = std::string("Trying to allocate: 64B with 16 alignment. MemoryLabel: NewDelete\n"
                                                 "Allocation happend at: Line:0 in ") +
                                     c.site + "\n";
        EXPECT_NE(log.Message(0).find(expected), std::string::npos) << log.Message(0);
    }
}

// The operators answer null instead of throwing; -fcheck-new makes every
// new-expression test for it before the constructor runs.
TEST(GlobalNewDelete, NewExpressionOnAnExhaustedAllocatorYieldsNullWithoutConstructing)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    Widget* single;
    Widget* withArgument;
    Widget* array;
    Widget* nothrow;
    {
        ScopedNewDeleteAllocator scope(&Refuser());
        single = new Widget;
        withArgument = new Widget(3);
        array = new Widget[4];
        nothrow = new (std::nothrow) Widget;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(single, nullptr);
    EXPECT_EQ(withArgument, nullptr);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(nothrow, nullptr);
    EXPECT_EQ(s_ConstructedWidgets, 0);
    EXPECT_EQ(log.Count(), 4);

    // With memory the same expressions construct as usual.
    Widget* working = new Widget(9);
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->value, 9);
    EXPECT_EQ(s_ConstructedWidgets, 1);
    delete working;
    EXPECT_EQ(s_ConstructedWidgets, 0);
}

TEST(GlobalNewDelete, ImpossibleSizesReportAnOverflowAsAnError)
{
    struct Case
    {
        size_t size;
        bool overflow;
    };
    const Case cases[] = {
        {18446744073709486064ull, true},
        {~size_t(0), true},
        {18446744073709486063ull, false}, // reaches the allocator, which refuses it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        LogCapture log;
        testing::internal::CaptureStdout();
        const int requestsBefore = Refuser().requests;
        void* thrown;
        void* nothrow;
        {
            ScopedNewDeleteAllocator scope(&Refuser());
            thrown = operator new(c.size);
            nothrow = operator new[](c.size, std::nothrow);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(thrown, nullptr);
        EXPECT_EQ(nothrow, nullptr);
        ASSERT_EQ(log.Count(), 2);
        for (int i = 0; i < 2; ++i)
        {
            if (c.overflow)
            {
                EXPECT_EQ(log.Message(i), "Overflow in memory allocator.");
                EXPECT_EQ(log.At(i).mode, 0x11u);
            }
            else
            {
                EXPECT_EQ(log.At(i).mode, 0x8011u);
            }
        }
        EXPECT_EQ(Refuser().requests - requestsBefore, c.overflow ? 0 : 2);
    }
}

TEST(GlobalNewDelete, DeleteFindsTheOwnerOfABlockFromAnotherAllocator)
{
    // Taken while NewDelete was the recorder, freed after it is the fallback again.
    RecordingAllocator& recorder = Recorder();
    int* value;
    {
        ScopedNewDeleteAllocator scope(&recorder);
        value = new int(11);
    }
    ASSERT_NE(value, nullptr);
    const int freedBefore = recorder.deallocations;
    delete value;
    EXPECT_EQ(recorder.deallocations, freedBefore + 1);
    delete static_cast<int*>(nullptr);
    operator delete[](nullptr);
}
