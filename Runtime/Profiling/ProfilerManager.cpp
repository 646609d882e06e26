#include "Runtime/Profiling/ProfilerManager.h"

#include <cstring>
#include <new>
#include <xxhash.h>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Profiling/ProfilerRecorder.h"
#include "Runtime/Profiling/ProfilerSampler.h"
#include "Runtime/Profiling/ProfilerTime.h"

namespace
{
std::atomic<ProfilerManager*> gProfilerManager{nullptr};

// An empty map refers to this one bucket, so lookups need no allocation.
struct SharedEmptyBucket
{
    uint32_t hash = ProfilerManager::kEmptyBucket;
} gSharedEmptyBucket;

uint32_t HashName(const char* name, size_t length)
{
    return XXH32(name, length, ProfilerManager::kNameHashSeed);
}

void ReportError(const char* text)
{
    LogMessage(text, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}
} // namespace

ProfilerManager::ProfilerManager(MemoryLabel label)
    : m_Buckets(reinterpret_cast<Bucket*>(&gSharedEmptyBucket)), m_BucketCount(0), m_EntryCount(0), m_InsertsLeft(0),
      m_LastId(0), m_Callbacks{}, m_CallbackCount(0),
      m_Recorders(label), m_Released{dynamic_array<ProfilerRecorder*>(label), dynamic_array<ProfilerRecorder*>(label)},
      m_ReceivingReleased(0), m_Label(label)
{
}

ProfilerManager::~ProfilerManager()
{
    {
        Mutex::AutoLock lock(m_ReleasedMutex);
        for (dynamic_array<ProfilerRecorder*>& list : m_Released)
        {
            for (ProfilerRecorder* recorder : list)
                DeleteLabelled(recorder, m_Label);
            list.clear();
        }
    }
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        for (ProfilerRecorder* recorder : m_Recorders)
        {
            if (ProfilerSampler* sampler = recorder->GetSampler())
            {
                sampler->SetRecorder(nullptr);
                sampler->ClearFlags(kSamplerRecorderEnabled);
            }
            DeleteLabelled(recorder, m_Label);
        }
        m_Recorders.clear();
    }
    m_Lock.WriteLock();
    if (m_BucketCount != 0)
    {
        for (uint32_t i = 0; i < m_BucketCount; ++i)
        {
            Bucket& bucket = m_Buckets[i];
            if (bucket.hash < kDeletedBucket && (bucket.sampler->GetFlags() & kSamplerCreatedByRegistry) != 0)
                DeleteLabelled(bucket.sampler, m_Label);
            bucket.key.~EngineString();
        }
        FreeMemory(m_Buckets, m_Label);
    }
    m_Buckets = reinterpret_cast<Bucket*>(&gSharedEmptyBucket);
    m_BucketCount = 0;
    m_EntryCount = 0;
    m_Lock.WriteUnlock();
}

ProfilerManager::Probe ProfilerManager::Lookup(const char* name, size_t length) const
{
    Probe probe{nullptr, nullptr, nullptr};
    if (m_BucketCount == 0)
        return probe;
    const uint32_t hash = HashName(name, length);
    const uint32_t stored = hash & ~3u;
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = (hash >> 3) & mask;
    // Each step one bucket longer than the last; with a power-of-two count
    // this visits every bucket, and the map is never full.
    for (uint32_t step = 1;; ++step)
    {
        Bucket* bucket = &m_Buckets[index];
        if (bucket->hash == kEmptyBucket)
        {
            probe.firstEmpty = bucket;
            return probe;
        }
        if (bucket->hash == kDeletedBucket)
        {
            if (probe.firstDeleted == nullptr)
                probe.firstDeleted = bucket;
        }
        else if (bucket->hash == stored && bucket->key.size() == length &&
                 std::memcmp(bucket->key.c_str(), name, length) == 0)
        {
            probe.found = bucket;
            return probe;
        }
        if (step > m_BucketCount)
            return probe;
        index = (index + step) & mask;
    }
}

