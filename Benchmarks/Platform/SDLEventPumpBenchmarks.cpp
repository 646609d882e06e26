// The event pump against a bare SDL_PollEvent loop: each round queues 1 000
// mouse motions and 1 000 key presses and releases into SDL (outside the
// timing) and drains them, the pump feeding the GUI queue, a loaded input
// manager and the native feed as the player does. Goal: the pump within
// twice the bare loop's time, and no heap allocation per event: the binary
// counts the engine's allocations (the global operator new among them)
// made during the timed drains, reported per event.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/Linux/Input/InputEventQueue.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Platform/Linux/SDLKeyCodeMaps.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
std::atomic<bool> g_Counting{false};
std::atomic<uint64_t> g_Allocations{0};

void CountAllocation()
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// The engine's allocation entry point, wrapped at link time.
extern "C" void* __real__Z14AllocateMemorymm11MemoryLabeljPKci(size_t, size_t, MemoryLabel, uint32_t, const char*,
                                                               int32_t);
extern "C" void* __wrap__Z14AllocateMemorymm11MemoryLabeljPKci(size_t size, size_t align, MemoryLabel label,
                                                               uint32_t options, const char* file, int32_t line)
{
    CountAllocation();
    return __real__Z14AllocateMemorymm11MemoryLabeljPKci(size, align, label, options, file, line);
}

// The global operators new, wrapped the same way.
extern "C" void* __real__Znwm(size_t);
extern "C" void* __wrap__Znwm(size_t size)
{
    CountAllocation();
    return __real__Znwm(size);
}
extern "C" void* __real__Znam(size_t);
extern "C" void* __wrap__Znam(size_t size)
{
    CountAllocation();
    return __real__Znam(size);
}

namespace
{
constexpr int kMotions = 1000;
constexpr int kKeys = 1000;
constexpr int kEvents = kMotions + kKeys;

void DiscardNativeEvents(int32_t, const void*) {}

// The pump's world, made once: SDL on its offscreen driver, the input
// manager, the GUI event queue, a headless screen and the native feed on.
class PumpWorld
{
public:
    PumpWorld()
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        SetMainThreadID(pthread_self());
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterGameManagerClasses();
        RegisterInputManagerClass();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
        FillManagerContextTypes();
        const TypeRecord* type = GetManagerContext().managerTypes[kInputManager];
        SetGameManagerByIndex(kInputManager, ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal));
        CreateInputEventQueue();
        CreateScanCodeKeyMap();
        CreateScreenManager();
        ready = InitSDL() && GetScreenManager().InitializeHeadless() && InputManagerInstance() != nullptr;
        CreateNativeInputSystem();
        m_Callbacks.notifyEvents = &DiscardNativeEvents;
        SetNativeInputCallbacks(&m_Callbacks);
        SDLInputSwitches switches;
        switches.enableNativeBackends = true;
        InitSDLInput(&switches);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        uint32_t stamp = 1;
        for (int i = 0; i < kMotions; ++i)
        {
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.timestamp = stamp++;
            event.motion.x = i % 640;
            event.motion.y = i % 480;
            event.motion.xrel = 1;
            event.motion.yrel = -1;
            m_Events.push_back(event);
        }
        for (int i = 0; i < kKeys; ++i)
        {
            SDL_Event event{};
            const bool down = i % 2 == 0;
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.timestamp = stamp++;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = SDL_SCANCODE_A;
            event.key.keysym.sym = SDLK_a;
            m_Events.push_back(event);
        }
    }

    // The round's events into SDL's queue, with their own time stamps.
    void Queue()
    {
        SDL_PeepEvents(m_Events.data(), static_cast<int>(m_Events.size()), SDL_ADDEVENT, 0, 0);
    }
    // What the frame leaves behind, as the player's later steps take it.
    void ClearFrame()
    {
        InputManagerInstance()->ResetFrameState();
        InputEventQueueInstance()->Clear();
        SendNativeInputEvents();
    }

    bool ready = false;

private:
    std::vector<SDL_Event> m_Events;
    NativeInputCallbacks m_Callbacks;
};

PumpWorld& World()
{
    static PumpWorld s_World;
    return s_World;
}

void BM_BareSDLPollEvent(benchmark::State& state)
{
    PumpWorld& world = World();
    if (!world.ready)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Event event;
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Queue();
        state.ResumeTiming();
        int drained = 0;
        while (SDL_PollEvent(&event) != 0)
            ++drained;
        benchmark::DoNotOptimize(drained);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_BareSDLPollEvent);

void BM_ProcessSDLEvents(benchmark::State& state)
{
    PumpWorld& world = World();
    if (!world.ready)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // A first round grows the queues to their working size.
    world.Queue();
    ProcessSDLEvents();
    world.ClearFrame();
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Queue();
        g_Allocations.store(0, std::memory_order_relaxed);
        g_Counting.store(true, std::memory_order_relaxed);
        state.ResumeTiming();
        ProcessSDLEvents();
        state.PauseTiming();
        g_Counting.store(false, std::memory_order_relaxed);
        allocations += g_Allocations.load(std::memory_order_relaxed);
        world.ClearFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["allocations_per_event"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kEvents);
}
BENCHMARK(BM_ProcessSDLEvents);
} // namespace

BENCHMARK_MAIN();
