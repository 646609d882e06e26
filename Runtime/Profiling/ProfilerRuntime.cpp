#include "Runtime/Profiling/ProfilerRuntime.h"

#include <cstring>
#include <new>
#include <pthread.h>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/PlayingThisFrame.h"
#include "Runtime/Profiling/ProfilerBlockPool.h"
#include "Runtime/Profiling/ProfilerDataFormat.h"
#include "Runtime/Profiling/ProfilerDispatcher.h"
#include "Runtime/Profiling/ProfilerFileSink.h"
#include "Runtime/Profiling/ProfilerManager.h"
#include "Runtime/Profiling/ProfilerSampler.h"
#include "Runtime/Profiling/ProfilerTime.h"
#include "Runtime/Profiling/ThreadProfilerStream.h"
#include "Runtime/Threading/CurrentThreadId.h"

namespace
{
std::atomic<ProfilerRuntime*> gRuntime{nullptr};
std::atomic<ProfilerRuntime*> gEnabledProfiler{nullptr};

// One key for every thread's stream. The registered clean-up recycles it,
// which leaves every thread's slot empty.
class StreamKey
{
public:
    StreamKey()
    {
        pthread_key_create(&m_Key, nullptr);
        m_Registration = RegisterRuntimeInitializeAndCleanup::Register(nullptr, &Recycle, -1000000, this);
    }
    ~StreamKey()
    {
        RegisterRuntimeInitializeAndCleanup::UnregisterNumber(m_Registration);
        pthread_key_delete(m_Key);
    }
    StreamKey(const StreamKey&) = delete;
    StreamKey& operator=(const StreamKey&) = delete;

    ThreadProfilerStream* Get() const { return static_cast<ThreadProfilerStream*>(pthread_getspecific(m_Key)); }
    void Set(ThreadProfilerStream* stream) { pthread_setspecific(m_Key, stream); }

private:
    static void Recycle(void* self)
    {
        StreamKey* key = static_cast<StreamKey*>(self);
        pthread_key_delete(key->m_Key);
        pthread_key_create(&key->m_Key, nullptr);
    }

