#include "Runtime/Math/Packing/RectanglePacker.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Memory/MemoryManager.h"

#include <new>

namespace
{
constexpr MemoryLabel kPackLabel = kMemDefault;

PackNode* NewNode()
{
    void* p = AllocateMemory(sizeof(PackNode), alignof(PackNode), kPackLabel, kAllocateMayFail, __FILE__, __LINE__);
    return p != nullptr ? ::new (p) PackNode() : nullptr;
}

void DeleteNode(PackNode* node)
{
    if (node == nullptr)
        return;
    node->~PackNode();
    FreeMemory(node, kPackLabel);
}

float Max(float a, float b)
{
    return a > b ? a : b;
}

float AlignedSplit(float size, float padding, bool alignTo4)
{
    if (!alignTo4)
        return size + padding;
    int value = static_cast<int>(size + padding) + 3;
    return static_cast<float>(value & ~3);
}
} // namespace

PackNode::PackNode() : PackNode(0, 0, 0, 0, 0) {}

PackNode::PackNode(float inX, float inY, float inWidth, float inHeight, int inEdges)
    : children{nullptr, nullptr}, x(inX), y(inY), width(inWidth), height(inHeight), used(false), edges(inEdges),
      full(false)
{
}

PackNode::~PackNode()
{
    Reset();
}

void PackNode::Set(float inX, float inY, float inWidth, float inHeight, int inEdges)
{
    Reset();
    x = inX;
    y = inY;
    width = inWidth;
    height = inHeight;
    edges = inEdges;
}

void PackNode::Reset()
{
    DeleteNode(children[0]);
    DeleteNode(children[1]);
    children[0] = children[1] = nullptr;
    used = false;
    full = false;
    edges = 0;
}

PackNode* PackNode::Insert(float& w, float& h, bool alignTo4, bool allowScaling, float paddingX, float paddingY)
{
    if (full)
        return nullptr;
    PackNode* node;
    if (children[0] != nullptr)
    {
        node = children[0]->Insert(w, h, alignTo4, allowScaling, paddingX, paddingY);
        if (node == nullptr)
            node = children[1]->Insert(w, h, alignTo4, allowScaling, paddingX, paddingY);
    }
    else
    {
        if (used)
            return nullptr;
        node = InsertIntoLeaf(w, h, alignTo4, allowScaling, paddingX, paddingY);
    }
    if (node != nullptr)
    {
        // Children change only by this insertion: refresh the cache here.
        full = children[0] != nullptr ? children[0]->full && children[1]->full : used;
    }
    return node;
}

