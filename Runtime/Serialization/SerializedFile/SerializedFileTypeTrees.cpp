#include "Runtime/Serialization/SerializedFile/SerializedFileTypeTrees.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/SerializedData/SerializedDataUtility.h"
#include "Runtime/Serialization/TypeTree.h"

TypeTree* NewStoredTypeTree()
{
    return new (kMemTypeTree, 8, __FILE__, __LINE__) TypeTree(kMemTypeTree);
}

void DeleteStoredTypeTree(TypeTree* tree)
{
    if (tree != nullptr)
        DeleteLabelled(tree, kMemTypeTree);
}

bool ReadStoredTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap)
{
    return ReadTypeTree(tree, cursor, end, version, swap);
}

TypeTree* CopyStoredTypeTree(const TypeTree& source)
{
    TypeTree* copy = NewStoredTypeTree();
    if (copy != nullptr)
        copy->CopySubtree(copy->Root(), source.Root());
    return copy;
}

bool AreStoredTypeTreesEqual(const TypeTree& a, const TypeTree& b)
{
    if (a.GetNodeCount() == 0 || b.GetNodeCount() == 0)
        return false;
    return a.Root().IsEqual(b.Root());
}

TypeTree* GenerateCurrentTypeTree(Object& object, uint32_t flags)
{
    TypeTree* tree = NewStoredTypeTree();
    if (tree == nullptr)
        return nullptr;
    GenerateTypeTree(object, *tree, flags);
    return tree;
}
