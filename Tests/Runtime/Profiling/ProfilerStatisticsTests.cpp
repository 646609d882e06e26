#include "Runtime/Profiling/ProfilerStatistics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Words = std::vector<uint32_t>;

// Where the per-class counts start: twelve byte figures and three counts.
constexpr size_t kClassSectionStart = 15;
// After the per-class counts: ten rendering words and three script words.
constexpr size_t kWordsAfterClassCounts = 13;
constexpr uint32_t kEnd = 0xFFFFFFFFu;

struct ByteField
{
    const char* name;
    uint64_t& (*get)(ProfilerStatistics&);
};
struct CountField
{
    const char* name;
    uint32_t& (*get)(ProfilerStatistics&);
};
struct FlagField
{
    const char* name;
    bool& (*get)(ProfilerStatistics&);
};

#define ORVIX_FIELD(path)                                                                                              \
    {                                                                                                                  \
#path, [](ProfilerStatistics & s) -> auto&                                                                     \
        {                                                                                                              \
            return s.path;                                                                                             \
        }                                                                                                              \
    }
const ByteField kByteFields[] = {
    ORVIX_FIELD(memory.usedTotal),
    ORVIX_FIELD(memory.reservedTotal),
    ORVIX_FIELD(memory.usedEngine),
    ORVIX_FIELD(memory.reservedEngine),
    ORVIX_FIELD(memory.usedManaged),
    ORVIX_FIELD(memory.reservedManaged),
    ORVIX_FIELD(memory.usedGraphics),
    ORVIX_FIELD(memory.reservedGraphics),
    ORVIX_FIELD(memory.usedProfiler),
    ORVIX_FIELD(memory.reservedProfiler),
    ORVIX_FIELD(memory.textureBytes),
    ORVIX_FIELD(memory.meshBytes),
    ORVIX_FIELD(rendering.renderTextureBytes),
    ORVIX_FIELD(rendering.vertexBufferBytes),
    ORVIX_FIELD(script.gcAllocatedBytes),
};
const CountField kCountFields[] = {
    ORVIX_FIELD(memory.textureCount),      ORVIX_FIELD(memory.meshCount),
    ORVIX_FIELD(memory.totalObjectCount),  ORVIX_FIELD(rendering.drawCalls),
    ORVIX_FIELD(rendering.batches),        ORVIX_FIELD(rendering.batchedDrawCalls),
    ORVIX_FIELD(rendering.setPassCalls),   ORVIX_FIELD(rendering.triangles),
    ORVIX_FIELD(rendering.vertices),       ORVIX_FIELD(rendering.shadowCasters),
    ORVIX_FIELD(script.gcAllocationCount),
};
const FlagField kFlagFields[] = {
    ORVIX_FIELD(rendering.gpuTimingAvailable),
    ORVIX_FIELD(script.gcCollected),
};
#undef ORVIX_FIELD

Words Write(const ProfilerStatistics& statistics)
{
    dynamic_array<uint32_t> words(kMemProfiler);
    EXPECT_TRUE(statistics.WriteWords(words));
    return Words(words.data(), words.data() + words.size());
}

// A well-formed record by hand: zero figures, the given class section and
// the given text words.
Words BuildWords(const Words& classSection, const Words& textWords)
{
    Words words(kClassSectionStart, 0);
    words.insert(words.end(), classSection.begin(), classSection.end());
    words.insert(words.end(), kWordsAfterClassCounts, 0);
    words.insert(words.end(), textWords.begin(), textWords.end());
    return words;
}

uint32_t TextWord(const char (&four)[5])
{
    uint32_t word;
    std::memcpy(&word, four, 4);
    return word;
}

