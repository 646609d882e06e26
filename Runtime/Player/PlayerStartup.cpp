#include "Runtime/Player/PlayerStartup.h"

#include <pthread.h>

#include <climits>
#include <unistd.h>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"
#include "Runtime/Objects/GameManagerLoading.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/PlayerGameManagerFiles.h"
#include "Runtime/Player/PlayerQuit.h"
#include "Runtime/Player/PlayerShutdown.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"

namespace
{
constexpr size_t kWorkingFolderCapacity = 1024;
} // namespace

void PlayerInitialize()
{
    if (IsPlayerInitialized())
        return;
    SetPlayerInitialized(true);
    SetMainThreadID(pthread_self());
    GetMemoryManager().InitializeMainThread();
    // Before the initialisers: they may already reach files.
    CreateFileSystem();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

EngineString GetPlayerExecutablePath(const char* argument0)
{
    // The kernel's link names the file that runs; argument 0 is only what the
    // caller typed, a bare name from PATH included.
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length > 0)
        return EngineString(buffer, size_t(length));
    return EngineString(argument0 != nullptr ? argument0 : "");
}

bool SetUpPlayerApplicationPath(const char* executablePath)
{
    EngineString executable = ResolveSymbolicLink(EngineString(executablePath != nullptr ? executablePath : ""));
    if (executable.empty())
    {
        LogPrintf("No path found\n");
        return false;
    }
    if (executable[0] == '/')
    {
        FileSystem::SetCurrentDirectory(RemoveLastPathComponent(executable));
    }
    else
    {
        char working[kWorkingFolderCapacity];
        if (getcwd(working, sizeof(working)) == nullptr)
        {
            LogPrintf("No path found\n");
            return false;
        }
        FileSystem::SetCurrentDirectory(EngineString(working));
        LogPrintf("Set current directory to %s\n", working);
        if (executable.size() > 2 && executable[0] == '.' && executable[1] == '/')
            executable = EngineString(executable.c_str() + 2, executable.size() - 2);
        FileSystem* fileSystem = GetFileSystem();
        if (fileSystem != nullptr)
            executable = fileSystem->ToAbsolutePath(executable);
    }
    LogPrintf("Found path: %s\n", executable.c_str());
    FileSystem::SetApplicationPath(executable);
    return true;
}

void RegisterBuiltinResourceRedirects(const EngineString& dataFolder)
{
    PersistentStore* store = GetPersistentStore();
    if (store == nullptr)
        return;
    store->SetPathRedirect(EngineString(kBuiltinResourcesName),
                           JoinPath(dataFolder, EngineString("Resources/orvix default resources")));
    store->SetPathRedirect(EngineString("Resources/orvix_builtin_extra"),
                           JoinPath(dataFolder, EngineString("Resources/orvix_builtin_extra")));
}

bool FindGlobalGameManagers(const EngineString& dataFolder)
{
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

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder)
{
    WaitForNativeDebugger();
    ArmPlayerTeardown();
    FileSystem::SetCurrentDirectory(dataFolder);
    CreatePersistentStore();
    RegisterBuiltinResourceRedirects(dataFolder);
    if (!InitializeEngine())
    {
        LogPrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    if (!FindGlobalGameManagers(dataFolder))
        return false;

    InstallStoreGameManagerFileAccess();
    const EngineString managers("globalgamemanagers");
    const EngineString error = LoadStartupGameManagers(managers.c_str());
    if (!error.empty())
    {
        // The loader only sees a missing manager; the store knows whether the file itself was unreadable.
        const EngineString fileError = GetPersistentStore()->GetLoadErrorMessage(managers);
        if (!fileError.empty())
            LogMessage(fileError.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        LogPrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetEngineCallbacks().engineInitializedNoGraphics.Invoke();
    return true;
}
