// SDL's key symbols and scan codes as the engine's key codes, the native
// keyboard feed with its event times, and the first code point of typed text.
#include "Platform/Linux/SDLKeyCodeMaps.h"

#include <gtest/gtest.h>

#include "Platform/Linux/SDLInputDevices.h"
#include "Tests/Platform/Linux/SDLInputTestSupport.h"

namespace
{
using orvix::test::AddSDLEvent;
using orvix::test::KeyEvent;
using orvix::test::NativeInputRecorder;
using orvix::test::OffscreenSDL;
using orvix::test::TextEvent;

constexpr int32_t Sym(int32_t scanCode)
{
    return 0x40000000 + scanCode;
}

TEST(SDLKeyCodeMapsTest, KeySymbolsMapToKeyCodes)
{
    const struct
    {
        int32_t symbol;
        KeyCode key;
    } cases[] = {
        {8, 8},          {9, 9},           {13, 13},         {27, 27},         {10, 0},          {12, 0},
        {28, 28},        {32, 32},         {65, 97},         {90, 122},        {91, 91},         {97, 97},
        {127, 127},      {128, 0},         {-1, 0},          {Sym(57), 301},   {Sym(58), 282},   {Sym(69), 293},
        {Sym(70), 316},  {Sym(71), 302},   {Sym(72), 19},    {Sym(73), 277},   {Sym(74), 278},   {Sym(75), 280},
        {Sym(76), 0},    {Sym(77), 279},   {Sym(78), 281},   {Sym(79), 275},   {Sym(80), 276},   {Sym(81), 274},
        {Sym(82), 273},  {Sym(83), 300},   {Sym(84), 267},   {Sym(88), 271},   {Sym(89), 257},   {Sym(97), 265},
        {Sym(98), 256},  {Sym(99), 266},   {Sym(100), 0},    {Sym(102), 320},  {Sym(103), 272},  {Sym(104), 294},
        {Sym(106), 296}, {Sym(107), 0},    {Sym(117), 315},  {Sym(118), 319},  {Sym(122), 322},  {Sym(154), 317},
        {Sym(156), 12},  {Sym(224), 306},  {Sym(225), 304},  {Sym(226), 308},  {Sym(227), 310},  {Sym(228), 305},
        {Sym(229), 303}, {Sym(230), 307},  {Sym(231), 309},  {Sym(257), 313},  {Sym(258), 0},    {Sym(0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SDLKeyToKeyCode(c.symbol), c.key) << "symbol " << std::hex << c.symbol;
}

TEST(SDLKeyCodeMapsTest, KeypadSymbolsCarryTheirCharacterAndOthersTheirKeyCode)
{
    const struct
    {
        int32_t symbol;
        int32_t character;
    } cases[] = {
        {Sym(84), '/'}, {Sym(85), '*'}, {Sym(86), '-'}, {Sym(87), '+'}, {Sym(88), '\n'}, {Sym(89), '1'},
        {Sym(97), '9'}, {Sym(98), '0'}, {Sym(99), '.'}, {Sym(103), '='}, {9, 9},         {65, 97},
        {97, 97},       {13, 13},       {Sym(58), 282}, {Sym(225), 304}, {10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SDLKeypadKeyToCharacter(c.symbol), c.character) << "symbol " << std::hex << c.symbol;
    EXPECT_EQ(SDLKeyToKeyCode(Sym(88)), 271) << "keypad enter keeps its own key code";
}

class ScanCodeKeyMapTest : public ::testing::Test
{
protected:
    ScanCodeKeyMapTest()
    {
        DestroyScanCodeKeyMap();
        CreateScanCodeKeyMap();
    }
    ~ScanCodeKeyMapTest() override
    {
        DestroyScanCodeKeyMap();
        CreateScanCodeKeyMap();
    }
};

TEST_F(ScanCodeKeyMapTest, TheMapHoldsItsPairsOnceHoweverOftenItIsBuilt)
{
    EXPECT_EQ(GetScanCodeKeyMapSize(), 0u) << "empty until the keyboard is registered";
    BuildScanCodeKeyMap();
    EXPECT_EQ(GetScanCodeKeyMapSize(), 106u);
    BuildScanCodeKeyMap();
    EXPECT_EQ(GetScanCodeKeyMapSize(), 106u);
    const struct
    {
        int32_t scanCode;
        KeyCode key;
    } cases[] = {
        {4, 97},    {29, 122},  {30, 49},   {38, 57},   {39, 48},   {40, 13},   {41, 27},   {42, 8},
        {43, 9},    {44, 32},   {45, 45},   {46, 61},   {47, 91},   {48, 93},   {49, 92},   {50, 35},
        {51, 59},   {52, 39},   {53, 96},   {54, 44},   {55, 46},   {56, 47},   {57, 301},  {58, 282},
        {69, 293},  {71, 302},  {72, 19},   {73, 277},  {74, 278},  {75, 280},  {76, 127},  {77, 279},
        {78, 281},  {79, 275},  {80, 276},  {81, 274},  {82, 273},  {83, 300},  {84, 267},  {88, 271},
        {89, 257},  {97, 265},  {98, 256},  {99, 266},  {103, 272}, {156, 12},  {224, 306}, {225, 304},
        {226, 308}, {227, 310}, {228, 305}, {229, 303}, {230, 307}, {231, 309}, {257, 313},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanCodeToKeyCode(c.scanCode), c.key) << "scan code " << c.scanCode;
    EXPECT_EQ(GetScanCodeKeyMapSize(), 106u) << "known scan codes add nothing";
}

TEST_F(ScanCodeKeyMapTest, AnUnknownScanCodeYieldsNoKeyAndIsRemembered)
{
    BuildScanCodeKeyMap();
    for (int32_t scanCode : {70, 104, 0, 1000, -3})
    {
        const size_t before = GetScanCodeKeyMapSize();
        EXPECT_EQ(ScanCodeToKeyCode(scanCode), 0) << scanCode;
        EXPECT_EQ(GetScanCodeKeyMapSize(), before + 1) << scanCode;
    }
    BuildScanCodeKeyMap();
    EXPECT_EQ(ScanCodeToKeyCode(70), 0) << "a rebuild leaves the added entries alone";
}

TEST(SDLKeyCodeMapsTest, TheFirstCodePointOfATextIsDecodedFromAtMostFourBytes)
{
    const struct
    {
        const char* text;
        uint32_t codePoint;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97},
        {"\xC3\xA9", 0xE9},
        {"\xE2\x82\xAC!", 0x20AC},
        {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xC3", 0},            // cut short by the terminator
        {"\xE2\x82", 0},
        {"\x80z", 0},           // a continuation byte cannot lead
        {"\xF8\x80\x80\x80", 0}, // no five-byte forms
        {"\xC3(", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFirstUTF8CodePoint(c.text), c.codePoint) << '"' << c.text << '"';
}

class NativeKeyboardFeedTest : public ::testing::Test
{
protected:
    NativeKeyboardFeedTest()
    {
        DestroyScanCodeKeyMap();
        CreateScanCodeKeyMap();
    }
    ~NativeKeyboardFeedTest() override
    {
        DestroyScanCodeKeyMap();
        CreateScanCodeKeyMap();
    }
    OffscreenSDL m_SDL;
    NativeInputRecorder m_Native;
};

TEST_F(NativeKeyboardFeedTest, EventsAreDatedByTheirAgeOnSDLsClock)
{
    ASSERT_TRUE(m_SDL.started) << SDL_GetError();
    // Queued through SDL, as the pump sees them, with stamps of the test's choosing.
    const uint32_t now = SDL_GetTicks();
    SDL_Event older = KeyEvent(true, 'a', 4, 0, now - 500);
    QueueNativeKeyEvent(orvix::test::AsEventRecord(older));
    const double clock = GetNativeInputTime();
    const std::vector<orvix::test::NativeEventRecord> events = m_Native.Deliver();
    ASSERT_EQ(events.size(), 1u);
    // The clock and SDL's ticks are read a moment apart.
    EXPECT_NEAR(events[0].time, clock - 0.5, 0.02);

    // A stamp ahead of SDL's clock wraps modulo 2^32 milliseconds: very old.
    EXPECT_LT(SDLTimeStampToSeconds(SDL_GetTicks() + 1000), GetNativeInputTime() - 4.0e6);
}

TEST_F(NativeKeyboardFeedTest, KeysSendTheirScanCodesKeyAndTextItsFirstCharacter)
{
    ASSERT_TRUE(m_SDL.started) << SDL_GetError();
    BuildScanCodeKeyMap();
    const SDL_Event sent[] = {KeyEvent(true, 'a', 230), KeyEvent(true, 'a', 230), KeyEvent(false, 'a', 230),
                              KeyEvent(true, 'x', 70), TextEvent("ab"), TextEvent("")};
    for (const SDL_Event& event : sent)
    {
        if (event.type == SDL_TEXTINPUT)
            QueueNativeTextEvent(orvix::test::AsEventRecord(event));
        else
            QueueNativeKeyEvent(orvix::test::AsEventRecord(event));
    }
    const std::vector<orvix::test::NativeEventRecord> events = m_Native.Deliver();
    const struct
    {
        uint32_t type;
        int32_t value;
    } expected[] = {
        {kNativeEventKeyDown, 307}, {kNativeEventKeyDown, 307}, {kNativeEventKeyUp, 307},
        {kNativeEventKeyDown, 0},   {kNativeEventText, 97},     {kNativeEventText, 0},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].size, 24u);
        EXPECT_EQ(events[i].deviceId, GetSDLKeyboardDeviceId());
        EXPECT_EQ(events[i].At<int32_t>(20), expected[i].value);
    }
}
} // namespace
