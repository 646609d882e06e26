#include "Runtime/Core/EngineString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Tests/Runtime/Core/AllocationFailure.h"

namespace
{
std::string Repeat(char c, size_t count)
{
    return std::string(count, c);
}

TEST(EngineStringTests, LayoutIsFortyBytes)
{
    EXPECT_EQ(sizeof(EngineString), 40u);
}

TEST(EngineStringTests, DefaultIsEmptyInlineWithStringLabel)
{
    EngineString s;
    EXPECT_TRUE(s.IsInline());
    EXPECT_EQ(s.size(), 0u);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.GetMemoryLabel(), kMemString);
    EXPECT_EQ(EngineString(kMemTempAlloc).GetMemoryLabel(), kMemTempAlloc);
}

struct StorageCase
{
    size_t length;
    bool inlineExpected;
    size_t capacity;
};

TEST(EngineStringTests, ConstructionAllocatesExactlyWhatTheTextNeeds)
{
    const StorageCase cases[] = {
        {0, true, 15}, {1, true, 15}, {15, true, 15}, {16, false, 16}, {17, false, 17}, {200, false, 200},
    };
    for (const StorageCase& c : cases)
    {
        const std::string text = Repeat('a', c.length);
        EngineString fromText(text.c_str());
        EngineString fromBytes(text.c_str(), text.size(), kMemTempAlloc);
        for (const EngineString* s : {&fromText, &fromBytes})
        {
            EXPECT_EQ(s->IsInline(), c.inlineExpected) << c.length;
            EXPECT_EQ(s->capacity(), c.capacity) << c.length;
            EXPECT_EQ(s->size(), c.length);
            EXPECT_EQ(std::string(s->c_str()), text);
        }
        EXPECT_EQ(fromBytes.GetMemoryLabel(), kMemTempAlloc);
    }
}

TEST(EngineStringTests, BlocksAreCapacityPlusOneBytesUnderTheStringLabel)
{
    const struct
    {
        const char* text;
        size_t expectedBlock; // 0: no allocation
    } cases[] = {{"fifteen chars!!", 0}, {"sixteen chars!!!", 17}, {"", 0}};
    for (const auto& c : cases)
    {
        ScopedAllocationRecord record;
        const EngineString s(c.text);
        if (c.expectedBlock == 0)
        {
            EXPECT_TRUE(record.GetRequests().empty()) << c.text;
            continue;
        }
        ASSERT_EQ(record.GetRequests().size(), 1u) << c.text;
        EXPECT_EQ(record.GetRequests()[0].size, c.expectedBlock);
        EXPECT_EQ(record.GetRequests()[0].align, 16u);
        EXPECT_EQ(record.GetRequests()[0].label, kMemString);
    }

    EngineString inlineFifteen("fifteen chars!!");
    ScopedAllocationRecord record;
    inlineFifteen.append("x", 1);
    ASSERT_EQ(record.GetRequests().size(), 1u);
    EXPECT_EQ(record.GetRequests()[0].size, 31u) << "capacity 30 and the NUL";

    EngineString labelled("a text under a label of its own", 31, kMemTempAlloc);
    labelled.append("!", 1);
    EXPECT_EQ(record.GetRequests().back().label, kMemTempAlloc);
    EXPECT_TRUE(record.GetRequests().back().reallocation) << "an owned block is resized in place";
    EXPECT_EQ(record.GetRequests().back().size, 63u);
}

TEST(EngineStringTests, SharingReferencedTextAllocatesNothing)
{
    static const char kText[] = "a referenced constant of some length";
    const EngineString referenced = EngineString::Reference(kText);
    ScopedAllocationRecord record;
    EngineString copy(referenced);
    EngineString assigned;
    assigned = referenced;
    EngineString moved(std::move(copy));
    EXPECT_TRUE(record.GetRequests().empty());
    EngineString appended(referenced);
    appended.append("12345", 5);
    ASSERT_EQ(record.GetRequests().size(), 1u);
    EXPECT_EQ(record.GetRequests()[0].size, 2 * std::strlen(kText) + 1);
}

enum class Start
{
    Inline,
    Owned,
    Referenced
};

struct AppendCase
{
    Start start;
    size_t initialLength;
    size_t appended;
    size_t expectedCapacity;
    bool expectedInline;
};

