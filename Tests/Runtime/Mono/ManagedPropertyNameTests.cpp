#include "Runtime/Mono/ManagedPropertyName.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/Runtime/Mono/FakeManagedString.h"

namespace
{
using orvix::test::FakeManagedString;

std::vector<std::string>& Asked()
{
    static std::vector<std::string> asked;
    return asked;
}

int32_t RecordingIndexer(const char* name)
{
    Asked().push_back(name);
    return static_cast<int32_t>(Asked().size()) + 100;
}

std::vector<uint16_t> Units(const std::string& ascii)
{
    return std::vector<uint16_t>(ascii.begin(), ascii.end());
}

TEST(PropertyNameFromManagedString, TheTextReachesTheRegistryAsUtf8)
{
    const std::string longName(300, 'p');
    const std::string atLimit(255, 'q');
    const struct
    {
        const char* name;
        std::vector<uint16_t> units;
        std::string expected;
    } cases[] = {
        {"ascii", Units("_MainTex"), "_MainTex"},
        {"empty", {}, ""},
        {"non-ascii",
         {0x47, 0x72, 0xF6, 0xDF, 0x65, 0x20AC},
         "Gr\xC3\xB6\xC3\x9F"
         "e\xE2\x82\xAC"},
        {"255 units on the stack", Units(atLimit), atLimit},
        {"256 and more through the heap", Units(longName), longName},
    };
    for (const auto& c : cases)
    {
        Asked().clear();
        FakeManagedString managed(c.units);
        EXPECT_EQ(PropertyNameFromManagedString(managed.Get(), &RecordingIndexer), 101) << c.name;
        ASSERT_EQ(Asked().size(), 1u) << c.name;
        EXPECT_EQ(Asked()[0], c.expected) << c.name;
    }
}

TEST(PropertyNameFromManagedString, ANullStringIsMinusOneWithoutAskingTheRegistry)
{
    Asked().clear();
    EXPECT_EQ(PropertyNameFromManagedString(nullptr, &RecordingIndexer), -1);
    EXPECT_TRUE(Asked().empty());
}
} // namespace
