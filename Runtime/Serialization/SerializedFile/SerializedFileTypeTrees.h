#pragma once
// The serialized-file layer's use of type trees, in one place: stored trees
// are made, read, copied, compared and freed under the label "TypeTree".
#include <cstdint>

class Object;
class TypeTree;

TypeTree* NewStoredTypeTree();
void DeleteStoredTypeTree(TypeTree* tree);
bool ReadStoredTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap);
TypeTree* CopyStoredTypeTree(const TypeTree& source);
bool AreStoredTypeTreesEqual(const TypeTree& a, const TypeTree& b);
// The object's current layout as its transfer function describes it.
TypeTree* GenerateCurrentTypeTree(Object& object, uint32_t flags);
