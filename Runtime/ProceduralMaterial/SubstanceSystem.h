#pragma once
// The procedural-material system: material generation queued by loads and
// run on the main thread. It exists only while a procedural kit is present;
// without it there is nothing to generate.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Threading/Mutex.h"

class SubstanceSystem
{
public:
    using GenerationFunction = void (*)(void* userData);

    SubstanceSystem();

    // Loading thread, once per object-loading or scene-loading Perform.
    void IncrementLoadCounter();
    int32_t GetLoadCounter() const;

    // Any thread: one material's generation, run by a later main-thread step.
    void QueueGeneration(GenerationFunction function, void* userData);
    // True while generation is queued or running.
    bool IsProcessing();
    // Main thread: runs what is queued. The flag is the preload step's bit 0
    // (the loading thread is not to be started).
    void UpdateMainThread(bool flag);
    // Returns once nothing is queued or running, sleeping 1 ms between
    // looks; with runQueue (the main thread) it runs the queue itself.
    void WaitForAllGenerations(bool runQueue);

private:
    struct Generation
    {
        GenerationFunction function;
        void* userData;
    };

    // Guards the queue and the counters; generation itself runs unlocked.
    mutable Mutex m_Lock;
    dynamic_array<Generation> m_Queue;
    int32_t m_Running;
    int32_t m_LoadCounter;
};

// Null when absent.
SubstanceSystem* GetSubstanceSystem();
// The kit's start-up and shutdown; the system is null before and after.
void CreateSubstanceSystem();
void DestroySubstanceSystem();
