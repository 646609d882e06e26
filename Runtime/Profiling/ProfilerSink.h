#pragma once
// A receiver of profiler blocks. It writes the data header once and
// describes threads and samplers in a stream of its own (thread id all ones)
// before any block it forwards; blocks it cannot write yet wait, in order
// and with a reference of their own, until a later write succeeds.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Profiling/ProfilerStreamWriter.h"

class ProfilerDispatcher;
class ProfilerManager;
class ProfilerRuntime;
class ProfilerSampler;

class ProfilerSink : public ProfilerStreamWriter
{
public:
    ProfilerSink(MemoryLabel label, ProfilerRuntime* runtime, ProfilerManager* manager, ProfilerDispatcher* dispatcher);
    ~ProfilerSink() override;

    ProfilerBlock* AcquireBlock(uint32_t size) override;
    void SubmitBlock(ProfilerBlock* block) override;
    // The output itself: true when every byte was written.
    virtual bool Write(const void* bytes, uint32_t size) = 0;

    void SetEnabled(bool enable, int32_t frameIndex);
    bool ReceiveBlock(ProfilerBlock* block);
    void SubmitOwnBlock(ProfilerBlock* block);
    bool FlushPending();
    void ReleasePending();
    bool WriteHeader();
    void WriteThreadInfos();
    void WriteSamplerInfos();
    void WriteEnabledState(bool enabled, int32_t frameIndex);

    static void OnSamplerCreated(void* sink, ProfilerSampler* sampler);

    size_t GetPendingCount() const { return m_Pending.size(); }
    bool IsHeaderWritten() const { return m_HeaderWritten; }

protected:
    // Descriptions before data: header, threads, samplers, and the own block.
    void WriteDescriptions();
    void WriteSamplerRecord(const ProfilerSampler& sampler);

    bool m_HeaderWritten;
    bool m_ThreadsWritten;
    bool m_SamplersWritten;
    bool m_CallbackRegistered;
    dynamic_array<ProfilerSampler*> m_WaitingSamplers; // under m_WaitingLock
    SpinLockWord m_WaitingLock;
    dynamic_array<ProfilerBlock*> m_Pending; // oldest first
    ProfilerRuntime* m_Runtime;
    ProfilerManager* m_Manager;
    ProfilerDispatcher* m_Dispatcher;
    MemoryLabel m_Label;
};
