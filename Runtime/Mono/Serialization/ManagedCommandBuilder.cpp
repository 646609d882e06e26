#include "Runtime/Mono/Serialization/ManagedCommandBuilder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
constexpr uint32_t kFieldStatic = 0x10;
constexpr uint32_t kFieldInitOnly = 0x20;
constexpr uint32_t kFieldNotSerialized = 0x80;
constexpr uint32_t kFieldAccessMask = 7;
constexpr uint32_t kFieldPublic = 6;
constexpr uint32_t kTypeSerializable = 0x2000;
constexpr uint32_t kFixedBufferMetaFlag = 0x8000000;
constexpr TransferKindKey kCoreKeys[] = {{kManagedBinaryRead, 0},
                                         {kManagedBinaryWrite, 0},
                                         {kManagedTypeTreeBuild, 0},
                                         {kManagedPPtrRemap, 1},
                                         {kManagedSafeRead, 0}};

// Changed only while modules start or stop; no lock.
dynamic_array<ExtraCommandBuilder>* g_ExtraBuilders = nullptr;

dynamic_array<ExtraCommandBuilder>& ExtraBuilders()
{
    if (g_ExtraBuilders == nullptr)
    {
        void* block = AllocateMemory(sizeof(dynamic_array<ExtraCommandBuilder>), 16, kMemSerialization,
                                     kAllocateOptionNone, __FILE__, __LINE__);
        g_ExtraBuilders = new (block) dynamic_array<ExtraCommandBuilder>(kMemSerialization);
    }
    return *g_ExtraBuilders;
}

void FreeExtraBuilders()
{
    if (g_ExtraBuilders == nullptr)
        return;
    g_ExtraBuilders->~dynamic_array();
    FreeMemory(g_ExtraBuilders, kMemSerialization);
    g_ExtraBuilders = nullptr;
}

void DestroyCommandCacheOfRecord(void* cache)
{
    DestroyClassCommandCache(static_cast<ClassCommandCache*>(cache));
}

const RegisterRuntimeInitializeAndCleanup s_CommandCacheRegistration(
    [](void*) { SetCommandCacheDestroyer(&DestroyCommandCacheOfRecord); },
    [](void*) {
        SetCommandCacheDestroyer(nullptr);
        FreeExtraBuilders();
    },
    -1);

MonoClass* AsClass(ScriptingClass* klass)
{
    return reinterpret_cast<MonoClass*>(klass);
}

int32_t TypeKindOfClass(MonoClass* klass)
{
    return klass != nullptr ? GetManagedTypeKind(GetManagedClassType(klass)) : 0;
}

bool IsCoreDictionaryClass(MonoClass* klass)
{
    return klass != nullptr && std::strcmp(GetManagedClassName(klass), "Dictionary`2") == 0 &&
           GetManagedClassImage(klass) == GetCorlibImage();
}

bool IsLoadedAssemblyImage(MonoImage* image)
{
    MonoManager* manager = GetMonoManager();
    if (manager == nullptr || image == nullptr)
        return false;
    for (int32_t assembly = 0; assembly < manager->GetAssemblyCount(); ++assembly)
    {
        if (manager->GetLoadedImage(assembly) == image)
            return true;
    }
    return false;
}

bool IsEligibleNestedClass(MonoClass* klass)
{
    if (klass == nullptr || (GetManagedClassFlags(klass) & kTypeSerializable) == 0 || IsManagedAbstract(klass) ||
        IsManagedInterface(klass))
        return false;
    MonoImage* image = GetManagedClassImage(klass);
    return image != GetCorlibImage() && IsLoadedAssemblyImage(image);
}

EngineString DescribeField(const SerializedFieldInfo& info)
{
    MonoClass* declaring = GetManagedFieldParent(info.field);
    const char* nameSpace = GetManagedClassNamespace(declaring);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        return PrintfToString("%s::%s.%s", nameSpace, GetManagedClassName(declaring), info.name);
    return PrintfToString("%s.%s", GetManagedClassName(declaring), info.name);
}

