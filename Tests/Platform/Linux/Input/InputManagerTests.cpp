#include "Platform/Linux/Input/InputManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Fuzz/StoredObjectRead.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredForms.h"

namespace
{
constexpr float kFrame = 0.02f;

class InputManagerTest : public ::testing::Test
{
protected:
    InputManagerTest() { BuildKeyNameMap(); }
    ~InputManagerTest() override { DestroyKeyNameMap(); }

    static EngineString Name(const char* text) { return EngineString(text); }
    InputAxis& AxisAt(InputManager& manager, size_t index) { return manager.GetAxes()[index]; }

    InputManager m_Input{kMemManager, kObjectCreateNormal};
};

dynamic_array<uint8_t> ToArray(const orvix::test::StoredBytes& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t b : stored)
        bytes.push_back(b);
    return bytes;
}

std::vector<std::string> AxisNames(const InputManager& manager)
{
    std::vector<std::string> names;
    for (const InputAxis& axis : manager.GetAxes())
        names.emplace_back(axis.m_Name.c_str());
    return names;
}

bool SameAxes(const InputManager& a, const InputManager& b)
{
    if (a.GetAxes().size() != b.GetAxes().size())
        return false;
    for (size_t i = 0; i < a.GetAxes().size(); ++i)
    {
        const InputAxis& x = a.GetAxes()[i];
        const InputAxis& y = b.GetAxes()[i];
        if (!(x.m_Name == y.m_Name) || x.nameHash != y.nameHash || x.positiveButton != y.positiveButton ||
            x.negativeButton != y.negativeButton || x.altPositiveButton != y.altPositiveButton ||
            x.altNegativeButton != y.altNegativeButton || x.type != y.type || x.axis != y.axis ||
            x.joyNum != y.joyNum || x.gravity != y.gravity || x.dead != y.dead || x.sensitivity != y.sensitivity ||
            x.snap != y.snap || x.invert != y.invert)
            return false;
    }
    return true;
}

TEST_F(InputManagerTest, ANewManagerHoldsTheEighteenDefaultAxes)
{
    EXPECT_EQ(AxisNames(m_Input),
              (std::vector<std::string>{"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X",
                                        "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2",
                                        "Fire3", "Jump", "Submit", "Submit", "Cancel"}));
    const InputAxis& horizontal = AxisAt(m_Input, 0);
    EXPECT_EQ(horizontal.positiveButton, 275);
    EXPECT_EQ(horizontal.negativeButton, 276);
    EXPECT_EQ(horizontal.altPositiveButton, 'd');
    EXPECT_EQ(horizontal.altNegativeButton, 'a');
    EXPECT_FLOAT_EQ(horizontal.dead, 0.001f);
    EXPECT_TRUE(AxisAt(m_Input, 10).invert);
    EXPECT_FLOAT_EQ(AxisAt(m_Input, 9).dead, 0.19f);
    EXPECT_EQ(AxisAt(m_Input, 16).altPositiveButton, 32);
    EXPECT_EQ(AxisAt(m_Input, 17).altPositiveButton, 331);
}

TEST_F(InputManagerTest, AKeyAxisSnapsThenRisesAndFallsBackWithoutUndershoot)
{
    InputAxis& axis = AxisAt(m_Input, 0);
    axis.value = -0.5f;
    m_Input.SetKeyState(275, true);
    m_Input.UpdateAxes(kFrame);
    EXPECT_FLOAT_EQ(axis.value, 0.0f);
    EXPECT_FLOAT_EQ(axis.rawValue, 1.0f);
    m_Input.ResetFrameState();
    float expected = 0.0f;
    for (int frame = 0; frame < 30; ++frame)
    {
        m_Input.UpdateAxes(kFrame);
        expected = std::min(expected + 3.0f * kFrame, 1.0f);
        ASSERT_NEAR(axis.value, expected, 1e-5f) << frame;
    }
    EXPECT_FLOAT_EQ(axis.value, 1.0f);
    m_Input.SetKeyState(275, false);
    m_Input.ResetFrameState();
    for (int frame = 0; frame < 30; ++frame)
    {
        m_Input.UpdateAxes(kFrame);
        expected = std::max(expected - 3.0f * kFrame, 0.0f);
        ASSERT_NEAR(axis.value, expected, 1e-5f) << frame;
        ASSERT_GE(axis.value, 0.0f);
    }
    EXPECT_EQ(axis.value, 0.0f);
}