    pthread_key_t m_Key;
    uint64_t m_Registration;
};
StreamKey gStreamKey;

uint64_t CallingThreadId()
{
    return static_cast<uint64_t>(CurrentThreadId());
}

ThreadProfilerStream* ActiveStream()
{
    ThreadProfilerStream* stream = gStreamKey.Get();
    return stream != nullptr && !stream->IsDisabled() ? stream : nullptr;
}

void WriteTaggedBytes(ProfilerStreamWriter& stream, uint8_t tag, const void* bytes, uint32_t size)
{
    if (!stream.Reserve(5))
        return;
    stream.Put(tag);
    stream.Put(size);
    stream.PutBytesAcrossBlocks(bytes, size);
}

template<typename T> void WriteTaggedValue(uint8_t tag, T value)
{
    // Values follow a record of the same thread: the disabled byte is not consulted.
    ThreadProfilerStream* stream = gStreamKey.Get();
    if (stream == nullptr)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    if (!stream->Reserve(1 + sizeof(T)))
        return;
    stream->Put(tag);
    stream->Put(value);
}

void ReportWarning(const char* text)
{
    LogMessage(text, 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
}

void ReportError(const char* text)
{
    LogMessage(text, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}
} // namespace

ProfilerRuntime::ProfilerRuntime(MemoryLabel label, bool threadedDispatch)
    : m_GPUSamplingRequested(0), m_GPUSamplingActive(0), m_FrameIndex(-1), m_Threads(label), m_Dispatcher(nullptr),
      m_Pool(nullptr), m_OutputPath(label), m_FileSink(nullptr), m_MainThreadId(CallingThreadId()), m_SkipRecovery(0),
      m_FlushAfterSkip(0), m_Label(label)
{
    // A refused allocation has been reported; the runtime is then not ready
    // and its creator destroys it.
    m_Pool = new (label, 16, "", __LINE__) ProfilerBlockPool(label, kBlockSize, kInitialBlocks);
    if (m_Pool == nullptr)
        return;
    m_Pool->SetPoolLimit(kPoolLimit);
    m_Pool->SetThreshold(kPoolThreshold);
    m_Pool->SetThresholdCallback(&OnBlockPoolThreshold, this);
    m_Dispatcher = new (label, 16, "", __LINE__) ProfilerDispatcher(label, m_Pool, threadedDispatch);
    if (m_Dispatcher != nullptr)
        m_Dispatcher->Start();
}

ProfilerRuntime::~ProfilerRuntime()
{
    if (IsEnabled())
        SetEnabled(false);
    m_Lock.WriteLock();
    for (ThreadEntry& entry : m_Threads)
    {
        entry.stream->SetDisabled(true);
        entry.stream->SetNeedsLock(true);
    }
    m_Lock.WriteUnlock();
    DestroyFileSink();
    m_Lock.WriteLock();
    const uint64_t self = CallingThreadId();
    for (ThreadEntry& entry : m_Threads)
    {
        // Its destructor gives the GPU queries back and submits its block,
        // which the disabled dispatcher returns to the pool.
        if (entry.threadId == self)
            gStreamKey.Set(nullptr);
        DeleteLabelled(entry.stream, m_Label);
    }
    m_Threads.clear();
    m_Lock.WriteUnlock();
    DeleteLabelled(m_Dispatcher, m_Label);
    DeleteLabelled(m_Pool, m_Label);
}

bool ProfilerRuntime::IsEnabled() const
{
    return gEnabledProfiler.load(std::memory_order_acquire) == this;
}

size_t ProfilerRuntime::GetThreadCount()
{
    m_Lock.WriteLock();
    const size_t count = m_Threads.size();
    m_Lock.WriteUnlock();
    return count;
}

void ProfilerRuntime::SetEnabled(bool enable)
{
    if (IsEnabled() == enable)
        return;
    if (enable)
    {
        m_FrameIndex.store(0, std::memory_order_relaxed);
        m_Dispatcher->EnableSinks(0);
        gEnabledProfiler.store(this, std::memory_order_release);
        return;
    }
    gEnabledProfiler.store(nullptr, std::memory_order_release);
    FlushAllStreams();
    m_Dispatcher->DisableSinks(GetFrameIndex(), false);
}

void ProfilerRuntime::DisableAndDiscard()
{
    if (!IsEnabled())
        return;
    gEnabledProfiler.store(nullptr, std::memory_order_release);
    m_Dispatcher->DisableSinks(GetFrameIndex(), true);
    FlushAllStreams();
}

void ProfilerRuntime::OnBlockPoolThreshold(bool over, void* context)
{
    ProfilerRuntime* self = static_cast<ProfilerRuntime*>(context);
    if (!over || self->GetFrameIndex() == -1)
        return;
    ReportWarning("Skipping profile frame. Receiver can not keep up with the amount of data sent");
    // The pool calls from inside a stream's block change, where the stream's
    // spin lock, the thread entries' lock or the sinks may be held: collection
    // stops at once, and the waiting data is dropped by the next frame on the
    // main thread, before it enables collection again.
    if (self->IsEnabled())
    {
        gEnabledProfiler.store(nullptr, std::memory_order_release);
        self->m_FlushAfterSkip.store(1, std::memory_order_relaxed);
    }
    self->m_SkipRecovery.store(1, std::memory_order_relaxed);
}

void ProfilerRuntime::SetThreadEnabled(bool enable)
{
    if (ThreadProfilerStream* stream = gStreamKey.Get())
        stream->SetDisabled(!enable);
}

void ProfilerRuntime::SetGPUProfilingRequested(bool requested)
{
    m_GPUSamplingRequested.store(requested ? 1 : 0, std::memory_order_relaxed);
}

void ProfilerRuntime::WriteFrameBoundary(ThreadProfilerStream& stream, uint64_t time, int32_t frameIndex)
{
    if (stream.IsDisabled())
        return;
    ProfilerStreamWriter::WriteGuard guard(stream);
    const int32_t frameTime = gFrameTimeSampler.GetId();
    stream.WriteSampleRecord(kProfilerRecordSampleEnd, 0, frameTime, GetProfilerTicks());
    stream.WriteFrameRecordInOwnBlock(frameIndex, time);
    stream.WriteSampleRecord(kProfilerRecordSampleBegin, 0, frameTime, GetProfilerTicks());
}

void ProfilerRuntime::EmitFrameBoundary(uint64_t time, int32_t frameIndex)
{
    if (ThreadProfilerStream* stream = gStreamKey.Get())
        WriteFrameBoundary(*stream, time, frameIndex);
}

void ProfilerRuntime::NewFrame()
{
    if (CallingThreadId() != m_MainThreadId)
        return;
    if (m_SkipRecovery.load(std::memory_order_relaxed) != 0)
    {
        if (m_FlushAfterSkip.exchange(0, std::memory_order_relaxed) != 0)
        {
            m_Dispatcher->DisableSinks(GetFrameIndex(), true);
            FlushAllStreams();
        }
        SetEnabled(true);
        m_SkipRecovery.store(0, std::memory_order_relaxed);
    }
    ThreadProfilerStream* mainStream = gStreamKey.Get();
    if (IsEnabled())
    {
        m_FrameIndex.fetch_add(1, std::memory_order_relaxed);
        if (IsGPUSamplingActive() && mainStream != nullptr)
        {
            ProfilerStreamWriter::WriteGuard guard(*mainStream);
            mainStream->ResolveGPUSamples();
        }
        m_Dispatcher->DispatchPending();
        const PlayerSettings* settings = PlayerSettingsInstance();
        const bool active = m_GPUSamplingRequested.load(std::memory_order_relaxed) != 0 &&
                            (settings == nullptr || settings->graphicsJobs == 0) &&
                            GetGraphicsCaps()->hasTimerQuery != 0 && IsPlayingThisFrame();
        m_GPUSamplingActive.store(active ? 1 : 0, std::memory_order_relaxed);
    }
    const uint64_t now = GetProfilerTicks();
    const int32_t frameIndex = GetFrameIndex();
    if (mainStream != nullptr)
        WriteFrameBoundary(*mainStream, now, frameIndex);

    m_Lock.WriteLock();
    for (ThreadEntry& entry : m_Threads)
    {
        if (entry.stream == mainStream)
            continue;
        if (entry.callback != nullptr)
            entry.callback(frameIndex, entry.userData);
        else
            WriteFrameBoundary(*entry.stream, now, frameIndex);
    }
    m_Lock.WriteUnlock();

    if (IsGPUSamplingActive() && mainStream != nullptr)
    {
        ProfilerStreamWriter::WriteGuard guard(*mainStream);
        mainStream->BeginFrameGPUTiming();
    }
}

void ProfilerRuntime::EmitSample(int32_t samplerId, uint16_t kind)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    stream->WriteSampleRecord(kind, 0, samplerId, GetProfilerTicks());
}

void ProfilerRuntime::EmitSampleFlagged(int32_t samplerId, uint16_t kind)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    stream->WriteSampleRecord(kind, 1, samplerId, GetProfilerTicks());
}

