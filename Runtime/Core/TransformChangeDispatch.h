#pragma once
// The process's single dispatcher of transform changes. It exists from the
// runtime initialisation pass (order -2, before every other entry) to the
// clean-up pass; the objects library fills in its systems and queues.
#include <cstdint>

class TransformChangeDispatch
{
public:
    static constexpr int kMaxSystems = 32;

    TransformChangeDispatch();
    ~TransformChangeDispatch();
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    int GetSystemCount() const { return m_SystemCount; }
    uint64_t GetInterestMask(int system) const { return m_InterestMasks[system]; }
    uint64_t GetQueuedHierarchyCount() const { return m_QueuedCount; }

private:
    int m_SystemCount;
    uint64_t m_InterestMasks[kMaxSystems];
    // Queued hierarchies; storage the dispatch may or may not own.
    void** m_QueuedHierarchies;
    uint64_t m_QueuedCount;
    bool m_OwnsQueue;
};

extern TransformChangeDispatch* gTransformChangeDispatch;

void CreateTransformChangeDispatch();
void DestroyTransformChangeDispatch();