TEST_F(InputManagerTest, WithoutSnapAReversedKeyAxisMovesAtSensitivityPlusGravity)
{
    InputAxis& axis = AxisAt(m_Input, 0);
    axis.snap = false;
    axis.value = -0.5f;
    m_Input.SetKeyState(275, true);
    m_Input.UpdateAxes(kFrame);
    EXPECT_NEAR(axis.value, -0.5f + 6.0f * kFrame, 1e-6f);
}

TEST_F(InputManagerTest, OpposingKeysCancelWhileTheJoystickStillCounts)
{
    InputAxis& keys = AxisAt(m_Input, 0);
    keys.value = 0.25f;
    m_Input.SetKeyState('d', true);
    m_Input.SetKeyState(276, true);
    m_Input.SetJoystickAxis(1, 0, 0.8f);
    m_Input.ProcessInput(kFrame);
    EXPECT_FLOAT_EQ(keys.value, 0.25f);
    EXPECT_EQ(keys.rawValue, 0.0f);
    const float joystick = AxisAt(m_Input, 9).value;
    EXPECT_GT(joystick, 0.25f);
    EXPECT_FLOAT_EQ(m_Input.GetAxis(Name("Horizontal")), joystick);
    m_Input.SetJoystickAxis(1, 0, 0.0f);
    m_Input.ProcessInput(kFrame);
    EXPECT_FLOAT_EQ(m_Input.GetAxis(Name("Horizontal")), 0.25f);
}

TEST_F(InputManagerTest, TheJoystickDeadZoneRescalesTheLiveRange)
{
    const struct
    {
        float raw;
        float value;
    } cases[] = {{0.1f, 0.0f}, {0.19f, 0.0f}, {0.595f, 0.5f}, {1.5f, 1.0f}, {-1.5f, -1.0f}, {-0.595f, -0.5f}};
    InputAxis& axis = AxisAt(m_Input, 9);
    for (const auto& c : cases)
    {
        m_Input.SetJoystickAxis(1, 0, c.raw);
        m_Input.ProcessInput(kFrame);
        EXPECT_NEAR(axis.value, c.value, 1e-5f) << c.raw;
        EXPECT_FLOAT_EQ(axis.GetValueRaw(), axis.value);
        EXPECT_FLOAT_EQ(axis.rawValue, c.raw);
    }
}

TEST_F(InputManagerTest, RowZeroFoldsTheLargestMagnitudeOfEveryJoystick)
{
    m_Input.SetJoystickAxis(0, 0, 0.9f);
    m_Input.SetJoystickAxis(1, 0, 0.3f);
    m_Input.SetJoystickAxis(2, 0, -0.7f);
    InputAxis single("Single");
    single.ConfigureJoystickAxis(0);
    single.joyNum = 1;
    single.dead = 0.0f;
    m_Input.GetAxes().push_back(single);
    m_Input.ProcessInput(kFrame);
    EXPECT_FLOAT_EQ(m_Input.GetJoystickAxis(0, 0), -0.7f);
    EXPECT_FLOAT_EQ(m_Input.GetAxes().back().value, 0.3f);
    EXPECT_LT(AxisAt(m_Input, 9).value, -0.5f);
    EXPECT_EQ(m_Input.GetJoystickAxis(17, 0), 0.0f);
    EXPECT_EQ(m_Input.GetJoystickAxis(1, 28), 0.0f);
    m_Input.SetJoystickAxis(17, 0, 1.0f);
    m_Input.SetJoystickAxis(-1, 0, 1.0f);
}

TEST_F(InputManagerTest, MouseAxesReadMovementAndScrollAndInversionNegates)
{
    const struct
    {
        int32_t axis;
        float expected;
    } cases[] = {{0, 10.0f}, {1, 20.0f}, {2, 2.0f}, {3, 1.0f}, {5, 2.0f}};
    for (const auto& c : cases)
    {
        for (bool invert : {false, true})
        {
            InputAxis axis("Mouse");
            axis.ConfigureMouseAxis(c.axis);
            axis.sensitivity = 1.0f;
            axis.invert = invert;
            m_Input.mouseDelta = Vector2f(10.0f, 20.0f);
            m_Input.mouseScrollDelta = Vector2f(1.0f, 2.0f);
            axis.Update(m_Input, kFrame);
            const float sign = invert ? -1.0f : 1.0f;
            EXPECT_FLOAT_EQ(axis.value, sign * c.expected) << c.axis;
            EXPECT_FLOAT_EQ(axis.rawValue, sign * c.expected) << c.axis;
        }
    }
}

