#include "Runtime/Core/TransformChangeDispatch.h"

#include <cstdlib>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"

TransformChangeDispatch* gTransformChangeDispatch = nullptr;

TransformChangeDispatch::TransformChangeDispatch()
    : m_SystemCount(0), m_InterestMasks{}, m_QueuedHierarchies(nullptr), m_QueuedCount(0), m_OwnsQueue(false)
{
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    if (m_OwnsQueue && m_QueuedHierarchies != nullptr)
        FreeMemory(m_QueuedHierarchies, kMemTransform);
}

void CreateTransformChangeDispatch()
{
    if (gTransformChangeDispatch == nullptr)
        gTransformChangeDispatch = new (kMemTransform, 16, "", __LINE__) TransformChangeDispatch();
}

void DestroyTransformChangeDispatch()
{
    DeleteLabelled(gTransformChangeDispatch, kMemTransform);
    gTransformChangeDispatch = nullptr;
}

namespace
{
void CreateEntry(void*)
{
    CreateTransformChangeDispatch();
}
void DestroyEntry(void*)
{
    DestroyTransformChangeDispatch();
}

// Order -2: every initialise function of order -1 and above finds it, and
// every clean-up function of those orders still does.
RegisterRuntimeInitializeAndCleanup s_TransformChangeDispatchRegistration(CreateEntry, DestroyEntry, -2, nullptr);

struct TransformChangeDispatchExitHandler
{
    TransformChangeDispatchExitHandler()
    {
        std::atexit([] { RegisterRuntimeInitializeAndCleanup::Unregister(s_TransformChangeDispatchRegistration); });
    }
} s_TransformChangeDispatchExitHandler;
} // namespace
