#include "Platform/Linux/ScreenInputCalls.h"

namespace
{
// Main thread only.
ScreenInputCalls gScreenInputCalls;
} // namespace

ScreenInputCalls& GetScreenInputCalls()
{
    return gScreenInputCalls;
}

