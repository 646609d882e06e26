#include "Platform/Linux/Input/KeyNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Platform/Linux/Input/InputAxis.h"

namespace
{
class KeyNamesTest : public ::testing::TestWithParam<bool>
{
protected:
    // Both the map and the table lookup (before the class registers) answer alike.
    void SetUp() override
    {
        if (GetParam())
            BuildKeyNameMap();
    }
    void TearDown() override { DestroyKeyNameMap(); }
};

TEST_P(KeyNamesTest, NamesMapToTheirCodes)
{
    const struct
    {
        const char* name;
        KeyCode code;
    } cases[] = {
        {"space", 32},
        {"joystick 2 button 5", 375},
        {"mouse 6", 329},
        {"Space", 0},
        {"", 0},
        {"a", 97},
        {"!", 33},
        {"@", 64},
        {"[", 91},
        {"`", 96},
        {"z", 122},
        {"f1", 282},
        {"f15", 296},
        {"world 0", 160},
        {"world 95", 255},
        {"joystick button 0", 330},
        {"joystick 1 button 0", 350},
        {"joystick 16 button 19", 669},
        {"undo", 322},
        {"A", 0},
        {"f16", 0},
        {"%", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToKey(c.name), c.code) << c.name;
}

TEST_P(KeyNamesTest, CodesMapToTheirNames)
{
    const struct
    {
        KeyCode code;
        const char* name;
    } cases[] = {
        {37, ""},
        {90, ""},
        {669, "joystick 16 button 19"},
        {670, ""},
        {-1, ""},
        {0, ""},
        {298, ""},
        {13, "return"},
        {271, "enter"},
        {323, "mouse 0"},
        {349, "joystick button 19"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(KeyToString(c.code).c_str()), c.name) << c.code;
}

TEST_P(KeyNamesTest, JoystickButtonsAreNumberedByJoystickAndButton)
{
    const struct
    {
        int32_t joystick;
        int32_t button;
        KeyCode code;
    } cases[] = {{0, 19, 349}, {0, 20, 0}, {16, 19, 669}, {17, 0, 0}, {1, 0, 350}, {0, 0, 330}, {2, 5, 375}};
    for (const auto& c : cases)
        EXPECT_EQ(JoystickButtonToKey(c.joystick, c.button), c.code) << c.joystick << " " << c.button;
    EXPECT_STREQ(JoystickButtonName(3, 4).c_str(), "joystick 3 button 4");
    EXPECT_STREQ(JoystickButtonName(0, 4).c_str(), "joystick button 4");
}

TEST_P(KeyNamesTest, EveryNonEmptyNameIsUniqueAndReadsBack)
{
    std::set<std::string> seen;
    for (KeyCode code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string name = GetKeyName(code);
        if (name.empty())
            continue;
        EXPECT_TRUE(seen.insert(name).second) << name;
        EXPECT_EQ(StringToKey(name.c_str()), code) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Lookups, KeyNamesTest, ::testing::Values(false, true));

TEST(InputAxisNameTest, DescriptiveNamesFollowTheDirections)
{
    const struct
    {
        const char* name;
        const char* descriptive;
        const char* descriptiveNegative;
        KeyCode negative;
        const char* positiveText;
        const char* negativeText;
    } cases[] = {
        {"Horizontal", "Right", "", 276, "Right (+)", "Right (-)"},
        {"Horizontal", "Right", "Left", 276, "Right", "Left"},
        {"Fire1", "", "", 0, "Fire1", "Fire1 (-)"},
        {"Horizontal", "", "Left", 276, "Horizontal (+)", "Left"},
        {"Jump", "Up", "", 0, "Up", "Up (-)"},
    };
    for (const auto& c : cases)
    {
        InputAxis axis(c.name);
        axis.descriptiveName = c.descriptive;
        axis.descriptiveNegativeName = c.descriptiveNegative;
        axis.negativeButton = c.negative;
        EXPECT_STREQ(axis.GetDescriptiveName(false).c_str(), c.positiveText);
        EXPECT_STREQ(axis.GetDescriptiveName(true).c_str(), c.negativeText);
    }
}
} // namespace
