#pragma once
// Counts the holds of the global object lock taken while alive, by callers
// outside the instance-ID map's own source (the test binary wraps
// LockObjectRegistry at link time for this).
namespace orvix::test
{
class ObjectLockHoldCounter
{
public:
    ObjectLockHoldCounter();
    ~ObjectLockHoldCounter();
    ObjectLockHoldCounter(const ObjectLockHoldCounter&) = delete;
    ObjectLockHoldCounter& operator=(const ObjectLockHoldCounter&) = delete;

    int Count() const;

private:
    int m_Start;
};
} // namespace orvix::test
