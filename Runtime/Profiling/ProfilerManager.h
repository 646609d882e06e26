#pragma once
// The sampler registry: finds or creates samplers by name, gives every
// static sampler its id, tells listeners about new samplers and owns the
// recorders. The player never creates it; tests and a profiling build do.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/ReadWriteLock.h"

class ProfilerSampler;
class ProfilerRecorder;

using SamplerCreatedCallback = void (*)(void* userData, ProfilerSampler* sampler);

class ProfilerManager
{
public:
    static constexpr uint32_t kNameHashSeed = 0x8f37154b;
    static constexpr uint32_t kEmptyBucket = 0xFFFFFFFF;
    static constexpr uint32_t kDeletedBucket = 0xFFFFFFFE;
    static constexpr uint32_t kMaxSamplerCreatedCallbacks = 65;

    explicit ProfilerManager(MemoryLabel label);
    ~ProfilerManager();
    ProfilerManager(const ProfilerManager&) = delete;
    ProfilerManager& operator=(const ProfilerManager&) = delete;

    void RegisterStaticSamplers();

    ProfilerSampler* GetOrCreateSampler(const char* name, uint16_t group, uint16_t flags);
    ProfilerSampler* FindSampler(const char* name);
    void DestroySampler(ProfilerSampler* sampler, bool force);
    void SetAllSamplersEnabled(bool enable);

    void AddSamplerCreatedCallback(SamplerCreatedCallback function, void* userData);
    void RemoveSamplerCreatedCallback(SamplerCreatedCallback function, void* userData);

    int32_t GetSamplersAfter(int32_t id, dynamic_array<ProfilerSampler*>& output);
    uint32_t GetSamplerNames(dynamic_array<EngineString>* output);

    ProfilerRecorder* GetOrCreateRecorder(ProfilerSampler* sampler);
    void ReleaseRecorder(ProfilerRecorder* recorder);
    void UpdateRecorders();
    void UpdateRecordersAt(uint64_t time);
    void FlushReleasedRecorders();

    // Introspection of the map, for tests and diagnostics.
    uint32_t GetBucketCount() const { return m_BucketCount; }
    uint32_t GetSamplerCount() const { return m_EntryCount; }
    uint32_t GetInsertsLeft() const { return m_InsertsLeft; }
    size_t GetRecorderCount();
    // Recorders parked on the two released lists, not yet freed.
    size_t GetReleasedRecorderCount();
    MemoryLabel GetMemoryLabel() const { return m_Label; }

private:
    struct Bucket
    {
        uint32_t hash;
        EngineString key;
        ProfilerSampler* sampler;
    };
    struct CallbackSlot
    {
        SamplerCreatedCallback function;
        void* userData;
    };
    struct Probe
    {
        Bucket* found;
        Bucket* firstDeleted;
        Bucket* firstEmpty;
    };

    Probe Lookup(const char* name, size_t length) const;
    void Grow();
    void InsertAt(const Probe& probe, const char* name, size_t length, ProfilerSampler* sampler);

    // Map, last id and callbacks: under m_Lock.
    Bucket* m_Buckets;
    uint32_t m_BucketCount;
    uint32_t m_EntryCount;
    uint32_t m_InsertsLeft;
    std::atomic<int32_t> m_LastId;
    CallbackSlot m_Callbacks[kMaxSamplerCreatedCallbacks];
    uint32_t m_CallbackCount;
    ReadWriteLock m_Lock;

    Mutex m_RecorderMutex;
    dynamic_array<ProfilerRecorder*> m_Recorders;
    Mutex m_ReleasedMutex;
    dynamic_array<ProfilerRecorder*> m_Released[2];
    int m_ReceivingReleased;

    MemoryLabel m_Label;
};

// Nothing when the registry exists.
void CreateProfilerManager();
void DestroyProfilerManager();
ProfilerManager* GetProfilerManager();
