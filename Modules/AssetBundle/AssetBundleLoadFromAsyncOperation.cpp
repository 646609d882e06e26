#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"

#include <atomic>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleCompatibility.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleNames.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Core/Crc32.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/Archive/ArchiveRedirectFileSystemBackend.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Threading/MemoryFence.h"

namespace
{
constexpr uint64_t kCrcBufferSize = 32768;
// How the store opens a bundle's serialized files.
constexpr int32_t kBundleFileOptions = 256;

const char* ResultFormat(AssetBundleLoadResult code)
{
    switch (code)
    {
    case kAssetBundleLoadSuccess:
        return "";
    case kAssetBundleLoadCancelled:
        return "Cancelled loading AssetBundle '%s'.";
    case kAssetBundleLoadInvalidCrc:
        return "AssetBundle '%s' has invalid crc!";
    case kAssetBundleLoadCacheInitFailed:
        return "Failed to initialize cache for the AssetBundle '%s'.";
    case kAssetBundleLoadNotAnAssetBundle:
        return "The '%s' file is not a valid AssetBundle.";
    case kAssetBundleLoadNoSerializedData:
        return "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
    case kAssetBundleLoadIncompatibleVersion:
        return "The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
               "target.";
    case kAssetBundleLoadAlreadyLoaded:
        return "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
               "loaded.";
    case kAssetBundleLoadReadFailed:
        return "Failed to read data for the AssetBundle '%s'.";
    case kAssetBundleLoadDecompressFailed:
        return "Failed to decompress data for the AssetBundle '%s'.";
    default:
        return "The AssetBundle '%s' can't be loaded because of internal error.";
    }
}

bool IsAssetBundleObject(const Object* object)
{
    const TypeRecord* bundleType = AssetBundle::GetClassType();
    return object != nullptr && object->GetType() != nullptr && object->GetType()->IsDerivedFrom(bundleType);
}
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(MemoryLabel label)
    : PreloadManagerOperation(label), m_ConvertedPath(kMemString), m_ConvertedPathIsCached(false), m_HoldsMemoryFileSystem(false),
      m_Archive(nullptr),
      m_Bundle(0), m_ExpectedCrc(0), m_Result(kAssetBundleLoadSuccess), m_Message(kMemString),
      m_DisplayName("<no name>"), m_CompatibilityChecks(true), m_OpenFailure(0)
{
    // The loading work's own reference, given up when it ends.
    AddRef();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    ReleaseArchive();
    // The bundle never took the converted copy over: give it back here.
    if (!m_ConvertedPath.empty())
        DisposeAssetBundleDataPath(m_ConvertedPath, m_ConvertedPathIsCached, m_HoldsMemoryFileSystem);
}

bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    return m_Result.load(std::memory_order_acquire) != kAssetBundleLoadSuccess || PreloadManagerOperation::IsDone();
}

void AssetBundleLoadFromAsyncOperation::SetResult(AssetBundleLoadResult code, const char* text)
{
    if (code == kAssetBundleLoadSuccess)
        return;
    // The first result wins; the code is published before its message, and
    // readers of the message take the mutex.
    int32_t expected = kAssetBundleLoadSuccess;
    if (!m_Result.compare_exchange_strong(expected, code, std::memory_order_seq_cst))
        return;
    FullMemoryFence();
    Mutex::AutoLock lock(m_MessageMutex);
    if (text != nullptr)
        m_Message = text;
    else
        m_Message = FormatResultMessage(code);
}

EngineString AssetBundleLoadFromAsyncOperation::FormatResultMessage(AssetBundleLoadResult code) const
{
    if (code == kAssetBundleLoadSuccess)
        return EngineString(kMemString);
    return PrintfToString(ResultFormat(code), m_DisplayName.c_str());
}

void AssetBundleLoadFromAsyncOperation::Cancel()
{
    SetResult(kAssetBundleLoadCancelled, nullptr);
}

EngineString AssetBundleLoadFromAsyncOperation::GetErrorMessage() const
{
    Mutex::AutoLock lock(m_MessageMutex);
    return EngineString(m_Message.c_str(), m_Message.size(), kMemString);
}

void AssetBundleLoadFromAsyncOperation::SetConvertedPath(const EngineString& path, bool isCached,
                                                         bool holdsMemoryFileSystem)
{
    m_ConvertedPath = path;
    m_ConvertedPathIsCached = isCached;
    m_HoldsMemoryFileSystem = holdsMemoryFileSystem;
}

int AssetBundleLoadFromAsyncOperation::OpenArchiveFromEntry(const FileSystemEntry& entry, uint64_t offset)
{
    // A managed stream stays open between reads.
    return OpenArchive(entry, offset, 0);
}

