#include "Runtime/Math/Tessellation/SweepDictionary.h"

#include "Runtime/Math/Tessellation/BlockPool.h"
#include "Runtime/Math/Tessellation/TessAllocator.h"

SweepDictionary* SweepDictionary::Create(TessAllocator* allocator, void* frame, LessEqualFunction leq)
{
    SweepDictionary* dictionary =
        static_cast<SweepDictionary*>(allocator->allocate(allocator->userData, sizeof(SweepDictionary)));
    if (dictionary == nullptr)
        return nullptr;
    dictionary->head.key = nullptr;
    dictionary->head.next = &dictionary->head;
    dictionary->head.prev = &dictionary->head;
    dictionary->frame = frame;
    dictionary->leq = leq;

    allocator->dictionaryItemsPerBlock = ClampTessItemsPerBlock(allocator->dictionaryItemsPerBlock);
    dictionary->nodePool =
        BlockPool::Create(allocator, "Dict", sizeof(SweepDictionaryNode), allocator->dictionaryItemsPerBlock);
    if (dictionary->nodePool == nullptr)
    {
        allocator->free(allocator->userData, dictionary);
        return nullptr;
    }
    return dictionary;
}

void SweepDictionary::Destroy(TessAllocator* allocator, SweepDictionary* dictionary)
{
    if (dictionary == nullptr)
        return;
    BlockPool::Destroy(dictionary->nodePool);
    allocator->free(allocator->userData, dictionary);
}

SweepDictionaryNode* SweepDictionary::InsertBefore(SweepDictionaryNode* node, SweepRegion* key)
{
    do
    {
        node = node->prev;
    } while (node->key != nullptr && !leq(frame, node->key, key));

    SweepDictionaryNode* newNode = static_cast<SweepDictionaryNode*>(nodePool->Alloc());
    if (newNode == nullptr)
        return nullptr;
    newNode->key = key;
    newNode->next = node->next;
    node->next->prev = newNode;
    newNode->prev = node;
    node->next = newNode;
    return newNode;
}

void SweepDictionary::DeleteNode(SweepDictionaryNode* node)
{
    node->next->prev = node->prev;
    node->prev->next = node->next;
    nodePool->Free(node);
}

SweepDictionaryNode* SweepDictionary::Search(SweepRegion* key)
{
    SweepDictionaryNode* node = &head;
    do
    {
        node = node->next;
    } while (node->key != nullptr && !leq(frame, key, node->key));
    return node;
}