void ProfilerManager::Grow()
{
    const uint32_t newCount = m_BucketCount == 0 ? 64 : m_BucketCount * 2;
    void* block = AllocateMemory(sizeof(Bucket) * newCount, 8, m_Label, 0, "", __LINE__);
    if (block == nullptr)
        return;
    Bucket* buckets = static_cast<Bucket*>(block);
    for (uint32_t i = 0; i < newCount; ++i)
        ::new (static_cast<void*>(&buckets[i])) Bucket{kEmptyBucket, EngineString(m_Label), nullptr};
    const uint32_t mask = newCount - 1;
    for (uint32_t i = 0; i < m_BucketCount; ++i)
    {
        Bucket& old = m_Buckets[i];
        if (old.hash >= kDeletedBucket)
        {
            old.key.~EngineString();
            continue;
        }
        const uint32_t hash = HashName(old.key.c_str(), old.key.size());
        uint32_t index = (hash >> 3) & mask;
        for (uint32_t step = 1; buckets[index].hash != kEmptyBucket; ++step)
            index = (index + step) & mask;
        // A plain move of the bucket's bytes: the key holds no pointer into itself.
        buckets[index].key.~EngineString();
        std::memcpy(static_cast<void*>(&buckets[index]), static_cast<const void*>(&old), sizeof(Bucket));
    }
    if (m_BucketCount != 0)
        FreeMemory(m_Buckets, m_Label);
    m_Buckets = buckets;
    m_BucketCount = newCount;
    m_InsertsLeft = newCount * 2 / 3 - m_EntryCount;
}

void ProfilerManager::InsertAt(const Probe& probe, const char* name, size_t length, ProfilerSampler* sampler)
{
    Bucket* bucket = probe.firstDeleted;
    if (bucket == nullptr)
    {
        bucket = probe.firstEmpty;
        --m_InsertsLeft;
    }
    bucket->hash = HashName(name, length) & ~3u;
    bucket->key.Assign(name, length);
    bucket->sampler = sampler;
    ++m_EntryCount;
}

void ProfilerManager::RegisterStaticSamplers()
{
    m_Lock.WriteLock();
    for (ProfilerSampler* sampler = GetStaticSamplerList(); sampler != nullptr; sampler = sampler->GetNextStatic())
    {
        const EngineString& name = sampler->GetName();
        Probe probe = Lookup(name.c_str(), name.size());
        if (probe.found != nullptr)
        {
            sampler->SetId(probe.found->sampler->GetId());
            continue;
        }
        if (m_InsertsLeft == 0)
        {
            Grow();
            probe = Lookup(name.c_str(), name.size());
        }
        if (probe.firstDeleted == nullptr && probe.firstEmpty == nullptr)
            continue;
        InsertAt(probe, name.c_str(), name.size(), sampler);
        const int32_t id = m_LastId.load(std::memory_order_relaxed) + 1;
        m_LastId.store(id, std::memory_order_relaxed);
        sampler->SetId(id);
    }
    m_Lock.WriteUnlock();
}

ProfilerSampler* ProfilerManager::FindSampler(const char* name)
{
    const size_t length = std::strlen(name);
    m_Lock.ReadLock();
    const Probe probe = Lookup(name, length);
    ProfilerSampler* sampler = probe.found != nullptr ? probe.found->sampler : nullptr;
    m_Lock.ReadUnlock();
    return sampler;
}

ProfilerSampler* ProfilerManager::GetOrCreateSampler(const char* name, uint16_t group, uint16_t flags)
{
    const size_t length = std::strlen(name);
    if (ProfilerSampler* existing = FindSampler(name))
    {
        if (existing->GetGroup() != group)
        {
            const EngineString text = PrintfToString("Profiler sampler %s exists but has a different group", name);
            ReportError(text.c_str());
        }
        return existing;
    }

    // Two racing creations of one name take two ids; one stays unused.
    const int32_t id = m_LastId.fetch_add(1, std::memory_order_relaxed) + 1;
    ProfilerSampler* created = new (m_Label, 16, "", __LINE__)
        ProfilerSampler(name, length, group, static_cast<uint16_t>(flags | kSamplerCreatedByRegistry), id, m_Label);
    if (created == nullptr)
        return nullptr;

    m_Lock.WriteLock();
    if (m_InsertsLeft == 0)
        Grow();
    const Probe probe = Lookup(name, length);
    if (probe.found != nullptr || (probe.firstDeleted == nullptr && probe.firstEmpty == nullptr))
    {
        ProfilerSampler* other = probe.found != nullptr ? probe.found->sampler : nullptr;
        m_Lock.WriteUnlock();
        DeleteLabelled(created, m_Label);
        return other;
    }
    InsertAt(probe, name, length, created);
    // Copied under the lock, called outside it.
    CallbackSlot callbacks[kMaxSamplerCreatedCallbacks];
    const uint32_t callbackCount = m_CallbackCount;
    std::memcpy(callbacks, m_Callbacks, sizeof(CallbackSlot) * callbackCount);
    m_Lock.WriteUnlock();

    for (uint32_t i = 0; i < callbackCount; ++i)
        callbacks[i].function(callbacks[i].userData, created);
    return created;
}