TEST(EngineStringTests, AppendGrowsToTwiceTheCapacityOrWhatIsNeeded)
{
    static const std::string kSource = Repeat('r', 20);
    const AppendCase cases[] = {
        {Start::Inline, 15, 1, 30, false},     // twice 15
        {Start::Inline, 15, 40, 55, false},    // what is needed
        {Start::Inline, 3, 4, 15, true},       // fits inline
        {Start::Owned, 16, 1, 32, false},      // twice the block
        {Start::Owned, 16, 100, 116, false},   // what is needed
        {Start::Referenced, 20, 5, 40, false}, // twice the referenced length
        {Start::Referenced, 5, 2, 15, true},   // a short referenced text moves inline
    };
    for (const AppendCase& c : cases)
    {
        const std::string initial = kSource.substr(0, c.initialLength);
        EngineString s;
        std::string referencedCopy;
        if (c.start == Start::Referenced)
        {
            referencedCopy = initial;
            s = EngineString::Reference(referencedCopy.c_str());
            ASSERT_TRUE(s.IsReferenced());
        }
        else
        {
            s = EngineString(initial.c_str());
            ASSERT_EQ(s.IsInline(), c.start == Start::Inline);
        }
        const std::string tail = Repeat('t', c.appended);
        ASSERT_TRUE(s.append(tail.c_str(), tail.size()));
        EXPECT_EQ(s.capacity(), c.expectedCapacity) << c.initialLength << "+" << c.appended;
        EXPECT_EQ(s.IsInline(), c.expectedInline);
        EXPECT_EQ(std::string(s.c_str()), initial + tail);
        if (c.start == Start::Referenced)
        {
            EXPECT_EQ(referencedCopy, initial) << "the referenced text was written";
        }
    }
}

TEST(EngineStringTests, ReferencedTextIsSharedUntilTheFirstWrite)
{
    static const char kText[] = "a constant text that outlives us";
    const EngineString referenced = EngineString::Reference(kText);
    EXPECT_TRUE(referenced.IsReferenced());
    EXPECT_EQ(referenced.c_str(), kText);
    EXPECT_EQ(referenced.capacity(), 0u);

    EngineString copy(referenced);
    EngineString assigned("something else entirely, owned");
    assigned = referenced;
    EXPECT_EQ(copy.c_str(), kText);
    EXPECT_EQ(assigned.c_str(), kText);
    EXPECT_EQ(assigned.GetMemoryLabel(), kMemString);

    char* writable = copy.GetMutableData();
    ASSERT_NE(writable, nullptr);
    EXPECT_NE(writable, kText);
    writable[0] = 'A';
    EXPECT_STREQ(kText, "a constant text that outlives us");
    EXPECT_STREQ(assigned.c_str(), kText);
    EXPECT_EQ(copy.capacity(), copy.size());
}

TEST(EngineStringTests, AssigningToAReferencedStringNeverWritesTheReferencedText)
{
    char text[] = "referenced text of some length";
    const std::string before = text;
    for (const char* replacement : {"short", "a replacement longer than fifteen"})
    {
        EngineString s = EngineString::Reference(text);
        s = replacement;
        EXPECT_STREQ(s.c_str(), replacement);
        EXPECT_EQ(std::string(text), before);
        EXPECT_FALSE(s.IsReferenced());
    }
    EngineString inner = EngineString::Reference(text);
    ASSERT_TRUE(inner.Assign(inner.c_str() + 11, 4));
    EXPECT_STREQ(inner.c_str(), "text");
    EXPECT_EQ(std::string(text), before);
}

TEST(EngineStringTests, SelfAssignmentAndSubstringAssignment)
{
    EngineString s("the quick brown fox jumps");
    const char* block = s.c_str();
    s = *&s;
    EXPECT_STREQ(s.c_str(), "the quick brown fox jumps");
    EXPECT_EQ(s.c_str(), block);

    ASSERT_TRUE(s.Assign(s.c_str() + 4, 11));
    EXPECT_STREQ(s.c_str(), "quick brown");
    EXPECT_EQ(s.c_str(), block) << "the text moves to the front of the same block";

    EngineString small("abcdef");
    ASSERT_TRUE(small.Assign(small.c_str() + 2, 3));
    EXPECT_STREQ(small.c_str(), "cde");
}

TEST(EngineStringTests, AssignmentReusesABlockLargeEnough)
{
    EngineString s(Repeat('x', 40).c_str());
    const char* block = s.c_str();
    s = Repeat('y', 20).c_str();
    EXPECT_EQ(s.c_str(), block);
    EXPECT_EQ(s.capacity(), 40u);
    s = Repeat('z', 41).c_str();
    EXPECT_EQ(s.capacity(), 41u);
}

struct SelfAppendCase
{
    size_t length;
    size_t offset;
    size_t count;
};

