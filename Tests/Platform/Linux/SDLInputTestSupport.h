#pragma once
// What the SDL input tests share: SDL started on its "offscreen" driver with
// the display variables cleared, events put into SDL's queue with their own
// time stamps, and the native input system's deliveries recorded whole.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Runtime/Player/MainThreadID.h"

namespace orvix::test
{
// An event the test built with SDL's own types, as the engine holds it.
inline SDLEventRecord AsEventRecord(const SDL_Event& event)
{
    static_assert(sizeof(SDLEventRecord) == sizeof(SDL_Event));
    SDLEventRecord record;
    std::memcpy(record.bytes, &event, sizeof event);
    return record;
}

// One delivered native event, its payload read at the offsets the queue writers use.
struct NativeEventRecord
{
    uint32_t type = 0;
    uint32_t size = 0;
    int32_t deviceId = 0;
    double time = 0.0;
    std::vector<uint8_t> bytes;

    template<typename T> T At(size_t offset) const
    {
        T value{};
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
};

inline std::vector<NativeEventRecord>* g_NativeEvents = nullptr;
inline std::vector<std::string>* g_NativeDescriptors = nullptr;

// The native input system fresh, its managed side replaced by a recorder.
class NativeInputRecorder
{
public:
    NativeInputRecorder()
    {
        m_PreviousMain = GetMainThreadID();
        SetMainThreadID(pthread_self());
        DestroyNativeInputSystem();
        CreateNativeInputSystem();
        g_NativeEvents = &events;
        g_NativeDescriptors = &descriptors;
        m_Callbacks.notifyDeviceDiscovered = [](int32_t, const EngineString& descriptor) {
            g_NativeDescriptors->emplace_back(descriptor.c_str());
        };
        m_Callbacks.notifyEvents = [](int32_t count, const void* data) {
            const uint8_t* cursor = static_cast<const uint8_t*>(data);
            for (int32_t i = 0; i < count; ++i)
            {
                NativeInputEventHeader header;
                std::memcpy(&header, cursor, sizeof header);
                NativeEventRecord record;
                record.type = header.type;
                record.size = header.size;
                record.deviceId = header.deviceId;
                record.time = header.time;
                record.bytes.assign(cursor, cursor + header.size);
                g_NativeEvents->push_back(record);
                cursor += header.size;
            }
        };
        SetNativeInputCallbacks(&m_Callbacks);
        SetNativeInputHasDiscoveryCallback(true);
    }
    ~NativeInputRecorder()
    {
        SetNativeInputCallbacks(nullptr);
        g_NativeEvents = nullptr;
        g_NativeDescriptors = nullptr;
        DestroyNativeInputSystem();
        CreateNativeInputSystem();
        SetMainThreadID(m_PreviousMain);
    }
    // What was queued since the last call.
    std::vector<NativeEventRecord> Deliver()
    {
        events.clear();
        SendNativeInputEvents();
        return events;
    }

    std::vector<NativeEventRecord> events;
    std::vector<std::string> descriptors;

private:
    NativeInputCallbacks m_Callbacks;
    pthread_t m_PreviousMain;
};

// SDL on the "offscreen" driver whatever display the test process has.
class OffscreenSDL
{
public:
    OffscreenSDL()
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        {
            const char* value = std::getenv(name);
            m_Saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
        started = InitSDL();
    }
    ~OffscreenSDL()
    {
        ShutdownSDL();
        for (const Saved& saved : m_Saved)
        {
            if (saved.had)
                setenv(saved.name, saved.value.c_str(), 1);
        }
    }
    bool started = false;

private:
    struct Saved
    {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> m_Saved;
};

// SDL_PushEvent would stamp the event anew; adding keeps the test's stamp.
inline void AddSDLEvent(const SDL_Event& event)
{
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PeepEvents(&copy, 1, SDL_ADDEVENT, 0, 0), 1) << SDL_GetError();
}

inline SDL_Event KeyEvent(bool down, int32_t symbol, int32_t scanCode = 0, uint16_t modifiers = 0,
                          uint32_t timeStamp = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = timeStamp;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = symbol;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scanCode);
    event.key.keysym.mod = modifiers;
    return event;
}

inline SDL_Event TextEvent(const char* text, uint32_t timeStamp = 0)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.timestamp = timeStamp;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    return event;
}
} // namespace orvix::test
