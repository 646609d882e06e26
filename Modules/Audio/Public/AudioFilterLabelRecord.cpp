#include "Modules/Audio/Public/AudioFilterLabelRecord.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
AudioFilterLabelRecord* g_AudioFilterLabelRecord = nullptr;

const RegisterRuntimeInitializeAndCleanup s_AudioFilterLabelRegistration(&CreateAudioFilterLabelRecord,
                                                                         &DestroyAudioFilterLabelRecord, 0);
} // namespace

const AudioFilterLabelRecord* GetAudioFilterLabelRecord()
{
    return g_AudioFilterLabelRecord;
}

void CreateAudioFilterLabelRecord(void*)
{
    if (g_AudioFilterLabelRecord == nullptr)
        g_AudioFilterLabelRecord = new (kMemAudio, 16, __FILE__, __LINE__) AudioFilterLabelRecord{kMemAudio};
}

void DestroyAudioFilterLabelRecord(void*)
{
    DeleteLabelled(g_AudioFilterLabelRecord, kMemAudio);
    g_AudioFilterLabelRecord = nullptr;
}