void ProfilerManager::DestroySampler(ProfilerSampler* sampler, bool force)
{
    if (sampler == nullptr)
        return;
    m_Lock.WriteLock();
    const EngineString& name = sampler->GetName();
    const Probe probe = Lookup(name.c_str(), name.size());
    const bool removable = probe.found != nullptr && probe.found->sampler == sampler &&
                           (force || (sampler->GetFlags() & kSamplerScriptMethod) == 0);
    if (!removable)
    {
        m_Lock.WriteUnlock();
        return;
    }
    probe.found->key.~EngineString();
    ::new (static_cast<void*>(&probe.found->key)) EngineString(m_Label);
    probe.found->hash = kDeletedBucket;
    probe.found->sampler = nullptr;
    --m_EntryCount;
    m_Lock.WriteUnlock();
    {
        // Its holders keep the recorder; it must not reach the freed sampler.
        Mutex::AutoLock lock(m_RecorderMutex);
        if (ProfilerRecorder* recorder = sampler->GetRecorder())
        {
            recorder->DetachSampler();
            sampler->SetRecorder(nullptr);
        }
    }
    DeleteLabelled(sampler, m_Label);
}

void ProfilerManager::SetAllSamplersEnabled(bool enable)
{
    m_Lock.ReadLock();
    for (uint32_t i = 0; i < m_BucketCount; ++i)
    {
        Bucket& bucket = m_Buckets[i];
        if (bucket.hash >= kDeletedBucket)
            continue;
        if (enable)
            bucket.sampler->ClearFlags(kSamplerDisabled);
        else
            bucket.sampler->OrFlags(kSamplerDisabled);
    }
    m_Lock.ReadUnlock();
}

