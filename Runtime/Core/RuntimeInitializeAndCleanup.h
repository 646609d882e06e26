#pragma once
// Start-up and shut-down work registered from static initialisers, in no
// controlled order, instead of a central list: the runtime start runs the
// initialise functions sorted by order, the runtime stop the clean-ups in
// reverse.

#include <cstdint>

using RuntimeInitializeFunction = void (*)(void* userData);
using RuntimeCleanupFunction = void (*)(void* userData);

// The fixed table behind the static registry. Constant-initialised, so static
// initialisers of any file may register before anything has been constructed.
class RuntimeInitializeAndCleanupTable
{
public:
    static constexpr int kMaxEntries = 700;

    constexpr RuntimeInitializeAndCleanupTable() = default;

    // A full table ends the process with exit code -1 after its message.
    uint64_t Register(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup, int order, void* userData);
    // Nothing when no entry holds the number.
    void UnregisterNumber(uint64_t sequenceNumber);

    void ExecuteInitializations();
    void ExecuteCleanup();

    int Count() const { return m_Count; }
    // How many entries hand this user data to their functions.
    int CountEntriesWithUserData(const void* userData) const;

private:
    struct Entry
    {
        int order = 0;
        void* userData = nullptr;
        RuntimeInitializeFunction initialize = nullptr;
        RuntimeCleanupFunction cleanup = nullptr;
        uint64_t sequenceNumber = 0;
        bool initialized = false;
    };

    void SortByOrder();

    Entry m_Entries[kMaxEntries] = {};
    int m_Count = 0;
    uint64_t m_NextSequenceNumber = 0;
};

RuntimeInitializeAndCleanupTable& GetRuntimeInitializeAndCleanupTable();

// A static object of this class registers one entry when constructed and
// remembers its number, so that its owner can unregister it at exit.
class RegisterRuntimeInitializeAndCleanup
{
public:
    RegisterRuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup,
                                        int order = 0, void* userData = nullptr);
    // A static object's destructor runs at process exit and takes its entry
    // out again; nothing when it is already gone.
    ~RegisterRuntimeInitializeAndCleanup();
    RegisterRuntimeInitializeAndCleanup(const RegisterRuntimeInitializeAndCleanup&) = delete;
    RegisterRuntimeInitializeAndCleanup& operator=(const RegisterRuntimeInitializeAndCleanup&) = delete;

    static uint64_t Register(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup, int order,
                             void* userData);
    static void Unregister(const RegisterRuntimeInitializeAndCleanup& object);
    static void UnregisterNumber(uint64_t sequenceNumber);

    static void ExecuteInitializations();
    static void ExecuteCleanup();

    uint64_t GetSequenceNumber() const { return m_SequenceNumber; }

private:
    uint64_t m_SequenceNumber;
};

// A registration shared by several units through one static and its guard:
// every unit repeats it in its own static initialiser and only the first,
// finding the guard clear, clears the static and registers the entry.
template<typename T>
void RegisterGuardedRuntimeInitializeAndCleanup(bool& guard, T*& shared, RuntimeInitializeFunction initialize,
                                                RuntimeCleanupFunction cleanup, int order)
{
    if (guard)
        return;
    guard = true;
    shared = nullptr;
    RegisterRuntimeInitializeAndCleanup::Register(initialize, cleanup, order, &shared);
}
