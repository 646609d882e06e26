// A downloaded bundle archive, loaded the way a script's load would: open,
// CRC pass, mount, serialized files opened, bundle object found or made,
// registered, then unloaded with its objects. First byte: bit 0 turns the
// compatibility checks off, bit 1 asks for a CRC of 1. Whatever the bytes,
// nothing of the bundle may stay mounted or open afterwards.
#include <cstdint>
#include <cstdlib>

#include "Fuzz/ArchiveFuzzLimits.h"
#include "Fuzz/BundleFuzzWorld.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/Archive/ArchiveRedirectFileSystemBackend.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
// The download is held by the memory handler, so a run leaves no file behind
// and the load still opens it by path, closing it between reads.
constexpr const char* kBundlePath = "mem:/fuzz/download.bundle";
constexpr archive_fuzz::ArchiveLimits kLimits = {16u << 20, 64u << 20, 1u << 20};

bool SetUpOnce()
{
    bundle_fuzz::SetUpBundleWorld();
    GetFileSystem()->AcquireMemoryFileSystem();
    return true;
}

bool WriteInput(const uint8_t* data, size_t size)
{
    OpenFileAccess file;
    if (!file.OpenPath(kBundlePath, kFileWrite, 0))
        return false;
    uint64_t written = 0;
    const bool complete = size == 0 || (file.Write(size, data, &written) && written == size);
    return file.Close() && complete;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpOnce();
    (void)ready;
    if (size < 1 || archive_fuzz::CheckArchiveFits(data + 1, size - 1, kLimits) == archive_fuzz::ArchiveFit::kTooLarge ||
        !WriteInput(data + 1, size - 1))
        return 0;

    auto* operation = new (kMemFile, 16, __FILE__, __LINE__) AssetBundleLoadFromAsyncOperation(kMemFile);
    operation->SetDisplayName(EngineString("fuzz.bundle"));
    operation->SetCompatibilityChecks((data[0] & 1) == 0);
    operation->SetExpectedCrc((data[0] & 2) != 0 ? 1u : 0u);
    operation->OpenArchiveFromPath(EngineString(kBundlePath), 0);
    operation->FinishSynchronously();
    if (const InstanceID id = operation->GetAssetBundleInstanceID())
    {
        auto* bundle = static_cast<AssetBundle*>(FindInObjectRegistry(id));
        if (bundle != nullptr)
        {
            dynamic_array<InstanceID> ids(kMemTempAlloc);
            for (const AssetBundleEntry& entry : bundle->GetAllEntries())
                ids.push_back(entry.second.asset.GetInstanceID());
            GetAssetBundleManager().LoadBundleObjects(*bundle, ids, false);
            // Scene bundles are not listed by name: unloaded by reference.
            UnloadAssetBundle(bundle, true, true);
        }
    }
    operation->Release();
    if (GetArchiveRedirectFileSystem()->IsRegistered())
        std::abort();
    return 0;
}
