#pragma once
// Header-only: the modules fill the player loop's step slots when they start,
// whatever library they sit in. The loop calls the slots in index order and
// skips empty ones.

using PlayerLoopStep = void (*)();

inline constexpr int kPlayerLoopSlotCount = 128;
// After the network transport's step, before the particle systems'.
inline constexpr int kPlayerLoopGfxDeviceUpdateSlot = 72;

// Constant-initialised: static initialisers may fill it.
inline PlayerLoopStep g_PlayerLoopSlotTable[kPlayerLoopSlotCount] = {};

inline PlayerLoopStep* GetPlayerLoopSlotTable()
{
    return g_PlayerLoopSlotTable;
}
