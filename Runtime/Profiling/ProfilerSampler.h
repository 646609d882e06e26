#pragma once
// A sampler names one region of code that the profiler can time. Static
// samplers are globals built before the entry point; dynamic ones come from
// the sampler registry (ProfilerManager).
#include <atomic>
#include <cstdint>

#include "Runtime/Core/EngineString.h"

class ProfilerRecorder;

enum ProfilerSamplerFlags : uint16_t
{
    kSamplerCreatedByRegistry = 0x0001,
    kSamplerScriptMethod = 0x0080,
    kSamplerRecorderEnabled = 0x4000,
    kSamplerDisabled = 0x8000,
};

// Metadata type codes 1 to 11 are accepted; 0 marks a free descriptor.
inline constexpr uint32_t kMaxProfilerMetadataType = 11;

struct ProfilerMarkerMetadata
{
    ProfilerMarkerMetadata* next;
    uint32_t type;
    EngineString name;
};

class ProfilerSampler
{
public:
    // The static form: refers to the literal, never allocates, and pushes
    // itself on the static list.
    ProfilerSampler(const char* nameLiteral, uint16_t group, uint16_t flags);
    // The registry's form: owns a copy of the name.
    ProfilerSampler(const char* name, size_t nameLength, uint16_t group, uint16_t flags, int32_t id, MemoryLabel label);
    ~ProfilerSampler();
    ProfilerSampler(const ProfilerSampler&) = delete;
    ProfilerSampler& operator=(const ProfilerSampler&) = delete;

    void ReserveMetadata(uint32_t count);
    void SetMetadataDesc(const char* name, uint32_t type);

    // Flags change with plain stores from any thread (relaxed atomics, so
    // concurrent readers are race-free; the profiler needs no ordering here).
    uint16_t GetFlags() const { return m_Flags.load(std::memory_order_relaxed); }
    void SetFlags(uint16_t flags) { m_Flags.store(flags, std::memory_order_relaxed); }
    void OrFlags(uint16_t bits) { m_Flags.fetch_or(bits, std::memory_order_relaxed); }
    void ClearFlags(uint16_t bits) { m_Flags.fetch_and(static_cast<uint16_t>(~bits), std::memory_order_relaxed); }

    uint16_t GetGroup() const { return m_Group; }
    int32_t GetId() const { return m_Id.load(std::memory_order_relaxed); }
    void SetId(int32_t id) { m_Id.store(id, std::memory_order_relaxed); }
    ProfilerRecorder* GetRecorder() const { return m_Recorder; }
    void SetRecorder(ProfilerRecorder* recorder) { m_Recorder = recorder; }
    const EngineString& GetName() const { return m_Name; }
    ProfilerMarkerMetadata* GetMetadata() const { return m_Metadata; }
    ProfilerSampler* GetNextStatic() const { return m_Next; }

private:
    std::atomic<uint16_t> m_Flags;
    uint16_t m_Group;
    std::atomic<int32_t> m_Id;
    ProfilerRecorder* m_Recorder;
    EngineString m_Name;
    ProfilerMarkerMetadata* m_Metadata;
    uint32_t m_MetadataCount;
    ProfilerSampler* m_Next;
};

// Head of the static list (the last static sampler built), or null.
ProfilerSampler* GetStaticSamplerList();

// The static samplers of this build.
extern ProfilerSampler gFrameTimeSampler;
extern ProfilerSampler gGCAllocSampler;
extern ProfilerSampler gCollectGlobalStatsSampler;
extern ProfilerSampler gCollectAudioStatsSampler;
extern ProfilerSampler gCollectGPUSamplesSampler;
extern ProfilerSampler gGCCollectSampler;
