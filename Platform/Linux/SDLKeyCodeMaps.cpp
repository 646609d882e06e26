#include "Platform/Linux/SDLKeyCodeMaps.h"

#include <cstring>
#include <functional>
#include <map>

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLInputDevices.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/UtfConversion.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"

namespace
{
constexpr int32_t kScanCodeSymbolBit = 0x40000000;

using ScanCodeKeyMap = std::map<int32_t, KeyCode, std::less<int32_t>,
                                GameManagerAllocator<std::pair<const int32_t, KeyCode>, kMemInput>>;
ScanCodeKeyMap* g_ScanCodeKeyMap = nullptr;

void InitializeScanCodeKeyMap(void*)
{
    CreateScanCodeKeyMap();
}

void CleanupScanCodeKeyMap(void*)
{
    DestroyScanCodeKeyMap();
}

const RegisterRuntimeInitializeAndCleanup s_ScanCodeKeyMapRegistration(&InitializeScanCodeKeyMap,
                                                                        &CleanupScanCodeKeyMap, 0);

// A run of consecutive codes mapping to consecutive key codes.
struct KeyRun
{
    int32_t first;
    int32_t last;
    KeyCode firstKey;
};

// Symbols with bit 30 set, by the scan code below the bit.
constexpr KeyRun kSymbolRuns[] = {
    {57, 57, 301},   {58, 69, 282},   {70, 70, 316},   {71, 71, 302},   {72, 72, 19},    {73, 73, 277},
    {74, 74, 278},   {75, 75, 280},   {77, 77, 279},   {78, 78, 281},   {79, 79, 275},   {80, 80, 276},
    {81, 81, 274},   {82, 82, 273},   {83, 83, 300},   {84, 88, 267},   {89, 97, 257},   {98, 98, 256},
    {99, 99, 266},   {102, 102, 320}, {103, 103, 272}, {104, 106, 294}, {117, 117, 315}, {118, 118, 319},
    {122, 122, 322}, {154, 154, 317}, {156, 156, 12},  {224, 224, 306}, {225, 225, 304}, {226, 226, 308},
    {227, 227, 310}, {228, 228, 305}, {229, 229, 303}, {230, 230, 307}, {231, 231, 309}, {257, 257, 313},
};

constexpr KeyRun kScanCodeRuns[] = {
    {4, 29, 97},     {30, 38, 49},    {39, 39, 48},    {40, 40, 13},    {41, 41, 27},    {42, 42, 8},
    {43, 43, 9},     {44, 44, 32},    {45, 45, 45},    {46, 46, 61},    {47, 47, 91},    {48, 48, 93},
    {49, 49, 92},    {50, 50, 35},    {51, 51, 59},    {52, 52, 39},    {53, 53, 96},    {54, 54, 44},
    {55, 55, 46},    {56, 56, 47},    {57, 57, 301},   {58, 69, 282},   {71, 71, 302},   {72, 72, 19},
    {73, 73, 277},   {74, 74, 278},   {75, 75, 280},   {76, 76, 127},   {77, 77, 279},   {78, 78, 281},
    {79, 79, 275},   {80, 80, 276},   {81, 81, 274},   {82, 82, 273},   {83, 83, 300},   {84, 88, 267},
    {89, 97, 257},   {98, 98, 256},   {99, 99, 266},   {103, 103, 272}, {156, 156, 12},  {224, 224, 306},
    {225, 225, 304}, {226, 226, 308}, {227, 227, 310}, {228, 228, 305}, {229, 229, 303}, {230, 230, 307},
    {231, 231, 309}, {257, 257, 313},
};

template<size_t N> KeyCode FindInRuns(const KeyRun (&runs)[N], int32_t code)
{
    for (const KeyRun& run : runs)
    {
        if (code >= run.first && code <= run.last)
            return run.firstKey + (code - run.first);
    }
    return 0;
}

constexpr int32_t KeypadSymbol(int32_t scanCode)
{
    return kScanCodeSymbolBit + scanCode;
}
} // namespace

KeyCode SDLKeyToKeyCode(int32_t symbol)
{
    if (symbol == 8 || symbol == 9 || symbol == 13 || symbol == 27)
        return symbol;
    if (symbol >= 28 && symbol <= 127)
        return symbol >= 65 && symbol <= 90 ? symbol + 32 : symbol;
    if (symbol < kScanCodeSymbolBit)
        return 0;
    return FindInRuns(kSymbolRuns, symbol - kScanCodeSymbolBit);
}

