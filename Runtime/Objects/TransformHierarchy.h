#pragma once
// The storage of one root Transform's whole tree: per-node parallel arrays in
// one allocation, so world-space walks and change scans touch contiguous
// memory and never the Transform objects. Node 0 is the root; used nodes form
// a depth-first chain through the next/previous indices, free slots a second
// chain.
#include <cstdint>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Memory/MemoryLabel.h"

class Transform;

// Local position, rotation and scale of one node, each in four lanes so that
// they load as 16-byte vectors (the fourth lane of position and scale unused).
struct alignas(16) TransformTRS
{
    Vector3f position;
    float positionPad;
    Quaternionf rotation;
    Vector3f scale;
    float scalePad;
};
static_assert(sizeof(TransformTRS) == 48, "a node's local values are three 16-byte lanes");

// Scale classification of one local scale (or, combined, of a world scale).
enum TransformTypeFlags : uint32_t
{
    kNoScaleTransform = 0,
    kUniformScaleBit = 0x1,
    kNonUniformScaleBit = 0x2,
    kMirrorBit = 0x4,
};

uint32_t ComputeTransformTypeOfScale(const Vector3f& scale);

struct TransformHierarchy
{
    uint32_t capacity;
    // -1 (all bits) when every slot is used.
    uint32_t firstFreeIndex;
    TransformTRS* localTRS;
    int32_t* parentIndices;
    int32_t* subtreeSizes;
    Transform** transforms;
    int32_t* globalTransformIndices;
    // Position in the change dispatch's pending list; -1 = not queued,
    // -2 = kept while a gather runs.
    int32_t queuePosition;
    uint64_t changedSystems;
    uint64_t positionInterest;
    uint64_t rotationInterest;
    uint64_t scaleInterest;
    uint64_t* changed;
    uint64_t* interest;
    uint32_t* hierarchyInterest;
    uint32_t* transformTypes;
    int32_t* nextIndices;
    int32_t* previousIndices;
    MemoryLabel label;

    uint32_t GetNodeCount() const { return static_cast<uint32_t>(subtreeSizes[0]); }

    void CutFreeChainAfter(int32_t node);
    void UnlinkRange(int32_t first, int32_t last);
    void FreeRange(int32_t first, int32_t last);
    void SpliceAfter(int32_t node, int32_t first, int32_t last);
    void AddToSubtreeSizes(int32_t node, int32_t delta);
    uint32_t ComputeTransformType(int32_t node) const;
    void UpdateTransformType(int32_t node);
    void SetLocalTRS(int32_t node, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    uint32_t GetWorldTransformType(int32_t node) const;
    void SetChanged(int32_t node, uint64_t mask, bool set);
    void MarkChangedUpwards(int32_t node, uint64_t mask);
    // changed |= mask & interest over the node's subtree.
    void MarkSubtreeChanged(int32_t node, uint64_t mask);
    // The node of the last descendant in the chain (the node itself for a leaf).
    int32_t GetLastInSubtree(int32_t node) const;
    int32_t GetDepth(int32_t node) const;

    // Both copy the subtree of `node` into `target`; first and last receive
    // the new chain segment's ends. Filter mode keeps only `filter` interest
    // bits and `hierarchyFilter` hierarchy-dispatch bits, and starts without
    // global indices.
    static void CopySubtreeInto(const TransformHierarchy& source, int32_t node, TransformHierarchy& target,
                                uint64_t filter, uint64_t extraChanged, uint32_t hierarchyFilter, bool filterMode,
                                int32_t& first, int32_t& last);
    static void CopySubtreeToNew(const TransformHierarchy& source, int32_t node, TransformHierarchy& target,
                                 uint64_t filter, uint64_t extraChanged, uint32_t hierarchyFilter, bool filterMode);

    // Writes {this, m} into every Transform of the subtree and the parent
    // indices from the Transforms' parents; defined with Transform.
    void RelinkTransforms(int32_t node);

    int32_t GetGlobalIndex(int32_t node);
    void ReleaseGlobalIndices(int32_t node);
};

struct TransformHierarchyRef
{
    TransformHierarchy* hierarchy;
    uint32_t nodeIndex;
};

// Allocates the header and all arrays in one block under the label; every
// slot starts free.
TransformHierarchy* CreateTransformHierarchy(uint32_t capacity, MemoryLabel label);
// Takes it out of the dispatch's pending list and frees it; null is ignored.
void DestroyTransformHierarchy(TransformHierarchy* hierarchy);

// A before B: lower hierarchy address, or within one hierarchy A is B or one
// of B's ancestors. Not a strict weak order; sorts use the key below.
bool CompareTransformHierarchyRefs(const TransformHierarchyRef& a, const TransformHierarchyRef& b);
// Orders refs by (hierarchy address, depth): refs of one hierarchy together,
// hierarchies ascending, every ancestor before its descendants.
void SortTransformHierarchyRefs(TransformHierarchyRef* refs, uint32_t count);

// Links freshly made clone Transforms to copied nodes, from `first` along
// the chain; the caller already wrote the parent indices.
void LinkClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourcesByNode,
                          const int32_t* sourceToNewNode, int32_t first);

// The process-wide pool of global transform numbers (test access).
void ResetGlobalTransformIndexPool();
