#include "Runtime/Player/PlayerStartup.h"

#include <climits>
#include <unistd.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
bool g_EngineCoreStarted = false;
} // namespace

void StartEngineCore()
{
    if (g_EngineCoreStarted)
        return;
    g_EngineCoreStarted = true;
    // Before the initialisers: they may already reach files.
    CreateFileSystem();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

void StopEngineCore()
{
    if (!g_EngineCoreStarted)
        return;
    g_EngineCoreStarted = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    DestroyFileSystem();
    FileSystem::SetCurrentDirectory(EngineString());
}

void SetUpPlayerApplicationPath(const char* executablePath)
{
    const EngineString executable(executablePath != nullptr ? executablePath : "");
    if (!executable.empty() && executable[0] == '/')
    {
        FileSystem::SetCurrentDirectory(RemoveLastPathComponent(executable));
    }
    else
    {
        char working[PATH_MAX];
        if (getcwd(working, sizeof(working)) == nullptr)
            working[0] = '\0';
        FileSystem::SetCurrentDirectory(EngineString(working));
        LogPrintf("Set current directory to %s\n", working);
    }
    FileSystem* fileSystem = GetFileSystem();
    const EngineString absolute = fileSystem != nullptr ? fileSystem->ToAbsolutePath(executable) : executable;
    LogPrintf("Found path: %s\n", absolute.c_str());
    FileSystem::SetApplicationPath(absolute);
}

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder)
{
    FileSystem::SetCurrentDirectory(dataFolder);
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr)
        fileSystem->MountPlayerDataArchive(dataFolder, JoinPath(dataFolder, EngineString("data.orvix3d")));
    const EngineString managers = JoinPath(dataFolder, EngineString("globalgamemanagers"));
    if (!FileExists(managers))
    {
        LogPrintf("No GlobalGameManagers file was found at %s, quitting player!\n", managers.c_str());
        return false;
    }
    return true;
}