void ProfilerRuntime::EmitSampleWithInt(int32_t samplerId, uint16_t kind, int32_t extra)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    if (!stream->Reserve(kProfilerSampleRecordSize + 4))
        return;
    stream->Put(kind);
    stream->Put(static_cast<uint8_t>(0));
    stream->Put(samplerId);
    stream->Put(GetProfilerTicks());
    stream->Put(extra);
}

bool ProfilerRuntime::EmitSampleWithByte(int32_t samplerId, uint16_t kind, uint8_t extra)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return false;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    if (!stream->Reserve(kProfilerSampleRecordSize + 1))
        return false;
    stream->Put(kind);
    stream->Put(static_cast<uint8_t>(0));
    stream->Put(samplerId);
    stream->Put(GetProfilerTicks());
    stream->Put(extra);
    return true;
}

uint32_t ProfilerRuntime::EmitCounter()
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return 0;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    return stream->WriteCounterRecord();
}

void ProfilerRuntime::EmitMetadataValueInt32(int32_t value)
{
    WriteTaggedValue(kProfilerValueInt32, value);
}

void ProfilerRuntime::EmitMetadataValueUInt32(uint32_t value)
{
    WriteTaggedValue(kProfilerValueUInt32, value);
}

void ProfilerRuntime::EmitMetadataValueInt64(int64_t value)
{
    WriteTaggedValue(kProfilerValueInt64, value);
}