TEST(EngineStringTests, AppendingItselfCopiesTheOldTextAcrossAReallocation)
{
    const SelfAppendCase cases[] = {
        {5, 0, 5},   // inline, no growth
        {10, 0, 10}, // inline to block
        {20, 0, 20}, // block reallocated
        {20, 7, 9},  // a part of itself
        {40, 39, 1},
    };
    for (const SelfAppendCase& c : cases)
    {
        std::string expected;
        for (size_t i = 0; i < c.length; ++i)
            expected += static_cast<char>('a' + i % 26);
        EngineString s(expected.c_str());
        ASSERT_TRUE(s.append(s.c_str() + c.offset, c.count));
        expected += expected.substr(c.offset, c.count);
        EXPECT_EQ(std::string(s.c_str()), expected) << c.length << " " << c.offset;
    }
    EngineString whole(Repeat('q', 16).c_str());
    whole.append(whole);
    EXPECT_EQ(std::string(whole.c_str()), Repeat('q', 32));
}

TEST(EngineStringTests, ReserveSetsTheCapacityInBothDirections)
{
    EngineString s("12345678");
    ASSERT_TRUE(s.reserve(64));
    EXPECT_TRUE(s.IsOwned());
    EXPECT_EQ(s.capacity(), 64u);
    ASSERT_TRUE(s.reserve(32));
    EXPECT_EQ(s.capacity(), 32u);
    ASSERT_TRUE(s.reserve(10));
    EXPECT_TRUE(s.IsInline());
    EXPECT_STREQ(s.c_str(), "12345678");
    ASSERT_TRUE(s.reserve(3));
    EXPECT_STREQ(s.c_str(), "12345678") << "a reserve below the length keeps the text";

    static const char kText[] = "referenced";
    EngineString r = EngineString::Reference(kText);
    ASSERT_TRUE(r.reserve(50));
    EXPECT_EQ(r.capacity(), 50u);
    EXPECT_STREQ(r.c_str(), kText);
    EXPECT_NE(r.c_str(), kText);
}

TEST(EngineStringTests, ResizeGrowsExactlyAndNeverShrinksTheStorage)
{
    EngineString s("abc");
    ASSERT_TRUE(s.resize(40));
    EXPECT_EQ(s.capacity(), 40u);
    EXPECT_EQ(s.size(), 40u);
    EXPECT_EQ(s.c_str()[40], '\0');
    ASSERT_TRUE(s.resize(2));
    EXPECT_EQ(s.capacity(), 40u);
    EXPECT_STREQ(s.c_str(), "ab");

    static const char kText[] = "referenced text here";
    EngineString r = EngineString::Reference(kText);
    ASSERT_TRUE(r.resize(5));
    EXPECT_STREQ(r.c_str(), "refer");
    EXPECT_STREQ(kText, "referenced text here");
}

struct OrderCase
{
    const char* a;
    const char* b;
    bool less;
};

TEST(EngineStringTests, OrderComparesUnsignedBytesThenLength)
{
    const OrderCase cases[] = {
        {"abc", "abd", true}, {"abd", "abc", false},   {"ab", "abc", true}, {"abc", "ab", false}, {"z", "\xE9", true},
        {"\xE9", "z", false}, {"same", "same", false}, {"", "a", true},     {"B", "a", true},
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(EngineString(c.a) < EngineString(c.b), c.less) << c.a << " < " << c.b;
}

TEST(EngineStringTests, ToLowerFoldsOnlyAsciiCapitals)
{
    static const char kSource[] = "MiXeD 123 !?-_ \xC3\x89\xE9 AZaz@[";
    const EngineString source = EngineString::Reference(kSource);
    const EngineString lowered = ToLower(source);
    EXPECT_STREQ(lowered.c_str(), "mixed 123 !?-_ \xC3\x89\xE9 azaz@[");
    EXPECT_STREQ(source.c_str(), "MiXeD 123 !?-_ \xC3\x89\xE9 AZaz@[");
    EXPECT_FALSE(lowered.IsReferenced());
    EXPECT_EQ(lowered.GetMemoryLabel(), kMemString);
}

TEST(EngineStringTests, ConvertBackslashesToSlashesTakesReferencedTextIntoOwnership)
{
    static const char kPath[] = "C:\\Games\\Data\\level0";
    EngineString path = EngineString::Reference(kPath);
    ConvertBackslashesToSlashes(path);
    EXPECT_STREQ(path.c_str(), "C:/Games/Data/level0");
    EXPECT_STREQ(kPath, "C:\\Games\\Data\\level0");
}

struct ConcatCase
{
    const char* first;
    const char* second;
    const char* expected;
};

TEST(EngineStringTests, ConcatWithSeparatorOnlySeparatesTwoNonEmptyTexts)
{
    const ConcatCase cases[] = {
        {"Assets", "Textures", "Assets/Textures"},
        {"", "Textures", "Textures"},
        {"Assets", "", "Assets"},
        {"", "", ""},
    };
    for (const ConcatCase& c : cases)
        EXPECT_STREQ(ConcatWithSeparator(c.first, "/", c.second).c_str(), c.expected);
    static const char kFirst[] = "referenced first";
    const EngineString joined = ConcatWithSeparator(EngineString::Reference(kFirst), "/", "");
    EXPECT_EQ(joined.c_str(), kFirst) << "a referenced first is referred to as well";
}

TEST(EngineStringTests, MoveKeepsTheBlockAndEmptiesTheSource)
{
    EngineString source(Repeat('m', 30).c_str());
    const char* block = source.c_str();
    EngineString moved(std::move(source));
    EXPECT_EQ(moved.c_str(), block);
    EXPECT_TRUE(source.IsInline());
    EXPECT_EQ(source.size(), 0u);

    EngineString otherLabel(kMemTempAlloc);
    otherLabel = std::move(moved);
    EXPECT_STREQ(otherLabel.c_str(), Repeat('m', 30).c_str());
    EXPECT_NE(otherLabel.c_str(), block) << "a block never changes label";
    EXPECT_EQ(otherLabel.GetMemoryLabel(), kMemTempAlloc);
}

// An exhausted allocator answers null; the string must then keep the text it
// had instead of writing through the null block.
class EngineStringAllocationFailureTests : public ::testing::TestWithParam<Start>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Start::Referenced)
            m_String = EngineString::Reference(kReferenced);
        else if (GetParam() == Start::Owned)
            m_String = EngineString(kOwned);
        else
            m_String = EngineString(kInline);
        m_Before = m_String.c_str();
        m_WasReferenced = m_String.IsReferenced();
    }

    void ExpectUnchanged() const
    {
        EXPECT_EQ(std::string(m_String.c_str()), m_Before);
        EXPECT_EQ(m_String.size(), m_Before.size());
        EXPECT_EQ(m_String.IsReferenced(), m_WasReferenced);
    }

    static constexpr const char* kReferenced = "a referenced text that is kept";
    static constexpr const char* kOwned = "an owned text of more than fifteen characters";
    static constexpr const char* kInline = "inline";
    static constexpr const char* kLong = "a replacement text far longer than anything the string holds so far";
    EngineString m_String;
    std::string m_Before;
    bool m_WasReferenced = false;
};

