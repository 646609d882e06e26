#include "Runtime/Profiling/ProfilerSampler.h"

#include <cstring>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Constant-initialised, so static samplers of any file may push themselves
// before anything else has been constructed.
constinit ProfilerSampler* gStaticSamplerHead = nullptr;
} // namespace

ProfilerSampler::ProfilerSampler(const char* nameLiteral, uint16_t group, uint16_t flags)
    : m_Flags(flags), m_Group(group), m_Id(0), m_Recorder(nullptr),
      m_Name(EngineString::Reference(nameLiteral, kMemProfiler)), m_Metadata(nullptr), m_MetadataCount(0),
      m_Next(gStaticSamplerHead)
{
    gStaticSamplerHead = this;
}

ProfilerSampler::ProfilerSampler(const char* name, size_t nameLength, uint16_t group, uint16_t flags, int32_t id,
                                 MemoryLabel label)
    : m_Flags(flags), m_Group(group), m_Id(id), m_Recorder(nullptr), m_Name(name, nameLength, label),
      m_Metadata(nullptr), m_MetadataCount(0), m_Next(nullptr)
{
}

ProfilerSampler::~ProfilerSampler()
{
    if (m_Metadata != nullptr)
    {
        for (uint32_t i = 0; i < m_MetadataCount; ++i)
            m_Metadata[i].~ProfilerMarkerMetadata();
        FreeMemory(m_Metadata, m_Name.GetMemoryLabel());
        m_Metadata = nullptr;
    }
}

void ProfilerSampler::ReserveMetadata(uint32_t count)
{
    if (count == 0 || m_Metadata != nullptr)
        return;
    void* block = AllocateMemory(sizeof(ProfilerMarkerMetadata) * count, alignof(ProfilerMarkerMetadata),
                                 m_Name.GetMemoryLabel(), 0, "", __LINE__);
    if (block == nullptr)
        return;
    ProfilerMarkerMetadata* descriptors = static_cast<ProfilerMarkerMetadata*>(block);
    for (uint32_t i = 0; i < count; ++i)
    {
        ProfilerMarkerMetadata* descriptor =
            ::new (static_cast<void*>(descriptors + i)) ProfilerMarkerMetadata{nullptr, 0, EngineString(kMemString)};
        if (i != 0)
            descriptors[i - 1].next = descriptor;
    }
    m_Metadata = descriptors;
    m_MetadataCount = count;
}

void ProfilerSampler::SetMetadataDesc(const char* name, uint32_t type)
{
    if (type > kMaxProfilerMetadataType)
        return;
    for (ProfilerMarkerMetadata* descriptor = m_Metadata; descriptor != nullptr; descriptor = descriptor->next)
    {
        if (descriptor->type != 0)
            continue;
        descriptor->type = type;
        descriptor->name.Assign(name, std::strlen(name));
        return;
    }
}

ProfilerSampler* GetStaticSamplerList()
{
    return gStaticSamplerHead;
}
