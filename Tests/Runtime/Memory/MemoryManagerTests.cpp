#include "Runtime/Memory/MemoryManager.h"

#include "Runtime/Memory/BucketAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/ThreadSplitAllocator.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Runtime/Memory/LogCapture.h"
#include "Tests/Runtime/Memory/TestAllocators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kPoolSize = 1024 * 1024;
constexpr size_t kMaximumSize = ~size_t(0);

// A manager of its own, filled the way the main-thread set-up will fill the
// process manager: two registered heaps, every label on the first, the
// graphics labels on the second. The process manager stays in bootstrap.
class RoutedMemoryManagerTest : public testing::Test
{
protected:
    RoutedMemoryManagerTest()
        : m_Default(kPoolSize, 0, true, "ALLOC_DEFAULT"), m_Gfx(kPoolSize, 0, true, "ALLOC_GFX"),
          m_Refusing("ALLOC_REFUSING")
    {
        m_Manager.RegisterAllocator(&m_Default);
        m_Manager.RegisterAllocator(&m_Gfx);
        for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
            m_Manager.BindLabel(static_cast<MemoryLabel>(label), &m_Default);
        m_Manager.BindLabel(kMemTexture, &m_Gfx);
        m_Manager.BindLabel(kMemAudio, &m_Refusing);
        m_Manager.SetInitialized(true);
    }

    void* Allocate(size_t size, MemoryLabel label, uint32_t options = 0, size_t align = 16)
    {
        return m_Manager.Allocate(size, align, label, options, "", __LINE__);
    }

    DynamicHeapAllocator m_Default;
    DynamicHeapAllocator m_Gfx;
    RefusingAllocator m_Refusing;
    MemoryManager m_Manager;
};
} // namespace

TEST_F(RoutedMemoryManagerTest, AlignmentIsRaisedToAMultipleOfSixteen)
{
    RecordingAllocator recorder("ALLOC_RECORDER");
    m_Manager.BindLabel(kMemString, &recorder);
    struct Case
    {
        size_t size;
        size_t align;
        size_t servedSize;
        size_t servedAlign;
    };
    const Case cases[] = {
        {0, 1, 1, 16}, {10, 8, 10, 16}, {10, 16, 10, 16}, {10, 17, 10, 32}, {10, 48, 10, 48}, {10, 64, 10, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.align);
        void* block = Allocate(c.size, kMemString, 0, c.align);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(recorder.lastSize, c.servedSize);
        EXPECT_EQ(recorder.lastAlign, c.servedAlign);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.servedAlign, 0u);
        m_Manager.Deallocate(block, kMemString);
    }
    EXPECT_EQ(recorder.GetAllocationCount(), 0);
}

