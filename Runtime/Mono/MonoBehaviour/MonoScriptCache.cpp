#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
// The name the signature errors carry as their source file.
constexpr const char* kScriptCacheFile = "Runtime/Mono/MonoScriptCache";
constexpr LogModeFlags kScriptErrorMode = 0x804;

struct MethodSlot
{
    const char* name;
    ScriptMethodValidator validator;
};

MonoClass* AsMonoClass(ScriptingClass* klass)
{
    return reinterpret_cast<MonoClass*>(klass);
}

MonoClass* ClassOfType(MonoType* type)
{
    return type != nullptr ? ManagedClassFromMonoType(type) : nullptr;
}

bool IsSystemObject(MonoClass* klass)
{
    MonoClass* objectClass = AsMonoClass(GetStandardManagedClasses().objectClass);
    if (objectClass != nullptr)
        return klass == objectClass;
    return klass != nullptr && std::strcmp(GetManagedClassName(klass), "Object") == 0 &&
           std::strcmp(GetManagedClassNamespace(klass), "System") == 0;
}

const char* ClassNameOrEmpty(MonoClass* klass)
{
    return klass != nullptr ? GetManagedClassName(klass) : "";
}

int32_t ScriptIDOf(const Object* script)
{
    return script != nullptr ? script->GetInstanceID() : 0;
}

int32_t ManagerID()
{
    const Object* manager = MonoManagerInstanceOrNull();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

void LogScriptError(const EngineString& text, const Object* script)
{
    LogMessage(text.c_str(), 0, kScriptCacheFile, __LINE__, kScriptErrorMode, ScriptIDOf(script), ManagerID(), 0);
}

MonoMethod* ValidateOnRenderImage(MonoMethod* method, MonoClass* klass, const Object* script)
{
    MonoClass* renderTexture = AsMonoClass(GetCoreManagedClasses().renderTexture);
    return CheckMethodParameters2(method, klass, renderTexture, renderTexture, script) ? method : nullptr;
}

MonoMethod* ValidateOnSerializeNetworkView(MonoMethod* method, MonoClass* klass, const Object* script)
{
    const CoreManagedClasses& core = GetCoreManagedClasses();
    MonoClass* bitStream = AsMonoClass(core.bitStream);
    if (GetManagedMethodParamCount(method) == 1)
        return CheckMethodParameters1(method, klass, bitStream, script) ? method : nullptr;
    return CheckMethodParameters2(method, klass, bitStream, AsMonoClass(core.networkMessageInfo), script) ? method
                                                                                                          : nullptr;
}

MonoMethod* ValidateOnNetworkInstantiate(MonoMethod* method, MonoClass* klass, const Object* script)
{
    MonoClass* info = AsMonoClass(GetCoreManagedClasses().networkMessageInfo);
    return CheckMethodParameters1(method, klass, info, script) ? method : nullptr;
}

MonoMethod* ValidateOnAudioFilterRead(MonoMethod* method, MonoClass* klass, const Object* script)
{
    const StandardManagedClasses& standard = GetStandardManagedClasses();
    return CheckMethodParameters2(method, klass, AsMonoClass(standard.singleArrayClass),
                                  AsMonoClass(standard.int32Class), script)
               ? method
               : nullptr;
}

MethodSlot g_Slots[kScriptMethodSlotCapacity] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"__internalAwake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &ValidateOnRenderImage},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnSerializeNetworkView", &ValidateOnSerializeNetworkView},
    {"OnNetworkInstantiate", &ValidateOnNetworkInstantiate},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &ValidateOnAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
};

ScriptRPCMethodHook g_RPCHook = nullptr;

// The loading thread binds scripts while the main thread makes and releases
// records: every table change and every get-or-create runs under this lock
// (recursive: building a record may ask for the table again).
Mutex& TableLock()
{
    static Mutex lock;
    return lock;
}

struct TableEntry
{
    uint64_t key;
    MonoScriptCache* cache;
};

dynamic_array<TableEntry>& Table()
{
    static dynamic_array<TableEntry> table(kMemScriptManager);
    return table;
}

TableEntry* LowerBound(uint64_t key)
{
    dynamic_array<TableEntry>& table = Table();
    return std::lower_bound(table.begin(), table.end(), key,
                            [](const TableEntry& entry, uint64_t value) { return entry.key < value; });
}

