#pragma once

// The engine side of the handles that guard scripts' native containers: a
// handle names a shared version word; releasing bumps the word, so every copy
// made earlier fails its checks from then on.

#include <cstdint>

// Raises a managed InvalidOperationException with the text. Filled by the
// scripting layer; without one a failed check is only reported.
typedef void (*AtomicSafetyRaiseFunction)(const char* message);
void SetAtomicSafetyRaiseFunction(AtomicSafetyRaiseFunction function);

struct AtomicSafetyHandle
{
    // Bits 0-2 of the version; the counter starts at bit 3.
    static constexpr std::uint32_t kAllowReadFlag = 1;
    static constexpr std::uint32_t kAllowWriteFlag = 2;
    static constexpr std::uint32_t kUndisposableFlag = 4;
    static constexpr std::uint32_t kFlagMask = 7;
    static constexpr std::uint32_t kVersionStep = 8;

    std::uint32_t* versionNode; // the primary or the secondary word of a node
    std::uint32_t version;

    static AtomicSafetyHandle Create();
    static void Release(AtomicSafetyHandle& handle);
    static void EnforceAllBufferJobsHaveCompletedAndRelease(AtomicSafetyHandle& handle);
    static void PrepareUndisposable(AtomicSafetyHandle& handle);
    static void UseSecondaryVersion(AtomicSafetyHandle& handle);
    // Each returns false after raising when the check fails.
    static bool CheckReadAndThrowNoEarlyOut(const AtomicSafetyHandle& handle);
    static bool CheckWriteAndThrowNoEarlyOut(const AtomicSafetyHandle& handle);
    static bool CheckDeallocateAndThrow(const AtomicSafetyHandle& handle);
    static bool CheckWriteAndBumpSecondaryVersion(const AtomicSafetyHandle& handle);
    static bool CheckGetSecondaryDataPointerAndThrow(const AtomicSafetyHandle& handle);
};
static_assert(sizeof(AtomicSafetyHandle) == 16);

// The version-node pool: made by a runtime initialisation entry (order 0)
// with 256 nodes, emptied by its clean-up. Callable directly as well.
static constexpr int kAtomicSafetyPreparedNodes = 256;
void InitializeAtomicSafetyHandlePool(void* userData = nullptr);
void CleanupAtomicSafetyHandlePool(void* userData = nullptr);
// Nodes resting in the pool and nodes ever allocated (diagnostics, tests).
int GetAtomicSafetyPoolFreeCount();
int GetAtomicSafetyNodesAllocated();
