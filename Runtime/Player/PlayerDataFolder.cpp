#include "Runtime/Player/PlayerDataFolder.h"

#include <unistd.h>

#include <cstdlib>

#include "Platform/Linux/LaunchApplication.h"
#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Runtime/Threading/Thread.h"

namespace
{
// Main thread only: filled on the first call, released by the clean-up.
struct DataFolderCache
{
    bool computed = false;
    EngineString folder;
};

DataFolderCache& Cache()
{
    static DataFolderCache cache;
    return cache;
}

bool IsValidDataFolder(const EngineString& folder)
{
    return FileExists(JoinPath(folder, EngineString("globalgamemanagers"))) ||
           FileExists(JoinPath(folder, EngineString("data.orvix3d")));
}

EngineString FindDataFolder()
{
    const EngineString executable = FileSystem::GetApplicationPath();
    const EngineString executableFolder = RemoveLastPathComponent(executable);
    EngineString beside = RemovePathExtension(executable);
    beside += "_Data";
    const EngineString candidates[] = {beside, JoinPath(executableFolder, EngineString("DataSource")),
                                       JoinPath(executableFolder, EngineString("Data"))};
    for (const EngineString& candidate : candidates)
        if (IsValidDataFolder(candidate))
            return candidate;
    return EngineString();
}

// The file system sits below the player: it learns the data folder from here.
void InstallPlayerDataFolder(void*)
{
    SetPlayerDataFolderFunction(&GetPlayerDataFolder);
}

void ReleaseDataFolder(void*)
{
    DataFolderCache& cache = Cache();
    cache.folder = EngineString();
    cache.computed = false;
}

RegisterRuntimeInitializeAndCleanup g_RegisterPlayerDataFolder(&InstallPlayerDataFolder, &ReleaseDataFolder, 0,
                                                               nullptr);

const BootConfigParameter<bool> g_WaitForNativeDebugger("wait-for-native-debugger", false);
const BootConfigParameter<bool> g_WaitForManagedDebugger("wait-for-managed-debugger", false);

struct DebuggerWait
{
    const BootConfigParameter<bool>& bootOption;
    const char* message;
    bool done;
};

DebuggerWait g_NativeWait = {g_WaitForNativeDebugger, "You can attach a native debugger now if you want", false};
DebuggerWait g_ManagedWait = {g_WaitForManagedDebugger, "You can attach a managed debugger now if you want", false};

bool ShouldWait(const DebuggerWait& wait)
{
    if (std::getenv("ORVIX_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr)
        return true;
    return wait.bootOption.Get();
}

void* ShowDebuggerMessage(void* userData)
{
    const DebuggerWait* wait = static_cast<const DebuggerWait*>(userData);
    EngineStringVector arguments;
    arguments.push_back(EngineString("--info"));
    arguments.push_back(EngineString("--title=Debug"));
    arguments.push_back(PrintfToString("--text=%s", wait->message));
    LaunchApplication(EngineString("zenity"), arguments, false, true);
    return nullptr;
}

// The native wait stops the player at once; the managed one polls the
// dialog's thread.
void RunDebuggerWait(DebuggerWait& wait, bool poll)
{
    if (wait.done)
        return;
    if (ShouldWait(wait))
    {
        Thread dialog;
        dialog.SetName("Debugger wait");
        dialog.Start(&ShowDebuggerMessage, &wait);
        if (poll)
        {
            while (dialog.IsRunning())
                usleep(100000);
        }
        dialog.Join(false);
    }
    wait.done = true;
}
} // namespace

EngineString GetPlayerDataFolder()
{
    DataFolderCache& cache = Cache();
    if (!cache.computed)
    {
        cache.folder = FindDataFolder();
        cache.computed = true;
    }
    return cache.folder;
}

EngineString GetMonoFolder()
{
    const EngineString mono = JoinPath(GetPlayerDataFolder(), EngineString("Mono"));
    const EngineString architecture = JoinPath(mono, EngineString("x86_64"));
    return DirectoryExists(architecture) ? architecture : mono;
}

void WaitForNativeDebugger()
{
    RunDebuggerWait(g_NativeWait, false);
}

void WaitForManagedDebugger()
{
    RunDebuggerWait(g_ManagedWait, true);
}