// Set while no record is being freed (start-up and shut-down).
CommandCacheDestroyer g_CommandCacheDestroyer = nullptr;

void FreeCache(MonoScriptCache* cache)
{
    // The serialization commands belong to managed serialization.
    if (g_CommandCacheDestroyer != nullptr)
        g_CommandCacheDestroyer(cache->m_CommandCache);
    else
        FreeMemory(cache->m_CommandCache, kMemMono);
    cache->~MonoScriptCache();
    FreeMemory(cache, kMemScriptManager);
}

bool ReturnsEnumeratorClass(MonoMethod* method)
{
    MonoClass* returned = ClassOfType(GetManagedMethodReturnType(method));
    if (returned == nullptr)
        return false;
    MonoClass* enumerator = AsMonoClass(GetStandardManagedClasses().enumeratorClass);
    if (enumerator != nullptr)
        return returned == enumerator;
    return std::strcmp(GetManagedClassName(returned), "IEnumerator") == 0 &&
           std::strcmp(GetManagedClassNamespace(returned), "System.Collections") == 0;
}

// The class and its bases up to and including the engine's "Object".
void CollectHierarchyMethods(MonoClass* klass, dynamic_array<MonoMethod*>& methods)
{
    MonoClass* engineObject = AsMonoClass(GetCoreManagedClasses().objectClass);
    for (MonoClass* current = klass; current != nullptr; current = GetManagedClassParent(current))
    {
        ListManagedMethods(current, methods);
        if (current == engineObject)
            break;
    }
}

const char* RejectMessageParameter(const MessageDescriptor& message, MonoClass* parameter, EngineString& reason)
{
    const TypeRecord* type = message.parameterType;
    if (type == nullptr)
        return "The message may not have any parameters.\n";
    if (message.scriptParameterTypeName != nullptr)
    {
        MonoImage* engineImage = reinterpret_cast<MonoImage*>(GetStandardManagedClasses().engineModuleImage);
        MonoClass* named = engineImage != nullptr
                               ? FindManagedClassInImage(engineImage, "OrvixEngine", message.scriptParameterTypeName)
                               : nullptr;
        if (named != nullptr && named == parameter)
            return nullptr;
    }
    if (IsSystemObject(parameter))
        return nullptr;
    if (type->size == 0)
    {
        // The value types messages pass ("int", "Collision", ...) map to one
        // managed class each.
        if (parameter != nullptr && AsMonoClass(GetManagedClassOfEngineType(type)) == parameter)
            return nullptr;
        if (std::strcmp(type->className, "MonoObject") == 0)
            return nullptr;
    }
    else
    {
        // The method may take a base class of what is sent.
        MonoClass* sent = AsMonoClass(GetManagedClassOfEngineType(type));
        MonoClass* engineObject = AsMonoClass(GetCoreManagedClasses().objectClass);
        if (sent != nullptr && parameter != nullptr && IsManagedSubclassOf(parameter, engineObject) &&
            IsManagedSubclassOf(sent, parameter))
            return nullptr;
    }
    reason = PrintfToString("This message parameter has to be of type: %s\n", type->className);
    return reason.c_str();
}

