#pragma once
// Operations on live objects through their transfer functions: the type tree
// of an object, its bytes in a memory array and back, equality and copying of
// serialized data, and the objects reachable through strong references.
#include <cstdint>
#include <set>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/ObjectTypes.h"

class Object;
class TypeTree;

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options);
void WriteObjectToByteArray(Object& object, dynamic_array<uint8_t>& bytes, uint32_t options);
void ReadObjectFromByteArray(Object& object, dynamic_array<uint8_t>& bytes, uint32_t options);
bool IsSerializedDataEqual(Object& first, Object& second);
void CopySerializedData(Object& source, Object& destination);
void CopySerializedDataIfDifferent(Object& source, Object& destination);

using InstanceIDSet = std::set<InstanceID>;
void CollectReferencedObjectIDs(InstanceID root, InstanceIDSet& collected);
void CollectReferencedObjects(InstanceID root, dynamic_array<Object*>& objects);
