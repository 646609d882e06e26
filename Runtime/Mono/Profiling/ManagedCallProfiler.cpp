#include "Runtime/Mono/Profiling/ManagedCallProfiler.h"

#include <cstring>

#include "Runtime/Core/ChunkedTextBuilder.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Profiling/ProfilerManager.h"
#include "Runtime/Profiling/ProfilerSampler.h"

namespace
{
constexpr uint32_t kNeverUsed = 0xFFFFFFFFu;
constexpr uint32_t kDeleted = 0xFFFFFFFEu;
constexpr uint32_t kFirstBucketCount = 64;

// Stands for the bucket array while nothing was allocated: one never-used
// bucket ends every probe of the empty map.
ManagedCallProfiler::Bucket s_EmptyBucket = {kNeverUsed, nullptr, nullptr};

ManagedCallProfiler* g_Profiler = nullptr;

bool HasPrefix(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

struct CoroutineRequest
{
    MonoMethod* method;
    const char* name;
    MonoClass* outerClass;
    MonoMethod* coroutineMethod;
    uint16_t flags;
};

ProfilerSampler* MakeMethodSampler(const void* key, void* userData)
{
    MonoMethod* method = static_cast<MonoMethod*>(const_cast<void*>(key));
    const ManagedCallProfiler& profiler = *static_cast<const ManagedCallProfiler*>(userData);
    if (EnsureManagedMethodSignature(method) == nullptr)
        return nullptr;
    const char* name = GetManagedMethodName(method);
    if (name == nullptr || profiler.IsExcludedMethod(method, name))
        return nullptr;
    return CreateManagedMethodSampler(method, name, nullptr, nullptr, kManagedMethodSamplerFlags);
}

ProfilerSampler* MakeCoroutineSampler(const void*, void* userData)
{
    const CoroutineRequest& request = *static_cast<const CoroutineRequest*>(userData);
    return CreateManagedMethodSampler(request.method, request.name, request.outerClass, request.coroutineMethod,
                                      request.flags);
}

const char* NameOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

struct ProfilerApiSearch
{
    MonoClass* klass = nullptr;
};

void FindProfilerApiInAssembly(void* assembly, void* userData)
{
    ProfilerApiSearch& search = *static_cast<ProfilerApiSearch*>(userData);
    if (search.klass != nullptr)
        return;
    MonoApiTable& mono = GetMonoApi();
    MonoImage* image = mono.mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    if (image != nullptr)
        search.klass = mono.mono_class_from_name(image, "OrvixEngine", "UISystemProfilerApi");
}
} // namespace

ManagedCallProfiler::ManagedCallProfiler() : m_Buckets(&s_EmptyBucket)
{
    m_DeepProfiling = HasCommandLineOption(EngineString("deepprofiling"));
}

ManagedCallProfiler::~ManagedCallProfiler()
{
    FreeBuckets();
}

void ManagedCallProfiler::FreeBuckets()
{
    if (m_Buckets != &s_EmptyBucket)
        FreeMemory(m_Buckets, m_Label);
    m_Buckets = &s_EmptyBucket;
    m_Mask = 0;
    m_Used = 0;
    m_FreeBudget = 0;
}

void ManagedCallProfiler::Reset()
{
    m_Lock.WriteLock();
    FreeBuckets();
    m_ProfilerApiClass = nullptr;
    m_Lock.WriteUnlock();
}

void ManagedCallProfiler::FindProfilerApiClass()
{
    ProfilerApiSearch search;
    if (IsMonoApiTableLoaded())
        GetMonoApi().mono_assembly_foreach(&FindProfilerApiInAssembly, &search);
    m_ProfilerApiClass = search.klass;
}

void ManagedCallProfiler::SetRuntimeEventMask()
{
    constexpr int kGarbageCollectionEvents = 0x100;
    GetMonoApi().mono_profiler_set_events(kGarbageCollectionEvents);
}

bool ManagedCallProfiler::IsExcludedMethod(MonoMethod* method, const char* name) const
{
    if (HasPrefix(name, "runtime_invoke"))
        return true;
    if (!HasPrefix(name, "Begin") && !HasPrefix(name, "End"))
        return false;
    MonoClass* klass = GetManagedMethodClass(method);
    if (klass == nullptr)
        return false;
    if (klass == m_ProfilerApiClass)
        return true;
    if (!HasCoreManagedClasses())
        return false;
    const CoreManagedClasses& core = GetCoreManagedClasses();
    return klass == reinterpret_cast<MonoClass*>(core.profiler) ||
           klass == reinterpret_cast<MonoClass*>(core.customSampler);
}

ProfilerSampler* ManagedCallProfiler::GetMethodSampler(MonoMethod* method)
{
    return GetCachedSampler(method, &MakeMethodSampler, this);
}

ProfilerSampler* ManagedCallProfiler::GetCoroutineSampler(MonoMethod* method, const char* name, MonoClass* outerClass,
                                                          MonoMethod* coroutineMethod, uint16_t flags)
{
    CoroutineRequest request = {method, name, outerClass, coroutineMethod, flags};
    return GetCachedSampler(method, &MakeCoroutineSampler, &request);
}

uint32_t ManagedCallProfiler::StoredHash(const void* key)
{
    const uint64_t product = uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x106689D45497FDB5ull;
    return uint32_t(product) & ~3u;
}

ManagedCallProfiler::Bucket* ManagedCallProfiler::Probe(const void* key, uint32_t hash, Bucket** insertAt) const
{
    // The mask counts in eighths of a bucket index; probes step 1, 2, 3 ...
    // buckets on.
    Bucket* firstDeleted = nullptr;
    uint32_t position = hash & m_Mask;
    for (uint32_t step = 8;; step += 8)
    {
        Bucket& bucket = m_Buckets[position / 8];
        if (bucket.hash == hash && bucket.key == key)
            return &bucket;
        if (bucket.hash == kNeverUsed)
        {
            if (insertAt != nullptr)
                *insertAt = firstDeleted != nullptr ? firstDeleted : &bucket;
            return nullptr;
        }
        if (bucket.hash == kDeleted && firstDeleted == nullptr)
            firstDeleted = &bucket;
        position = (position + step) & m_Mask;
    }
}

void ManagedCallProfiler::Grow()
{
    const uint32_t oldCount = GetBucketCount();
    const uint32_t newCount = oldCount == 0 ? kFirstBucketCount : oldCount * 2;
    Bucket* buckets = static_cast<Bucket*>(AllocateMemory(sizeof(Bucket) * newCount, 16, m_Label));
    if (buckets == nullptr)
        return;
    for (uint32_t i = 0; i < newCount; ++i)
        buckets[i] = Bucket{kNeverUsed, nullptr, nullptr};
    const uint32_t newMask = (newCount - 1) * 8;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        const Bucket& old = m_Buckets[i];
        if (old.hash == kNeverUsed || old.hash == kDeleted)
            continue;
        uint32_t position = old.hash & newMask;
        for (uint32_t step = 8; buckets[position / 8].hash != kNeverUsed; step += 8)
            position = (position + step) & newMask;
        buckets[position / 8] = old;
    }
    if (m_Buckets != &s_EmptyBucket)
        FreeMemory(m_Buckets, m_Label);
    m_Buckets = buckets;
    m_Mask = newMask;
    m_FreeBudget = 2 * newCount / 3 - m_Used;
}