void ProfilerRuntime::EmitMetadataValueUInt64(uint64_t value)
{
    WriteTaggedValue(kProfilerValueUInt64, value);
}

void ProfilerRuntime::EmitMetadataValueFloat(float value)
{
    WriteTaggedValue(kProfilerValueFloat, value);
}

void ProfilerRuntime::EmitMetadataValueDouble(double value)
{
    WriteTaggedValue(kProfilerValueDouble, value);
}

void ProfilerRuntime::EmitMetadataValueString(const char* text, uint32_t length)
{
    ThreadProfilerStream* stream = gStreamKey.Get();
    if (stream == nullptr)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    WriteTaggedBytes(*stream, kProfilerValueString8, text, length);
}

void ProfilerRuntime::EmitMetadataValueBytes(const void* bytes, uint32_t size)
{
    ThreadProfilerStream* stream = gStreamKey.Get();
    if (stream == nullptr)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    WriteTaggedBytes(*stream, kProfilerValueBlob, bytes, size);
}

void ProfilerRuntime::EmitMetadataValueString16(const uint16_t* characters, uint32_t count)
{
    ThreadProfilerStream* stream = gStreamKey.Get();
    if (stream == nullptr || count > UINT32_MAX / 2)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    WriteTaggedBytes(*stream, kProfilerValueString16, characters, count * 2);
}

void ProfilerRuntime::EmitGCAllocation(uint32_t size)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    const int32_t gcAlloc = gGCAllocSampler.GetId();
    stream->WriteSampleRecord(kProfilerRecordSampleBegin, 0, gcAlloc, GetProfilerTicks());
    if (stream->Reserve(kProfilerGCAllocationRecordSize))
    {
        stream->Put(static_cast<uint16_t>(kProfilerRecordGCAllocation));
        stream->Put(size);
    }
    stream->WriteSampleRecord(kProfilerRecordSampleEnd, 0, gcAlloc, GetProfilerTicks());
}

ThreadProfilerStream* ProfilerRuntime::GetThreadStream()
{
    return gStreamKey.Get();
}

void ProfilerRuntime::EmitArrays5(const void* a64, uint32_t count64, const void* a44, uint32_t count44, const void* a28,
                                  uint32_t count28, const void* bytes, uint32_t byteCount)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    const uint64_t words1 = uint64_t(count64) * 16, words2 = uint64_t(count44) * 11, words3 = uint64_t(count28) * 7;
    const uint64_t size = 18 + 4 * (words1 + words2 + words3) + byteCount;
    if (size > UINT32_MAX)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    if (!stream->Reserve(static_cast<uint32_t>(size)))
        return;
    stream->Put(static_cast<uint16_t>(kProfilerRecordFourArrays));
    stream->Put(static_cast<uint32_t>(words1));
    stream->PutBytes(a64, words1 * 4);
    stream->Put(static_cast<uint32_t>(words2));
    stream->PutBytes(a44, words2 * 4);
    stream->Put(static_cast<uint32_t>(words3));
    stream->PutBytes(a28, words3 * 4);
    stream->Put(byteCount);
    stream->PutBytes(bytes, byteCount);
}

void ProfilerRuntime::EmitArrays6(const void* a52, uint32_t count52, const void* bytes, uint32_t byteCount)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    const uint64_t bytes1 = uint64_t(count52) * 52;
    const uint64_t size = 10 + bytes1 + byteCount;
    if (size > UINT32_MAX)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    if (!stream->Reserve(static_cast<uint32_t>(size)))
        return;
    stream->Put(static_cast<uint16_t>(kProfilerRecordTwoArrays));
    stream->Put(static_cast<uint32_t>(bytes1));
    stream->PutBytes(a52, bytes1);
    stream->Put(byteCount);
    stream->PutBytes(bytes, byteCount);
}

