#pragma once

// The link word that opens every node of the lock-free containers. A node is
// any record whose first word is this pointer.
//
// The link is read and written atomically: a popper or consumer that lost a
// race may still read the link of a node that its new owner is already
// relinking. The compare-exchange that follows rejects what it read, but the
// read itself must not be a data race, nor may the node it leads to be one:
// release and acquire (plain moves on x86) order that node's making before
// whoever follows the link.
struct LockFreeNode
{
    LockFreeNode* next;

    LockFreeNode* LoadNext() const { return __atomic_load_n(&next, __ATOMIC_ACQUIRE); }
    void StoreNext(LockFreeNode* node) { __atomic_store_n(&next, node, __ATOMIC_RELEASE); }
};
