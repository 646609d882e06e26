#pragma once

struct BlockPool;
struct TessAllocator;
struct SweepRegion;

struct SweepDictionaryNode
{
    SweepRegion* key;
    SweepDictionaryNode* next; // towards higher keys
    SweepDictionaryNode* prev; // towards lower keys
};

// The regions that the sweep line crosses, bottom to top: a circular list
// searched linearly, since the sweep always works next to a known region.
struct SweepDictionary
{
    typedef bool (*LessEqualFunction)(void* frame, SweepRegion* key1, SweepRegion* key2);

    SweepDictionaryNode head;
    void* frame;
    BlockPool* nodePool;
    LessEqualFunction leq;

    static SweepDictionary* Create(TessAllocator* allocator, void* frame, LessEqualFunction leq);
    static void Destroy(TessAllocator* allocator, SweepDictionary* dictionary);

    SweepDictionaryNode* InsertBefore(SweepDictionaryNode* node, SweepRegion* key);
    SweepDictionaryNode* Insert(SweepRegion* key) { return InsertBefore(&head, key); }
    void DeleteNode(SweepDictionaryNode* node);
    SweepDictionaryNode* Search(SweepRegion* key);

    SweepDictionaryNode* Minimum() { return head.next; }
    SweepDictionaryNode* Maximum() { return head.prev; }
};