TEST_F(InputManagerTest, AnInvertedKeyAxisKeepsSmoothingAcrossFrames)
{
    InputAxis& axis = AxisAt(m_Input, 0);
    axis.invert = true;
    m_Input.SetKeyState(275, true);
    m_Input.UpdateAxes(kFrame);
    EXPECT_NEAR(axis.value, -3.0f * kFrame, 1e-6f);
    EXPECT_FLOAT_EQ(axis.rawValue, -1.0f);
    m_Input.UpdateAxes(kFrame);
    EXPECT_NEAR(axis.value, -6.0f * kFrame, 1e-6f);
}

TEST_F(InputManagerTest, ATapBetweenFramesReadsHeldPressedAndReleased)
{
    m_Input.SetKeyState(32, true);
    m_Input.SetKeyState(32, false);
    EXPECT_TRUE(m_Input.GetKey(32));
    EXPECT_TRUE(m_Input.GetKeyDown(32));
    EXPECT_TRUE(m_Input.GetKeyUp(32));
    EXPECT_TRUE(m_Input.GetButton(Name("Jump")));
    EXPECT_TRUE(m_Input.GetButtonDown(Name("Jump")));
    EXPECT_TRUE(m_Input.GetButtonUp(Name("Jump")));
    EXPECT_TRUE(m_Input.GetAnyKey());
    m_Input.ResetFrameState();
    EXPECT_FALSE(m_Input.GetKey(32));
    EXPECT_FALSE(m_Input.GetAnyKeyDown());
    // A repeated press of a held key changes nothing.
    m_Input.SetKeyState(32, true);
    m_Input.ResetFrameState();
    m_Input.SetKeyState(32, true);
    EXPECT_FALSE(m_Input.GetKeyDown(32));
    EXPECT_TRUE(m_Input.GetKey(32));
}

TEST_F(InputManagerTest, TheFirstKeyDownSkipsTheAllJoysticksButtons)
{
    KeyCode code = -1;
    EXPECT_FALSE(m_Input.GetFirstKeyDown(code));
    m_Input.SetKeyState(335, true);
    EXPECT_FALSE(m_Input.GetFirstKeyDown(code));
    m_Input.SetKeyState(400, true);
    ASSERT_TRUE(m_Input.GetFirstKeyDown(code));
    EXPECT_EQ(code, 400);
    m_Input.SetKeyState(97, true);
    ASSERT_TRUE(m_Input.GetFirstKeyDown(code));
    EXPECT_EQ(code, 97);
}

TEST_F(InputManagerTest, OutOfRangeKeyCodesAreIgnored)
{
    for (KeyCode code : {-1, 670, 100000, -100000})
    {
        m_Input.SetKeyState(code, true);
        EXPECT_FALSE(m_Input.GetKey(code));
        EXPECT_FALSE(m_Input.GetKeyDown(code));
    }
    EXPECT_FALSE(m_Input.GetAnyKey());
}

TEST_F(InputManagerTest, NameQueriesTakeTheLargestMagnitudeEarlierWinningTies)
{
    AxisAt(m_Input, 0).value = 1.0f;
    AxisAt(m_Input, 9).value = -1.0f;
    EXPECT_FLOAT_EQ(m_Input.GetAxis(Name("Horizontal")), 1.0f);
    EXPECT_EQ(m_Input.GetAxis(Name("horizontal")), 0.0f);
    EXPECT_EQ(m_Input.GetAxis(Name("")), 0.0f);
    EXPECT_TRUE(m_Input.HasAxis(Name("Cancel")));
    EXPECT_FALSE(m_Input.HasAxis(Name("Nothing")));
    EXPECT_FALSE(m_Input.GetButton(Name("Nothing")));
}

