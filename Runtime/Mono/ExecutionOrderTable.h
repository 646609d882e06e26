#pragma once
// The order in which objects that are awoken or updated together run: a
// script component takes its script class's order, any other object the
// order fixed for its engine type in this table. The table also lets a type
// choose its awake-queue group instead of the group its class derives.
//
// The table sits below the object model: the lookup of objects by instance
// ID is the awake queue's, and script components install the reader of
// their order (SetScriptExecutionOrderReader) with their class.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/ObjectTypes.h"

class Object;
struct TypeRecord;

struct ExecutionOrderEntry
{
    // 18: none chosen; the awake queue derives the group from the type.
    int32_t loadGroup;
    int32_t executionOrder;
};

inline constexpr int32_t kLoadGroupNotSet = 18;

class ExecutionOrderTable
{
public:
    // One (18, 0) entry per registered type; entries set before keep their
    // values.
    static void Create(size_t typeCount);
    static void Destroy();
    // Grows the table when the type lies beyond it.
    static void SetTypeOrder(const TypeRecord* type, int32_t loadGroup, int32_t executionOrder);
    static int32_t GetLoadGroup(const TypeRecord* type);
    static int32_t GetTypeExecutionOrder(const TypeRecord* type);
};

// Null before Create and after Destroy.
const dynamic_array<ExecutionOrderEntry>* GetExecutionOrderTable();

// True when the object is a script component; its script's order (0
// without a script class record) goes to `order`.
using ScriptExecutionOrderReader = bool (*)(const Object& object, int32_t& order);
void SetScriptExecutionOrderReader(ScriptExecutionOrderReader reader);

// 0 for ID 0 and for an ID that resolves to nothing.
int32_t GetExecutionOrderForInstanceID(InstanceID id);
// A script component's order when the ID resolves to one, else the order of
// the given type.
int32_t GetExecutionOrderForObject(InstanceID id, const TypeRecord* type);
// The same for an object already found by its ID (null: none).
int32_t GetExecutionOrderForFoundObject(const Object* object, const TypeRecord* type);
// Strict: equal orders compare false.
bool CompareExecutionOrder(InstanceID a, InstanceID b);
