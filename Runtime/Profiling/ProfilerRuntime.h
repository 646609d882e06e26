#pragma once
// The profiler proper: per-thread streams of binary records, frame
// boundaries driven from the main thread, and collection turned on and off.
// The player never creates it; tests and a profiling build do.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Threading/ReadWriteLock.h"

class ProfilerBlockPool;
class ProfilerDispatcher;
class ProfilerFileSink;
class ProfilerSink;
class ThreadProfilerStream;

using ProfilerThreadFrameCallback = void (*)(int32_t frameIndex, void* userData);

struct ProfilerThreadInfo
{
    explicit ProfilerThreadInfo(MemoryLabel label) : threadId(0), flag(0), groupName(label), threadName(label) {}

    uint64_t threadId;
    uint32_t flag;
    EngineString groupName;
    EngineString threadName;
};

class ProfilerRuntime
{
public:
    static constexpr uint32_t kBlockSize = 16384;
    static constexpr uint32_t kInitialBlocks = 32;
    static constexpr uint32_t kPoolLimit = 1024 * 1024;
    static constexpr uint32_t kPoolThreshold = 16 * 1024 * 1024;

    explicit ProfilerRuntime(MemoryLabel label, bool threadedDispatch = true);
    virtual ~ProfilerRuntime();
    ProfilerRuntime(const ProfilerRuntime&) = delete;
    ProfilerRuntime& operator=(const ProfilerRuntime&) = delete;

    virtual void SetEnabled(bool enable);
    virtual void SetThreadEnabled(bool enable);
    virtual void SetGPUProfilingRequested(bool requested);
    virtual void NewFrame();
    virtual void EmitFrameBoundary(uint64_t time, int32_t frameIndex);
    virtual void EmitSample(int32_t samplerId, uint16_t kind);
    virtual void EmitSampleWithInt(int32_t samplerId, uint16_t kind, int32_t extra);
    virtual bool EmitSampleWithByte(int32_t samplerId, uint16_t kind, uint8_t extra);
    virtual void EmitSampleFlagged(int32_t samplerId, uint16_t kind);
    virtual uint32_t EmitCounter();
    virtual void EmitMetadataValueInt32(int32_t value);
    virtual void EmitMetadataValueUInt32(uint32_t value);
    virtual void EmitMetadataValueInt64(int64_t value);
    virtual void EmitMetadataValueUInt64(uint64_t value);
    virtual void EmitMetadataValueFloat(float value);
    virtual void EmitMetadataValueDouble(double value);
    virtual void EmitMetadataValueString(const char* text, uint32_t length);
    virtual void EmitMetadataValueBytes(const void* bytes, uint32_t size);
    virtual void EmitMetadataValueString16(const uint16_t* characters, uint32_t count);
    virtual void EmitGCAllocation(uint32_t size);
    virtual ThreadProfilerStream* GetThreadStream();
    // Counts are element counts; the byte arrays are byte counts.
    virtual void EmitArrays5(const void* a64, uint32_t count64, const void* a44, uint32_t count44, const void* a28,
                             uint32_t count28, const void* bytes, uint32_t byteCount);
    virtual void EmitArrays6(const void* a52, uint32_t count52, const void* bytes, uint32_t byteCount);
    virtual void EmitArrays7(const void* a12, uint32_t count12, const void* bytes, uint32_t byteCount,
                             const uint32_t* words, uint32_t wordCount);
    virtual void EmitValueList(int32_t value, const uint64_t* values, uint32_t count);
    virtual void BeginGPUSample(uint8_t byte);
    virtual void InitializeThread(const char* groupName, const char* threadName, ProfilerThreadFrameCallback callback,
                                  void* userData);
    virtual void CleanupThread();
    virtual void ReleaseGPUQueries();

    ThreadProfilerStream* GetOrCreateThreadStream();
    void FlushAllStreams();
    void DisableAndDiscard();
    void GetThreads(dynamic_array<ProfilerThreadInfo>& output);
    bool SetOutputFile(const char* path);
    void SetFileSinkEnabled(bool enable);
    bool IsFileSinkEnabled() const;
    void AddSink(ProfilerSink* sink);
    void RemoveSink(ProfilerSink* sink);
    void DestroyThreadStream(ThreadProfilerStream* stream);

    static void OnBlockPoolThreshold(bool over, void* runtime);

    bool IsEnabled() const;
    // False when construction could not get its block pool or dispatcher.
    bool IsReady() const { return m_Pool != nullptr && m_Dispatcher != nullptr; }
    int32_t GetFrameIndex() const { return m_FrameIndex.load(std::memory_order_relaxed); }
    bool IsGPUSamplingActive() const { return m_GPUSamplingActive.load(std::memory_order_relaxed) != 0; }
    uint64_t GetMainThreadId() const { return m_MainThreadId; }
    ProfilerBlockPool* GetBlockPool() const { return m_Pool; }
    ProfilerDispatcher* GetDispatcher() const { return m_Dispatcher; }
    const EngineString& GetOutputFile() const { return m_OutputPath; }
    size_t GetThreadCount();

private:
    struct ThreadEntry
    {
        explicit ThreadEntry(MemoryLabel label)
            : threadId(0), stream(nullptr), callback(nullptr), userData(nullptr), flag(0), groupName(label),
              threadName(label)
        {
        }

        uint64_t threadId;
        ThreadProfilerStream* stream;
        ProfilerThreadFrameCallback callback;
        void* userData;
        uint8_t flag;
        EngineString groupName;
        EngineString threadName;
    };

    void WriteFrameBoundary(ThreadProfilerStream& stream, uint64_t time, int32_t frameIndex);
    void FlushStream(ThreadProfilerStream& stream);
    bool OpenFileSink(const char* path);
    void DestroyFileSink();
    void DiscardAfterThreshold();

    // Written by the main thread, read anywhere: relaxed atomics.
    std::atomic<uint8_t> m_GPUSamplingRequested;
    std::atomic<uint8_t> m_GPUSamplingActive;
    std::atomic<int32_t> m_FrameIndex;
    dynamic_array<ThreadEntry> m_Threads; // under m_Lock
    ReadWriteLock m_Lock;
    ProfilerDispatcher* m_Dispatcher;
    ProfilerBlockPool* m_Pool;
    EngineString m_OutputPath;
    ProfilerFileSink* m_FileSink;
    uint64_t m_MainThreadId;
    std::atomic<uint8_t> m_SkipRecovery;
    std::atomic<uint8_t> m_FlushAfterSkip;
    MemoryLabel m_Label;
};

// Nothing when the runtime exists. The creating thread becomes the main
// thread of the profile.
void CreateProfilerRuntime();
void DestroyProfilerRuntime();
ProfilerRuntime* GetProfilerRuntime();
// The runtime while profiling is enabled, else null.
ProfilerRuntime* GetEnabledProfiler();

// For tests: the runtime with its dispatcher run from NewFrame instead of a
// thread of its own.
void CreateProfilerRuntimeWithoutDispatchThread();
