#include "Platform/Linux/ScreenPlayerCalls.h"

namespace
{
// Filled by the start-up on the main thread before the screen is used.
ScreenPlayerCalls gScreenPlayerCalls;
} // namespace

ScreenPlayerCalls& GetScreenPlayerCalls()
{
    return gScreenPlayerCalls;
}