void BuildMethodTable(MonoScriptCache& cache, const Object* script)
{
    MonoClass* klass = cache.m_Class;
    const MessageList* messages = GetMessageList();
    const size_t messageCount = messages != nullptr ? messages->size() : 0;
    if (!cache.m_Methods.resize_uninitialized(kScriptMethodFixedCount + messageCount, true))
        return;
    std::fill(cache.m_Methods.begin(), cache.m_Methods.end(), nullptr);

    dynamic_array<MonoMethod*> collected(kMemTempAlloc);
    CollectHierarchyMethods(klass, collected);
    // Walked from the farthest base's last method to the class's first, so
    // the most derived class wins and, within it, its first method.
    std::map<std::string_view, MonoMethod*> byName;
    for (size_t i = collected.size(); i-- > 0;)
    {
        MonoMethod* method = collected[i];
        if (method == nullptr || !IsManagedInstanceMethod(method))
            continue;
        byName[GetManagedMethodName(method)] = method;
    }
    auto find = [&byName](const char* name) -> MonoMethod* {
        auto found = byName.find(name);
        return found != byName.end() ? found->second : nullptr;
    };

    const char* className = GetManagedClassName(klass);
    for (int32_t index = 0; index < kScriptMethodFixedCount; ++index)
    {
        const MethodSlot& slot = g_Slots[index];
        if (slot.name == nullptr)
            continue;
        MonoMethod* method = find(slot.name);
        if (method == nullptr)
            continue;
        if (slot.validator != nullptr)
        {
            cache.m_Methods[index] = slot.validator(method, klass, script);
            continue;
        }
        if (GetManagedMethodParamCount(method) != 0)
        {
            LogScriptError(PrintfToString("Script error (%s): %s() can not take parameters.", className, slot.name),
                           script);
            continue;
        }
        if (ReturnsEnumeratorClass(method))
        {
            if (index == kScriptStart || index == kScriptMain)
                continue;
            if (index != kScriptStartCoroutine && index != kScriptMainCoroutine)
            {
                LogScriptError(
                    PrintfToString("Script error (%s): %s() can not be a coroutine.", className, slot.name), script);
                continue;
            }
        }
        cache.m_Methods[index] = method;
    }

    for (size_t k = 0; k < messageCount; ++k)
    {
        const MessageDescriptor* message = (*messages)[k];
        if (message == nullptr || (message->options & kMessageToScripts) == 0 || message->messageIndex < 0)
            continue;
        MonoMethod* method = find(message->name);
        if (method == nullptr)
            continue;
        if (std::strcmp(message->name, "OnLevelWasLoaded") == 0)
        {
            EngineString notice = PrintfToString(
                "%s was found on %s\n%s", message->name, className,
                "This message has been deprecated and will be removed in a later version of Orvix.\nAdd a delegate "
                "to SceneManager.sceneLoaded instead to get notifications after scene loading has completed");
            LogMessage(notice.c_str(), 0, "", __LINE__, kLogModeScriptWarning, ScriptIDOf(script), 0, 0);
        }
        const int32_t parameters = GetManagedMethodParamCount(method);
        const char* reason = nullptr;
        EngineString formatted(kMemString);
        if (parameters == 1)
            reason = RejectMessageParameter(*message, ClassOfType(GetManagedMethodParamType(method, 0)), formatted);
        else if (parameters >= 2)
            reason = "The message must have 0 or 1 parameters.\n";
        if (reason != nullptr)
        {
            LogScriptError(
                PrintfToString("Script error: %s\n%sThe message will be ignored.", message->name, reason), script);
            continue;
        }
        const size_t slot = kScriptMethodFixedCount + static_cast<size_t>(message->messageIndex);
        if (slot < cache.m_Methods.size())
            cache.m_Methods[slot] = method;
    }
}

void ReportRPCMethods(MonoClass* klass)
{
    MonoClass* rpc = AsMonoClass(GetCoreManagedClasses().rpc);
    if (g_RPCHook == nullptr || rpc == nullptr)
        return;
    dynamic_array<MonoMethod*> methods(kMemTempAlloc);
    CollectHierarchyMethods(klass, methods);
    for (MonoMethod* method : methods)
    {
        if (method != nullptr && IsManagedInstanceMethod(method) && ManagedMethodHasAttribute(method, rpc))
            g_RPCHook(GetManagedMethodName(method));
    }
}
} // namespace

void MonoScriptCache::Retain(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    // Relaxed: a new reference is taken from one already held.
    cache->m_RefCount.fetch_add(1, std::memory_order_relaxed);
    AddScriptCache(cache);
}

void SetCommandCacheDestroyer(CommandCacheDestroyer destroyer)
{
    g_CommandCacheDestroyer = destroyer;
}

void MonoScriptCache::Release(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    Mutex::AutoLock lock(TableLock());
    // Acq_rel: the thread that frees the record sees every write made under
    // the other references.
    const int32_t left = cache->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left != 0)
    {
        DropScriptCache(cache->m_Key);
        return;
    }
    FreeCache(cache);
}

int32_t MonoScriptCache::GetRefCount(const MonoScriptCache* cache)
{
    return cache != nullptr ? cache->m_RefCount.load(std::memory_order_acquire) : 0;
}

MonoScriptCache* FindScriptCache(uint64_t key)
{
    Mutex::AutoLock lock(TableLock());
    TableEntry* entry = LowerBound(key);
    return entry != Table().end() && entry->key == key ? entry->cache : nullptr;
}