int AssetBundleLoadFromAsyncOperation::OpenArchiveFromPath(const EngineString& path, uint64_t offset)
{
    const FileSystemEntry entry(path);
    return OpenArchive(entry, offset, 1);
}

int AssetBundleLoadFromAsyncOperation::OpenArchive(const FileSystemEntry& entry, uint64_t offset, int closeWhenUnused)
{
    ReleaseArchive();
    m_Archive = new (kMemFile, 16, __FILE__, __LINE__) ArchiveReader(kMemFile);
    if (m_Archive == nullptr)
        return -1;
    const int opened = m_Archive->OpenEntry(entry, offset, closeWhenUnused);
    if (opened != kArchiveReadOk)
    {
        m_OpenFailure = opened;
        ReleaseArchive();
        return -1;
    }
    if (!m_Archive->IsDirectoryComplete() || m_Archive->HasStreamedCompressedBlocks())
    {
        // The conversion makes a copy that can be read in place.
        ReleaseArchive();
        return 1;
    }
    if (!VerifyCrc())
    {
        ReleaseArchive();
        return -1;
    }
    // Ends the acquisition of the open: the file closes until the next read.
    m_Archive->ReleaseFile();
    return 0;
}

bool AssetBundleLoadFromAsyncOperation::VerifyCrc()
{
    if (m_Archive == nullptr)
        return false;
    if (m_ExpectedCrc == 0)
        return true;

    uint64_t remaining = 0;
    for (const ArchiveBlock& block : m_Archive->GetBlocks())
        remaining += block.uncompressedSize;
    auto* buffer = static_cast<uint8_t*>(
        AllocateMemory(kCrcBufferSize, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    if (buffer == nullptr)
        return false;
    uint32_t crc = Crc32Initial();
    uint64_t position = 0;
    while (remaining > 0)
    {
        const uint64_t wanted = remaining < kCrcBufferSize ? remaining : kCrcBufferSize;
        uint64_t got = 0;
        if (!m_Archive->Read(position, wanted, buffer, &got) || got == 0)
            break;
        crc = Crc32Update(crc, buffer, static_cast<size_t>(got));
        position += got;
        remaining -= got < remaining ? got : remaining;
    }
    FreeMemory(buffer, kMemTempAlloc);
    crc = Crc32Final(crc);

    if (crc != m_ExpectedCrc)
    {
        const EngineString text =
            PrintfToString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                           m_ExpectedCrc, crc, m_DisplayName.c_str());
        SetResult(kAssetBundleLoadInvalidCrc, text.c_str());
        return false;
    }
    return true;
}

bool AssetBundleLoadFromAsyncOperation::HasSerializedFiles(const dynamic_array<ArchiveNode>& nodes)
{
    for (const ArchiveNode& node : nodes)
    {
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
            return true;
    }
    return false;
}

void AssetBundleLoadFromAsyncOperation::ReleaseArchive()
{
    if (m_Archive == nullptr)
        return;
    m_Archive->Release();
    m_Archive = nullptr;
}

void AssetBundleLoadFromAsyncOperation::CloseAndUnmount(const dynamic_array<EngineString>& paths, bool mounted)
{
    PersistentStore* store = GetPersistentStore();
    for (const EngineString& path : paths)
        store->UnloadFile(path, true);
    if (mounted)
        GetArchiveRedirectFileSystem()->UnmountArchive(m_Archive);
}

bool AssetBundleLoadFromAsyncOperation::IntegrateArchive()
{
    if (m_Archive == nullptr)
    {
        // An archive that could not be opened must not complete as a
        // success without a bundle: say what the reader found.
        if (GetResult() == kAssetBundleLoadSuccess)
            SetResult(m_OpenFailure == kArchiveReadBadData ? kAssetBundleLoadNotAnAssetBundle
                                                           : kAssetBundleLoadReadFailed);
        return false;
    }

    const dynamic_array<ArchiveNode>& nodes = m_Archive->GetNodes();
    dynamic_array<EngineString> paths(kMemTempAlloc);
    if (!nodes.empty())
    {
        const EngineString& firstPath = nodes[0].path;
        m_Archive->SetName(GetArchiveMountFolder(firstPath));
        const EngineString mountPath = GetArchiveMountPath(firstPath);
        for (const ArchiveNode& node : nodes)
        {
            if ((node.flags & kArchiveNodeSerializedFile) != 0)
                paths.push_back(JoinPath(mountPath, node.path));
        }
    }
    if (paths.empty())
    {
        SetResult(kAssetBundleLoadNoSerializedData);
        return false;
    }

    PersistentStore* store = GetPersistentStore();
    // Held from the duplicate check to the end of the checks, so that no
    // other load opens the same files in between.
    store->Lock();
    for (const EngineString& path : paths)
    {
        if (store->IsFileLoaded(path))
        {
            store->Unlock();
            SetResult(kAssetBundleLoadAlreadyLoaded);
            return false;
        }
    }
    if (!GetArchiveRedirectFileSystem()->MountArchive(m_Archive))
    {
        store->Unlock();
        SetResult(kAssetBundleLoadInternalError);
        return false;
    }
    for (const EngineString& path : paths)
    {
        if (!store->LoadExternalStream(path, path, kBundleFileOptions, 0, -1))
        {
            store->Unlock();
            SetResult(kAssetBundleLoadIncompatibleVersion);
            CloseAndUnmount(paths, true);
            return false;
        }
    }
    if (m_CompatibilityChecks)
    {
        EngineString message(kMemString);
        for (const EngineString& path : paths)
        {
            if (!CheckSerializedFileCompatibility(path, m_DisplayName, message))
            {
                store->Unlock();
                SetResult(kAssetBundleLoadIncompatibleVersion, message.c_str());
                CloseAndUnmount(paths, true);
                return false;
            }
        }
    }
    store->Unlock();
    return CreateBundleObject(paths);
}

bool AssetBundleLoadFromAsyncOperation::CreateBundleObject(const dynamic_array<EngineString>& serializedFilePaths)
{
    PersistentStore* store = GetPersistentStore();
    const TypeRecord* bundleType = AssetBundle::GetClassType();
    AssetBundle* bundle = nullptr;
    if (!serializedFilePaths.empty())
    {
        const EngineString& firstFile = serializedFilePaths[0];
        int64_t localID = 0;
        for (int64_t candidate : {int64_t(1), int64_t(2)})
        {
            const TypeRecord* stored = store->GetTypeOfObjectInFile(firstFile, candidate);
            if (stored != nullptr && stored->IsDerivedFrom(bundleType))
            {
                localID = candidate;
                break;
            }
        }
        if (localID != 0)
        {
            const InstanceID id = store->GetInstanceIDOfPathID(firstFile, localID);
            Object* object = id != 0 ? FindInObjectRegistry(id) : nullptr;
            if (object == nullptr && id != 0)
                object = LoadObjectByInstanceID(id);
            if (IsAssetBundleObject(object))
                bundle = static_cast<AssetBundle*>(object);
        }
    }
    if (bundle == nullptr)
    {
        // No stored bundle object: a fresh one, which predates every
        // compatibility marker.
        Object* object = ProduceObject(bundleType, bundleType, 0, kMemBaseObject, kObjectCreateNormal);
        if (!IsAssetBundleObject(object))
        {
            SetResult(kAssetBundleLoadInternalError);
            CloseAndUnmount(serializedFilePaths, true);
            return false;
        }
        bundle = static_cast<AssetBundle*>(object);
        bundle->Reset();
        bundle->AwakeAfterLoad(4);
        bundle->m_RuntimeCompatibility = 0;
    }

    bundle->SetArchive(m_Archive, m_ConvertedPath, m_ConvertedPathIsCached, m_HoldsMemoryFileSystem);
    m_Archive = nullptr;
    m_ConvertedPath.clear();
    m_ConvertedPathIsCached = false;
    m_HoldsMemoryFileSystem = false;

    if (m_CompatibilityChecks)
    {
        EngineString message(kMemString);
        if (!bundle->CheckRuntimeCompatibility(m_DisplayName, message))
        {
            SetResult(kAssetBundleLoadIncompatibleVersion, message.c_str());
            UnloadAssetBundle(bundle, true, true);
            return false;
        }
    }

    GetAssetBundleManager().AddAssetBundle(*bundle);
    m_Bundle.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
    FullMemoryFence();
    return true;
}

void AssetBundleLoadFromAsyncOperation::CompleteOnMainThread()
{
    if (GetResult() != kAssetBundleLoadSuccess)
        ReleaseArchive();
    else if (IntegrateArchive())
        return;

    const AssetBundleLoadResult result = GetResult();
    if (result != kAssetBundleLoadSuccess && result != kAssetBundleLoadCancelled)
    {
        const EngineString message = GetErrorMessage();
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
    }
}

void AssetBundleLoadFromAsyncOperation::FinishSynchronously()
{
    CompleteOnMainThread();
    // Nothing is queued: the caller's thread is where the operation ends.
    SetState(kPreloadOperationDone);
    Release();
}

void AssetBundleLoadFromAsyncOperation::QueueForIntegration()
{
    // The queue takes its own reference and completes the operation on the
    // main thread.
    GetPreloadManager().AddToQueue(this);
    Release();
}