TEST_F(InputManagerTest, ResetsClearWhatTheyOwn)
{
    m_Input.SetKeyState(32, true);
    m_Input.mouseDelta = Vector2f(1.0f, 2.0f);
    m_Input.mousePosition = Vector2f(3.0f, 4.0f);
    m_Input.inputString = EngineString("typed text that is long enough to leave the inline buffer");
    AxisAt(m_Input, 0).value = 0.5f;
    m_Input.SetJoystickAxis(3, 3, 0.5f);
    m_Input.ResetFrameState();
    EXPECT_TRUE(m_Input.GetKey(32));
    EXPECT_TRUE(m_Input.inputString.empty());
    EXPECT_FALSE(m_Input.inputString.IsOwned());
    EXPECT_EQ(m_Input.mouseDelta.x, 0.0f);
    m_Input.ResetInputAxes();
    EXPECT_FALSE(m_Input.GetKey(32));
    EXPECT_EQ(AxisAt(m_Input, 0).value, 0.0f);
    EXPECT_EQ(m_Input.GetJoystickAxis(3, 3), 0.0f);
    EXPECT_FLOAT_EQ(m_Input.mousePosition.y, 4.0f);
}

TEST_F(InputManagerTest, ImeFollowsTheCompositionMode)
{
    const struct
    {
        int32_t mode;
        bool textField;
        bool enabled;
    } cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}, {7, true, false}};
    for (const auto& c : cases)
    {
        m_Input.imeCompositionMode = c.mode;
        m_Input.textFieldInput = c.textField;
        EXPECT_EQ(m_Input.IsIMEEnabled(), c.enabled) << c.mode;
    }
    EXPECT_EQ(NormalizeInputCharacter(3), 10u);
    EXPECT_EQ(NormalizeInputCharacter(13), 10u);
    EXPECT_EQ(NormalizeInputCharacter(127), 8u);
    EXPECT_EQ(NormalizeInputCharacter('x'), static_cast<uint32_t>('x'));
}

TEST_F(InputManagerTest, ButtonsAreStoredAsKeyNamesAndReadBack)
{
    InputAxis odd("Odd");
    odd.ConfigureButton(700, 'q');
    m_Input.GetAxes().push_back(odd);
    const orvix::test::StoredBytes stored = orvix::test::WriteStoredForm(m_Input);
    const std::string text(stored.begin(), stored.end());
    EXPECT_NE(text.find("left ctrl"), std::string::npos);
    EXPECT_NE(text.find("joystick button 3"), std::string::npos);

    InputManager read(kMemManager, kObjectCreateNormal);
    read.GetAxes().clear();
    dynamic_array<uint8_t> bytes = ToArray(stored);
    stored_read::ReadBinary(read, bytes, 0, kMemBaseObject);
    ASSERT_EQ(read.GetAxes().size(), 19u);
    // 700 has no name: it reads back as no key.
    EXPECT_EQ(read.GetAxes()[18].positiveButton, 0);
    EXPECT_EQ(read.GetAxes()[18].altPositiveButton, 'q');
    read.GetAxes()[18].positiveButton = 700;
    EXPECT_TRUE(SameAxes(read, m_Input));
    EXPECT_FLOAT_EQ(read.GetAxis(Name("Horizontal")), 0.0f);
}

TEST_F(InputManagerTest, VersionOneDataGainsSubmitAndCancelVersionTwoNothing)
{
    InputManager source(kMemManager, kObjectCreateNormal);
    while (source.GetAxes().size() > 2)
        source.GetAxes().pop_back();
    for (int16_t version : {1, 2})
    {
        TypeTree tree;
        orvix::test::BuildStoredTree(source, "InputManager", tree);
        tree.GetNode(0u).m_Version = version;
        dynamic_array<uint8_t> bytes = ToArray(orvix::test::WriteStoredForm(source));
        InputManager target(kMemManager, kObjectCreateNormal);
        stored_read::ReadSafe(target, tree, "InputManager", bytes, 0);
        const std::vector<std::string> expected =
            version == 1 ? std::vector<std::string>{"Horizontal", "Vertical", "Submit", "Submit", "Cancel"}
                         : std::vector<std::string>{"Horizontal", "Vertical"};
        EXPECT_EQ(AxisNames(target), expected) << version;
        EXPECT_EQ(target.GetAxes()[1].altNegativeButton, 's');
    }
}

