#include "Runtime/Mono/MonoManager/MonoManager.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/MonoManager/CoreManagedClassTable.h"
#include "Runtime/Mono/MonoManager/ManagedCallEntry.h"
#include "Runtime/Mono/MonoManager/ManagedLookup.h"
#include "Runtime/Mono/Profiling/ManagedCallProfiler.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/ElapsedWallClock.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_MonoManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_MonoScriptNameType = ORVIX_UNREGISTERED_TYPE_RECORD;

constexpr int32_t kMonoManagerVersion = 3;
constexpr int32_t kFolderNotSearched = -2;
constexpr int32_t kFolderManaged = -1;
const char kManagedFolder[] = "Managed";

// New slots take the value; existing ones keep theirs.
template<class T> bool GrowFilled(dynamic_array<T>& array, size_t count, T value)
{
    const size_t old = array.size();
    if (count <= old)
        return true;
    if (!array.resize_uninitialized(count))
        return false;
    for (size_t i = old; i < count; ++i)
        array[i] = value;
    return true;
}

// A load failure names the assembly's manager and goes without a stack trace.
constexpr LogModeFlags kAssemblyLoadErrorMode = 0x44;

// Held directly, or through a handle whose target is still alive.
bool HasManagedWrapper(const Object& object)
{
    const ManagedHandle& handle = object.GetManagedHandle();
    if (handle.mode == kManagedHandleStrong)
        return handle.target != nullptr;
    return handle.handle != -1 && GetManagedHandleTarget(handle.handle) != nullptr;
}

void LogManagerError(const char* message, int32_t line, LogModeFlags mode, InstanceID context)
{
    LogMessage(message, 0, "Runtime/Mono/MonoManager", line, mode, context, 0, 0);
}
} // namespace

const TypeRecord* MonoScriptReferenceClass::GetClassType()
{
    s_MonoScriptNameType.className = "MonoScript";
    return &s_MonoScriptNameType;
}

AssemblyLoadMask::AssemblyLoadMask(int32_t bitCount) : m_BitCount(bitCount > 0 ? bitCount : 0)
{
    const size_t words = (static_cast<size_t>(m_BitCount) + 31) / 32;
    if (!GrowFilled(m_Words, words, 0u))
        m_BitCount = 0;
}

bool AssemblyLoadMask::Test(int32_t bit) const
{
    return bit >= 0 && bit < m_BitCount && (m_Words[static_cast<size_t>(bit) / 32] >> (bit % 32) & 1u) != 0;
}

void AssemblyLoadMask::Set(int32_t bit, bool value)
{
    if (bit < 0 || bit >= m_BitCount)
        return;
    uint32_t& word = m_Words[static_cast<size_t>(bit) / 32];
    const uint32_t flag = 1u << (bit % 32);
    word = value ? (word | flag) : (word & ~flag);
}

bool AssemblyLoadMask::Any() const
{
    for (uint32_t word : m_Words)
    {
        if (word != 0)
            return true;
    }
    return false;
}

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode) : MonoManagerBase(label, mode)
{
}

MonoManager::~MonoManager()
{
    RunClassCacheClearCallbacks();
}

const TypeRecord* MonoManager::GetType() const
{
    return &s_MonoManagerType;
}

const TypeRecord* MonoManager::GetClassType()
{
    return &s_MonoManagerType;
}

template<class Visitor> void MonoManager::Transfer(Visitor& transfer)
{
    Object::Transfer(transfer);
    transfer.SetVersion(kMonoManagerVersion);
    transfer.TransferContainer(m_Scripts, "m_Scripts", "set");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
}

void MonoManager::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}
void MonoManager::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}
void MonoManager::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}
void MonoManager::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Transfer(transfer);
}
void MonoManager::VirtualTransfer(SafeReadTransfer& transfer)
{
    Transfer(transfer);
}

MonoImage* MonoManager::GetLoadedImage(int32_t assembly) const
{
    if (assembly < 0 || static_cast<size_t>(assembly) >= m_LoadedImages.size())
        return nullptr;
    return m_LoadedImages[static_cast<size_t>(assembly)];
}

int32_t MonoManager::GetAssemblyKind(int32_t assembly) const
{
    if (assembly < 0 || static_cast<size_t>(assembly) >= m_AssemblyTypes.size())
        return 2;
    return m_AssemblyTypes[static_cast<size_t>(assembly)];
}