PackNode* PackNode::InsertIntoLeaf(float& w, float& h, bool alignTo4, bool allowScaling, float paddingX, float paddingY)
{
    PackNode* leaf = this;
    for (;;)
    {
        const float W = leaf->width;
        const float H = leaf->height;

        if (allowScaling)
        {
            float sx = ((leaf->edges & 3) == 3 && w > W) ? W / w : 1.0f;
            float sy = ((leaf->edges & 12) == 12 && h > H) ? H / h : 1.0f;
            float s = sx < sy ? sx : sy;
            w *= s;
            h *= s;
        }

        // Half a pixel of tolerance; no padding needed against the far borders.
        // A size or padding that is not a number fits nowhere.
        if (!(w <= W - paddingX + 0.5f))
        {
            if ((leaf->edges & kEdgeRight) && W >= w)
                paddingX = W - w;
            else
                return nullptr;
        }
        if (!(h <= H - paddingY + 0.5f))
        {
            if ((leaf->edges & kEdgeTop) && H >= h)
                paddingY = H - h;
            else
                return nullptr;
        }

        const float dw = W - w;
        const float dh = H - h;
        if ((dw <= Max(2 * paddingX, 1e-5f) && dh <= Max(2 * paddingY, 1e-5f)) || (alignTo4 && dw < 4 && dh < 4))
        {
            leaf->used = true;
            leaf->full = true;
            return leaf;
        }

        PackNode* first = NewNode();
        PackNode* second = NewNode();
        if (first == nullptr || second == nullptr)
        {
            DeleteNode(first);
            DeleteNode(second);
            return nullptr;
        }
        if (dw > dh)
        {
            const float s = AlignedSplit(w, paddingX, alignTo4);
            // A split that would not shrink the leaf: it holds the rectangle as it is.
            if (!(s < W))
            {
                DeleteNode(first);
                DeleteNode(second);
                if (!(s >= W))
                    return nullptr;
                leaf->used = true;
                leaf->full = true;
                return leaf;
            }
            first->Set(leaf->x, leaf->y, (leaf->x + s) - leaf->x, H,
                       (leaf->edges & (kEdgeBottom | kEdgeTop)) | (leaf->edges & kEdgeLeft));
            second->Set(leaf->x + s, leaf->y, (leaf->x + W) - (leaf->x + s), H,
                        (leaf->edges & (kEdgeBottom | kEdgeTop)) | (leaf->edges & kEdgeRight));
        }
        else
        {
            const float s = AlignedSplit(h, paddingY, alignTo4);
            if (!(s < H))
            {
                DeleteNode(first);
                DeleteNode(second);
                if (!(s >= H))
                    return nullptr;
                leaf->used = true;
                leaf->full = true;
                return leaf;
            }
            first->Set(leaf->x, leaf->y, W, (leaf->y + s) - leaf->y,
                       (leaf->edges & (kEdgeLeft | kEdgeRight)) | (leaf->edges & kEdgeBottom));
            second->Set(leaf->x, leaf->y + s, W, (leaf->y + H) - (leaf->y + s),
                        (leaf->edges & (kEdgeLeft | kEdgeRight)) | (leaf->edges & kEdgeTop));
        }
        leaf->children[0] = first;
        leaf->children[1] = second;
        leaf = first;
    }
}

namespace
{
void FreePages(dynamic_array<PackNode*>& pages)
{
    for (PackNode* page : pages)
        DeleteNode(page);
    pages.clear();
}

PackNode* NewPage(int pageWidth, int pageHeight)
{
    PackNode* page = NewNode();
    if (page != nullptr)
        page->Set(0, 0, static_cast<float>(pageWidth), static_cast<float>(pageHeight), PackNode::kEdgeAll);
    return page;
}
} // namespace

bool PackRects(dynamic_array<Vector2f>& sizes, int pageWidth, int pageHeight, dynamic_array<Vector2f>& positions,
               dynamic_array<int>& pageIndices, int& pageCount, float padding, const bool* cancel)
{
    pageCount = 0;
    if (padding < 0 || pageWidth < 0 || pageHeight < 0)
        return false;
    if (sizes.empty())
        return true;

    const size_t count = sizes.size();
    if (!positions.resize_uninitialized(count) || !pageIndices.resize_uninitialized(count))
        return false;

    dynamic_array<PackNode*> pages(kPackLabel);
    PackNode* first = NewPage(pageWidth, pageHeight);
    if (first == nullptr || !pages.push_back(first))
    {
        DeleteNode(first);
        return false;
    }

    size_t current = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (cancel != nullptr && *cancel)
        {
            FreePages(pages);
            return false;
        }
        float w = sizes[i].x;
        float h = sizes[i].y;
        PackNode* leaf = pages[current]->Insert(w, h, false, true, padding, padding);
        while (leaf == nullptr)
        {
            // Never back to a page left behind.
            ++current;
            const bool fresh = current == pages.size();
            if (fresh)
            {
                PackNode* page = NewPage(pageWidth, pageHeight);
                if (page == nullptr || !pages.push_back(page))
                {
                    DeleteNode(page);
                    FreePages(pages);
                    return false;
                }
            }
            w = sizes[i].x;
            h = sizes[i].y;
            leaf = pages[current]->Insert(w, h, false, true, padding, padding);
            if (leaf == nullptr && fresh)
            {
                // Even an empty page refuses it (a size that is not a number).
                FreePages(pages);
                return false;
            }
        }
        positions[i] = Vector2f(leaf->x, leaf->y);
        pageIndices[i] = static_cast<int>(current);
        sizes[i] = Vector2f(w, h);
    }
    pageCount = static_cast<int>(pages.size());
    FreePages(pages);
    return true;
}
