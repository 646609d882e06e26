#pragma once
// SDL reports keys by key symbol (layout-dependent: ASCII for character
// keys, the scan code with bit 30 set for the rest) and by scan code (the
// physical position). These maps turn both into the engine's KeyCode, and
// the native keyboard feed sends key and text events to the native input
// system. Main thread only.
#include <cstdint>

#include "Platform/Linux/Input/KeyNames.h"

struct SDLEventRecord;

// The key-symbol map: the legacy key states and the GUI events' key codes.
KeyCode SDLKeyToKeyCode(int32_t symbol);
// The character a key event carries before any text arrives.
int32_t SDLKeypadKeyToCharacter(int32_t symbol);

// The scan-code map lives from the runtime initialisation to its clean-up
// (order 0); exposed for tests that run without the registry.
void CreateScanCodeKeyMap();
void DestroyScanCodeKeyMap();
// Fills the map; repeating it changes nothing.
void BuildScanCodeKeyMap();
// A scan code the map does not hold is added with 0 and yields 0.
KeyCode ScanCodeToKeyCode(int32_t scanCode);
// The number of scan codes the map holds (0 before it exists).
size_t GetScanCodeKeyMapSize();

// The event's time on the native input system's clock: the clock now less
// the event's age by SDL's tick count (modulo 2^32 milliseconds).
double SDLTimeStampToSeconds(uint32_t timeStampMs);

// While one lives, both clocks are read once, at its start: every event the
// pump dates in that pass is dated against the same pair of readings, so a
// pass costs two clock reads instead of two per event. Made after the
// pass's events were taken from SDL, so that none is younger than the
// readings. Main thread only.
class SDLEventClockPass
{
public:
    SDLEventClockPass();
    ~SDLEventClockPass();
    SDLEventClockPass(const SDLEventClockPass&) = delete;
    SDLEventClockPass& operator=(const SDLEventClockPass&) = delete;

private:
    bool m_WasActive;
    uint32_t m_PreviousTicks;
    double m_PreviousTime;
};

// The first code point of a zero-terminated UTF-8 text, from at most its
// first four bytes; 0 for an empty or malformed text.
uint32_t DecodeFirstUTF8CodePoint(const char* text);

// KEYD for key-down (repeats included), KEYU for key-up, valued with the
// scan code's KeyCode, for the SDL keyboard device.
void QueueNativeKeyEvent(const SDLEventRecord& event);
// TEXT with the text's first code point; later characters are not sent.
void QueueNativeTextEvent(const SDLEventRecord& event);