ProfilerSampler* ManagedCallProfiler::GetCachedSampler(const void* key, SamplerFactory factory, void* userData)
{
    const uint32_t hash = StoredHash(key);
    m_Lock.ReadLock();
    if (const Bucket* found = Probe(key, hash, nullptr))
    {
        ProfilerSampler* value = found->value;
        m_Lock.ReadUnlock();
        return value;
    }
    m_Lock.ReadUnlock();

    m_Lock.WriteLock();
    if (m_FreeBudget == 0)
        Grow();
    Bucket* insertAt = nullptr;
    if (Bucket* found = Probe(key, hash, &insertAt))
    {
        // Another thread inserted it between the two locks.
        ProfilerSampler* value = found->value;
        m_Lock.WriteUnlock();
        return value;
    }
    // A failed grow leaves no room: the value is made but not cached.
    if (m_FreeBudget == 0 && (insertAt == nullptr || insertAt->hash == kNeverUsed))
    {
        ProfilerSampler* value = factory(key, userData);
        m_Lock.WriteUnlock();
        return value;
    }
    if (insertAt->hash == kNeverUsed)
        --m_FreeBudget;
    insertAt->hash = hash;
    insertAt->key = key;
    insertAt->value = nullptr;
    ++m_Used;
    insertAt->value = factory(key, userData);
    ProfilerSampler* value = insertAt->value;
    m_Lock.WriteUnlock();
    return value;
}

void CreateManagedCallProfiler()
{
    if (g_Profiler == nullptr)
        g_Profiler = new (kMemProfiler, 16, "", __LINE__) ManagedCallProfiler();
}

void DestroyManagedCallProfiler()
{
    if (g_Profiler == nullptr)
        return;
    DeleteLabelled(g_Profiler, kMemProfiler);
    g_Profiler = nullptr;
}

ManagedCallProfiler* GetManagedCallProfiler()
{
    return g_Profiler;
}

EngineString BuildManagedMethodSamplerName(const char* className, const char* methodName, const char* outerClassName)
{
    ChunkedTextBuilder builder(512, kMemTempAlloc);
    className = NameOrEmpty(className);
    methodName = NameOrEmpty(methodName);
    if (outerClassName == nullptr)
    {
        builder.Append(className);
        builder.Append(".");
        builder.Append(methodName);
        builder.Append("()");
    }
    else
    {
        builder.Append(outerClassName);
        builder.Append(".");
        // Compilers name a coroutine's iterator class "<Method>..." after it.
        const char* close = className[0] == '<' ? std::strchr(className, '>') : nullptr;
        if (close != nullptr)
            builder.AppendBytes(className + 1, size_t(close - className - 1));
        else
            builder.Append(className);
        builder.Append("() [Coroutine: ");
        builder.Append(methodName);
        builder.Append("]");
    }
    EngineString name(kMemString);
    for (const TextChunk& chunk : builder.GetChunks())
        name.append(chunk.text, size_t(chunk.used));
    return name;
}

ProfilerSampler* CreateManagedMethodSampler(MonoMethod* method, const char* name, MonoClass* outerClass,
                                            MonoMethod* coroutineMethod, uint16_t flags)
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr)
        return nullptr;
    EngineString text;
    if (outerClass == nullptr)
    {
        text = BuildManagedMethodSamplerName(GetManagedClassName(GetManagedMethodClass(method)), name, nullptr);
    }
    else
    {
        MonoClass* inner = GetManagedMethodClass(coroutineMethod != nullptr ? coroutineMethod : method);
        const char* methodName = coroutineMethod != nullptr ? GetManagedMethodName(coroutineMethod) : name;
        text = BuildManagedMethodSamplerName(GetManagedClassName(inner), methodName,
                                             NameOrEmpty(GetManagedClassName(outerClass)));
    }
    return manager->GetOrCreateSampler(text.c_str(), kManagedSamplerGroup, uint16_t(flags | kSamplerScriptMethod));
}
