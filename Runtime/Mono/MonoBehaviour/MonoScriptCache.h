#pragma once
// The record shared by every script asset and script component of one managed
// class: whether the class can be a script and of which kind, the table of
// its methods that the engine calls by name (checked once, when the record is
// built), and its execution order. The records live in one table keyed by the
// complement of the class reference, so a class is scanned once however many
// scripts use it.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"

struct MonoClass;
struct MonoMethod;
class Object;

enum ScriptKind : int32_t
{
    kScriptKindBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindOtherValid = 2,
    kScriptKindNotInitialized = -1,
    kScriptKindNotDerived = -2,
    kScriptKindMissingClass = -3,
    kScriptKindAbstract = -4,
    kScriptKindInterface = -5,
    kScriptKindGeneric = -6,
    kScriptKindNullClass = -7,
};

// The fixed entries of a method table; entry kScriptMethodFixedCount + k
// belongs to the engine message of index k.
enum ScriptMethodSlot : int32_t
{
    kScriptUpdate = 0,
    kScriptLateUpdate = 1,
    kScriptFixedUpdate = 2,
    kScriptAwake = 3,
    kScriptInternalAwake = 4,
    kScriptStart = 5,
    kScriptMain = 6,
    kScriptOnRenderObject = 7,
    kScriptOnEnable = 8,
    kScriptOnDisable = 9,
    kScriptOnDisableInternal = 10,
    kScriptStartCoroutine = 11,
    kScriptMainCoroutine = 12,
    kScriptOnRenderImage = 13,
    kScriptOnDrawGizmos = 14,
    kScriptOnGUI = 15,
    kScriptOnValidate = 16,
    kScriptOnSerializeNetworkView = 17,
    kScriptOnNetworkInstantiate = 18,
    kScriptOnDestroy = 19,
    kScriptOnAudioFilterRead = 20,
    kScriptOnDidApplyAnimationProperties = 21,
    kScriptMethodFixedCount = 29,
    kScriptMethodSlotCapacity = 32,
};

struct MonoScriptCache
{
    // The first reference belongs to the shared table.
    std::atomic<int32_t> m_RefCount{1};
    MonoClass* m_Class = nullptr;
    dynamic_array<MonoMethod*> m_Methods{kMemDynamicArray};
    int32_t m_ScriptKind = kScriptKindNotInitialized;
    uint64_t m_Key = 0;
    uint8_t m_IsStateMachineBehaviour = 0;
    uint8_t m_SharedBetweenAnimators = 0;
    int32_t m_ExecutionOrder = 0;
    // Made by managed serialization on first use; freed with the record.
    void* m_CommandCache = nullptr;

    MonoMethod* GetMethod(int32_t index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_Methods.size() ? m_Methods[index] : nullptr;
    }

    static void Retain(MonoScriptCache* cache);
    static void Release(MonoScriptCache* cache);
    static int32_t GetRefCount(const MonoScriptCache* cache);
};

inline uint64_t ScriptCacheKeyOf(const MonoClass* klass)
{
    return ~reinterpret_cast<uint64_t>(klass);
}

// The shared record of the class (the null class has one too); the caller
// takes its own reference with Retain. A non-zero order replaces the shared
// record's order. The editor flag is not used.
MonoScriptCache* GetOrCreateMonoScriptCache(MonoClass* klass, bool editorScript, const Object* script,
                                            int32_t executionOrder);
// GetOrCreateMonoScriptCache and Retain under the table's lock, so that a
// release on another thread cannot free the record in between.
MonoScriptCache* AcquireMonoScriptCache(MonoClass* klass, bool editorScript, const Object* script,
                                        int32_t executionOrder);
// A new record with one reference, not entered into the table.
MonoScriptCache* CreateMonoScriptCache(MonoClass* klass, const Object* script, int32_t executionOrder);

// The shared table. A record is entered by its first Retain and dropped when
// the table's reference is the last one.
MonoScriptCache* FindScriptCache(uint64_t key);
void AddScriptCache(MonoScriptCache* cache);
void DropScriptCache(uint64_t key);
size_t GetScriptCacheCount();

// Managed serialization installs how a record's command cache is freed;
// without it the cache is one block under the label "Mono".
using CommandCacheDestroyer = void (*)(void* cache);
void SetCommandCacheDestroyer(CommandCacheDestroyer destroyer);

bool IsValidScriptKind(int32_t kind);
// Empty for the valid kinds; "Unknown" stands for an empty class name.
EngineString GetScriptKindMessage(int32_t kind, const char* className);

// A validator receives the method found by name and answers the method to
// keep, or null to leave the entry empty.
using ScriptMethodValidator = MonoMethod* (*)(MonoMethod* method, MonoClass* klass, const Object* script);
// Indexes below kScriptMethodFixedCount take part in table building.
void RegisterScriptMethodSlot(int32_t index, ScriptMethodValidator validator, const char* name);
const char* GetScriptMethodSlotName(int32_t index);

// Logs the script error and answers false when the count or a parameter's
// class does not fit; a System.Object parameter fits anything.
bool CheckMethodParameters(MonoMethod* method, MonoClass* klass, MonoClass* const* expected, int32_t count,
                           const Object* script);
bool CheckMethodParameters1(MonoMethod* method, MonoClass* klass, MonoClass* a, const Object* script);
bool CheckMethodParameters2(MonoMethod* method, MonoClass* klass, MonoClass* a, MonoClass* b, const Object* script);
bool CheckMethodParameters3(MonoMethod* method, MonoClass* klass, MonoClass* a, MonoClass* b, MonoClass* c,
                            const Object* script);
bool CheckMethodParameters4(MonoMethod* method, MonoClass* klass, MonoClass* a, MonoClass* b, MonoClass* c,
                            MonoClass* d, const Object* script);

// The return type is System.Collections.IEnumerator.
bool ReturnsEnumerator(MonoMethod* method);

// Learns the names of remotely callable methods of every new script class.
using ScriptRPCMethodHook = void (*)(const char* methodName);
void SetRPCMethodHook(ScriptRPCMethodHook hook);
