#pragma once
// The player's way down, the start-up in reverse: the engine and what the
// start-up made for it, then the process-wide services.

// The quit's teardown (Runtime/Player/PlayerQuit.h), when no quit ran it:
// safe after a start-up that failed part way.
void PlayerCleanupEngine();

// One line per registered allocator of the memory manager: which set-up
// the run used and what each allocator holds at the end.
void LogMemoryReport();

// Once, after PlayerInitialize: the runtime clean-ups, the file system and
// its current folder, the allocators' last maintenance, the log's release
// and the main thread's memory.
void PlayerCleanup();

// The guard that PlayerInitialize sets and PlayerCleanup clears.
bool IsPlayerInitialized();
void SetPlayerInitialized(bool initialized);
