#include "Platform/Linux/SystemInfo.h"

#include <unistd.h>

#include <climits>

int32_t GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int32_t>(count);
}

int32_t GetSystemMemorySizeMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 64;
    const long long megabytes = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    return megabytes < 64 ? 64 : static_cast<int32_t>(megabytes > INT32_MAX ? INT32_MAX : megabytes);
}
