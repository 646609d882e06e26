#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Logging/LogMessage.h"

namespace
{
constinit RuntimeInitializeAndCleanupTable g_RuntimeInitializeAndCleanup;
}

RuntimeInitializeAndCleanupTable& GetRuntimeInitializeAndCleanupTable()
{
    return g_RuntimeInitializeAndCleanup;
}

uint64_t RuntimeInitializeAndCleanupTable::Register(RuntimeInitializeFunction initialize,
                                                    RuntimeCleanupFunction cleanup, int order, void* userData)
{
    if (m_Count >= kMaxEntries)
    {
        // The registry cannot refuse: its owners are static initialisers that
        // have no way to go on without their start-up work.
        char message[128];
        std::snprintf(message, sizeof(message),
                      "RegisterRuntimeInitializeAndCleanup::Register has reached the limit %d MaxLimit %d", m_Count,
                      kMaxEntries);
        LogMessage(message, 0, "", 41, kLogModeError | kLogModeSevere, 0, 0, 0);
        std::exit(-1);
    }
    Entry& entry = m_Entries[m_Count++];
    entry.order = order;
    entry.userData = userData;
    entry.initialize = initialize;
    entry.cleanup = cleanup;
    entry.sequenceNumber = m_NextSequenceNumber++;
    entry.initialized = false;
    return entry.sequenceNumber;
}

void RuntimeInitializeAndCleanupTable::UnregisterNumber(uint64_t sequenceNumber)
{
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].sequenceNumber == sequenceNumber)
        {
            // Order does not matter here: the next execution sorts again.
            std::swap(m_Entries[i], m_Entries[m_Count - 1]);
            --m_Count;
            return;
        }
    }
}

int RuntimeInitializeAndCleanupTable::CountEntriesWithUserData(const void* userData) const
{
    int count = 0;
    for (int i = 0; i < m_Count; ++i)
        count += m_Entries[i].userData == userData ? 1 : 0;
    return count;
}

void RuntimeInitializeAndCleanupTable::SortByOrder()
{
    std::sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

void RuntimeInitializeAndCleanupTable::ExecuteInitializations()
{
    SortByOrder();
    // The count is read at every step: entries that an initialiser registers
    // are appended and run later in this same pass, unsorted.
    for (int i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.initialize != nullptr && !entry.initialized)
        {
            // Marked first, so an initialiser that starts another pass does
            // not run itself again.
            entry.initialized = true;
            entry.initialize(entry.userData);
        }
    }
}

void RuntimeInitializeAndCleanupTable::ExecuteCleanup()
{
    SortByOrder();
    for (int i = m_Count - 1; i >= 0; --i)
    {
        // Clean-ups run whether or not their initialiser did; they must cope.
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup(m_Entries[i].userData);
        m_Entries[i].initialized = false;
    }
}

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize,
                                                                         RuntimeCleanupFunction cleanup, int order,
                                                                         void* userData)
    : m_SequenceNumber(Register(initialize, cleanup, order, userData))
{
}

RegisterRuntimeInitializeAndCleanup::~RegisterRuntimeInitializeAndCleanup()
{
    g_RuntimeInitializeAndCleanup.UnregisterNumber(m_SequenceNumber);
}

uint64_t RegisterRuntimeInitializeAndCleanup::Register(RuntimeInitializeFunction initialize,
                                                       RuntimeCleanupFunction cleanup, int order, void* userData)
{
    return g_RuntimeInitializeAndCleanup.Register(initialize, cleanup, order, userData);
}

void RegisterRuntimeInitializeAndCleanup::Unregister(const RegisterRuntimeInitializeAndCleanup& object)
{
    g_RuntimeInitializeAndCleanup.UnregisterNumber(object.m_SequenceNumber);
}

void RegisterRuntimeInitializeAndCleanup::UnregisterNumber(uint64_t sequenceNumber)
{
    g_RuntimeInitializeAndCleanup.UnregisterNumber(sequenceNumber);
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    g_RuntimeInitializeAndCleanup.ExecuteInitializations();
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    g_RuntimeInitializeAndCleanup.ExecuteCleanup();
}