TEST(MemoryManager, ImpossibleSizesReportAnOverflowAndGiveNull)
{
    void* survivor = AllocateMemory(64, 16, kMemDefault);
    ASSERT_NE(survivor, nullptr);
    std::memset(survivor, 0x42, 64);

    struct Case
    {
        const char* name;
        void* (*request)(void* survivor, uint32_t options);
        uint32_t options;
        LogModeFlags mode;
    };
    const Case cases[] = {
        {"allocate", [](void*, uint32_t o) { return AllocateMemory(kMaximumSize, 16, kMemDefault, o); }, 0, 0x11},
        {"allocate may fail", [](void*, uint32_t o) { return AllocateMemory(kMaximumSize, 16, kMemDefault, o); },
         kAllocateMayFail, 0x200},
        {"zeroed product",
         [](void*, uint32_t o) { return AllocateZeroed(size_t(1) << 33, size_t(1) << 33, 16, kMemDefault, o); }, 0,
         0x11},
        {"zeroed may fail", [](void*, uint32_t o) { return AllocateZeroed(kMaximumSize, 2, 16, kMemDefault, o); },
         kAllocateMayFail, 0x200},
        {"reallocate",
         [](void* s, uint32_t o) { return ReallocateMemory(s, kMaximumSize - 65536, 16, kMemDefault, o); }, 0, 0x11},
        {"just past the limit",
         [](void*, uint32_t o) { return AllocateMemory(kMaximumSize - 65551, 16, kMemDefault, o); }, 0, 0x11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(c.request(survivor, c.options), nullptr);
        ASSERT_EQ(log.Count(), 1);
        EXPECT_EQ(log.Message(0), "Overflow in memory allocator.");
        EXPECT_EQ(log.At(0).mode, c.mode);
    }
    // The block handed to the failed resize is untouched and still ours.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(survivor)[i], 0x42);
    FreeMemory(survivor, kMemDefault);
}

TEST_F(RoutedMemoryManagerTest, TheLargestPossibleSizeStillReachesTheAllocator)
{
    LogCapture log;
    const size_t largest = kMaximumSize - 15 - 65537;
    EXPECT_EQ(Allocate(largest, kMemAudio, kAllocateMayFail), nullptr);
    EXPECT_EQ(m_Refusing.lastSize, largest);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(Allocate(largest + 1, kMemAudio, kAllocateMayFail), nullptr);
    EXPECT_EQ(m_Refusing.requests, 1);
    EXPECT_EQ(log.Count(), 1);
}

TEST_F(RoutedMemoryManagerTest, AllocateZeroedClearsTheWholeProduct)
{
    // Dirty a block, return it, and take the same memory again zeroed.
    void* dirty = Allocate(400, kMemDefault);
    std::memset(dirty, 0xFF, 400);
    m_Manager.Deallocate(dirty, kMemDefault);
    GetMemoryManager();
    unsigned char* block = static_cast<unsigned char*>(AllocateZeroed(20, 20, 16, kMemDefault));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(block[i], 0) << i;
    FreeMemory(block, kMemDefault);
    void* empty = AllocateZeroed(0, 5, 16, kMemDefault);
    EXPECT_NE(empty, nullptr);
    FreeMemory(empty, kMemDefault);
}

TEST_F(RoutedMemoryManagerTest, BlocksFreedUnderAnotherLabelReachTheirOwner)
{
    struct Case
    {
        MemoryLabel allocatedUnder;
        MemoryLabel freedUnder;
    };
    const Case cases[] = {
        {kMemTexture, kMemDefault},
        {kMemDefault, kMemTexture},
        {kMemTexture, kMemAudio}, // the refusing allocator owns nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.freedUnder);
        void* block = Allocate(100, c.allocatedUnder);
        ASSERT_NE(block, nullptr);
        m_Manager.Deallocate(block, c.freedUnder);
        EXPECT_EQ(m_Default.GetAllocationCount(), 0);
        EXPECT_EQ(m_Gfx.GetAllocationCount(), 0);
    }
}

TEST_F(RoutedMemoryManagerTest, ForeignBlocksGoToTheCLibraryOnceInitialised)
{
    // Left to the C library's free: the leak checker of the sanitizer build
    // would report this block otherwise.
    void* foreign = std::malloc(48);
    std::memset(foreign, 0, 48);
    EXPECT_EQ(m_Manager.FindAllocatorContaining(foreign), nullptr);
    m_Manager.Deallocate(foreign, kMemDefault);
    void* foreignToo = std::malloc(48);
    std::memset(foreignToo, 0, 48);
    m_Manager.DeallocateWithoutLabel(foreignToo);
}

TEST(MemoryManager, BeforeInitialisationForeignBlocksAreLeftAlone)
{
    MemoryManager bootstrap;
    ASSERT_FALSE(bootstrap.IsInitialized());
    unsigned char* foreign = static_cast<unsigned char*>(std::malloc(32));
    std::memset(foreign, 0x17, 32);
    bootstrap.Deallocate(foreign, kMemDefault);
    bootstrap.DeallocateWithoutLabel(foreign);
    EXPECT_EQ(foreign[31], 0x17);
    std::free(foreign); // still ours: the manager did not free it
}

TEST_F(RoutedMemoryManagerTest, ReallocationFollowsTheLabelsAllocator)
{
    // Null allocates; size 0 frees and answers null.
    void* block = m_Manager.Reallocate(nullptr, 100, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(m_Default.GetAllocationCount(), 1);
    EXPECT_EQ(m_Manager.Reallocate(block, 0, 16, kMemDefault, 0, "", __LINE__), nullptr);
    EXPECT_EQ(m_Default.GetAllocationCount(), 0);

    // A block that the label's allocator does not own moves there.
    unsigned char* moving = static_cast<unsigned char*>(Allocate(300, kMemDefault));
    for (int i = 0; i < 300; ++i)
        moving[i] = static_cast<unsigned char>(i);
    unsigned char* moved =
        static_cast<unsigned char*>(m_Manager.Reallocate(moving, 1000, 16, kMemTexture, 0, "", __LINE__));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(m_Manager.FindAllocatorContaining(moved), &m_Gfx);
    EXPECT_EQ(m_Default.GetAllocationCount(), 0);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(moved[i], static_cast<unsigned char>(i));

    // In place under its own allocator.
    unsigned char* grown =
        static_cast<unsigned char*>(m_Manager.Reallocate(moved, 5000, 16, kMemTexture, 0, "", __LINE__));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[299], static_cast<unsigned char>(299));
    EXPECT_EQ(m_Gfx.GetAllocationCount(), 1);
    m_Manager.Deallocate(grown, kMemTexture);
}

TEST_F(RoutedMemoryManagerTest, FailedMoveLeavesTheOldBlockValid)
{
    LogCapture log;
    unsigned char* block = static_cast<unsigned char*>(Allocate(64, kMemDefault));
    std::memset(block, 0x66, 64);
    EXPECT_EQ(m_Manager.Reallocate(block, 128, 16, kMemAudio, kAllocateMayFail, "", __LINE__), nullptr);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(m_Manager.FindAllocatorContaining(block), &m_Default);
    EXPECT_EQ(block[63], 0x66);
    m_Manager.Deallocate(block, kMemDefault);
}

TEST_F(RoutedMemoryManagerTest, TempAllocWithoutAStackIsServedByTempOverflow)
{
    m_Manager.BindLabel(kMemTempOverflow, &m_Gfx);
    RefusingAllocator noStackHere("ALLOC_TEMP_THREAD");
    noStackHere.active = false;
    RecordingAllocator stack("ALLOC_TEMP_THREAD");
    struct Case
    {
        const char* name;
        AllocatorInterface* stacks;
        AllocatorInterface* expectedOwner;
    };
    const Case cases[] = {
        {"no stack allocator", nullptr, &m_Gfx},
        {"no stack on this thread", &noStackHere, &m_Gfx},
        {"stack serves", &stack, &stack},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager.SetThreadStackAllocator(c.stacks);
        void* block = Allocate(256, kMemTempAlloc);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(m_Manager.FindAllocatorContaining(block), c.expectedOwner);
        void* resized = m_Manager.Reallocate(block, 512, 16, kMemTempAlloc, 0, "", __LINE__);
        ASSERT_NE(resized, nullptr);
        m_Manager.Deallocate(resized, kMemTempAlloc);
        EXPECT_EQ(c.expectedOwner->GetAllocationCount(), 0);
    }
    m_Manager.SetThreadStackAllocator(nullptr);
}

TEST_F(RoutedMemoryManagerTest, CustomLabelsAreHandedOutLastFreedFirst)
{
    RecordingAllocator first("ALLOC_CUSTOM_A");
    RecordingAllocator second("ALLOC_CUSTOM_B");
    RecordingAllocator third("ALLOC_CUSTOM_C");

    const MemoryLabel a = m_Manager.AddCustomAllocator(&first);
    const MemoryLabel b = m_Manager.AddCustomAllocator(&second);
    const MemoryLabel c = m_Manager.AddCustomAllocator(&third);
    EXPECT_EQ(a, 144);
    EXPECT_EQ(b, 145);
    EXPECT_EQ(c, 146);
    EXPECT_TRUE(MemoryManager::IsCustomLabel(a));
    EXPECT_FALSE(MemoryManager::IsCustomLabel(kMemCachingManager));

    // Routing by custom label, and the owner lookup through the custom table.
    void* block = Allocate(80, b);
    EXPECT_EQ(second.allocations, 1);
    EXPECT_EQ(m_Manager.FindAllocatorContaining(block), &second);
    m_Manager.Deallocate(block, kMemDefault);
    EXPECT_EQ(second.GetAllocationCount(), 0);

    EXPECT_EQ(m_Manager.RemoveCustomAllocator(b), &second);
    EXPECT_EQ(m_Manager.GetAllocator(b), nullptr);
    EXPECT_LE(m_Manager.GetCustomAllocator(b), 512u);
    EXPECT_EQ(m_Manager.AddCustomAllocator(&second), b);

    EXPECT_EQ(m_Manager.RemoveCustomAllocator(a), &first);
    EXPECT_EQ(m_Manager.RemoveCustomAllocator(c), &third);
    EXPECT_EQ(m_Manager.AddCustomAllocator(&third), c);
    EXPECT_EQ(m_Manager.AddCustomAllocator(&first), a);
    EXPECT_EQ(m_Manager.AddCustomAllocator(&first), 147);
    EXPECT_EQ(m_Manager.GetCustomAllocator(a), reinterpret_cast<uint64_t>(&first));
}

TEST(MemoryManager, LabelNamesFollowTheTable)
{
    struct Case
    {
        int label;
        const char* name;
    };
    const Case cases[] = {
        {0, "TempLabels"},  {1, "TempAlloc"},        {3, "TempOverflow"}, {5, "RegularLabels"},
        {6, "Default"},     {9, "NewDelete"},        {68, "String"},      {99, "iOSReplayKit"},
        {126, "Bootstrap"}, {143, "CachingManager"}, {144, "Custom"},     {655, "Custom"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MemoryManager::GetMemoryLabelName(static_cast<MemoryLabel>(c.label)), c.name) << c.label;
    EXPECT_EQ(kMemNewDelete, 9);
    EXPECT_EQ(kMemCachingManager, 143);
}

TEST_F(RoutedMemoryManagerTest, RegisteredAllocatorsAreListedInOrder)
{
    EXPECT_EQ(m_Manager.GetAllocatorCount(), 2);
    EXPECT_EQ(m_Manager.GetAllocatorByIndex(1), &m_Gfx);
    EXPECT_EQ(m_Manager.GetAllocatorIndex(&m_Gfx), 1);
    EXPECT_EQ(m_Manager.GetAllocatorIndex(&m_Refusing), 2); // not registered: the count
    EXPECT_STREQ(m_Manager.GetAllocatorName(0), "ALLOC_DEFAULT");
    EXPECT_STREQ(m_Manager.GetAllocatorName(2), "Custom");

    RefusingAllocator filler("ALLOC_FILLER");
    while (m_Manager.GetAllocatorCount() < MemoryManager::kMaxAllocators)
        EXPECT_GE(m_Manager.RegisterAllocator(&filler), 0);
    EXPECT_EQ(m_Manager.RegisterAllocator(&filler), -1);
}

TEST_F(RoutedMemoryManagerTest, SingleAllocatorModeRoutesEveryBuiltinLabelToTheFirst)
{
    m_Manager.SetSingleAllocatorMode(true);
    EXPECT_EQ(m_Manager.GetAllocator(kMemTexture), &m_Default);
    void* block = Allocate(64, kMemAudio);
    EXPECT_EQ(m_Manager.FindAllocatorContaining(block), &m_Default);
    m_Manager.Deallocate(block, kMemAudio);
    m_Manager.SetSingleAllocatorMode(false);
    EXPECT_EQ(m_Manager.GetAllocator(kMemTexture), &m_Gfx);
}

TEST_F(RoutedMemoryManagerTest, ThreadSideLabels)
{
    m_Manager.SetThreadSideLabel(kMemDefault, kMemThread);
    m_Manager.SetThreadSideLabel(kMemTempAlloc, kMemTempJobAlloc);
    EXPECT_EQ(m_Manager.GetThreadSideLabel(kMemDefault), kMemThread);
    EXPECT_EQ(m_Manager.GetThreadSideLabel(kMemTempAlloc), kMemTempJobAlloc);
    EXPECT_EQ(m_Manager.GetThreadSideLabel(kMemProfiler), kMemProfiler);
    EXPECT_EQ(m_Manager.GetThreadSideLabel(static_cast<MemoryLabel>(200)), 200);
}

TEST_F(RoutedMemoryManagerTest, BlocksFromBootstrapStayValidAfterInitialisation)
{
    MemoryManager manager;
    void* early = manager.Allocate(64, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_EQ(manager.FindAllocatorContaining(early), manager.GetFallbackAllocator());
    manager.RegisterAllocator(&m_Default);
    for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
        manager.BindLabel(static_cast<MemoryLabel>(label), &m_Default);
    manager.SetInitialized(true);
    void* late = manager.Allocate(64, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_EQ(manager.FindAllocatorContaining(late), &m_Default);
    manager.Deallocate(early, kMemDefault);
    manager.Deallocate(late, kMemDefault);
    EXPECT_EQ(manager.GetFallbackAllocator()->GetAllocationCount(), 0);
    EXPECT_EQ(m_Default.GetAllocationCount(), 0);
}

namespace
{
std::string OverviewLine(const AllocatorInterface& allocator, size_t used, size_t peak, size_t reserved)
{
    char line[256];
    std::snprintf(line, sizeof(line), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator.GetName(), used,
                  peak, reserved);
    return line;
}
} // namespace

TEST_F(RoutedMemoryManagerTest, ExhaustedAllocatorReportsWithTheMemoryOverview)
{
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 1000B with 16 alignment. MemoryLabel: Audio\n"
                             "Allocation happend at: Line:77 in Source.cpp\n";
    // The report's 32 KB buffer comes from TempOverflow's heap and shows in its line.
    const std::string expected =
        head + "Memory overview\n\n" + OverviewLine(m_Default, 32768, 32768, kPoolSize) + OverviewLine(m_Gfx, 0, 0, 0);

    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_Manager.Allocate(1000, 16, kMemAudio, 0, "Source.cpp", 77), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Message(0), expected);
    EXPECT_EQ(log.At(0).mode, 0x8011u);
    EXPECT_EQ(printed.rfind(expected, 0), 0u) << printed; // printed first, then logged
    EXPECT_EQ(m_Default.GetAllocationCount(), 0);         // the buffer was returned

    // The caller that handles failure gets null without a report.
    EXPECT_EQ(m_Manager.Allocate(1000, 16, kMemAudio, kAllocateMayFail, "Source.cpp", 77), nullptr);
    EXPECT_EQ(log.Count(), 1);
}

TEST_F(RoutedMemoryManagerTest, ReportSurvivesWithoutAnyHeapForItsBuffer)
{
    m_Manager.BindLabel(kMemTempOverflow, &m_Refusing);
    const std::string longFile(600, 'f');
    struct Case
    {
        const char* file;
        size_t size;
        MemoryLabel label;
        std::string expected;
    };
    const Case cases[] = {
        {"Here.cpp", 12, kMemAudio,
         "Could not allocate memory: System out of memory!\nTrying to allocate: 12B with 16 alignment. "
         "MemoryLabel: Audio\nAllocation happend at: Line:5 in Here.cpp\n"},
        // Too long for the stack buffer: the short form alone.
        {longFile.c_str(), 12, kMemAudio, "Could not allocate memory: System out of memory!\n"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        testing::internal::CaptureStdout();
        m_Manager.ReportOutOfMemory(c.size, 16, c.label, 5, c.file);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(log.Count(), 1);
        EXPECT_EQ(log.Message(0), c.expected);
        EXPECT_EQ(log.At(0).mode, 0x8011u);
        EXPECT_EQ(printed.rfind(c.expected, 0), 0u);
    }
}

TEST_F(RoutedMemoryManagerTest, CustomLabelsPrintAsCustomInReports)
{
    RefusingAllocator custom("ALLOC_CUSTOM");
    const MemoryLabel label = m_Manager.AddCustomAllocator(&custom);
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_Manager.Allocate(10, 16, label, 0, "", 3), nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(log.Count(), 1);
    EXPECT_NE(log.Message(0).find("MemoryLabel: Custom\n"), std::string::npos);
    m_Manager.RemoveCustomAllocator(label);
}

TEST(MemoryManager, TheProcessManagerStaysInBootstrapOnItsFallbackHeap)
{
    MemoryManager& manager = GetMemoryManager();
    EXPECT_FALSE(manager.IsInitialized());
    void* block = AllocateMemory(100, 16, kMemTexture);
    EXPECT_EQ(manager.FindAllocatorContaining(block), manager.GetFallbackAllocator());
    EXPECT_STREQ(manager.GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
    FreeMemory(block, kMemTexture);
    int* object = new int(5);
    EXPECT_EQ(manager.FindAllocatorContaining(object), manager.GetFallbackAllocator());
    delete object;
}

// Many threads through the process manager's bootstrap heap at once.
TEST(MemoryManager, FallbackHeapSurvivesManyThreads)
{
    constexpr int kThreads = 8;
    constexpr int kSteps = 3000;
    const int liveBefore = GetMemoryManager().GetFallbackAllocator()->GetAllocationCount();
    std::atomic<int> faults{0};
    std::thread* threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
    {
        threads[t] = new std::thread([&faults, t]() {
            unsigned char* live[16] = {};
            size_t sizes[16] = {};
            uint32_t seed = 31u * (t + 7);
            for (int step = 0; step < kSteps; ++step)
            {
                seed = seed * 1664525u + 1013904223u;
                const int slot = (seed >> 8) % 16;
                const size_t size = 1 + (seed >> 12) % 5000;
                if (live[slot] != nullptr)
                {
                    faults += live[slot][sizes[slot] - 1] != static_cast<unsigned char>(t);
                    if (seed & 1)
                    {
                        FreeMemory(live[slot], kMemDefault);
                        live[slot] = nullptr;
                        continue;
                    }
                    unsigned char* resized =
                        static_cast<unsigned char*>(ReallocateMemory(live[slot], size, 16, kMemDefault));
                    faults += resized == nullptr;
                    live[slot] = resized;
                }
                else
                {
                    live[slot] = static_cast<unsigned char*>(AllocateMemory(size, 16, kMemDefault));
                    faults += live[slot] == nullptr;
                }
                if (live[slot] != nullptr)
                {
                    std::memset(live[slot], t, size);
                    sizes[slot] = size;
                }
            }
            for (unsigned char* block : live)
                FreeMemory(block, kMemDefault);
        });
    }
    for (std::thread* thread : threads)
    {
        thread->join();
        delete thread;
    }
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(GetMemoryManager().GetFallbackAllocator()->GetAllocationCount(), liveBefore);
    EXPECT_TRUE(GetMemoryManager().GetFallbackAllocator()->CheckIntegrity());
}

TEST(MemoryManager, ReportBeforeInitialisationTakesItsBufferFromTheFallbackHeap)
{
    MemoryManager bootstrap;
    LogCapture log;
    testing::internal::CaptureStdout();
    bootstrap.ReportOutOfMemory(4096, 64, kMemShader, 12, "");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(log.Count(), 1);
    // No allocator is registered yet: the overview has no lines.
    EXPECT_EQ(log.Message(0), "Could not allocate memory: System out of memory!\n"
                              "Trying to allocate: 4096B with 64 alignment. MemoryLabel: Shader\n"
                              "Allocation happend at: Line:12 in \n"
                              "Memory overview\n\n");
    EXPECT_EQ(bootstrap.GetFallbackAllocator()->GetAllocationCount(), 0);
}

TEST_F(RoutedMemoryManagerTest, OtherTemporaryLabelsResizeOnlyInTheirOwnAllocator)
{
    m_Manager.BindLabel(kMemTempJobAlloc, &m_Gfx);
    void* block = Allocate(100, kMemTempJobAlloc);
    ASSERT_EQ(m_Manager.FindAllocatorContaining(block), &m_Gfx);
    void* grown = m_Manager.Reallocate(block, 3000, 16, kMemTempJobAlloc, 0, "", __LINE__);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(m_Manager.FindAllocatorContaining(grown), &m_Gfx);

    // A refusing temporary allocator is final: no other allocator is tried.
    m_Manager.BindLabel(kMemTempBackgroundJobAlloc, &m_Refusing);
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_Manager.Reallocate(grown, 5000, 16, kMemTempBackgroundJobAlloc, 0, "", __LINE__), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.Count(), 1);
    EXPECT_EQ(m_Refusing.requests, 1);
    EXPECT_EQ(m_Manager.FindAllocatorContaining(grown), &m_Gfx);
    m_Manager.Deallocate(grown, kMemTempJobAlloc);
    EXPECT_EQ(m_Gfx.GetAllocationCount(), 0);
}

// A label's entry keeps its small blocks' limits: every size up to the bucket
// allocator's largest is its own, cached or not (more classes than the thread
// caches, or a granularity they do not serve), even with a main heap's listed
// block of that size waiting, and a freed block comes back for its size; the
// next size is the heaps'. Both sides count exactly.
TEST(MemoryManager, ASplitLabelsSmallSizesAreItsBucketAllocatorsAlone)
{
    struct Case
    {
        int32_t granularity;
        int32_t classCount;
    };
    const Case cases[] = {{16, 8}, {16, 12}, {32, 4}, {32, 6}};
    SetMainThreadID(pthread_self());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.granularity << " x " << c.classCount);
        MemoryManager manager;
        BucketAllocator bucket("ALLOC_BUCKET", c.granularity, c.classCount, 4 * 1024 * 1024, 1, &manager);
        DynamicHeapAllocator mainHeap(kPoolSize, 0, false, "ALLOC_DEFAULT_MAIN");
        DynamicHeapAllocator threadHeap(kPoolSize, 0, true, "ALLOC_DEFAULT_THREAD");
        ThreadSplitAllocator split("ALLOC_DEFAULT", &bucket, &mainHeap, &threadHeap, &manager);
        manager.RegisterAllocator(&split);
        manager.BindLabel(kMemDefault, &split);
        manager.SetInitialized(true);
        const size_t largest = static_cast<size_t>(c.granularity * c.classCount);
        // A routed request first: the thread is then known as the main one.
        // It stays, so that its pool stays and lists the blocks freed in it.
        void* held = manager.Allocate(largest + 1, 16, kMemDefault, 0, "", __LINE__);
        const size_t usedBefore = bucket.GetUsedBytes();
        for (size_t size = 1; size <= largest + 1; ++size)
        {
            SCOPED_TRACE(size);
            manager.Deallocate(mainHeap.Allocate(size, 16), kMemDefault);
            void* block = manager.Allocate(size, 16, kMemDefault, 0, "", __LINE__);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(bucket.Contains(block), size <= largest);
            EXPECT_EQ(mainHeap.GetAllocationCount(), size <= largest ? 1 : 2);
            manager.Deallocate(block, kMemDefault);
            EXPECT_EQ(bucket.GetUsedBytes(), usedBefore);
            EXPECT_EQ(mainHeap.GetAllocationCount(), 1);
            if (size <= largest)
            {
                void* again = manager.Allocate(size, 16, kMemDefault, 0, "", __LINE__);
                EXPECT_EQ(again, block);
                manager.Deallocate(again, kMemDefault);
            }
        }
        manager.Deallocate(held, kMemDefault);
        EXPECT_EQ(mainHeap.GetAllocationCount(), 0);
        split.FrameMaintenance(true);
        // The bucket allocator's records came from the fallback heap, and go
        // back there once the split is gone.
        manager.BindLabel(kMemDefault, manager.GetFallbackAllocator());
    }
    SetMainThreadID(0);
}
