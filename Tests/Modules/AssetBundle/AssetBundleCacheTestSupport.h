#pragma once
// Cache folders for the cache tests: version folders written the way the
// cache writer leaves them, a fixed clock, and a child process that holds a
// version's "__lock" the way another player would.
#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/Hash128.h"
#include "Tests/Support/TemporaryFolder.h"

namespace orvix::test
{
// While alive, the caches read this clock.
class FixedCacheClock
{
public:
    explicit FixedCacheClock(int64_t now);
    ~FixedCacheClock();
    FixedCacheClock(const FixedCacheClock&) = delete;
    FixedCacheClock& operator=(const FixedCacheClock&) = delete;

    void Set(int64_t now) { Now().store(now); }

private:
    static std::atomic<int64_t>& Now();
    static int64_t Read();
};

// A hash whose 32-digit text begins with the given digit repeated.
Hash128 HashOfDigit(char digit);
std::string HashText(const Hash128& hash);

// {root}/{bundle}/{hash} with a "__data" of the given size and, unless the
// time is negative, an "__info" stamped with it. Answers the folder's path.
std::string WriteVersion(const std::string& root, const std::string& bundle, const Hash128& hash, int64_t time,
                         size_t dataBytes);

// A cache over the folder, indexed before the constructor returns.
class IndexedCache
{
public:
    explicit IndexedCache(const std::string& root, int64_t maximumSpace = INT64_MAX, bool scan = true);
    ~IndexedCache();
    IndexedCache(const IndexedCache&) = delete;
    IndexedCache& operator=(const IndexedCache&) = delete;

    Cache& operator*() const { return *m_Cache; }
    Cache* operator->() const { return m_Cache; }
    Cache* get() const { return m_Cache; }

private:
    Cache* m_Cache;
};

// A child process that holds an exclusive lock on a file until destroyed.
class ForeignLockHolder
{
public:
    explicit ForeignLockHolder(const std::string& path);
    ~ForeignLockHolder();
    ForeignLockHolder(const ForeignLockHolder&) = delete;
    ForeignLockHolder& operator=(const ForeignLockHolder&) = delete;

    bool Holding() const { return m_Holding; }

private:
    pid_t m_Child;
    bool m_Holding;
};

// The index paths relative to the root, oldest first.
std::string IndexOrder(Cache& cache, const std::string& root);
bool Exists(const std::string& path);
} // namespace orvix::test