TEST_F(InputManagerTest, TheStateStreamOfADefaultManagerReadsBackEqual)
{
    m_Input.SetKeyState(32, true);
    m_Input.SetKeyState(669, true);
    m_Input.SetKeyState(669, false);
    m_Input.mouseDelta = Vector2f(1.5f, -2.5f);
    m_Input.mouseScrollDelta = Vector2f(0.25f, 3.0f);
    m_Input.mousePosition = Vector2f(100.0f, 200.0f);
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    m_Input.SerializeState(stream);
    EXPECT_EQ(stream.size() % 4, 0u);

    InputManager other(kMemManager, kObjectCreateNormal);
    other.GetAxes().clear();
    ASSERT_TRUE(other.DeserializeState(stream.data(), stream.size()));
    EXPECT_TRUE(SameAxes(other, m_Input));
    for (KeyCode code = 0; code < kKeyCodeCount; ++code)
    {
        ASSERT_EQ(other.GetKey(code), m_Input.GetKey(code)) << code;
        ASSERT_EQ(other.GetKeyDown(code), m_Input.GetKeyDown(code)) << code;
        ASSERT_EQ(other.GetKeyUp(code), m_Input.GetKeyUp(code)) << code;
    }
    EXPECT_FLOAT_EQ(other.mouseDelta.y, -2.5f);
    EXPECT_FLOAT_EQ(other.mouseScrollDelta.x, 0.25f);
    EXPECT_FLOAT_EQ(other.mousePosition.y, 200.0f);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    other.SerializeState(again);
    ASSERT_EQ(again.size(), stream.size());
    EXPECT_EQ(std::memcmp(again.data(), stream.data(), stream.size()), 0);
}

// Offsets into the stream of a manager with no axes and the full joystick table.
struct StreamLayout
{
    static constexpr size_t kRowCount = 4;
    static constexpr size_t kFirstRow = 8;
    static constexpr size_t kRowBytes = 4 + 28 * 4;
    static constexpr size_t kKeys = kFirstRow + 17 * kRowBytes;
};

TEST_F(InputManagerTest, ARefusedStateStreamChangesNothingAndIsReported)
{
    InputManager source(kMemManager, kObjectCreateNormal);
    source.GetAxes().clear();
    dynamic_array<uint8_t> good(kMemTempAlloc);
    source.SerializeState(good);
    auto patched = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> bytes(good.begin(), good.end());
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"bit count other than 670", patched(StreamLayout::kKeys, 671)},
        {"byte count other than four per word", patched(StreamLayout::kKeys + 4, 80)},
        {"more than 17 rows", patched(StreamLayout::kRowCount, 18)},
        {"more than 28 values", patched(StreamLayout::kFirstRow, 29)},
        {"axis count beyond the bytes", patched(0, 0x7fffffff)},
        {"negative axis count", patched(0, -1)},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"empty", std::vector<uint8_t>()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Input.SetKeyState(32, true);
        orvix::test::LogCapture log;
        EXPECT_FALSE(m_Input.DeserializeState(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(log.Contains("Input state stream refused"));
        EXPECT_EQ(m_Input.GetAxes().size(), 18u);
        EXPECT_TRUE(m_Input.GetKey(32));
    }
}
} // namespace

