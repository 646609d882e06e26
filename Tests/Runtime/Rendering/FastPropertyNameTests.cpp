#include "Runtime/Rendering/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Rendering/ShaderPropertyNameSet.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Stands in for the device layer's built-in names: "_BuiltinVector" is
// vector 5, "_BuiltinTexture" texture 2.
bool FindVector(const char* name, int32_t* id)
{
    if (std::strcmp(name, "_BuiltinVector") != 0)
        return false;
    *id = 5;
    return true;
}
bool FindTexture(const char* name, int32_t* id)
{
    if (std::strcmp(name, "_BuiltinTexture") != 0)
        return false;
    *id = 2;
    return true;
}
const char* VectorName(int32_t id)
{
    return id == 5 ? "_BuiltinVector" : "<noninit>";
}
const BuiltinPropertyNameLookups kLookups = {{&FindVector, nullptr, &FindTexture}, {&VectorName, nullptr, nullptr}};

class FastPropertyNameTest : public testing::Test
{
protected:
    void SetUp() override { SetBuiltinPropertyNameLookups(&kLookups); }
    void TearDown() override { SetBuiltinPropertyNameLookups(nullptr); }
};

TEST_F(FastPropertyNameTest, NamesGetOneHandleEachAndGiveTheirTextBack)
{
    const int32_t color = MakePropertyNameHandle("_Color");
    const int32_t mainTex = MakePropertyNameHandle("_MainTex");
    EXPECT_NE(color, mainTex);
    EXPECT_EQ(MakePropertyNameHandle("_Color"), color);
    EXPECT_GE(color, 0);
    FastPropertyName property;
    property.Init("_MainTex");
    EXPECT_STREQ(property.GetName(), "_MainTex");
    EXPECT_FALSE(property.IsBuiltin());
}

TEST_F(FastPropertyNameTest, BuiltinsKeepTheirIdentifiersBehindTheirKindBits)
{
    FastPropertyName vector;
    vector.Init("_BuiltinVector");
    EXPECT_EQ(static_cast<uint32_t>(vector.index), 5u | kFastPropertyBuiltinVector);
    EXPECT_TRUE(vector.IsBuiltin());
    EXPECT_STREQ(vector.GetName(), "_BuiltinVector");
    FastPropertyName texture;
    texture.Init("_BuiltinTexture");
    EXPECT_EQ(static_cast<uint32_t>(texture.index), 2u | kFastPropertyBuiltinTexture);
    // A kind without a name lookup answers no name.
    EXPECT_STREQ(texture.GetName(), "<noninit>");
}

TEST_F(FastPropertyNameTest, NoNameIsMinusOne)
{
    FastPropertyName none;
    none.Init("<noninit>");
    EXPECT_EQ(none.index, -1);
    EXPECT_STREQ(none.GetName(), "<noninit>");
    none.Init(nullptr);
    EXPECT_EQ(none.index, -1);
    FastPropertyName unknown;
    unknown.index = 0x3FFFFFF0;
    EXPECT_STREQ(unknown.GetName(), "<noninit>");
}

TEST_F(FastPropertyNameTest, ThreadsRegisteringTheSameNamesAgreeOnTheHandles)
{
    std::vector<std::vector<int32_t>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 100; ++i)
                seen[t].push_back(MakePropertyNameHandle(("_Threaded" + std::to_string(i)).c_str()));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(std::set<int32_t>(seen[0].begin(), seen[0].end()).size(), 100u);
}

TEST(ShaderPropertyNameSetTest, KeepsHandlesSortedAndOnce)
{
    ShaderPropertyNameSet set;
    for (int32_t handle : {5, -1, 3, 5, 9, -1, 0})
        set.Insert(handle);
    EXPECT_EQ(std::vector<int32_t>(set.handles.begin(), set.handles.end()), (std::vector<int32_t>{-1, 0, 3, 5, 9}));
    EXPECT_TRUE(set.Contains(3));
    EXPECT_FALSE(set.Contains(4));
    EXPECT_EQ(set.lock.load(), 0u);
}
} // namespace

namespace
{
FastPropertyName g_PendingHandles[FastPropertyName::kMaxPendingNames + 1];

TEST(FastPropertyNamePendingTest, RequestsBeforeTheTableWaitAndAreRegisteredInOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FastPropertyName first;
            FastPropertyName second;
            first.index = 7;
            FastPropertyName::Init(first, "_PendingFirst");
            FastPropertyName::Init(second, "_PendingSecond");
            const bool waited = first.index == -1 && second.index == -1;
            RegisterPendingPropertyNames();
            const bool named = std::strcmp(first.GetName(), "_PendingFirst") == 0 &&
                               std::strcmp(second.GetName(), "_PendingSecond") == 0 && first.index < second.index;
            FastPropertyName late;
            FastPropertyName::Init(late, "_PendingFirst");
            std::_Exit(waited && named && late.index == first.index ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FastPropertyNamePendingTest, OneRequestMoreThanTheListHoldsEndsTheProcessWithItsMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Static initialisers of this binary may already have made requests.
    EXPECT_EXIT(
        {
            orvix::test::LogCapture::SendLogToStandardError();
            for (FastPropertyName& handle : g_PendingHandles)
                FastPropertyName::Init(handle, "_Overflow");
            std::_Exit(0);
        },
        testing::ExitedWithCode(255), "FastPropertyName::Init has reached the limit 500 of pending property names");
}
} // namespace

#include "Runtime/Rendering/PredefinedVertexFormats.h"

namespace
{
PredefinedVertexFormat g_ExtraVertexFormats[kMaxPredefinedVertexFormats + 1];

TEST(PredefinedVertexFormatsDeathTest, OneRecordMoreThanTheTableHoldsEndsTheProcessWithItsMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            orvix::test::LogCapture::SendLogToStandardError();
            for (PredefinedVertexFormat& record : g_ExtraVertexFormats)
                RegisterCachedLookup(record, 1);
            std::_Exit(0);
        },
        testing::ExitedWithCode(255), "RegisterCachedLookup has reached the limit 20 of predefined vertex formats");
}

TEST(PredefinedVertexFormatsTest, RegisteringSetsTheMaskClearsTheFormatAndAppends)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PredefinedVertexFormat record;
            record.channelMask = 0;
            record.format = reinterpret_cast<VertexFormat*>(&record);
            const int count = GetPredefinedVertexFormatCount();
            const int place = RegisterCachedLookup(record, 141);
            const bool ok = place == count && record.channelMask == 141 && record.format == nullptr &&
                            GetPredefinedVertexFormat(place) == &record && GetPredefinedVertexFormatCount() == count + 1;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
