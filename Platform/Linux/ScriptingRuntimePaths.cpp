#include "Platform/Linux/ScriptingRuntimePaths.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"

void GetScriptingRuntimePathsIn(const EngineString& dataFolder, EngineString& libraryPath, EngineString& runtimeFolder)
{
    const bool latest = GetScriptingRuntimeVersion() == kScriptingRuntimeLatest;
    runtimeFolder = JoinPath(dataFolder, EngineString(latest ? "MonoBleedingEdge" : "Mono"));
    libraryPath = JoinPath(JoinPath(runtimeFolder, EngineString("x86_64")),
                           EngineString(latest ? "libmonobdwgc-2.0.so" : "libmono.so"));
}

void GetScriptingRuntimePaths(EngineString& libraryPath, EngineString& runtimeFolder)
{
    FileSystem* fileSystem = GetFileSystem();
    GetScriptingRuntimePathsIn(fileSystem != nullptr ? fileSystem->GetDataFolder() : EngineString(), libraryPath,
                               runtimeFolder);
}