TEST_P(EngineStringAllocationFailureTests, ReserveKeepsTheText)
{
    ScopedAllocationFailure exhausted;
    EXPECT_FALSE(m_String.reserve(200));
    ExpectUnchanged();
}

TEST_P(EngineStringAllocationFailureTests, ResizeKeepsTheText)
{
    ScopedAllocationFailure exhausted;
    EXPECT_FALSE(m_String.resize(200));
    ExpectUnchanged();
}

TEST_P(EngineStringAllocationFailureTests, AppendKeepsTheText)
{
    {
        ScopedAllocationFailure exhausted;
        EXPECT_FALSE(m_String.append(kLong));
        ExpectUnchanged();
        if (GetParam() != Start::Inline)
        {
            EXPECT_FALSE(m_String.append(m_String));
            ExpectUnchanged();
        }
    }
    EXPECT_TRUE(m_String.append("!", 1));
    EXPECT_EQ(std::string(m_String.c_str()), m_Before + "!");
}

TEST_P(EngineStringAllocationFailureTests, AssignKeepsTheText)
{
    ScopedAllocationFailure exhausted;
    EXPECT_FALSE(m_String.Assign(kLong, std::strlen(kLong)));
    ExpectUnchanged();
    m_String = EngineString::Reference(kLong); // sharing needs no block
    EXPECT_STREQ(m_String.c_str(), kLong);
}

TEST_P(EngineStringAllocationFailureTests, WritableAccessKeepsReferencedText)
{
    ScopedAllocationFailure exhausted;
    char* writable = m_String.GetMutableData();
    if (GetParam() == Start::Referenced)
    {
        EXPECT_EQ(writable, nullptr);
        EXPECT_FALSE(m_String.EnsureOwned());
        EXPECT_EQ(ToLower(m_String), m_String) << "no block for the lowered copy: the text stays";
        ConvertBackslashesToSlashes(m_String);
    }
    else
    {
        EXPECT_NE(writable, nullptr);
    }
    ExpectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(AllStates, EngineStringAllocationFailureTests,
                         ::testing::Values(Start::Inline, Start::Owned, Start::Referenced));

TEST(EngineStringTests, ConstructionWithoutABlockGivesAnEmptyString)
{
    const EngineString source("an owned source longer than fifteen");
    ScopedAllocationFailure exhausted;
    const EngineString copy(source);
    const EngineString fromText("another text longer than fifteen");
    EXPECT_TRUE(copy.empty());
    EXPECT_STREQ(copy.c_str(), "");
    EXPECT_TRUE(fromText.empty());
    const EngineString shortText("short");
    EXPECT_STREQ(shortText.c_str(), "short") << "inline text needs no block";
    EXPECT_EQ(exhausted.GetRefusedCount(), 2);
}
} // namespace