void AddScriptCache(MonoScriptCache* cache)
{
    Mutex::AutoLock lock(TableLock());
    TableEntry* entry = LowerBound(cache->m_Key);
    if (entry != Table().end() && entry->key == cache->m_Key)
    {
        if (entry->cache == nullptr)
            entry->cache = cache;
        return;
    }
    const size_t position = static_cast<size_t>(entry - Table().begin());
    if (!Table().push_back(TableEntry{cache->m_Key, cache}))
        return;
    std::rotate(Table().begin() + position, Table().end() - 1, Table().end());
}

void DropScriptCache(uint64_t key)
{
    Mutex::AutoLock lock(TableLock());
    TableEntry* entry = LowerBound(key);
    if (entry == Table().end() || entry->key != key || entry->cache == nullptr)
        return;
    MonoScriptCache* cache = entry->cache;
    if (MonoScriptCache::GetRefCount(cache) >= 2)
        return;
    std::move(entry + 1, Table().end(), entry);
    Table().pop_back();
    MonoScriptCache::Release(cache);
}

size_t GetScriptCacheCount()
{
    Mutex::AutoLock lock(TableLock());
    return Table().size();
}

MonoScriptCache* CreateMonoScriptCache(MonoClass* klass, const Object* script, int32_t executionOrder)
{
    void* block = AllocateMemory(sizeof(MonoScriptCache), 16, kMemScriptManager, kAllocateOptionNone, __FILE__,
                                 __LINE__);
    if (block == nullptr)
        return nullptr;
    MonoScriptCache* cache = new (block) MonoScriptCache();
    cache->m_Class = klass;
    cache->m_Key = ScriptCacheKeyOf(klass);
    cache->m_ExecutionOrder = executionOrder;

    if (klass == nullptr)
    {
        cache->m_ScriptKind = kScriptKindNullClass;
        return cache;
    }
    if (IsManagedAbstract(klass))
    {
        cache->m_ScriptKind = kScriptKindAbstract;
        return cache;
    }
    if (IsManagedGenericClass(klass) || IsManagedInflatedClass(klass))
    {
        cache->m_ScriptKind = kScriptKindGeneric;
        return cache;
    }
    const CoreManagedClasses& core = GetCoreManagedClasses();
    MonoClass* behaviour = AsMonoClass(core.monoBehaviour);
    MonoClass* scriptable = AsMonoClass(core.scriptableObject);
    if (behaviour != nullptr && IsManagedSubclassOfNoInterfaces(klass, behaviour))
        cache->m_ScriptKind = kScriptKindBehaviour;
    else if (scriptable != nullptr && IsManagedSubclassOfNoInterfaces(klass, scriptable))
        cache->m_ScriptKind = kScriptKindScriptableObject;
    else
    {
        cache->m_ScriptKind = kScriptKindNotDerived;
        return cache;
    }

    BuildMethodTable(*cache, script);
    ReportRPCMethods(klass);
    if (cache->m_ExecutionOrder == 0)
        cache->m_ExecutionOrder = GetDefaultExecutionOrderFor(klass);
    GetEngineCallbacks().scriptClassCached.Invoke(*cache);
    return cache;
}

MonoScriptCache* GetOrCreateMonoScriptCache(MonoClass* klass, bool editorScript, const Object* script,
                                            int32_t executionOrder)
{
    (void)editorScript;
    Mutex::AutoLock lock(TableLock());
    if (MonoScriptCache* found = FindScriptCache(ScriptCacheKeyOf(klass)))
    {
        if (executionOrder != 0)
            found->m_ExecutionOrder = executionOrder;
        return found;
    }
    return CreateMonoScriptCache(klass, script, executionOrder);
}

MonoScriptCache* AcquireMonoScriptCache(MonoClass* klass, bool editorScript, const Object* script,
                                        int32_t executionOrder)
{
    Mutex::AutoLock lock(TableLock());
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(klass, editorScript, script, executionOrder);
    MonoScriptCache::Retain(cache);
    return cache;
}

bool IsValidScriptKind(int32_t kind)
{
    return kind == kScriptKindBehaviour || kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid;
}