// A small class table of its own: the plain value types, IDs 100000 on.
class ProfilerStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TypeRegistry::CreateGlobal();
        RegisterNonObjectTypes();
        GetTypeRegistry()->InitializeAllTypes();
    }
    void TearDown() override { TypeRegistry::Destroy(); }

    static uint32_t IndexOf(NonObjectType type) { return GetNonObjectTypeRecord(type).typeIndex; }
    static uint32_t IdOf(NonObjectType type)
    {
        return static_cast<uint32_t>(GetNonObjectTypeRecord(type).persistentTypeID);
    }

    // Fills every field with a value of its own.
    static ProfilerStatistics MakeFilled()
    {
        ProfilerStatistics s;
        uint64_t next = 1;
        for (const ByteField& f : kByteFields)
            f.get(s) = (next++ * 977) * 1024;
        for (const CountField& f : kCountFields)
            f.get(s) = static_cast<uint32_t>(next++ * 31);
        for (const FlagField& f : kFlagFields)
            f.get(s) = true;
        s.objectCountByClass[IndexOf(kNonObjectInt)] = 7;
        s.objectCountByClass[IndexOf(kNonObjectVoid)] = 70000;
        std::strcpy(s.text, "Level 3: forest");
        return s;
    }

    static void ExpectSameRecord(ProfilerStatistics& actual, ProfilerStatistics& expected)
    {
        for (const ByteField& f : kByteFields)
            EXPECT_EQ(f.get(actual), f.get(expected)) << f.name;
        for (const CountField& f : kCountFields)
            EXPECT_EQ(f.get(actual), f.get(expected)) << f.name;
        for (const FlagField& f : kFlagFields)
            EXPECT_EQ(f.get(actual), f.get(expected)) << f.name;
        for (uint32_t i = 0; i < ProfilerStatistics::kClassSlotCount; ++i)
            EXPECT_EQ(actual.objectCountByClass[i], expected.objectCountByClass[i]) << "slot " << i;
        EXPECT_EQ(0, std::memcmp(actual.text, expected.text, ProfilerStatistics::kTextCapacity));
    }
};

TEST_F(ProfilerStatisticsTest, EveryFieldSurvivesARoundTrip)
{
    ProfilerStatistics original = MakeFilled();
    const Words words = Write(original);
    ProfilerStatistics read;
    size_t used = 0;
    ASSERT_TRUE(read.ReadWords(words.data(), words.size(), &used));
    EXPECT_EQ(used, words.size());
    ExpectSameRecord(read, original);
}

TEST_F(ProfilerStatisticsTest, ReadingStopsAtTheRecordsEndAndReportsTheWordsUsed)
{
    ProfilerStatistics original = MakeFilled();
    Words words = Write(original);
    const size_t recordWords = words.size();
    words.push_back(0xDEADBEEF);
    ProfilerStatistics read;
    size_t used = 0;
    ASSERT_TRUE(read.ReadWords(words.data(), words.size(), &used));
    EXPECT_EQ(used, recordWords);
}

TEST_F(ProfilerStatisticsTest, ByteFiguresTravelInUnitsOf1024)
{
    const struct
    {
        uint64_t bytes;
        uint32_t word;
        uint64_t readBack;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {1023, 0, 0},
        {1024, 1, 1024},
        {1025, 1, 1024},
        {2047, 1, 1024},
        {5 * 1024 + 512, 5, 5 * 1024},
        {uint64_t(0xFFFFFFFF) * 1024, 0xFFFFFFFF, uint64_t(0xFFFFFFFF) * 1024},
        // Beyond what a word holds the figure is clamped, not wrapped.
        {(uint64_t(0xFFFFFFFF) + 5) * 1024, 0xFFFFFFFF, uint64_t(0xFFFFFFFF) * 1024},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        ProfilerStatistics s;
        for (const ByteField& f : kByteFields)
            f.get(s) = c.bytes;
        const Words words = Write(s);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(words[i], c.word) << "memory word " << i;
        ProfilerStatistics read;
        ASSERT_TRUE(read.ReadWords(words.data(), words.size()));
        for (const ByteField& f : kByteFields)
            EXPECT_EQ(f.get(read), c.readBack) << f.name;
    }
}

