#include "Runtime/Objects/UserCachePath.h"

#include "Platform/Linux/UserFolders.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"

EngineString GetUserCachePath(const EngineString& name)
{
    if (name.empty())
        return GetUserCacheFolder();
    return JoinPath(GetUserCacheFolder(), name);
}