EngineString MonoManager::GetAssemblyName(int32_t assembly) const
{
    if (GetLoadedImage(assembly) == nullptr || assembly >= GetAssemblyCount())
        return EngineString();
    return m_AssemblyNames[static_cast<size_t>(assembly)];
}

bool MonoManager::AssemblyFileExists(int32_t assembly, int32_t folder) const
{
    if (assembly < 0 || assembly >= GetAssemblyCount())
        return false;
    const EngineString& name = m_AssemblyNames[static_cast<size_t>(assembly)];
    const dynamic_array<EngineString>* folders = GetScriptingSearchPaths();
    if (folder >= 0)
    {
        if (folders == nullptr || static_cast<size_t>(folder) >= folders->size())
            return false;
        return FileExists(JoinPath((*folders)[static_cast<size_t>(folder)], name));
    }
    return FileExists(JoinPath(EngineString(kManagedFolder), name));
}

bool MonoManager::LocateAssembly(int32_t assembly)
{
    if (assembly < 0 || assembly >= GetAssemblyCount())
        return false;
    if (m_SearchPathOverride == -1)
        m_SearchPathOverride = GetCommandLineOptionValue(EngineString("overrideMonoSearchPath")).empty() ? 0 : 1;
    if (m_SearchPathOverride == 0)
        return AssemblyFileExists(assembly, kFolderManaged);
    if (static_cast<size_t>(assembly) >= m_AssemblySearchFolder.size() &&
        !GrowFilled(m_AssemblySearchFolder, static_cast<size_t>(assembly) + 1, kFolderNotSearched))
        return false;
    int32_t& remembered = m_AssemblySearchFolder[static_cast<size_t>(assembly)];
    if (remembered != kFolderNotSearched)
        return AssemblyFileExists(assembly, remembered);
    const dynamic_array<EngineString>* folders = GetScriptingSearchPaths();
    const int32_t folderCount = folders != nullptr ? static_cast<int32_t>(folders->size()) : 0;
    for (int32_t folder = 0; folder < folderCount; ++folder)
    {
        if (AssemblyFileExists(assembly, folder))
        {
            remembered = folder;
            LogPrintf("Found Assembly:%s\n", GetAssemblyPath(assembly).c_str());
            return true;
        }
    }
    remembered = kFolderManaged;
    return false;
}

EngineString MonoManager::GetAssemblyPath(int32_t assembly) const
{
    if (assembly < 0 || assembly >= GetAssemblyCount())
        return EngineString();
    const EngineString& name = m_AssemblyNames[static_cast<size_t>(assembly)];
    const dynamic_array<EngineString>* folders = GetScriptingSearchPaths();
    if (m_SearchPathOverride == 1 && static_cast<size_t>(assembly) < m_AssemblySearchFolder.size())
    {
        const int32_t folder = m_AssemblySearchFolder[static_cast<size_t>(assembly)];
        if (folder >= 0 && folders != nullptr && static_cast<size_t>(folder) < folders->size())
            return JoinPath((*folders)[static_cast<size_t>(folder)], name);
    }
    return JoinPath(EngineString(kManagedFolder), name);
}

AssemblyLoadMask MonoManager::GetAvailableAssemblyMask()
{
    AssemblyLoadMask mask(GetAssemblyCount());
    for (int32_t assembly = 0; assembly < mask.BitCount(); ++assembly)
    {
        if (assembly != kNeverLoadedAssembly)
            mask.Set(assembly, LocateAssembly(assembly));
    }
    return mask;
}