EngineString GetScriptKindMessage(int32_t kind, const char* className)
{
    if (className == nullptr || className[0] == '\0')
        className = "Unknown";
    switch (kind)
    {
    case kScriptKindNotInitialized:
        return PrintfToString("The class named '%s' is not yet initialized!", className);
    case kScriptKindNotDerived:
        return PrintfToString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!",
                              className);
    case kScriptKindMissingClass:
        return PrintfToString("The class named '%s' does not exist!", className);
    case kScriptKindAbstract:
        return PrintfToString("The class named '%s' is abstract. The script class can't be abstract!", className);
    case kScriptKindInterface:
        return PrintfToString("The class named '%s' is an interface. The script can't be an interface!", className);
    case kScriptKindGeneric:
        return PrintfToString("The class named '%s' is generic. Generic MonoBehaviours are not supported!",
                              className);
    case kScriptKindNullClass:
        return PrintfToString("%s", "The referenced script on this Behaviour is missing!");
    default:
        return EngineString(kMemString);
    }
}

void RegisterScriptMethodSlot(int32_t index, ScriptMethodValidator validator, const char* name)
{
    if (index < 0 || index >= kScriptMethodSlotCapacity)
        return;
    g_Slots[index] = MethodSlot{name, validator};
}

const char* GetScriptMethodSlotName(int32_t index)
{
    return index >= 0 && index < kScriptMethodSlotCapacity ? g_Slots[index].name : nullptr;
}

bool CheckMethodParameters(MonoMethod* method, MonoClass* klass, MonoClass* const* expected, int32_t count,
                           const Object* script)
{
    const char* className = ClassNameOrEmpty(klass);
    const char* methodName = GetManagedMethodName(method);
    if (GetManagedMethodParamCount(method) != count)
    {
        EngineString prefix = PrintfToString("Script error (%s): %s.\n", className, methodName);
        LogScriptError(PrintfToString("%sThe function must have exactly %i parameters.\n%s", prefix.c_str(), count,
                                      "The function will be ignored."),
                       script);
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        MonoClass* parameter = ClassOfType(GetManagedMethodParamType(method, i));
        if (IsSystemObject(parameter))
            continue;
        if (expected[i] != nullptr && parameter != nullptr && IsManagedSubclassOf(expected[i], parameter))
            continue;
        // The expected classes joined by " and ", in their order.
        char names[512] = "";
        size_t used = 0;
        for (int32_t j = 0; j < count && used < sizeof names; ++j)
        {
            const int written = std::snprintf(names + used, sizeof names - used, "%s%s", j != 0 ? " and " : "",
                                              ClassNameOrEmpty(expected[j]));
            if (written < 0)
                break;
            used += static_cast<size_t>(written);
        }
        EngineString text =
            PrintfToString("Script error(%s): %s.\n%s%s.\n%s", className, methodName,
                           "The function parameters have to be of type: ", names, "The function will be ignored.");
        LogScriptError(text, script);
        return false;
    }
    return true;
}

bool CheckMethodParameters1(MonoMethod* method, MonoClass* klass, MonoClass* a, const Object* script)
{
    MonoClass* expected[] = {a};
    return CheckMethodParameters(method, klass, expected, 1, script);
}

bool CheckMethodParameters2(MonoMethod* method, MonoClass* klass, MonoClass* a, MonoClass* b, const Object* script)
{
    MonoClass* expected[] = {a, b};
    return CheckMethodParameters(method, klass, expected, 2, script);
}

bool CheckMethodParameters3(MonoMethod* method, MonoClass* klass, MonoClass* a, MonoClass* b, MonoClass* c,
                            const Object* script)
{
    MonoClass* expected[] = {a, b, c};
    return CheckMethodParameters(method, klass, expected, 3, script);
}

bool CheckMethodParameters4(MonoMethod* method, MonoClass* klass, MonoClass* a, MonoClass* b, MonoClass* c,
                            MonoClass* d, const Object* script)
{
    MonoClass* expected[] = {a, b, c, d};
    return CheckMethodParameters(method, klass, expected, 4, script);
}

bool ReturnsEnumerator(MonoMethod* method)
{
    return method != nullptr && ReturnsEnumeratorClass(method);
}

void SetRPCMethodHook(ScriptRPCMethodHook hook)
{
    g_RPCHook = hook;
}