void ProfilerManager::AddSamplerCreatedCallback(SamplerCreatedCallback function, void* userData)
{
    m_Lock.WriteLock();
    if (m_CallbackCount >= kMaxSamplerCreatedCallbacks)
    {
        m_Lock.WriteUnlock();
        LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    m_Callbacks[m_CallbackCount++] = CallbackSlot{function, userData};
    m_Lock.WriteUnlock();
}

void ProfilerManager::RemoveSamplerCreatedCallback(SamplerCreatedCallback function, void* userData)
{
    m_Lock.WriteLock();
    for (uint32_t i = 0; i < m_CallbackCount; ++i)
    {
        if (m_Callbacks[i].function != function || m_Callbacks[i].userData != userData)
            continue;
        for (uint32_t j = i + 1; j < m_CallbackCount; ++j)
            m_Callbacks[j - 1] = m_Callbacks[j];
        --m_CallbackCount;
        m_Callbacks[m_CallbackCount] = CallbackSlot{nullptr, nullptr};
        break;
    }
    m_Lock.WriteUnlock();
}

int32_t ProfilerManager::GetSamplersAfter(int32_t id, dynamic_array<ProfilerSampler*>& output)
{
    int32_t largest = 0;
    m_Lock.ReadLock();
    for (uint32_t i = 0; i < m_BucketCount; ++i)
    {
        const Bucket& bucket = m_Buckets[i];
        if (bucket.hash >= kDeletedBucket)
            continue;
        const int32_t samplerId = bucket.sampler->GetId();
        if (samplerId > id)
            output.push_back(bucket.sampler);
        if (samplerId > largest)
            largest = samplerId;
    }
    m_Lock.ReadUnlock();
    return largest;
}

uint32_t ProfilerManager::GetSamplerNames(dynamic_array<EngineString>* output)
{
    m_Lock.ReadLock();
    const uint32_t count = m_EntryCount;
    if (output != nullptr)
    {
        output->clear();
        output->reserve(count);
        for (uint32_t i = 0; i < m_BucketCount; ++i)
        {
            const Bucket& bucket = m_Buckets[i];
            if (bucket.hash < kDeletedBucket)
                output->push_back(bucket.sampler->GetName());
        }
    }
    m_Lock.ReadUnlock();
    return count;
}

ProfilerRecorder* ProfilerManager::GetOrCreateRecorder(ProfilerSampler* sampler)
{
    if (sampler == nullptr)
        return nullptr;
    Mutex::AutoLock lock(m_RecorderMutex);
    if (ProfilerRecorder* existing = sampler->GetRecorder())
    {
        ++existing->m_References;
        return existing;
    }
    ProfilerRecorder* recorder = new (m_Label, 16, "", __LINE__) ProfilerRecorder(sampler);
    if (recorder == nullptr)
        return nullptr;
    if (!m_Recorders.push_back(recorder))
    {
        DeleteLabelled(recorder, m_Label);
        return nullptr;
    }
    sampler->SetRecorder(recorder);
    recorder->SetEnabled(true);
    return recorder;
}

void ProfilerManager::ReleaseRecorder(ProfilerRecorder* recorder)
{
    if (recorder == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        if (--recorder->m_References != 0)
            return;
        if (ProfilerSampler* sampler = recorder->GetSampler())
        {
            sampler->ClearFlags(kSamplerRecorderEnabled);
            sampler->SetRecorder(nullptr);
        }
        size_t index = 0;
        while (index < m_Recorders.size() && m_Recorders[index] != recorder)
            ++index;
        if (index == m_Recorders.size())
            return;
        m_Recorders[index] = m_Recorders.back();
        m_Recorders.pop_back();
    }
    // Never while holding the recorder-list mutex.
    Mutex::AutoLock lock(m_ReleasedMutex);
    m_Released[m_ReceivingReleased].push_back(recorder);
}

void ProfilerManager::UpdateRecorders()
{
    UpdateRecordersAt(GetProfilerTicks());
    FlushReleasedRecorders();
}

void ProfilerManager::UpdateRecordersAt(uint64_t time)
{
    Mutex::AutoLock lock(m_RecorderMutex);
    for (ProfilerRecorder* recorder : m_Recorders)
    {
        if (recorder->IsEnabled())
            recorder->CloseFrame(time);
    }
}

void ProfilerManager::FlushReleasedRecorders()
{
    Mutex::AutoLock lock(m_ReleasedMutex);
    // The list that did not receive during the last frame is two flushes old.
    const int other = 1 - m_ReceivingReleased;
    for (ProfilerRecorder* recorder : m_Released[other])
        DeleteLabelled(recorder, m_Label);
    m_Released[other].clear();
    m_ReceivingReleased = other;
}

size_t ProfilerManager::GetRecorderCount()
{
    Mutex::AutoLock lock(m_RecorderMutex);
    return m_Recorders.size();
}

size_t ProfilerManager::GetReleasedRecorderCount()
{
    Mutex::AutoLock lock(m_ReleasedMutex);
    return m_Released[0].size() + m_Released[1].size();
}

void CreateProfilerManager()
{
    if (gProfilerManager.load(std::memory_order_acquire) != nullptr)
        return;
    ProfilerManager* manager = new (kMemProfiler, 16, "", __LINE__) ProfilerManager(kMemProfiler);
    if (manager == nullptr)
        return;
    gProfilerManager.store(manager, std::memory_order_release);
    manager->RegisterStaticSamplers();
}

void DestroyProfilerManager()
{
    ProfilerManager* manager = gProfilerManager.exchange(nullptr, std::memory_order_acq_rel);
    DeleteLabelled(manager, kMemProfiler);
}

ProfilerManager* GetProfilerManager()
{
    return gProfilerManager.load(std::memory_order_acquire);
}