void ProfilerRuntime::EmitArrays7(const void* a12, uint32_t count12, const void* bytes, uint32_t byteCount,
                                  const uint32_t* words, uint32_t wordCount)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    const uint64_t bytes1 = uint64_t(count12) * 12, bytes3 = uint64_t(wordCount) * 4;
    const uint64_t size = 14 + bytes1 + byteCount + bytes3;
    if (size > UINT32_MAX)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    if (!stream->Reserve(static_cast<uint32_t>(size)))
        return;
    stream->Put(static_cast<uint16_t>(kProfilerRecordThreeArrays));
    stream->Put(static_cast<uint32_t>(bytes1));
    stream->PutBytes(a12, bytes1);
    stream->Put(byteCount);
    stream->PutBytes(bytes, byteCount);
    stream->Put(static_cast<uint32_t>(bytes3));
    stream->PutBytes(words, bytes3);
}

void ProfilerRuntime::EmitValueList(int32_t value, const uint64_t* values, uint32_t count)
{
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    const uint8_t written = static_cast<uint8_t>(count > 255 ? 255 : count);
    ProfilerStreamWriter::WriteGuard guard(*stream);
    if (!stream->Reserve(7 + 8u * written))
        return;
    stream->Put(static_cast<uint16_t>(kProfilerRecordValueList));
    stream->Put(value);
    stream->Put(written);
    stream->PutBytes(values, 8u * written);
}

void ProfilerRuntime::BeginGPUSample(uint8_t byte)
{
    if (!IsGPUSamplingActive())
        return;
    ThreadProfilerStream* stream = ActiveStream();
    if (stream == nullptr)
        return;
    ProfilerStreamWriter::WriteGuard guard(*stream);
    stream->BeginGPUSample(byte);
}

ThreadProfilerStream* ProfilerRuntime::GetOrCreateThreadStream()
{
    const uint64_t self = CallingThreadId();
    m_Lock.WriteLock();
    for (ThreadEntry& entry : m_Threads)
    {
        if (entry.threadId != self)
            continue;
        gStreamKey.Set(entry.stream);
        m_Lock.WriteUnlock();
        return entry.stream;
    }
    ThreadProfilerStream* stream = new (m_Label, 16, "", __LINE__) ThreadProfilerStream(self, m_Dispatcher, m_Label);
    if (stream == nullptr)
    {
        m_Lock.WriteUnlock();
        return nullptr;
    }
    ThreadEntry entry(m_Label);
    entry.threadId = self;
    entry.stream = stream;
    if (!m_Threads.push_back(entry))
    {
        m_Lock.WriteUnlock();
        DeleteLabelled(stream, m_Label);
        return nullptr;
    }
    gStreamKey.Set(stream);
    m_Lock.WriteUnlock();
    return stream;
}

void ProfilerRuntime::InitializeThread(const char* groupName, const char* threadName,
                                       ProfilerThreadFrameCallback callback, void* userData)
{
    if (ThreadProfilerStream* existing = gStreamKey.Get())
    {
        EngineString group, name;
        m_Lock.WriteLock();
        for (const ThreadEntry& entry : m_Threads)
        {
            if (entry.stream == existing)
            {
                group = entry.groupName;
                name = entry.threadName;
            }
        }
        m_Lock.WriteUnlock();
        const EngineString text =
            PrintfToString("Thread %llu(\"%s\"/\"%s\") already initialized",
                           static_cast<unsigned long long>(existing->GetThreadId()), group.c_str(), name.c_str());
        ReportWarning(text.c_str());
        return;
    }
    ThreadProfilerStream* stream = GetOrCreateThreadStream();
    if (stream == nullptr)
        return;
    if (callback != nullptr)
        stream->SetNeedsLock(false);
    m_Lock.WriteLock();
    for (ThreadEntry& entry : m_Threads)
    {
        if (entry.stream != stream)
            continue;
        if (callback != nullptr)
        {
            entry.callback = callback;
            entry.userData = userData;
        }
        entry.flag = stream->NeedsLock() ? 1 : 0;
        if (groupName != nullptr)
            entry.groupName = groupName;
        if (threadName != nullptr)
            entry.threadName = threadName;
        break;
    }
    m_Lock.WriteUnlock();
    if (groupName != nullptr && threadName != nullptr)
    {
        ProfilerStreamWriter::WriteGuard guard(*stream);
        stream->WriteThreadRecord(stream->GetThreadId(), stream->NeedsLock() ? 1 : 0, groupName, std::strlen(groupName),
                                  threadName, std::strlen(threadName));
    }
    stream->SetDisabled(false);
}