bool MonoManager::LoadAssemblies(const AssemblyLoadMask& mask)
{
    if (m_AssemblyNames.empty() || !mask.Any())
        return false;
    MonoApiTable& mono = GetMonoApi();
    bool failed = false;
    bool loadedEngineAssembly = false;
    for (int32_t n = 0; n < GetAssemblyCount() && n < mask.BitCount(); ++n)
    {
        if (static_cast<size_t>(n) >= m_LoadedImages.size() &&
            !GrowFilled<MonoImage*>(m_LoadedImages, static_cast<size_t>(n) + 1, nullptr))
            return true;
        MonoImage*& slot = m_LoadedImages[static_cast<size_t>(n)];
        if (!mask.Test(n))
        {
            slot = nullptr;
            continue;
        }
        if (n <= kNeverLoadedAssembly)
        {
            if (slot != nullptr)
                continue;
            loadedEngineAssembly = true;
        }
        const EngineString path = GetAssemblyPath(n);
        slot = nullptr;
        const EngineString resolved = ResolvePath(path);
        MonoAssembly* assembly = nullptr;
        {
            EngineString bytes(kMemTempAlloc);
            if (ReadFileToString(bytes, resolved))
            {
                int status = 0;
                MonoImage* image = mono.mono_image_open_from_data_with_name(
                    bytes.GetMutableData(), static_cast<uint32_t>(bytes.size()), 1, &status, 0, resolved.c_str());
                if (status != 0 || image == nullptr)
                {
                    LogPrintf("Failed loading assembly %s\n", path.c_str());
                }
                else
                {
                    assembly = mono.mono_assembly_load_from_full(image, resolved.c_str(), &status, 0);
                    if (status != 0 || assembly == nullptr)
                    {
                        assembly = nullptr;
                        LogPrintf("Failed loading assembly '%s'\n", path.c_str());
                    }
                    // The assembly holds its own reference to the image.
                    mono.mono_image_close(image);
                }
            }
        }
        if (assembly != nullptr)
            slot = mono.mono_assembly_get_image(assembly);
        // Ahead-of-time builds may lack assemblies on purpose: only the print stays.
        if (slot == nullptr && !BootConfigValueIs("mono-codegen", "aotgen"))
        {
            EngineString message("Loading script assembly \"");
            message += path;
            message += "\" failed!";
            LogManagerError(message.c_str(), 964, kAssemblyLoadErrorMode, GetInstanceID());
            failed = true;
        }
    }
    if (loadedEngineAssembly)
        InvokeClassLibraryInitializer();
    return failed;
}

void MonoManager::InvokeClassLibraryInitializer()
{
    ManagedCall call;
    call.InitForStaticMethod("OrvixEngine.dll", "OrvixEngine", "ClassLibraryInitializer", "Init");
    call.Invoke();
}

void MonoManager::ReleaseManagedObjects(AssemblyReloadRecord& record)
{
    // A script component's managed instance is its wrapper.
    const TypeRecord* behaviourType = FindTypeByName("MonoBehaviour", 0);
    if (behaviourType != nullptr)
    {
        dynamic_array<Object*> behaviours(kMemTempAlloc);
        FindObjectsOfType(behaviourType, behaviours, false);
        for (Object* behaviour : behaviours)
            record.instanceIDs.push_back(behaviour->GetInstanceID());
        for (InstanceID id : record.instanceIDs)
        {
            Object* behaviour = LoadObjectByInstanceID(id);
            if (behaviour != nullptr)
                behaviour->SetManagedWrapper(nullptr);
        }
    }
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), objects, false);
    for (Object* object : objects)
    {
        if (HasManagedWrapper(*object))
            object->SetManagedWrapper(nullptr);
    }
}

AssemblyReloadResult MonoManager::BeginReloadAssembly(AssemblyReloadRecord& record)
{
    LogPrintf("Begin MonoManager ReloadAssembly\n");
    InstallAssemblySlotServices();
    InstallEngineTypeClassQuery();
    // No object may be half loaded while wrappers go and assemblies load.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    record.startSeconds = ReadTimeOfDaySeconds();
    if (!m_LoadedImages.empty())
        LogManagerError("Reload Assembly may not be called multiple times in the player", 1165, kLogModeError, 0);
    ReleaseManagedObjects(record);
    for (MonoImage*& image : m_LoadedImages)
        image = nullptr;
    RunClassCacheClearCallbacks();
    ConfigureScriptingSecurity();
    if (ManagedCallProfiler* profiler = GetManagedCallProfiler())
        profiler->SetRuntimeEventMask();
    m_SearchPathOverride = -1;
    m_AssemblySearchFolder.clear();
    if (!GrowFilled(m_AssemblySearchFolder, m_AssemblyNames.size(), kFolderNotSearched))
        return kAssemblyReloadEngineFailed;

    AssemblyLoadMask engineMask(kFirstGameAssembly);
    for (int32_t n = 0; n < kNeverLoadedAssembly; ++n)
        engineMask.Set(n, LocateAssembly(n));
    const bool failed = LoadAssemblies(engineMask);
    MonoApiTable& mono = GetMonoApi();
    mono.mono_gc_collect(mono.mono_gc_max_generation());
    if (!failed)
        return kAssemblyReloadSucceeded;
    for (size_t n = 0; n < m_LoadedImages.size() && n < static_cast<size_t>(kFirstGameAssembly); ++n)
        m_LoadedImages[n] = nullptr;
    ClearManagedClassesByTypeIndex();
    GetStandardManagedClasses() = StandardManagedClasses();
    return kAssemblyReloadEngineFailed;
}

