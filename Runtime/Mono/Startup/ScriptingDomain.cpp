#include "Runtime/Mono/Startup/ScriptingDomain.h"

#include <atomic>

#include <signal.h>
#include <sys/stat.h>

#include <cstring>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/DebugBindings.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ObjectApi/ScriptingObjectApi.h"
#include "Runtime/Mono/Profiling/ManagedCallProfiler.h"
#include "Runtime/Mono/ScriptableObjects/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Mono/Startup/CrashSignals.h"
#include "Runtime/Mono/Startup/ManagedRuntimeSeams.h"
#include "Runtime/Mono/Startup/RuntimeLibraryFallback.h"
#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"

namespace
{
// Main-thread state of start-up; the runtime's loader threads only read it.
dynamic_array<EngineString>* g_SearchPaths = nullptr;
char* g_FallbackPluginFolder = nullptr;
int32_t* g_RuntimeMarker = nullptr;
int32_t g_ClassUserDataOffset = -1;

bool IsFolder(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The native libraries of the runtime lie in "Mono/x86_64" of the data
// folder, or in "Mono" itself.
EngineString RuntimeNativeLibraryFolder(const EngineString& dataFolder)
{
    const EngineString mono = JoinPath(dataFolder, EngineString("Mono"));
    const EngineString architecture = JoinPath(mono, EngineString("x86_64"));
    return IsFolder(architecture.c_str()) ? architecture : mono;
}

char* CopyText(const EngineString& text)
{
    char* copy = static_cast<char*>(AllocateMemory(text.size() + 1, 16, kMemMono));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void RestoreDefaultSignal(int signalNumber)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

void FreeSearchPaths()
{
    if (g_SearchPaths == nullptr)
        return;
    DeleteLabelled(g_SearchPaths, kMemMono);
    g_SearchPaths = nullptr;
}
} // namespace

bool InitializeScriptingDomain(const EngineStringVector& searchFolders, const EngineString& configFolder,
                               const EngineString& dataDirectory, int argc, char** argv)
{
    MonoApiTable& mono = GetMonoApi();
    mono.mono_set_find_plugin_callback(&FindPluginForRuntime);

    // The data directory is the data folder's "Managed" folder.
    if (g_FallbackPluginFolder != nullptr)
        FreeMemory(g_FallbackPluginFolder, kMemMono);
    g_FallbackPluginFolder = CopyText(RuntimeNativeLibraryFolder(RemoveLastPathComponent(dataDirectory)));
    mono.mono_dl_fallback_register(&FallbackLoadLibrary, &FallbackLoadSymbol, &FallbackCloseLibrary, nullptr);
    g_ClassUserDataOffset = mono.mono_class_get_userdata_offset();

    if (g_RuntimeMarker == nullptr)
        g_RuntimeMarker = static_cast<int32_t*>(AllocateMemory(sizeof(int32_t), 16, kMemMono));
    FreeSearchPaths();
    g_SearchPaths = new (kMemMono, 16, "", __LINE__) dynamic_array<EngineString>(kMemMono);

    const EngineString overrideFolder = GetCommandLineOptionValue(EngineString("overrideMonoSearchPath"));
    if (!overrideFolder.empty() && IsFolder(overrideFolder.c_str()))
    {
        EngineStringVector folders;
        folders.push_back(overrideFolder);
        folders.insert(folders.end(), searchFolders.begin(), searchFolders.end());
        SetScriptingSearchPaths(folders, configFolder);
    }
    else
    {
        SetScriptingSearchPaths(searchFolders, configFolder);
    }

    InstallCrashSignalHandlers();
    mono.mono_set_defaults(0, mono.mono_parse_default_optimizations(nullptr));
    char emptyArgument[1] = {'\0'};
    char* emptyArguments[2] = {emptyArgument, nullptr};
    if (argv == nullptr)
        mono.mono_orvix_runtime_set_main_args(1, emptyArguments);
    else
        mono.mono_orvix_runtime_set_main_args(argc, argv);
    mono.mono_orvix_set_data_dir(dataDirectory.c_str());

    const char* runtimeVersion = GetScriptingRuntimeVersion() == kScriptingRuntimeLatest ? "v4.0.30319" : "v2.0.50727";
    MonoDomain* domain = mono.mono_jit_init_version("Orvix Root Domain", runtimeVersion);
    if (domain == nullptr)
        return false;
    mono.mono_config_parse(nullptr);
    mono.mono_thread_set_main(mono.mono_thread_current());
    EngineString configFile = GetApplicationPath();
    configFile += ".config";
    mono.mono_orvix_domain_set_config(domain, GetApplicationFolder().c_str(), configFile.c_str());
    mono.mono_orvix_set_embeddinghostname("Orvix");
    mono.mono_runtime_unhandled_exception_policy_set(0);

    InstallManagedRuntimeSeams();
    RegisterCoreInternalCalls();
    RegisterScriptableObjectBindings();
    RegisterScriptingObjectApiBindings();
    RegisterDebugBindings();
    CreateManagedCallProfiler();
    return true;
}

void SetScriptingSearchPaths(const EngineStringVector& folders, const EngineString& configFolder)
{
    for (size_t i = 0; i < folders.size(); ++i)
        LogPrintf("Mono path[%d] = '%s'\n", int(i), folders[i].c_str());
    LogPrintf("Mono config path = '%s'\n", configFolder.c_str());
    MonoApiTable& mono = GetMonoApi();
    mono.mono_set_dirs(folders.empty() ? "" : folders[0].c_str(), configFolder.c_str());

    // Each folder followed by a NUL, then the empty entry that ends the list.
    EngineString joined(kMemMono);
    for (const EngineString& folder : folders)
    {
        joined.append(folder);
        joined.append("", 1);
    }
    joined.append("", 1);
    mono.mono_set_assemblies_path_null_separated(joined.c_str());

    if (g_SearchPaths == nullptr)
        g_SearchPaths = new (kMemMono, 16, "", __LINE__) dynamic_array<EngineString>(kMemMono);
    if (g_SearchPaths == nullptr)
        return;
    g_SearchPaths->clear();
    for (const EngineString& folder : folders)
        g_SearchPaths->push_back(folder);
}

const dynamic_array<EngineString>* GetScriptingSearchPaths()
{
    return g_SearchPaths;
}

bool IsScriptingRuntimeInitialized()
{
    return g_RuntimeMarker != nullptr;
}

const char* GetFallbackPluginFolder()
{
    return g_FallbackPluginFolder;
}

void ConfigureScriptingSecurity()
{
    MonoApiTable& mono = GetMonoApi();
    mono.mono_security_set_core_clr_platform_callback(&IsPlatformAssemblyPath);
    mono.mono_security_set_mode(0);
    mono.mono_verifier_set_mode(0);
    mono.mono_orvix_socket_security_enabled_set(0);
}

int IsPlatformAssemblyPath(const char* imagePath)
{
    EngineString path;
    for (const char* c = imagePath != nullptr ? imagePath : ""; *c != '\0'; ++c)
        path += *c == '\\' ? '/' : *c;
    return IsInScriptingSearchPaths(RemoveLastPathComponent(path)) ? 1 : 0;
}

bool IsInScriptingSearchPaths(const EngineString& folder)
{
    struct stat target;
    if (stat(folder.c_str(), &target) != 0 || g_SearchPaths == nullptr)
        return false;
    for (size_t i = 0; i < g_SearchPaths->size(); ++i)
    {
        struct stat candidate;
        if (stat((*g_SearchPaths)[i].c_str(), &candidate) == 0 && candidate.st_ino == target.st_ino &&
            candidate.st_dev == target.st_dev)
            return true;
    }
    return false;
}

namespace
{
std::atomic<NativePluginFinder> g_NativePluginFinder{nullptr};
} // namespace

void SetNativePluginFinder(NativePluginFinder finder)
{
    g_NativePluginFinder.store(finder, std::memory_order_release);
}

const char* FindPluginForRuntime(const char* name)
{
    const NativePluginFinder finder = g_NativePluginFinder.load(std::memory_order_acquire);
    if (finder == nullptr || name == nullptr || name[0] == '\0')
        return nullptr;
    // The runtime may look up libraries from any thread that loads one.
    thread_local EngineString t_Found;
    const EngineString requested(name);
    t_Found = finder(requested);
    // A name the loader could not resolve comes back unchanged.
    if (t_Found.empty() || t_Found == requested)
        return nullptr;
    return t_Found.c_str();
}

void CleanupScriptingRuntime()
{
    MonoApiTable& mono = GetMonoApi();
    // A runtime that never made its root domain has nothing to shut down.
    MonoDomain* root = mono.mono_get_root_domain != nullptr ? mono.mono_get_root_domain() : nullptr;
    if (root != nullptr)
        mono.mono_orvix_jit_cleanup(root);
    RestoreDefaultSignal(SIGSEGV);
    RestoreDefaultSignal(SIGABRT);
    FreeSearchPaths();
    if (g_RuntimeMarker != nullptr)
    {
        FreeMemory(g_RuntimeMarker, kMemMono);
        g_RuntimeMarker = nullptr;
    }
    if (g_FallbackPluginFolder != nullptr)
    {
        FreeMemory(g_FallbackPluginFolder, kMemMono);
        g_FallbackPluginFolder = nullptr;
    }
    DestroyManagedCallProfiler();
    UninstallManagedRuntimeSeams();
}
