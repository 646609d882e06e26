#include "Runtime/Profiling/ProfilerSink.h"

#include "Runtime/Profiling/ProfilerBlockPool.h"
#include "Runtime/Profiling/ProfilerDataFormat.h"
#include "Runtime/Profiling/ProfilerDispatcher.h"
#include "Runtime/Profiling/ProfilerManager.h"
#include "Runtime/Profiling/ProfilerRuntime.h"
#include "Runtime/Profiling/ProfilerSampler.h"
#include "Runtime/Profiling/ProfilerTime.h"

ProfilerSink::ProfilerSink(MemoryLabel label, ProfilerRuntime* runtime, ProfilerManager* manager,
                           ProfilerDispatcher* dispatcher)
    : ProfilerStreamWriter(kProfilerSinkThreadId, true, false), m_HeaderWritten(false), m_ThreadsWritten(false),
      m_SamplersWritten(false), m_CallbackRegistered(false), m_WaitingSamplers(label), m_Pending(label),
      m_Runtime(runtime), m_Manager(manager), m_Dispatcher(dispatcher), m_Label(label)
{
}

ProfilerSink::~ProfilerSink()
{
    if (m_CallbackRegistered && m_Manager != nullptr)
        m_Manager->RemoveSamplerCreatedCallback(&OnSamplerCreated, this);
    // Derived outputs are gone by now: the own block can only go to pending
    // and be released with it.
    if (m_Block != nullptr)
    {
        ProfilerBlock* block = m_Block;
        m_Block = nullptr;
        m_Dispatcher->ReleaseBlockReference(block);
    }
    ReleasePending();
}

ProfilerBlock* ProfilerSink::AcquireBlock(uint32_t size)
{
    return m_Dispatcher->AcquireBlock(size);
}

void ProfilerSink::SubmitBlock(ProfilerBlock* block)
{
    SubmitOwnBlock(block);
}

bool ProfilerSink::WriteHeader()
{
    if (m_HeaderWritten)
        return true;
    uint8_t header[kProfilerDataHeaderSize];
    WriteProfilerDataHeader(header, m_Runtime != nullptr ? m_Runtime->GetMainThreadId() : 0);
    // Only a successful write counts: a failed header is tried again first.
    m_HeaderWritten = Write(header, kProfilerDataHeaderSize);
    return m_HeaderWritten;
}

void ProfilerSink::WriteThreadInfos()
{
    if (m_ThreadsWritten || m_Runtime == nullptr)
        return;
    m_ThreadsWritten = true;
    dynamic_array<ProfilerThreadInfo> threads(m_Label);
    m_Runtime->GetThreads(threads);
    for (const ProfilerThreadInfo& thread : threads)
    {
        WriteThreadRecord(thread.threadId, thread.flag, thread.groupName.c_str(), thread.groupName.size(),
                          thread.threadName.c_str(), thread.threadName.size());
    }
}

void ProfilerSink::WriteSamplerRecord(const ProfilerSampler& sampler)
{
    const EngineString& name = sampler.GetName();
    uint64_t size = 15 + static_cast<uint64_t>(name.size());
    uint32_t descriptors = 0;
    for (const ProfilerMarkerMetadata* d = sampler.GetMetadata(); d != nullptr; d = d->next)
    {
        size += 6 + d->name.size();
        ++descriptors;
    }
    if (descriptors > 255 || size > ProfilerBlockPool::kMaxBlockSize || !Reserve(static_cast<uint32_t>(size)))
        return;
    Put(static_cast<uint16_t>(kProfilerRecordSampler));
    Put(sampler.GetId());
    Put(sampler.GetFlags());
    Put(sampler.GetGroup());
    Put(static_cast<uint32_t>(name.size()));
    PutBytes(name.c_str(), name.size());
    Put(static_cast<uint8_t>(descriptors));
    for (const ProfilerMarkerMetadata* d = sampler.GetMetadata(); d != nullptr; d = d->next)
    {
        Put(static_cast<uint16_t>(d->type));
        Put(static_cast<uint32_t>(d->name.size()));
        PutBytes(d->name.c_str(), d->name.size());
    }
}