TEST_F(ProfilerStatisticsTest, CountsAndFlagsTravelAsTheyAre)
{
    ProfilerStatistics s;
    s.memory.textureCount = 0xFFFFFFFF;
    s.memory.meshCount = 1023;
    s.memory.totalObjectCount = 1025;
    s.rendering.gpuTimingAvailable = true;
    const Words words = Write(s);
    EXPECT_EQ(words[12], 0xFFFFFFFFu);
    EXPECT_EQ(words[13], 1023u);
    EXPECT_EQ(words[14], 1025u);
    const size_t flagWord = kClassSectionStart + 2 + 9;
    EXPECT_EQ(words[flagWord], 1u);
    EXPECT_EQ(words[flagWord + 3], 0u);

    // Any non-zero flag word reads as set.
    Words edited = words;
    edited[flagWord + 3] = 7;
    ProfilerStatistics read;
    ASSERT_TRUE(read.ReadWords(edited.data(), edited.size()));
    EXPECT_TRUE(read.rendering.gpuTimingAvailable);
    EXPECT_TRUE(read.script.gcCollected);
    EXPECT_EQ(read.memory.textureCount, 0xFFFFFFFFu);
}

TEST_F(ProfilerStatisticsTest, ClassCountsTravelAsPersistentIdPairsInTypeIndexOrder)
{
    ProfilerStatistics s;
    s.objectCountByClass[IndexOf(kNonObjectFloat)] = 3;
    s.objectCountByClass[IndexOf(kNonObjectBool)] = 9;
    // A slot without a registered class cannot be named and is left out.
    s.objectCountByClass[ProfilerStatistics::kClassSlotCount - 1] = 5;
    const Words words = Write(s);

    const bool boolFirst = IndexOf(kNonObjectBool) < IndexOf(kNonObjectFloat);
    Words expected = {ProfilerStatistics::kClassSlotCount};
    if (boolFirst)
        expected.insert(expected.end(), {IdOf(kNonObjectBool), 9, IdOf(kNonObjectFloat), 3});
    else
        expected.insert(expected.end(), {IdOf(kNonObjectFloat), 3, IdOf(kNonObjectBool), 9});
    expected.push_back(kEnd);
    ASSERT_GE(words.size(), kClassSectionStart + expected.size());
    EXPECT_EQ(Words(words.begin() + kClassSectionStart, words.begin() + kClassSectionStart + expected.size()),
              expected);
}

TEST_F(ProfilerStatisticsTest, ReadCountsLandAtEachClassesTypeIndexAndUnknownIdsAreSkipped)
{
    const Words words =
        BuildWords({4, 4242, 11, IdOf(kNonObjectVector3f), 6, 0xFFFFFFF9u, 12, IdOf(kNonObjectInt), 2, kEnd}, {0});
    ProfilerStatistics read;
    ASSERT_TRUE(read.ReadWords(words.data(), words.size()));
    for (uint32_t i = 0; i < ProfilerStatistics::kClassSlotCount; ++i)
    {
        uint32_t expected = 0;
        if (i == IndexOf(kNonObjectVector3f))
            expected = 6;
        else if (i == IndexOf(kNonObjectInt))
            expected = 2;
        EXPECT_EQ(read.objectCountByClass[i], expected) << "slot " << i;
    }
}

TEST_F(ProfilerStatisticsTest, WithoutATypeRegistryEveryIdIsUnknown)
{
    TypeRegistry::Destroy();
    const Words words = BuildWords({2, 100000, 5, kEnd}, {0});
    ProfilerStatistics read;
    ASSERT_TRUE(read.ReadWords(words.data(), words.size()));
    for (uint32_t i = 0; i < ProfilerStatistics::kClassSlotCount; ++i)
        EXPECT_EQ(read.objectCountByClass[i], 0u) << "slot " << i;
}

TEST_F(ProfilerStatisticsTest, TextTravelsWithItsZeroPaddedToWholeWords)
{
    const std::string longest(ProfilerStatistics::kTextCapacity - 1, 'x');
    const struct
    {
        std::string text;
        size_t words;
    } cases[] = {{"", 1}, {"a", 1}, {"abc", 1}, {"abcd", 2}, {"abcde", 2}, {"abcdefgh", 3}, {longest, 64}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.size());
        ProfilerStatistics s;
        std::memcpy(s.text, c.text.data(), c.text.size());
        const Words words = Write(s);
        ASSERT_GE(words.size(), c.words);
        const size_t textStart = words.size() - c.words;
        std::vector<uint8_t> expected(c.words * 4, 0);
        std::memcpy(expected.data(), c.text.data(), c.text.size());
        EXPECT_EQ(0, std::memcmp(words.data() + textStart, expected.data(), expected.size()));
        // What precedes the text is the fixed part; nothing else is written.
        EXPECT_EQ(textStart, kClassSectionStart + 2 + kWordsAfterClassCounts);

        ProfilerStatistics read;
        std::strcpy(read.text, "previous");
        ASSERT_TRUE(read.ReadWords(words.data(), words.size()));
        EXPECT_EQ(std::string(read.text), c.text);
    }
}

