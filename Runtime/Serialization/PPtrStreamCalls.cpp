#include "Runtime/Serialization/PPtrStreamCalls.h"

#include <atomic>

#include "Runtime/Serialization/TransferVisitor.h"

namespace
{
// Installed once at start-up before any file is read; read by every thread.
std::atomic<const PPtrStreamCalls*> g_PPtrStreamCalls{nullptr};
} // namespace

const PPtrStreamCalls* SetPPtrStreamCalls(const PPtrStreamCalls* calls)
{
    return g_PPtrStreamCalls.exchange(calls, std::memory_order_acq_rel);
}

const PPtrStreamCalls* GetPPtrStreamCalls()
{
    return g_PPtrStreamCalls.load(std::memory_order_acquire);
}

void InstanceIDToStoredPPtr(int32_t instanceID, TransferVisitor& transfer, int32_t& fileID, int64_t& pathID)
{
    const PPtrStreamCalls* calls = GetPPtrStreamCalls();
    if (calls != nullptr && calls->instanceIDToFile != nullptr && !transfer.IsInMemoryTransfer())
    {
        calls->instanceIDToFile(instanceID, transfer, fileID, pathID);
        return;
    }
    fileID = 0;
    pathID = instanceID;
}

int32_t StoredPPtrToInstanceID(int32_t fileID, int64_t pathID, TransferVisitor& transfer)
{
    const PPtrStreamCalls* calls = GetPPtrStreamCalls();
    if (calls != nullptr && calls->fileToInstanceID != nullptr && !transfer.IsInMemoryTransfer())
        return calls->fileToInstanceID(fileID, pathID, transfer);
    return fileID == 0 ? static_cast<int32_t>(pathID) : 0;
}