void LogDepthLimitWarning(const SerializedFieldInfo& info)
{
    EngineString hierarchy(kMemString);
    int32_t level = info.depth;
    for (const SerializedFieldInfo* field = &info; field != nullptr; field = field->parent, --level)
    {
        const EngineString line = PrintfToString("%i: %s\n", level, DescribeField(*field).c_str());
        hierarchy += line.c_str();
    }
    const EngineString message = PrintfToString(
        "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or more of "
        "your serialized classes.\n\nSerialization hierarchy:\n%s",
        kSerializationDepthLimit, DescribeField(info).c_str(), hierarchy.c_str());
    int32_t context = 0;
    // The script lookup belongs to the main thread.
    if (IsMainThread())
    {
        MonoClass* declaring = GetManagedFieldParent(info.field);
        if (MonoScript* script =
                GetScriptComponentServices().FindMonoScriptForClass(reinterpret_cast<ScriptingClass*>(declaring)))
            context = script->GetInstanceID();
    }
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, context, 0, 0);
}

// The commands of a nested class (or of an array element class) at one level
// deeper; the depth flag is carried in and out.
void BuildNestedCommands(const TransferFunctionRegistry& registry, const SerializedFieldInfo& info,
                         MonoClass* nestedClass, SerializationCommandList& owner, SerializationCommandList& children)
{
    children.depthLimitReached = owner.depthLimitReached;
    CommandBuilder builder;
    builder.managedClass = nestedClass;
    builder.rootClass = nestedClass;
    builder.coreClasses = info.coreClasses;
    builder.depth = info.depth + 1;
    builder.key = info.key;
    builder.registry = &registry;
    BuildCommandsForClass(builder, children, &info, false);
    owner.depthLimitReached |= children.depthLimitReached;
}

void AppendOwnerAndChildren(SerializationCommandList& list, SerializationCommand& owner,
                            const SerializationCommandList& children)
{
    owner.childCount = static_cast<int32_t>(children.commands.size());
    if (!list.commands.reserve(list.commands.size() + 1 + children.commands.size()))
        return;
    list.commands.push_back(owner);
    for (const SerializationCommand& child : children.commands)
        list.commands.push_back(child);
}
} // namespace

