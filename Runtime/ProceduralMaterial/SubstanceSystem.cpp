#include "Runtime/ProceduralMaterial/SubstanceSystem.h"

#include <atomic>
#include <new>

#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/SleepSeconds.h"

namespace
{
// Made and destroyed on the main thread; the loading thread reads it, so it
// is published with release and read with acquire.
std::atomic<SubstanceSystem*> g_SubstanceSystem{nullptr};

void CountLoad()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->IncrementLoadCounter();
}

bool IsProcessing()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing();
}

void UpdateMainThread(bool flag)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->UpdateMainThread(flag);
}

const PreloadProceduralMaterialCalls kPreloadCalls = {&CountLoad, &IsProcessing, &UpdateMainThread};

void InstallPreloadCalls(void*)
{
    SetPreloadProceduralMaterialCalls(&kPreloadCalls);
}

void RemovePreloadCalls(void*)
{
    SetPreloadProceduralMaterialCalls(nullptr);
}

RegisterRuntimeInitializeAndCleanup g_PreloadCallsRegistration(&InstallPreloadCalls, &RemovePreloadCalls, 0, nullptr);
} // namespace

SubstanceSystem::SubstanceSystem() : m_Queue(kMemDynamicArray), m_Running(0), m_LoadCounter(0) {}

void SubstanceSystem::IncrementLoadCounter()
{
    Mutex::AutoLock lock(m_Lock);
    ++m_LoadCounter;
}

int32_t SubstanceSystem::GetLoadCounter() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_LoadCounter;
}

void SubstanceSystem::QueueGeneration(GenerationFunction function, void* userData)
{
    Mutex::AutoLock lock(m_Lock);
    m_Queue.push_back(Generation{function, userData});
}

bool SubstanceSystem::IsProcessing()
{
    Mutex::AutoLock lock(m_Lock);
    return !m_Queue.empty() || m_Running != 0;
}

void SubstanceSystem::UpdateMainThread(bool)
{
    for (;;)
    {
        Generation next;
        {
            Mutex::AutoLock lock(m_Lock);
            if (m_Queue.empty())
                return;
            next = m_Queue[0];
            for (size_t i = 1; i < m_Queue.size(); ++i)
                m_Queue[i - 1] = m_Queue[i];
            m_Queue.pop_back();
            ++m_Running;
        }
        next.function(next.userData);
        Mutex::AutoLock lock(m_Lock);
        --m_Running;
    }
}

void SubstanceSystem::WaitForAllGenerations(bool runQueue)
{
    while (IsProcessing())
    {
        if (runQueue)
            UpdateMainThread(false);
        // What another thread still runs ends on its own.
        if (IsProcessing())
            SleepSeconds(0.001);
    }
}

SubstanceSystem* GetSubstanceSystem()
{
    return g_SubstanceSystem.load(std::memory_order_acquire);
}

void CreateSubstanceSystem()
{
    if (GetSubstanceSystem() != nullptr)
        return;
    g_SubstanceSystem.store(new (kMemDefault, 16, __FILE__, __LINE__) SubstanceSystem(), std::memory_order_release);
}

void DestroySubstanceSystem()
{
    SubstanceSystem* system = g_SubstanceSystem.exchange(nullptr, std::memory_order_acq_rel);
    if (system != nullptr)
        DeleteLabelled(system, kMemDefault);
}
