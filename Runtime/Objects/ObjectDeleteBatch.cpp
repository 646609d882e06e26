#include "Runtime/Objects/ObjectDeleteBatch.h"

#include "Runtime/Objects/ObjectRegistry.h"

ObjectDeleteBatch::ObjectDeleteBatch(size_t requestedCapacity)
{
    Initialize(requestedCapacity);
}

ObjectDeleteBatch::~ObjectDeleteBatch()
{
    DeleteAll();
}

void ObjectDeleteBatch::Initialize(size_t requestedCapacity)
{
    DeleteAll();
    m_Capacity = requestedCapacity < kMaxObjects ? requestedCapacity : kMaxObjects;
}

void ObjectDeleteBatch::Add(Object* object)
{
    if (object == nullptr)
        return;
    if (m_Count >= m_Capacity)
    {
        DeleteAll();
        m_Capacity = kMaxObjects;
    }
    m_Objects[m_Count++] = object;
}

void ObjectDeleteBatch::DeleteAll()
{
    if (m_Count == 0)
        return;
    // One hold for the whole batch; the lock is recursive, so destructors
    // that destroy further objects may take it again.
    LockObjectRegistry();
    for (size_t i = 0; i < m_Count; ++i)
        DestroySingleObjectNoLock(m_Objects[i]);
    UnlockObjectRegistry();
    m_Count = 0;
}
