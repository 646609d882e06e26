#pragma once

#include <cstdint>

template<typename T> class dynamic_array;
struct Vector2f;

// One node of a page's binary tree. A node owns its children; a leaf remembers
// which page borders it touches, so padding is waived against the right and
// top borders and oversized rectangles can be scaled into full-width leaves.
class PackNode
{
public:
    enum Edge
    {
        kEdgeLeft = 1,
        kEdgeRight = 2,
        kEdgeBottom = 4,
        kEdgeTop = 8,
        kEdgeAll = 15,
    };

    PackNode();
    PackNode(float x, float y, float width, float height, int edges);
    ~PackNode();
    PackNode(const PackNode&) = delete;
    PackNode& operator=(const PackNode&) = delete;

    // The used leaf, or null when the rectangle fits nowhere in this subtree.
    // Width and height are scaled in place when scaling happened.
    PackNode* Insert(float& width, float& height, bool alignTo4, bool allowScaling, float paddingX, float paddingY);
    // Frees the children, clears used and edges; keeps the rectangle.
    void Reset();
    void Set(float x, float y, float width, float height, int edges);

    PackNode* children[2];
    float x, y, width, height;
    bool used;
    int edges;
    // Every leaf below is used: insertion skips the subtree (a cache of the
    // walk's answer, never a different one).
    bool full;

private:
    PackNode* InsertIntoLeaf(float& width, float& height, bool alignTo4, bool allowScaling, float paddingX,
                             float paddingY);
};

// Distributes the sizes over as many pages as needed, never going back to a
// page it left. False for negative padding or page size, failed allocation,
// or when the cancel flag is set; the page count is then 0.
bool PackRects(dynamic_array<Vector2f>& sizes, int pageWidth, int pageHeight, dynamic_array<Vector2f>& positions,
               dynamic_array<int>& pageIndices, int& pageCount, float padding, const bool* cancel);