bool MonoManager::EndReloadAssembly(AssemblyReloadRecord& record, const AssemblyLoadMask& mask)
{
    const bool failed = LoadAssemblies(mask);
    StartSynchronizationContext();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.afterAssemblyReload.Invoke();
    const TypeRecord* behaviourType = FindTypeByName("MonoBehaviour", 0);
    const TypeRecord* scriptType = FindTypeByName("MonoScript", 0);
    dynamic_array<Object*> scripts(kMemTempAlloc);
    for (const TypeRecord* type : {behaviourType, scriptType})
    {
        if (type != nullptr)
            FindObjectsOfType(type, scripts, false);
    }
    if (!scripts.empty())
        LogManagerError("Instances of MonoBehaviour or MonoScript found during assembly reload.", 1499, kLogModeError,
                        0);
    callbacks.assemblyReloadCompleted.Invoke();
    const double seconds = ReadTimeOfDaySeconds() - record.startSeconds;
    LogPrintf("- Completed reload, in %6.3f seconds\n", seconds);
    return failed;
}

void MonoManager::AfterEngineAssembliesLoaded()
{
    RunClassCacheRefillCallbacks();
    if (GetCoreManagedClasses().stackTraceUtilitySetProjectFolder == nullptr)
        return;
    EngineString folder = GetCurrentDirectory();
    if (!folder.empty())
        folder += "/";
    CoreInvoker::StackTraceUtilitySetProjectFolder(folder);
}

void MonoManager::AwakeAfterLoad(int32_t)
{
    AssemblyReloadRecord record;
    if (BeginReloadAssembly(record) == kAssemblyReloadEngineFailed)
        return;
    AfterEngineAssembliesLoaded();
    RebuildManagedClassTables();
    AssemblyLoadMask mask = GetAvailableAssemblyMask();
    EndReloadAssembly(record, mask);
}

void StartSynchronizationContext()
{
    CoreInvoker::OrvixSynchronizationContextInitializeSynchronizationContext();
}

MonoClass* MonoManager::FindClass(const EngineString& className, const EngineString& nameSpace,
                                  const EngineString& assemblyFileName) const
{
    if (!IsScriptingRuntimeInitialized())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    MonoImage* image = nullptr;
    int32_t assembly = -1;
    if (assemblyFileName == "mscorlib.dll")
    {
        image = mono.mono_get_corlib();
    }
    else
    {
        for (int32_t n = 0; n < GetAssemblyCount(); ++n)
        {
            if (m_AssemblyNames[static_cast<size_t>(n)] == assemblyFileName)
            {
                assembly = n;
                break;
            }
        }
        if (assembly >= 0)
        {
            image = GetLoadedImage(assembly);
        }
        else
        {
            EngineString name = assemblyFileName;
            if (GetPathExtension(name) == "dll")
                name = RemovePathExtension(name);
            MonoAssemblyName* parsed = nullptr;
            if (mono.mono_assembly_name_parse(name.c_str(), &parsed) != 0 && parsed != nullptr)
            {
                MonoAssembly* loaded = mono.mono_assembly_loaded(parsed);
                image = loaded != nullptr ? mono.mono_assembly_get_image(loaded) : nullptr;
            }
        }
    }
    if (image == nullptr)
        return nullptr;
    MonoClass* found = mono.mono_class_from_name(image, nameSpace.c_str(), className.c_str());
    if (found != nullptr || assembly != 0)
        return found;
    for (int32_t n = 1; n <= kLastModuleAssembly; ++n)
    {
        MonoImage* module = GetLoadedImage(n);
        if (module == nullptr)
            continue;
        found = mono.mono_class_from_name(module, nameSpace.c_str(), className.c_str());
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

int32_t MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    if (image == nullptr)
        return -1;
    for (size_t n = 0; n < m_LoadedImages.size(); ++n)
    {
        if (m_LoadedImages[n] == image)
            return static_cast<int32_t>(n);
    }
    return -1;
}

MonoClass* MonoManager::GetEngineClass(const char* className, bool quiet) const
{
    return GetEngineClass(className, "OrvixEngine", quiet);
}

MonoClass* MonoManager::GetEngineClass(const char* className, const char* nameSpace, bool quiet) const
{
    MonoImage* engine = GetLoadedImage(0);
    MonoClass* found = engine != nullptr && IsScriptingRuntimeInitialized()
                           ? GetMonoApi().mono_class_from_name(engine, nameSpace, className)
                           : nullptr;
    if (found == nullptr && !quiet)
    {
        char message[512];
        std::snprintf(message, sizeof message,
                      "Mono Class %s couldn't be found! This might lead to random crashes later on!", className);
        LogManagerError(message, __LINE__, kLogModeError, 0);
    }
    return found;
}

MonoClass* FindClassInLoadedImages(const char* nameSpace, const char* className)
{
    if (!IsScriptingRuntimeInitialized())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    if (MonoClass* found = mono.mono_class_from_name(mono.mono_get_corlib(), nameSpace, className))
        return found;
    const MonoManager* manager = GetMonoManager();
    const int32_t count = manager != nullptr ? manager->GetAssemblyCount() : 0;
    for (int32_t n = 0; n < count; ++n)
    {
        MonoImage* image = manager->GetLoadedImage(n);
        if (image == nullptr)
            continue;
        if (MonoClass* found = mono.mono_class_from_name(image, nameSpace, className))
            return found;
    }
    return nullptr;
}

MonoMethod* FindMethodInClassOrBases(MonoClass* klass, const char* methodName)
{
    return QueryManagedMethodByCount(klass, methodName, -1);
}

MonoMethod* FindMethodInLoadedAssemblies(const char* nameSpace, const char* className, const char* methodName)
{
    MonoClass* klass = FindClassInLoadedImages(nameSpace, className);
    return klass != nullptr ? FindMethodInClassOrBases(klass, methodName) : nullptr;
}

MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName)
{
    for (const char* nameSpace : {"OrvixEngine", "OrvixEditor", "OrvixEditorInternal"})
    {
        if (MonoClass* klass = FindClassInLoadedImages(nameSpace, className))
            return FindMethodInClassOrBases(klass, methodName);
    }
    return nullptr;
}