void ProfilerSink::WriteSamplerInfos()
{
    if (m_Manager == nullptr)
        return;
    if (!m_SamplersWritten)
    {
        m_Manager->AddSamplerCreatedCallback(&OnSamplerCreated, this);
        m_CallbackRegistered = true;
        dynamic_array<ProfilerSampler*> samplers(m_Label);
        m_Manager->GetSamplersAfter(0, samplers);
        m_SamplersWritten = true;
        for (const ProfilerSampler* sampler : samplers)
            WriteSamplerRecord(*sampler);
        return;
    }
    dynamic_array<ProfilerSampler*> waiting(m_Label);
    {
        SpinLockWord::AutoLock lock(m_WaitingLock);
        if (m_WaitingSamplers.empty())
            return;
        for (ProfilerSampler* sampler : m_WaitingSamplers)
            waiting.push_back(sampler);
        m_WaitingSamplers.clear();
    }
    for (const ProfilerSampler* sampler : waiting)
        WriteSamplerRecord(*sampler);
}

void ProfilerSink::OnSamplerCreated(void* sink, ProfilerSampler* sampler)
{
    ProfilerSink* self = static_cast<ProfilerSink*>(sink);
    SpinLockWord::AutoLock lock(self->m_WaitingLock);
    self->m_WaitingSamplers.push_back(sampler);
}

void ProfilerSink::WriteDescriptions()
{
    WriteHeader();
    WriteThreadInfos();
    WriteSamplerInfos();
}

void ProfilerSink::WriteEnabledState(bool enabled, int32_t frameIndex)
{
    WriteDescriptions();
    WriteStateRecord(enabled, GetProfilerTicks(), static_cast<uint32_t>(frameIndex));
    Flush();
}

void ProfilerSink::SetEnabled(bool enable, int32_t frameIndex)
{
    if (IsDisabled() == !enable)
        return;
    if (enable)
    {
        WriteEnabledState(true, frameIndex);
        SetDisabled(false);
        return;
    }
    SetDisabled(true);
    FlushPending();
    ReleasePending();
    WriteDescriptions();
    WriteStateRecord(false, GetProfilerTicks(), static_cast<uint32_t>(frameIndex));
    Flush();
}

bool ProfilerSink::ReceiveBlock(ProfilerBlock* block)
{
    FlushPending();
    if (IsDisabled())
        return false;
    WriteDescriptions();
    Flush();
    if (m_Pending.empty() && Write(block->data, block->usedSize))
        return true;
    block->AddReference();
    if (!m_Pending.push_back(block))
        m_Dispatcher->ReleaseBlockReference(block);
    return false;
}

void ProfilerSink::SubmitOwnBlock(ProfilerBlock* block)
{
    if (block->usedSize == 0)
    {
        m_Dispatcher->ReleaseBlockReference(block);
        return;
    }
    WriteHeader();
    FlushPending();
    if (m_Pending.empty() && Write(block->data, block->usedSize))
    {
        m_Dispatcher->ReleaseBlockReference(block);
        return;
    }
    if (!m_Pending.push_back(block))
        m_Dispatcher->ReleaseBlockReference(block);
}

bool ProfilerSink::FlushPending()
{
    if (!WriteHeader())
        return false;
    size_t written = 0;
    bool ok = true;
    while (written < m_Pending.size())
    {
        ProfilerBlock* block = m_Pending[written];
        if (!Write(block->data, block->usedSize))
        {
            ok = false;
            break;
        }
        m_Dispatcher->ReleaseBlockReference(block);
        ++written;
    }
    if (written != 0)
    {
        const size_t left = m_Pending.size() - written;
        for (size_t i = 0; i < left; ++i)
            m_Pending[i] = m_Pending[written + i];
        m_Pending.resize_uninitialized(left);
    }
    return ok;
}

void ProfilerSink::ReleasePending()
{
    for (ProfilerBlock* block : m_Pending)
        m_Dispatcher->ReleaseBlockReference(block);
    m_Pending.clear();
}
