// A bundle loaded from a script's stream: the stream's bytes and the counts
// its reads answer come from the fuzzer. Input: one byte of flags (bit 0
// turns the compatibility checks off, bit 1 asks for a CRC of 1, bit 2 the
// synchronous form's small read buffer), 16 bytes choosing each read's
// answer in turn, then the stream's bytes. Whatever the input, every handle
// is freed once and nothing of the bundle stays loaded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Fuzz/ArchiveFuzzLimits.h"
#include "Fuzz/BundleFuzzWorld.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadRequests.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/ManagedStream/ManagedStreamCalls.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
bool SetUpOnce()
{
    bundle_fuzz::SetUpBundleWorld();
    return true;
}

// Handles are numbers; a free of an unknown one is a fault.
std::map<int64_t, ScriptingWrapper*> s_Handles;
int64_t s_NextHandle = 1;
int64_t NewHandle(ScriptingWrapper* object, bool)
{
    s_Handles[s_NextHandle] = object;
    return s_NextHandle++;
}
void FreeHandle(int64_t handle)
{
    if (s_Handles.erase(handle) == 0)
        std::abort();
}
ScriptingWrapper* GetTarget(int64_t handle)
{
    auto found = s_Handles.find(handle);
    return found != s_Handles.end() ? found->second : nullptr;
}
const ManagedHandleRuntimeCalls kHandleCalls = {&NewHandle, &FreeHandle, &GetTarget};

class FuzzStreamCalls final : public ManagedStreamCalls
{
public:
    FuzzStreamCalls(const uint8_t* choices, const uint8_t* data, size_t size)
        : m_Choices(choices), m_Data(data), m_Size(size)
    {
    }
    ~FuzzStreamCalls() override
    {
        for (uint8_t* array : m_Arrays)
            std::free(array);
    }

    bool HasReadMethod() override { return true; }
    bool HasSeekMethod() override { return true; }
    bool HasLengthMethod() override { return true; }

    bool Read(ManagedArrayRef buffer, int32_t offset, int32_t count, ManagedObjectRef, int32_t* bytesRead) override
    {
        const uint8_t choice = m_Choices[m_Reads++ % 16];
        const int64_t available =
            m_Position < static_cast<int64_t>(m_Size) ? static_cast<int64_t>(m_Size) - m_Position : 0;
        int64_t copied = count < available ? count : available;
        if (choice >= 0x80 && choice < 0xF0)
            copied = copied * (choice - 0x80) / 0x70;
        if (copied > 0 && offset >= 0 && count > 0 && offset + copied <= GetManagedArrayLength(buffer))
            std::memcpy(static_cast<uint8_t*>(ManagedArrayElementAddress(buffer, offset, 1)), m_Data + m_Position,
                        static_cast<size_t>(copied));
        m_Position += copied;
        switch (choice)
        {
        case 0xF0:
            *bytesRead = 0;
            break;
        case 0xF1:
            *bytesRead = -1;
            break;
        case 0xF2:
            *bytesRead = INT32_MIN;
            break;
        case 0xF3:
            *bytesRead = count + 1;
            break;
        case 0xF4:
            *bytesRead = INT32_MAX;
            break;
        case 0xFF:
            return false;
        default:
            *bytesRead = static_cast<int32_t>(copied);
            break;
        }
        return true;
    }

    bool Seek(int64_t offset, int32_t origin, ManagedObjectRef, int64_t* position) override
    {
        const int64_t base = origin == 0 ? 0 : origin == 1 ? m_Position : static_cast<int64_t>(m_Size);
        m_Position = base + offset;
        if (m_Position < 0)
            m_Position = 0;
        *position = m_Position;
        return true;
    }

    bool Length(ManagedObjectRef, int64_t* length) override
    {
        *length = static_cast<int64_t>(m_Size);
        return true;
    }

    ManagedArrayRef NewByteArray(int32_t length) override
    {
        auto* memory = static_cast<uint8_t*>(std::calloc(1, sizeof(ScriptingArray) + static_cast<size_t>(length)));
        if (memory == nullptr)
            return nullptr;
        m_Arrays.push_back(memory);
        auto* array = reinterpret_cast<ScriptingArray*>(memory);
        array->maxLength = static_cast<uintptr_t>(length);
        return array;
    }

    void AttachThread(MonoDomain*) override {}
    void DetachThread() override {}

private:
    const uint8_t* m_Choices;
    const uint8_t* m_Data;
    size_t m_Size;
    int64_t m_Position = 0;
    uint32_t m_Reads = 0;
    std::vector<uint8_t*> m_Arrays;
};

ScriptingWrapper s_Stream = {};
constexpr archive_fuzz::ArchiveLimits kLimits = {16u << 20, 64u << 20, 1u << 20};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpOnce();
    (void)ready;
    if (size < 17 || archive_fuzz::CheckArchiveFits(data + 17, size - 17, kLimits) == archive_fuzz::ArchiveFit::kTooLarge)
        return 0;
    const ManagedHandleRuntimeCalls* previous = SetManagedHandleRuntimeCalls(&kHandleCalls);
    {
        FuzzStreamCalls calls(data + 1, data + 17, size - 17);
        auto* operation =
            new (kMemTempAlloc, 16, __FILE__, __LINE__) AssetBundleLoadFromStreamAsyncOperation(kMemTempAlloc);
        operation->SetCompatibilityChecks((data[0] & 1) == 0);
        operation->SetExpectedCrc((data[0] & 2) != 0 ? 1u : 0u);
        operation->SetStream(&s_Stream, (data[0] & 4) != 0 ? 64 : 0, &calls);
        operation->LoadNow();
        if (const InstanceID id = operation->GetAssetBundleInstanceID())
        {
            if (auto* bundle = static_cast<AssetBundle*>(FindInObjectRegistry(id)))
                UnloadAssetBundle(bundle, true, true);
        }
        operation->Release();
    }
    SetManagedHandleRuntimeCalls(previous);
    if (!s_Handles.empty())
        std::abort();
    return 0;
}