bool ShouldSerializeField(SerializationCommandList& list, MonoClass* declaringClass, int32_t depth,
                          const SerializedFieldInfo& info, const CoreManagedClasses& coreClasses)
{
    if ((info.attributes & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (IsCoreDictionaryClass(info.fieldClass))
        return false;
    MonoClass* engineObject = AsClass(coreClasses.objectClass);
    if (info.typeKind == kManagedTypeClass)
    {
        MonoClass* delegate = AsClass(GetStandardManagedClasses().multicastDelegateClass);
        if (delegate != nullptr && IsManagedSubclassOf(info.fieldClass, delegate))
            return false;
        if (info.fieldClass == declaringClass && !IsManagedSubclassOf(declaringClass, engineObject))
            return false;
    }
    if (depth > kSerializationDepthLimit &&
        (info.typeKind == kManagedTypeClass || info.typeKind == kManagedTypeSZArray ||
         IsGenericListClass(info.fieldClass)))
    {
        if (list.depthLimitReached == 0)
        {
            LogDepthLimitWarning(info);
            list.depthLimitReached = 1;
        }
        return false;
    }
    if (info.name == nullptr || std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.attributes & kFieldAccessMask) != kFieldPublic)
        return ManagedClassHasAttribute(declaringClass, AsClass(coreClasses.serializePrivateVariables)) ||
               ManagedFieldHasAttribute(declaringClass, info.field, AsClass(coreClasses.serializeField));
    return true;
}

const TransferFunctionEntry* FindTransferEntry(const TransferFunctionRegistry& registry, MonoClass* klass,
                                               MonoClassField* field)
{
    if (klass == nullptr)
        return nullptr;
    if (IsManagedEnum(klass))
    {
        MonoType* underlying = GetManagedEnumBaseType(klass);
        const int32_t kind = GetManagedTypeKind(underlying);
        if (kind == kManagedTypeI8 || kind == kManagedTypeU8)
        {
            EngineString message(kMemString);
            FormatUnsupportedEnumMessage(message, field);
            LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
            return nullptr;
        }
        klass = ManagedClassFromMonoType(underlying);
    }
    for (const TransferFunctionEntry& entry : registry.entries)
    {
        if (entry.managedClass == klass && klass != nullptr)
            return &entry;
    }
    MonoClass* engineObject = registry.objectReferenceEntry.managedClass;
    if (TypeKindOfClass(klass) == kManagedTypeClass && engineObject != nullptr &&
        IsManagedSubclassOf(klass, engineObject))
        return &registry.objectReferenceEntry;
    return nullptr;
}

void AddFieldCommand(const TransferFunctionRegistry& registry, const SerializedFieldInfo& info,
                     SerializationCommandList& list)
{
    const bool referencesOnly = info.key.referencesOnly != 0;
    SerializationCommand command;
    command.field = info.field;
    command.name = info.name;
    command.typeName = GetManagedClassName(info.fieldClass);
    command.fieldClass = info.fieldClass;
    command.typeKind = info.typeKind;
    command.offset = static_cast<int32_t>(GetManagedFieldOffset(info.field));
    command.metaFlags = info.metaFlags;
    command.isValueType = IsManagedValueType(info.fieldClass) ? 1 : 0;

    if (info.typeKind == kManagedTypeSZArray || IsGenericListClass(info.fieldClass))
    {
        MonoClass* element = info.typeKind == kManagedTypeSZArray
                                 ? ManagedElementClassOfType(info.fieldType)
                                 : ManagedElementClassOfType(GetManagedFieldType(GetListItemsField(info.fieldClass)));
        command.transfer = registry.collectionTransfer;
        command.valueClass = element;
        command.valueTypeKind = TypeKindOfClass(element);
        if (const TransferFunctionEntry* entry = FindTransferEntry(registry, element, info.field))
        {
            command.metaFlags |= entry->metaFlags;
            if (entry->transferArray != nullptr)
            {
                if (referencesOnly && entry->hasReferences == 0)
                    return;
                command.elementTransfer = entry->transferArray;
                if (command.transfer != nullptr)
                    list.commands.push_back(command);
                return;
            }
        }
        if ((command.valueTypeKind == kManagedTypeValueType || command.valueTypeKind == kManagedTypeClass) &&
            IsEligibleNestedClass(element))
        {
            SerializationCommandList children;
            BuildNestedCommands(registry, info, element, list, children);
            if (referencesOnly && children.commands.empty())
                return;
            command.elementTransfer = registry.nestedClassEntry.transferArray;
            command.elementTypeName = GetManagedClassName(element);
            if (command.transfer != nullptr && command.elementTransfer != nullptr)
                AppendOwnerAndChildren(list, command, children);
        }
        return;
    }

    MonoClass* fixedBuffer = AsClass(GetStandardManagedClasses().fixedBufferAttributeClass);
    if (info.typeKind == kManagedTypeValueType && info.parent != nullptr && fixedBuffer != nullptr &&
        ManagedFieldHasAttribute(GetManagedFieldParent(info.field), info.field, fixedBuffer))
    {
        MonoClassField* elementField = GetManagedClassField(info.fieldClass, "FixedElementField");
        MonoClass* element = elementField != nullptr ? GetManagedFieldClass(elementField) : nullptr;
        for (const TransferFunctionEntry& entry : registry.entries)
        {
            if (entry.managedClass != element || element == nullptr)
                continue;
            if (entry.transferFixedBuffer == nullptr)
                return;
            command.transfer = entry.transferFixedBuffer;
            command.metaFlags = info.metaFlags | entry.metaFlags | kFixedBufferMetaFlag;
            command.valueClass = info.fieldClass;
            command.valueTypeKind = kManagedTypeValueType;
            list.commands.push_back(command);
            return;
        }
        return;
    }

    if (const TransferFunctionEntry* entry = FindTransferEntry(registry, info.fieldClass, info.field))
    {
        if (entry->transferSingle != nullptr)
        {
            if (referencesOnly && entry->hasReferences == 0)
                return;
            command.transfer = entry->transferSingle;
            command.metaFlags = entry->metaFlags | info.metaFlags;
            command.valueClass = info.fieldClass;
            command.valueTypeKind = info.typeKind;
            list.commands.push_back(command);
            return;
        }
    }

    if (info.typeKind != kManagedTypeValueType && info.typeKind != kManagedTypeClass)
    {
        MonoClass* exposed = AsClass(info.coreClasses->exposedReference);
        if (info.typeKind != kManagedTypeGenericInstance || exposed == nullptr ||
            std::strcmp(GetManagedClassName(info.fieldClass), GetManagedClassName(exposed)) != 0)
            return;
    }
    if (!IsEligibleNestedClass(info.fieldClass))
        return;
    SerializationCommandList children;
    BuildNestedCommands(registry, info, info.fieldClass, list, children);
    if (referencesOnly && children.commands.empty())
        return;
    command.transfer = registry.nestedClassEntry.transferSingle;
    command.valueClass = info.fieldClass;
    command.valueTypeKind = info.typeKind;
    if (command.transfer != nullptr)
        AppendOwnerAndChildren(list, command, children);
}

void AddCallbackCommand(MonoMethod* interfaceMethod, MonoClass* interfaceClass, MonoClass* klass,
                        SerializationCommandList& list, const TransferFunctionRegistry& registry, bool isAfter,
                        bool isBefore)
{
    if (interfaceMethod == nullptr || interfaceClass == nullptr || registry.callbackCommandTransfer == nullptr ||
        !IsManagedSubclassOf(klass, interfaceClass))
        return;
    ManagedObjectRef instance = NewManagedObject(klass);
    MonoMethod* method = instance != nullptr ? GetVirtualMethodOf(instance, interfaceMethod) : nullptr;
    if (method == nullptr)
        return;
    SerializationCommand command;
    command.transfer = registry.callbackCommandTransfer;
    command.method = method;
    command.isBeforeSerialize = isBefore ? 1 : 0;
    command.isAfterDeserialize = isAfter ? 1 : 0;
    list.commands.push_back(command);
}

void BuildCommandsForClass(const CommandBuilder& builder, SerializationCommandList& list,
                           const SerializedFieldInfo* parent, bool isBaseClass)
{
    if (builder.managedClass == nullptr || builder.registry == nullptr || builder.coreClasses == nullptr)
        return;
    const CoreManagedClasses& core = *builder.coreClasses;
    MonoClass* receiver = AsClass(core.serializationCallbackReceiver);
    if (!isBaseClass)
        AddCallbackCommand(reinterpret_cast<MonoMethod*>(core.serializationCallbackReceiverOnBeforeSerialize),
                           receiver, builder.managedClass, list, *builder.registry, false, true);

    MonoClass* base = GetManagedClassParent(builder.managedClass);
    if (base != nullptr && base != AsClass(core.monoBehaviour) && base != AsClass(core.scriptableObject) &&
        base != AsClass(core.objectClass) && !IsCoreDictionaryClass(base))
    {
        CommandBuilder baseBuilder = builder;
        baseBuilder.managedClass = base;
        BuildCommandsForClass(baseBuilder, list, parent, true);
    }

    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    ListManagedFields(builder.managedClass, fields);
    for (MonoClassField* field : fields)
    {
        SerializedFieldInfo info;
        info.field = field;
        info.fieldType = GetManagedFieldType(field);
        info.fieldClass = ManagedClassFromMonoType(info.fieldType);
        info.typeKind = GetManagedTypeKind(info.fieldType);
        info.attributes = GetManagedFieldFlags(field);
        info.name = GetManagedFieldName(field);
        info.key = builder.key;
        info.depth = builder.depth;
        info.coreClasses = builder.coreClasses;
        info.parent = parent;
        if (ShouldSerializeField(list, builder.managedClass, builder.depth, info, core))
            AddFieldCommand(*builder.registry, info, list);
    }

    if (!isBaseClass)
        AddCallbackCommand(reinterpret_cast<MonoMethod*>(core.serializationCallbackReceiverOnAfterDeserialize),
                           receiver, builder.managedClass, list, *builder.registry, true, false);
}

void BuildTemporaryCommands(TransferKindKey key, MonoClass* klass, SerializationCommandList& list)
{
    CommandBuilder builder;
    builder.managedClass = klass;
    builder.rootClass = klass;
    builder.coreClasses = &GetCoreManagedClasses();
    builder.key = key;
    builder.registry = GetTransferRegistry(key.kind);
    BuildCommandsForClass(builder, list, nullptr, false);
}

void BuildCachedCommands(const TransferFunctionRegistry* registry, TransferKindKey key, MonoClass* klass,
                         ClassCommandCache& cache, bool& depthLimitReached)
{
    if (registry == nullptr || cache.slotCount >= kClassCommandCacheSlots)
        return;
    SerializationCommandList built;
    built.depthLimitReached = depthLimitReached ? 1 : 0;
    CommandBuilder builder;
    builder.managedClass = klass;
    builder.rootClass = klass;
    builder.coreClasses = &GetCoreManagedClasses();
    builder.key = key;
    builder.registry = registry;
    BuildCommandsForClass(builder, built, nullptr, false);
    depthLimitReached = depthLimitReached || built.depthLimitReached != 0;

    ClassCommandCache::Slot& slot = cache.slots[cache.slotCount];
    slot.key = key;
    slot.list.depthLimitReached = built.depthLimitReached;
    // Storage of exactly the list's length: the list never changes again.
    if (!built.commands.empty() && slot.list.commands.reserve(built.commands.size()))
    {
        for (const SerializationCommand& command : built.commands)
            slot.list.commands.push_back(command);
    }
    ++cache.slotCount;
}

void BuildCachedCommandsForKind(TransferKindKey key, MonoClass* klass, ClassCommandCache& cache,
                                bool& depthLimitReached)
{
    BuildCachedCommands(GetTransferRegistry(key.kind), key, klass, cache, depthLimitReached);
}

ClassCommandCache* CreateClassCommandCache(MonoClass* klass, bool& depthLimitReached)
{
    void* block = AllocateMemory(sizeof(ClassCommandCache), 16, kMemMono, kAllocateOptionNone, __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    ClassCommandCache* cache = new (block) ClassCommandCache();
    for (const TransferKindKey& key : kCoreKeys)
        BuildCachedCommandsForKind(key, klass, *cache, depthLimitReached);
    if (g_ExtraBuilders != nullptr)
    {
        for (ExtraCommandBuilder builder : *g_ExtraBuilders)
            builder(klass, *cache, depthLimitReached);
    }
    return cache;
}

void DestroyClassCommandCache(ClassCommandCache* cache)
{
    if (cache == nullptr)
        return;
    cache->~ClassCommandCache();
    FreeMemory(cache, kMemMono);
}

const SerializationCommandList* GetClassCommands(MonoScriptCache* record, TransferKindKey key, bool& depthLimitReached)
{
    if (record == nullptr)
        return nullptr;
    std::atomic_ref<void*> installed(record->m_CommandCache);
    // Acquire: an installed cache's lists are complete before they are read.
    void* current = installed.load(std::memory_order_acquire);
    while (current == nullptr)
    {
        ClassCommandCache* made = CreateClassCommandCache(record->m_Class, depthLimitReached);
        if (made == nullptr)
            return nullptr;
        void* expected = nullptr;
        // Release on success publishes the lists; acquire on failure sees
        // the winner's.
        if (installed.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            current = made;
        }
        else
        {
            DestroyClassCommandCache(made);
            current = expected;
        }
    }
    const ClassCommandCache& cache = *static_cast<const ClassCommandCache*>(current);
    for (int32_t i = 0; i < cache.slotCount; ++i)
    {
        if (cache.slots[i].key == key)
            return &cache.slots[i].list;
    }
    return nullptr;
}

void RegisterExtraCommandBuilder(ExtraCommandBuilder builder)
{
    if (builder == nullptr)
        return;
    dynamic_array<ExtraCommandBuilder>& builders = ExtraBuilders();
    auto less = [](ExtraCommandBuilder a, ExtraCommandBuilder b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    };
    ExtraCommandBuilder* at = std::lower_bound(builders.begin(), builders.end(), builder, less);
    if (at != builders.end() && *at == builder)
        return;
    const size_t index = static_cast<size_t>(at - builders.begin());
    if (!builders.push_back(builder))
        return;
    for (size_t i = builders.size() - 1; i > index; --i)
        builders[i] = builders[i - 1];
    builders[index] = builder;
}

void UnregisterExtraCommandBuilder(ExtraCommandBuilder builder)
{
    if (g_ExtraBuilders == nullptr)
        return;
    dynamic_array<ExtraCommandBuilder>& builders = *g_ExtraBuilders;
    for (size_t i = 0; i < builders.size(); ++i)
    {
        if (builders[i] != builder)
            continue;
        for (size_t j = i + 1; j < builders.size(); ++j)
            builders[j - 1] = builders[j];
        builders.pop_back();
        return;
    }
}
