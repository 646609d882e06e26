#pragma once
// Graphics drivers and the window library keep blocks of their own until the
// process ends (the Vulkan loader's tables, the D-Bus connection of the video
// subsystem). While one of these lives, the leak check of the sanitizer build
// looks past what is allocated; elsewhere it does nothing.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace orvix::test
{
class DriverAllocations
{
public:
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#else
    // User-provided, so that a scope of one is not an unused variable.
    DriverAllocations() {}
    ~DriverAllocations() {}
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};
} // namespace orvix::test