namespace
{
// Queries by name go through an index of the axis list: what changes the list
// between queries must be seen by the next one, and the first of equal
// magnitudes in list order still wins.
TEST_F(InputManagerTest, QueriesByNameFollowTheListAsItChanges)
{
    const EngineString horizontal = Name("Horizontal");
    EXPECT_TRUE(m_Input.HasAxis(horizontal));
    EXPECT_FALSE(m_Input.HasAxis(Name("Steer")));

    InputAxis steer("Steer");
    steer.value = -0.5f;
    m_Input.GetAxes().push_back(steer);
    EXPECT_FLOAT_EQ(m_Input.GetAxis(Name("Steer")), -0.5f);

    // A second axis of the name with the same magnitude: the earlier one answers.
    InputAxis steerAgain("Steer");
    steerAgain.value = 0.5f;
    m_Input.GetAxes().push_back(steerAgain);
    EXPECT_FLOAT_EQ(m_Input.GetAxis(Name("Steer")), -0.5f);

    // Renamed in place: the old name loses it, the new name finds it.
    const size_t last = m_Input.GetAxes().size() - 1;
    AxisAt(m_Input, last).m_Name = EngineString("Throttle");
    AxisAt(m_Input, last).RecomputeNameHash();
    EXPECT_FLOAT_EQ(m_Input.GetAxis(Name("Throttle")), 0.5f);
    EXPECT_FLOAT_EQ(m_Input.GetAxis(Name("Steer")), -0.5f);

    m_Input.GetAxes().clear();
    EXPECT_FALSE(m_Input.HasAxis(horizontal));
    EXPECT_FALSE(m_Input.HasAxis(Name("")));
    m_Input.Reset();
    EXPECT_TRUE(m_Input.HasAxis(horizontal));
}

TEST_F(InputManagerTest, ManyAxesAreEachFoundWithEveryAxisOfTheirName)
{
    m_Input.GetAxes().clear();
    for (int i = 0; i < 300; ++i)
    {
        InputAxis axis(("Axis " + std::to_string(i % 100)).c_str());
        axis.value = static_cast<float>(i) / 1000.0f;
        m_Input.GetAxes().push_back(axis);
    }
    InputAxis empty("");
    empty.value = 0.25f;
    m_Input.GetAxes().push_back(empty);
    for (int i = 0; i < 100; ++i)
    {
        // Axes i, i + 100 and i + 200 share a name: the largest is the last.
        EXPECT_FLOAT_EQ(m_Input.GetAxis(Name(("Axis " + std::to_string(i)).c_str())),
                        static_cast<float>(i + 200) / 1000.0f)
            << i;
    }
    EXPECT_FLOAT_EQ(m_Input.GetAxis(Name("")), 0.25f);
    EXPECT_FALSE(m_Input.HasAxis(Name("Axis 100")));
}
// Short names are told apart by two words of their bytes and their length:
// every byte of every length up to well past the short limit must count,
// including the one-to-three-byte names and the lengths at the word edges.
TEST_F(InputManagerTest, NamesDifferingInAnyOneByteAreToldApart)
{
    m_Input.GetAxes().clear();
    std::vector<std::pair<std::string, float>> named;
    for (size_t length = 0; length <= 40; ++length)
    {
        named.emplace_back(std::string(length, 'a'), static_cast<float>(named.size() + 1));
        for (size_t position = 0; position < length; ++position)
        {
            std::string name(length, 'a');
            name[position] = 'b';
            named.emplace_back(name, static_cast<float>(named.size() + 1));
        }
    }
    for (const auto& [name, value] : named)
    {
        InputAxis axis(name.c_str());
        axis.value = value;
        m_Input.GetAxes().push_back(axis);
    }
    for (const auto& [name, value] : named)
    {
        EXPECT_EQ(m_Input.GetAxis(Name(name.c_str())), value) << '"' << name << '"';
        std::string absent = name + "a";
        absent[absent.size() / 2] = 'c';
        EXPECT_FALSE(m_Input.HasAxis(Name(absent.c_str()))) << '"' << absent << '"';
    }
}

// The larger magnitude wins and the earlier one on a tie; NaN never wins
// and infinities do; a query starts from +0, so signed zeros leave +0.
TEST_F(InputManagerTest, TheLargestMagnitudeIsChosenAsTheFloatingPointCompareChoosesIt)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        std::vector<float> values;
        float expected;
    };
    const Case cases[] = {
        {{-0.5f, 0.25f}, -0.5f},
        {{0.5f, -0.5f}, 0.5f},
        {{-0.5f, 0.5f}, -0.5f},
        {{nan, 0.25f}, 0.25f},
        {{0.25f, nan}, 0.25f},
        {{-nan, -nan}, 0.0f},
        {{-inf, inf}, -inf},
        {{1e30f, inf}, inf},
        {{-0.0f, -0.0f}, 0.0f},
        {{-0.0f, tiny}, tiny},
        {{-tiny, tiny}, -tiny},
        {{0.1f, -0.2f, 0.3f}, 0.3f},
        {{0.3f, -0.2f, -0.3f}, 0.3f},
    };
    for (const Case& c : cases)
    {
        m_Input.GetAxes().clear();
        for (float value : c.values)
        {
            InputAxis axis("Steer");
            axis.value = value;
            axis.rawValue = value;
            m_Input.GetAxes().push_back(axis);
        }
        const float axis = m_Input.GetAxis(Name("Steer"));
        const float raw = m_Input.GetAxisRaw(Name("Steer"));
        uint32_t axisBits;
        uint32_t rawBits;
        uint32_t expectedBits;
        std::memcpy(&axisBits, &axis, sizeof axisBits);
        std::memcpy(&rawBits, &raw, sizeof rawBits);
        std::memcpy(&expectedBits, &c.expected, sizeof expectedBits);
        EXPECT_EQ(axisBits, expectedBits) << c.values.size() << " values, first " << c.values.front();
        EXPECT_EQ(rawBits, expectedBits) << c.values.size() << " values, first " << c.values.front();
    }
}
} // namespace