void BuildNestedClassName(MonoClass* klass, EngineString& text)
{
    if (klass == nullptr)
        return;
    MonoApiTable& mono = GetMonoApi();
    // Outermost first: collect the chain, then append it from its far end.
    MonoClass* chain[64];
    int depth = 0;
    for (MonoClass* outer = mono.mono_class_get_nesting_type(klass); outer != nullptr && depth < 64;
         outer = mono.mono_class_get_nesting_type(outer))
        chain[depth++] = outer;
    while (depth > 0)
    {
        text += mono.mono_class_get_name(chain[--depth]);
        text += "/";
    }
    const char* name = mono.mono_class_get_name(klass);
    if (name != nullptr && name[0] != '\0')
        text += name;
}

MonoManager* GetMonoManager()
{
    Object* manager = GetGameManagerByIndex(kMonoManager);
    if (manager == nullptr || !manager->IsDerivedFrom(MonoManager::GetClassType()))
        return nullptr;
    return static_cast<MonoManager*>(manager);
}

namespace
{
int32_t AssemblySlotCount()
{
    const MonoManager* manager = GetMonoManager();
    return manager != nullptr ? manager->GetAssemblyCount() : 0;
}

void AssemblySlot(int32_t index, const char*& name, int32_t& kind)
{
    const MonoManager* manager = GetMonoManager();
    if (manager == nullptr)
        return;
    name = manager->GetLoadedImage(index) != nullptr ? manager->m_AssemblyNames[static_cast<size_t>(index)].c_str() : "";
    kind = manager->GetAssemblyKind(index);
}

ScriptingObjectServiceCalls g_ServicesWithSlots = {};
} // namespace

void InstallAssemblySlotServices()
{
    // The runtime's start-up installed the other services; the manager adds
    // its answers to whatever set is in place.
    const ScriptingObjectServiceCalls* current = SetScriptingObjectServiceCalls(nullptr);
    if (current != nullptr && current != &g_ServicesWithSlots)
        g_ServicesWithSlots = *current;
    g_ServicesWithSlots.assemblySlotCount = &AssemblySlotCount;
    g_ServicesWithSlots.assemblySlot = &AssemblySlot;
    SetScriptingObjectServiceCalls(&g_ServicesWithSlots);
}

void RegisterMonoManagerClass()
{
    RegisterConcreteClass(s_MonoManagerType, "MonoManager", "Core", 116, GlobalGameManager::GetClassType(),
                          static_cast<int32_t>(sizeof(MonoManager)), &ProduceObjectOfClass<MonoManager>);
    // The table fills first in every refill: the call entry reads it.
    InstallCoreManagedClassTable();
    InstallManagedCallEntry();
}