void ProfilerRuntime::CleanupThread()
{
    ThreadProfilerStream* stream = gStreamKey.Get();
    if (stream == nullptr)
        return;
    stream->SetNeedsLock(true);
    m_Lock.WriteLock();
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (m_Threads[i].stream != stream)
            continue;
        m_Threads[i].~ThreadEntry();
        std::memmove(static_cast<void*>(&m_Threads[i]), static_cast<const void*>(&m_Threads[i + 1]),
                     (m_Threads.size() - i - 1) * sizeof(ThreadEntry));
        // The last slot's bytes moved down: shorten without destroying them.
        ::new (static_cast<void*>(&m_Threads[m_Threads.size() - 1])) ThreadEntry(m_Label);
        m_Threads.pop_back();
        break;
    }
    m_Lock.WriteUnlock();
    DestroyThreadStream(stream);
    gStreamKey.Set(nullptr);
}

void ProfilerRuntime::DestroyThreadStream(ThreadProfilerStream* stream)
{
    if (stream == nullptr)
        return;
    if (IsEnabled())
    {
        ProfilerStreamWriter::WriteGuard guard(*stream);
        stream->WriteFrameRecordInOwnBlock(-1, GetProfilerTicks());
    }
    DeleteLabelled(stream, m_Label);
}

void ProfilerRuntime::ReleaseGPUQueries()
{
    m_GPUSamplingActive.store(0, std::memory_order_relaxed);
    FlushAllStreams();
    m_Lock.WriteLock();
    for (ThreadEntry& entry : m_Threads)
    {
        ProfilerStreamWriter::WriteGuard guard(*entry.stream);
        entry.stream->ReleaseGPUQueries();
    }
    m_Lock.WriteUnlock();
}

void ProfilerRuntime::FlushStream(ThreadProfilerStream& stream)
{
    ProfilerStreamWriter::WriteGuard guard(stream);
    stream.Flush();
}

void ProfilerRuntime::FlushAllStreams()
{
    ThreadProfilerStream* own = gStreamKey.Get();
    if (own != nullptr)
        FlushStream(*own);
    m_Lock.WriteLock();
    for (ThreadEntry& entry : m_Threads)
    {
        if (entry.callback == nullptr && entry.stream != own)
            FlushStream(*entry.stream);
    }
    m_Lock.WriteUnlock();
}

void ProfilerRuntime::GetThreads(dynamic_array<ProfilerThreadInfo>& output)
{
    m_Lock.WriteLock();
    for (const ThreadEntry& entry : m_Threads)
    {
        ProfilerThreadInfo info(kMemString);
        info.threadId = entry.threadId;
        info.flag = entry.flag;
        info.groupName.Assign(entry.groupName.c_str(), entry.groupName.size());
        info.threadName.Assign(entry.threadName.c_str(), entry.threadName.size());
        output.push_back(info);
    }
    m_Lock.WriteUnlock();
}

void ProfilerRuntime::DestroyFileSink()
{
    if (m_FileSink == nullptr)
        return;
    m_Dispatcher->SetSinkEnabled(m_FileSink, false, GetFrameIndex());
    m_Dispatcher->RemoveSink(m_FileSink);
    DeleteLabelled(m_FileSink, m_Label);
    m_FileSink = nullptr;
}

