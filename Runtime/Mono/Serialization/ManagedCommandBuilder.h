#pragma once
// Turns a managed class into the flat command list of one transfer kind, and
// keeps the lists of a class in its script record's command cache.
#include <cstdint>

#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"

struct CoreManagedClasses;
struct MonoScriptCache;
struct MonoType;

// Fields of a class's own type are walked at most this deep.
constexpr int32_t kSerializationDepthLimit = 7;

struct SerializedFieldInfo
{
    MonoClassField* field = nullptr;
    MonoClass* fieldClass = nullptr;
    MonoType* fieldType = nullptr;
    int32_t typeKind = 0;
    uint32_t attributes = 0;
    const char* name = nullptr;
    TransferKindKey key;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const CoreManagedClasses* coreClasses = nullptr;
    const SerializedFieldInfo* parent = nullptr;
};

struct CommandBuilder
{
    MonoClass* managedClass = nullptr;
    MonoClass* rootClass = nullptr;
    const CoreManagedClasses* coreClasses = nullptr;
    int32_t depth = 0;
    TransferKindKey key;
    const TransferFunctionRegistry* registry = nullptr;
};

using ExtraCommandBuilder = void (*)(MonoClass* klass, ClassCommandCache& cache, bool& depthLimitReached);

void BuildCommandsForClass(const CommandBuilder& builder, SerializationCommandList& list,
                           const SerializedFieldInfo* parent, bool isBaseClass);
bool ShouldSerializeField(SerializationCommandList& list, MonoClass* declaringClass, int32_t depth,
                          const SerializedFieldInfo& info, const CoreManagedClasses& coreClasses);
const TransferFunctionEntry* FindTransferEntry(const TransferFunctionRegistry& registry, MonoClass* klass,
                                               MonoClassField* field);
void AddFieldCommand(const TransferFunctionRegistry& registry, const SerializedFieldInfo& info,
                     SerializationCommandList& list);
void AddCallbackCommand(MonoMethod* interfaceMethod, MonoClass* interfaceClass, MonoClass* klass,
                        SerializationCommandList& list, const TransferFunctionRegistry& registry, bool isAfter,
                        bool isBefore);

// Null when the record is null; the record's cache is made on first use and
// installed with a compare-and-swap (a thread that loses frees its own).
const SerializationCommandList* GetClassCommands(MonoScriptCache* cache, TransferKindKey key, bool& depthLimitReached);
ClassCommandCache* CreateClassCommandCache(MonoClass* klass, bool& depthLimitReached);
void DestroyClassCommandCache(ClassCommandCache* cache);
// Appends the list as the cache's next slot; a full cache is left as it is.
void BuildCachedCommands(const TransferFunctionRegistry* registry, TransferKindKey key, MonoClass* klass,
                         ClassCommandCache& cache, bool& depthLimitReached);
void BuildCachedCommandsForKind(TransferKindKey key, MonoClass* klass, ClassCommandCache& cache,
                                bool& depthLimitReached);
// A list for one call, for the kinds and objects without a cached list.
void BuildTemporaryCommands(TransferKindKey key, MonoClass* klass, SerializationCommandList& list);

void RegisterExtraCommandBuilder(ExtraCommandBuilder builder);
void UnregisterExtraCommandBuilder(ExtraCommandBuilder builder);
