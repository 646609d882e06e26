#include "artifacts/generated/common/runtime/SceneUtilityBindings.gen.h"

#include "Runtime/Assets/SceneRegistry.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace SceneUtilityBindings
{
ManagedStringRef GetScenePathByBuildIndex(int32_t buildIndex)
{
    SceneFileInfo info;
    if (!GetSceneFileInfo(EngineString(kMemString), buildIndex, info) || info.scenePath.empty())
        return NewManagedString("");
    return NewManagedStringFrom(info.scenePath);
}

int32_t GetBuildIndexByScenePath(ManagedStringRef path)
{
    SceneFileInfo info;
    return GetSceneFileInfo(EngineStringFromManaged(path), -1, info) ? info.buildIndex : -1;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.SceneManagement.SceneUtility::GetScenePathByBuildIndex",
     InternalCallAddress(&GetScenePathByBuildIndex)},
    {"OrvixEngine.SceneManagement.SceneUtility::GetBuildIndexByScenePath",
     InternalCallAddress(&GetBuildIndexByScenePath)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace SceneUtilityBindings

void RegisterSceneUtilityBindings()
{
    for (size_t i = 0; i < SceneUtilityBindings::kInternalCallCount; ++i)
        RegisterInternalCall(SceneUtilityBindings::kInternalCalls[i].managedName,
                             SceneUtilityBindings::kInternalCalls[i].function);
}