bool ProfilerRuntime::OpenFileSink(const char* path)
{
    bool wasEnabled = false;
    if (m_FileSink != nullptr)
    {
        wasEnabled = !m_FileSink->IsDisabled();
        m_Dispatcher->RemoveSink(m_FileSink);
        DeleteLabelled(m_FileSink, m_Label);
        m_FileSink = nullptr;
        m_OutputPath.clear();
    }
    if (path[0] == '\0')
        return false;
    ProfilerFileSink* sink =
        new (m_Label, 16, "", __LINE__) ProfilerFileSink(m_Label, this, GetProfilerManager(), m_Dispatcher);
    if (sink == nullptr)
        return false;
    const FileSystemEntry entry{EngineString(path)};
    if (!sink->Open(entry))
    {
        DeleteLabelled(sink, m_Label);
        return false;
    }
    m_FileSink = sink;
    m_Dispatcher->SetSinkEnabled(sink, wasEnabled, GetFrameIndex());
    m_Dispatcher->AddSink(sink);
    return true;
}

bool ProfilerRuntime::SetOutputFile(const char* path)
{
    if (path == nullptr)
        path = "";
    if (OpenFileSink(path) || path[0] == '\0')
    {
        m_OutputPath = path;
        return true;
    }
    const EngineString text = PrintfToString("Failed to initialize profiler output data file: %s", path);
    ReportError(text.c_str());
    return false;
}

void ProfilerRuntime::SetFileSinkEnabled(bool enable)
{
    if (m_FileSink == nullptr)
    {
        ReportError("No file name has been specified");
        return;
    }
    m_Dispatcher->SetSinkEnabled(m_FileSink, enable, GetFrameIndex());
}

bool ProfilerRuntime::IsFileSinkEnabled() const
{
    return m_FileSink != nullptr && !m_FileSink->IsDisabled();
}

void ProfilerRuntime::AddSink(ProfilerSink* sink)
{
    if (sink == nullptr)
        return;
    m_Dispatcher->SetSinkEnabled(sink, IsEnabled(), GetFrameIndex());
    m_Dispatcher->AddSink(sink);
}

void ProfilerRuntime::RemoveSink(ProfilerSink* sink)
{
    if (sink == nullptr)
        return;
    m_Dispatcher->SetSinkEnabled(sink, false, GetFrameIndex());
    m_Dispatcher->RemoveSink(sink);
}

namespace
{
void CreateRuntime(bool threadedDispatch)
{
    if (gRuntime.load(std::memory_order_acquire) != nullptr)
        return;
    ProfilerRuntime* runtime = new (kMemProfiler, 16, "", __LINE__) ProfilerRuntime(kMemProfiler, threadedDispatch);
    if (runtime == nullptr)
        return;
    if (!runtime->IsReady())
    {
        DeleteLabelled(runtime, kMemProfiler);
        return;
    }
    gRuntime.store(runtime, std::memory_order_release);
    runtime->InitializeThread(
        "", "Main Thread", [](int32_t, void*) {}, nullptr);
    // The main thread writes its own frame boundaries.
    if (ThreadProfilerStream* stream = runtime->GetThreadStream())
        stream->SetNeedsLock(false);
}
} // namespace

void CreateProfilerRuntime()
{
    CreateRuntime(true);
}

void CreateProfilerRuntimeWithoutDispatchThread()
{
    CreateRuntime(false);
}

void DestroyProfilerRuntime()
{
    ProfilerRuntime* runtime = gRuntime.load(std::memory_order_acquire);
    if (runtime == nullptr)
        return;
    DeleteLabelled(runtime, kMemProfiler);
    gRuntime.store(nullptr, std::memory_order_release);
    gEnabledProfiler.store(nullptr, std::memory_order_release);
}

ProfilerRuntime* GetProfilerRuntime()
{
    return gRuntime.load(std::memory_order_acquire);
}

ProfilerRuntime* GetEnabledProfiler()
{
    return gEnabledProfiler.load(std::memory_order_acquire);
}