int32_t SDLKeypadKeyToCharacter(int32_t symbol)
{
    switch (symbol)
    {
    case KeypadSymbol(84):
        return '/';
    case KeypadSymbol(85):
        return '*';
    case KeypadSymbol(86):
        return '-';
    case KeypadSymbol(87):
        return '+';
    case KeypadSymbol(88):
        return '\n';
    case KeypadSymbol(98):
        return '0';
    case KeypadSymbol(99):
        return '.';
    case KeypadSymbol(103):
        return '=';
    case 9:
        return 9;
    default:
        break;
    }
    if (symbol >= KeypadSymbol(89) && symbol <= KeypadSymbol(97))
        return '1' + (symbol - KeypadSymbol(89));
    return SDLKeyToKeyCode(symbol);
}

void CreateScanCodeKeyMap()
{
    if (g_ScanCodeKeyMap == nullptr)
        g_ScanCodeKeyMap = new (kMemInput, alignof(ScanCodeKeyMap), __FILE__, __LINE__) ScanCodeKeyMap();
}

void DestroyScanCodeKeyMap()
{
    DeleteLabelled(g_ScanCodeKeyMap, kMemInput);
    g_ScanCodeKeyMap = nullptr;
}

void BuildScanCodeKeyMap()
{
    if (g_ScanCodeKeyMap == nullptr)
        return;
    for (const KeyRun& run : kScanCodeRuns)
    {
        for (int32_t scanCode = run.first; scanCode <= run.last; ++scanCode)
            (*g_ScanCodeKeyMap)[scanCode] = run.firstKey + (scanCode - run.first);
    }
}

KeyCode ScanCodeToKeyCode(int32_t scanCode)
{
    if (g_ScanCodeKeyMap == nullptr)
        return 0;
    return (*g_ScanCodeKeyMap)[scanCode];
}

size_t GetScanCodeKeyMapSize()
{
    return g_ScanCodeKeyMap != nullptr ? g_ScanCodeKeyMap->size() : 0;
}

namespace
{
struct PassClock
{
    bool active = false;
    uint32_t ticks = 0;
    double nativeTime = 0.0;
};
PassClock g_PassClock;
} // namespace

SDLEventClockPass::SDLEventClockPass()
    : m_WasActive(g_PassClock.active), m_PreviousTicks(g_PassClock.ticks), m_PreviousTime(g_PassClock.nativeTime)
{
    g_PassClock.ticks = GetSDLTicks();
    g_PassClock.nativeTime = GetNativeInputTime();
    g_PassClock.active = true;
}

SDLEventClockPass::~SDLEventClockPass()
{
    g_PassClock.active = m_WasActive;
    g_PassClock.ticks = m_PreviousTicks;
    g_PassClock.nativeTime = m_PreviousTime;
}

double SDLTimeStampToSeconds(uint32_t timeStampMs)
{
    if (g_PassClock.active)
    {
        const uint32_t ageMs = g_PassClock.ticks - timeStampMs;
        return g_PassClock.nativeTime - static_cast<double>(ageMs) / 1000.0;
    }
    const uint32_t ageMs = GetSDLTicks() - timeStampMs;
    return GetNativeInputTime() - static_cast<double>(ageMs) / 1000.0;
}

uint32_t DecodeFirstUTF8CodePoint(const char* text)
{
    const size_t length = strnlen(text, 4);
    const auto* source = reinterpret_cast<const uint8_t*>(text);
    uint32_t values[4] = {};
    uint32_t* target = values;
    DecodeUtf8ToUtf32(&source, source + length, &target, values + 4, kUtfStrict);
    return target != values ? values[0] : 0;
}

void QueueNativeKeyEvent(const SDLEventRecord& event)
{
    const KeyCode key = ScanCodeToKeyCode(GetSDLKeyScanCode(event));
    const uint32_t type = GetSDLEventType(event) == kSDLEventKeyDown ? kNativeEventKeyDown : kNativeEventKeyUp;
    QueueNativeValueEvent(type, GetSDLKeyboardDeviceId(), SDLTimeStampToSeconds(GetSDLEventTimestamp(event)), key);
}

void QueueNativeTextEvent(const SDLEventRecord& event)
{
    const uint32_t character = DecodeFirstUTF8CodePoint(GetSDLTextInputText(event));
    QueueNativeValueEvent(kNativeEventText, GetSDLKeyboardDeviceId(),
                          SDLTimeStampToSeconds(GetSDLEventTimestamp(event)), static_cast<int32_t>(character));
}
