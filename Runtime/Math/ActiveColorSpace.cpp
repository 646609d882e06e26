#include "Runtime/Math/ActiveColorSpace.h"

namespace
{
// Written once at start-up on the main thread before rendering starts; read-mostly.
ActiveColorSpaceQuery gActiveColorSpaceQuery = nullptr;
} // namespace

void RegisterActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    gActiveColorSpaceQuery = query;
}

int GetActiveColorSpace()
{
    return gActiveColorSpaceQuery != nullptr ? gActiveColorSpaceQuery() : -1;
}