TEST_F(ProfilerStatisticsTest, AnUnterminatedTextInTheRecordIsWrittenCutToCapacity)
{
    ProfilerStatistics s;
    std::memset(s.text, 'y', sizeof(s.text));
    const Words words = Write(s);
    ProfilerStatistics read;
    ASSERT_TRUE(read.ReadWords(words.data(), words.size()));
    EXPECT_EQ(std::string(read.text), std::string(ProfilerStatistics::kTextCapacity - 1, 'y'));
}

TEST_F(ProfilerStatisticsTest, EveryTruncationFailsAndLeavesTheRecordAlone)
{
    ProfilerStatistics original = MakeFilled();
    const Words words = Write(original);
    for (size_t length = 0; length < words.size(); ++length)
    {
        SCOPED_TRACE(length);
        orvix::test::LogCapture log;
        // The copy ends where the input ends, so the sanitizers catch any read past it.
        Words cut(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(length));
        ProfilerStatistics read = MakeFilled();
        read.memory.usedTotal = 12345;
        size_t used = 99;
        EXPECT_FALSE(read.ReadWords(cut.data(), cut.size(), &used));
        EXPECT_EQ(used, 99u);
        EXPECT_EQ(read.memory.usedTotal, 12345u);
        read.memory.usedTotal = original.memory.usedTotal;
        ExpectSameRecord(read, original);
        EXPECT_FALSE(log.Text().empty());
    }
}

TEST_F(ProfilerStatisticsTest, MalformedInputFailsWithAMessage)
{
    const std::string tooLong(ProfilerStatistics::kTextCapacity, 'z');
    Words tooLongText((tooLong.size() + 4) / 4, 0);
    std::memcpy(tooLongText.data(), tooLong.data(), tooLong.size());
    const struct
    {
        const char* name;
        Words words;
        const char* message;
    } cases[] = {
        {"class slots beyond the table", BuildWords({ProfilerStatistics::kClassSlotCount + 1, kEnd}, {0}),
         "more class slots"},
        {"huge class-slot count", BuildWords({0xFFFFFFFF, kEnd}, {0}), "more class slots"},
        {"no end marker within the slots", BuildWords({2, 100000, 1, 100001, 1, 100002, 1}, {0}), "no end marker"},
        {"no slots and no end marker", BuildWords({0, 100000, 1}, {0}), "no end marker"},
        {"pairs run into the end of the data",
         [] {
             Words w(kClassSectionStart, 0);
             w.insert(w.end(), {1024, 100000, 1, 100001});
             return w;
         }(),
         "truncated"},
        {"text without a terminating zero", BuildWords({0, kEnd}, {TextWord("abcd"), TextWord("efgh")}),
         "no terminating zero"},
        {"text longer than the record holds", BuildWords({0, kEnd}, tooLongText), "longer than the record"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvix::test::LogCapture log;
        ProfilerStatistics read;
        read.memory.meshCount = 77;
        std::strcpy(read.text, "kept");
        EXPECT_FALSE(read.ReadWords(c.words.data(), c.words.size()));
        EXPECT_EQ(read.memory.meshCount, 77u);
        EXPECT_STREQ(read.text, "kept");
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
}

TEST_F(ProfilerStatisticsTest, TheEndMarkerMayFollowAFullSetOfPairs)
{
    const Words words = BuildWords({2, 100000, 1, 100001, 2, kEnd}, {0});
    ProfilerStatistics read;
    EXPECT_TRUE(read.ReadWords(words.data(), words.size()));
    EXPECT_EQ(read.objectCountByClass[IndexOf(kNonObjectBool)], 2u);
}

TEST_F(ProfilerStatisticsTest, NullInputIsTruncatedInput)
{
    orvix::test::LogCapture log;
    ProfilerStatistics read;
    EXPECT_FALSE(read.ReadWords(nullptr, 100));
    EXPECT_TRUE(log.Contains("truncated"));
}
} // namespace
