#include "Tests/Modules/AssetBundle/AssetBundleCacheTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <new>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Memory/MemoryManager.h"

namespace orvix::test
{
FixedCacheClock::FixedCacheClock(int64_t now)
{
    Now().store(now);
    SetCacheClock(&FixedCacheClock::Read);
}

FixedCacheClock::~FixedCacheClock()
{
    SetCacheClock(nullptr);
}

std::atomic<int64_t>& FixedCacheClock::Now()
{
    static std::atomic<int64_t> now{0};
    return now;
}

int64_t FixedCacheClock::Read()
{
    return Now().load();
}

Hash128 HashOfDigit(char digit)
{
    const std::string text(32, digit);
    return StringToHash128(EngineString(text.c_str()));
}

std::string HashText(const Hash128& hash)
{
    return Hash128ToString(hash).c_str();
}

std::string WriteVersion(const std::string& root, const std::string& bundle, const Hash128& hash, int64_t time,
                         size_t dataBytes)
{
    const std::string folder = root + "/" + bundle + "/" + HashText(hash);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/__data", std::ios::binary) << std::string(dataBytes, 'd');
    if (time >= 0)
        std::ofstream(folder + "/__info", std::ios::binary) << "-1\n" << time << "\n1\n__data\n";
    return folder;
}

IndexedCache::IndexedCache(const std::string& root, int64_t maximumSpace, bool scan)
    : m_Cache(new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault))
{
    m_Cache->SetPath(EngineString(root.c_str()));
    m_Cache->SetName(EngineString(std::filesystem::path(root).filename().c_str()));
    m_Cache->SetMaximumAvailableStorageSpace(maximumSpace);
    m_Cache->StartIndexRead(scan);
    m_Cache->WaitForIndex();
}

IndexedCache::~IndexedCache()
{
    m_Cache->Release();
}

ForeignLockHolder::ForeignLockHolder(const std::string& path) : m_Child(-1), m_Holding(false)
{
    int ready[2];
    if (pipe(ready) != 0)
    {
        ADD_FAILURE() << "no pipe for the lock holder";
        return;
    }
    m_Child = fork();
    if (m_Child == 0)
    {
        // Only async-signal-safe calls in the child of a threaded process;
        // it holds the lock until it is killed.
        close(ready[0]);
        const int descriptor = open(path.c_str(), O_RDWR | O_CREAT, 0644);
        const char answer = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        if (write(ready[1], &answer, 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    close(ready[1]);
    char answer = 0;
    m_Holding = m_Child > 0 && read(ready[0], &answer, 1) == 1 && answer == 1;
    close(ready[0]);
}

ForeignLockHolder::~ForeignLockHolder()
{
    if (m_Child <= 0)
        return;
    kill(m_Child, SIGKILL);
    int status = 0;
    waitpid(m_Child, &status, 0);
}

std::string IndexOrder(Cache& cache, const std::string& root)
{
    std::string order;
    for (const CacheIndexEntry& entry : cache.GetIndexSnapshot())
    {
        std::string path = entry.path.c_str();
        if (path.rfind(root + "/", 0) == 0)
            path = path.substr(root.size() + 1);
        if (!order.empty())
            order += " ";
        order += path;
    }
    return order;
}

bool Exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}
} // namespace orvix::test
