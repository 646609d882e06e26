#include "AllocationFailure.h"

#include <cstddef>

#include "Runtime/Memory/MemoryLabel.h"

namespace
{
// The tests that use this run on one thread; nothing else allocates meanwhile.
bool g_Failing = false;
int32_t g_Allowed = 0;
int32_t g_Refused = 0;
bool g_Recording = false;
std::vector<ScopedAllocationRecord::Request>* g_Requests = nullptr;

void Record(size_t size, size_t align, MemoryLabel label, bool reallocation)
{
    if (!g_Recording)
        return;
    g_Recording = false; // the record's own vector allocates too
    g_Requests->push_back({size, align, label, reallocation});
    g_Recording = true;
}

bool RefuseThisRequest()
{
    if (!g_Failing)
        return false;
    if (g_Allowed > 0)
    {
        --g_Allowed;
        return false;
    }
    ++g_Refused;
    return true;
}
} // namespace

extern "C"
{
    void* __real__Z14AllocateMemorymm11MemoryLabeljPKci(size_t size, size_t align, MemoryLabel label, uint32_t options,
                                                        const char* file, int32_t line);
    void* __real__Z16ReallocateMemoryPvmm11MemoryLabeljPKci(void* ptr, size_t size, size_t align, MemoryLabel label,
                                                            uint32_t options, const char* file, int32_t line);

    void* __wrap__Z14AllocateMemorymm11MemoryLabeljPKci(size_t size, size_t align, MemoryLabel label, uint32_t options,
                                                        const char* file, int32_t line)
    {
        Record(size, align, label, false);
        if (RefuseThisRequest())
            return nullptr;
        return __real__Z14AllocateMemorymm11MemoryLabeljPKci(size, align, label, options, file, line);
    }

    void* __wrap__Z16ReallocateMemoryPvmm11MemoryLabeljPKci(void* ptr, size_t size, size_t align, MemoryLabel label,
                                                            uint32_t options, const char* file, int32_t line)
    {
        // A failed reallocation leaves the old block valid, as the manager does.
        Record(size, align, label, true);
        if (size != 0 && RefuseThisRequest())
            return nullptr;
        return __real__Z16ReallocateMemoryPvmm11MemoryLabeljPKci(ptr, size, align, label, options, file, line);
    }
}

ScopedAllocationFailure::ScopedAllocationFailure(int32_t allowed)
{
    g_Failing = true;
    g_Allowed = allowed;
    g_Refused = 0;
}

ScopedAllocationFailure::~ScopedAllocationFailure()
{
    g_Failing = false;
    g_Allowed = 0;
}

int32_t ScopedAllocationFailure::GetRefusedCount() const
{
    return g_Refused;
}

ScopedAllocationRecord::ScopedAllocationRecord()
{
    static std::vector<Request> requests;
    requests.clear();
    g_Requests = &requests;
    g_Recording = true;
}

ScopedAllocationRecord::~ScopedAllocationRecord()
{
    g_Recording = false;
}

const std::vector<ScopedAllocationRecord::Request>& ScopedAllocationRecord::GetRequests() const
{
    return *g_Requests;
}
