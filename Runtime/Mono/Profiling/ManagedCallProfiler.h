#pragma once
// Every managed method that runs gets a profiler sampler of its own, named
// after its class and method ("Player.Update()"), and every coroutine step
// one named after its coroutine ("Player.Start() [Coroutine: MoveNext]").
// One process-wide instance, made when the managed domain is made, caches
// them per method in a map that any number of threads read at once; the
// runtime's invoke wrappers and the profiler API's own Begin and End methods
// get none.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threading/ReadWriteLock.h"

class ProfilerSampler;
struct MonoClass;
struct MonoMethod;

// Scripting samplers live in group 1 and always carry the script bit.
inline constexpr uint16_t kManagedSamplerGroup = 1;
inline constexpr uint16_t kManagedMethodSamplerFlags = 0x40;

class ManagedCallProfiler
{
public:
    using SamplerFactory = ProfilerSampler* (*)(const void* key, void* userData);

    ManagedCallProfiler();
    ~ManagedCallProfiler();
    ManagedCallProfiler(const ManagedCallProfiler&) = delete;
    ManagedCallProfiler& operator=(const ManagedCallProfiler&) = delete;

    void SetDeepProfiling(bool enabled) { m_DeepProfiling = enabled; }
    bool IsDeepProfiling() const { return m_DeepProfiling; }

    // Empties the map and forgets the profiler API class.
    void Reset();
    void FindProfilerApiClass();
    void SetProfilerApiClass(MonoClass* klass) { m_ProfilerApiClass = klass; }
    // The runtime's profiler reports garbage collections only.
    void SetRuntimeEventMask();

    bool IsExcludedMethod(MonoMethod* method, const char* name) const;
    // Null for an excluded method or one whose signature does not load; the
    // null is cached like a sampler.
    ProfilerSampler* GetMethodSampler(MonoMethod* method);
    ProfilerSampler* GetCoroutineSampler(MonoMethod* method, const char* name, MonoClass* outerClass,
                                         MonoMethod* coroutineMethod, uint16_t flags);

    // The cached value of the key; on a miss the factory runs once under the
    // writer lock, even when several threads miss at once.
    ProfilerSampler* GetCachedSampler(const void* key, SamplerFactory factory, void* userData);

    uint32_t GetBucketCount() const { return m_Mask == 0 ? 0 : m_Mask / 8 + 1; }
    uint32_t GetEntryCount() const { return m_Used; }

    struct Bucket
    {
        // 0xFFFFFFFF never used, 0xFFFFFFFE deleted; live hashes have their
        // two low bits clear.
        uint32_t hash;
        const void* key;
        ProfilerSampler* value;
    };
    // For inspection while no other thread uses the map.
    const Bucket* GetBuckets() const { return m_Buckets; }
    uint32_t GetMask() const { return m_Mask; }
    static uint32_t StoredHash(const void* key);

private:
    // The bucket holding the key, else null with the insertion slot.
    Bucket* Probe(const void* key, uint32_t hash, Bucket** insertAt) const;
    void Grow();
    void FreeBuckets();

    MonoClass* m_ProfilerApiClass = nullptr;
    ReadWriteLock m_Lock;
    Bucket* m_Buckets;
    uint32_t m_Mask = 0;
    uint32_t m_Used = 0;
    uint32_t m_FreeBudget = 0;
    MemoryLabel m_Label = kMemProfiler;
    bool m_DeepProfiling = false;
};

void CreateManagedCallProfiler();
void DestroyManagedCallProfiler();
ManagedCallProfiler* GetManagedCallProfiler();

// The sampler of a managed method, asked of the profiler manager by the name
// built below, in group 1 with the script bit added to the flags.
ProfilerSampler* CreateManagedMethodSampler(MonoMethod* method, const char* name, MonoClass* outerClass,
                                            MonoMethod* coroutineMethod, uint16_t flags);
// "Class.Method()" without an outer class; with one, the coroutine's name:
// the outer class, ".", the text between the inner class's leading "<" and
// its first ">" (the whole inner name when it has no such pair), then
// "() [Coroutine: Method]".
EngineString BuildManagedMethodSamplerName(const char* className, const char* methodName,
                                           const char* outerClassName);
