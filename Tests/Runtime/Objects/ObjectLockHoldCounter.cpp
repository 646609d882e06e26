#include "Tests/Runtime/Objects/ObjectLockHoldCounter.h"

#include <atomic>

namespace orvix::test
{
namespace
{
std::atomic<int> g_LockHolds{0};
}

ObjectLockHoldCounter::ObjectLockHoldCounter() : m_Start(g_LockHolds.load()) {}
ObjectLockHoldCounter::~ObjectLockHoldCounter() = default;

int ObjectLockHoldCounter::Count() const
{
    return g_LockHolds.load() - m_Start;
}
} // namespace orvix::test

extern "C"
{
    void __real__Z18LockObjectRegistryv();
    void __wrap__Z18LockObjectRegistryv()
    {
        orvix::test::g_LockHolds.fetch_add(1);
        __real__Z18LockObjectRegistryv();
    }
}
