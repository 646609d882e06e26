// The whole input is a peer's snapshot. Only exactly 197 bytes are taken;
// anything else changes nothing. A taken snapshot is written back the same
// (flags as 0 or 1) and the frame after it ends its fixed-step loop.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
double g_Now = 0.0;

double PeerClock()
{
    return g_Now;
}

void NoSleep(double) {}

// The snapshot's lag and one capped frame, a million steps each at most,
// and the steps' rounding, under 1/4096 of each.
constexpr int kMostFixedSteps = 2000001 + 2000001 / 4096 + 1;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (TimeManager::SetClock(&PeerClock), TimeManager::SetSleep(&NoSleep), true);
    (void)s_Ready;
    g_Now = 100.0;

    TimeManager time(kMemBaseObject, kObjectCreateNormal);
    time.Reset();
    time.AwakeAfterLoad(0);
    dynamic_array<uint8_t> before(kMemTempAlloc);
    time.WriteState(before);
    // A copy of its own, so a read past the snapshot is caught.
    dynamic_array<uint8_t> input(kMemTempAlloc);
    if (!input.resize_uninitialized(size))
        return 0;
    if (size != 0)
        std::memcpy(input.data(), data, size);

    const bool taken = time.ReadState(size != 0 ? input.data() : nullptr, size);
    dynamic_array<uint8_t> after(kMemTempAlloc);
    time.WriteState(after);
    if (!taken)
    {
        if (after.size() != before.size() || std::memcmp(after.data(), before.data(), before.size()) != 0)
            std::abort();
        return 0;
    }
    if (size != TimeManager::kStateSize || after.size() != size)
        std::abort();

    g_Now += 0.5;
    time.Update();
    int steps = 0;
    while (time.CheckFixedStep())
    {
        if (++steps > kMostFixedSteps)
            std::abort();
    }
    time.WaitForTargetFrameRate(60.0f);
    return 0;
}
