#include "Runtime/Rendering/RenderNodeQueue.h"

#include "Runtime/Threading/JobSystem.h"

RenderNodeQueue::RenderNodeQueue(MemoryLabel label) : m_Nodes(label), m_JobFences(label)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    SyncPrepareJobs();
    for (uint32_t i = 0; i < GetNodeCount(); ++i)
    {
        if (m_Nodes[i].cleanup != nullptr)
            m_Nodes[i].cleanup(*this, i);
    }
}

uint32_t RenderNodeQueue::AddNode(const RenderNode& node)
{
    RenderNode* slot = m_Nodes.emplace_back();
    if (slot == nullptr)
        return UINT32_MAX;
    *slot = node;
    return static_cast<uint32_t>(m_Nodes.size() - 1);
}

void RenderNodeQueue::AddJobFence(const JobSyncPoint& fence) const
{
    if (JobSyncPoint* slot = m_JobFences.emplace_back())
        *slot = fence;
    else
    {
        // No room to remember it: waited for now, so nothing is released under it.
        JobSyncPoint copy = fence;
        CompleteJobSyncPoint(copy);
    }
}

void RenderNodeQueue::SyncPrepareJobs()
{
    for (JobSyncPoint& fence : m_JobFences)
        CompleteJobSyncPoint(fence);
    m_JobFences.clear();
}
