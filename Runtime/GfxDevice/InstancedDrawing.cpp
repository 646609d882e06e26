#include "Runtime/GfxDevice/InstancedDrawing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/InstancingPacking.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/MeshRenderingData.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Runtime/Rendering/SharedShaderValueBlock.h"
#include "Runtime/Threading/JobSystem.h"

namespace
{
constexpr uint32_t kBucketInstanceCount = 32;
constexpr uint32_t kBufferSizeGranularity = 2048;

uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

bool PacksInline()
{
    const int mode = GetGfxThreadingMode();
    return mode == kGfxThreadingModeLegacyJobs || mode == kGfxThreadingModeNativeJobs;
}

// The per-draw arrays, one element per instancing buffer of the layout.
struct ChunkArrays
{
    explicit ChunkArrays(const InstancingProperties& layout)
        : destinations(kMemTempAlloc), keys(kMemTempAlloc), sizes(kMemTempAlloc)
    {
        const size_t count = layout.constantBuffers.size();
        valid = destinations.resize_uninitialized(count) && keys.resize_uninitialized(count) &&
                sizes.resize_uninitialized(count);
        if (!valid)
            return;
        for (size_t i = 0; i < count; ++i)
        {
            destinations[i] = nullptr;
            keys[i] = layout.constantBuffers[i];
            sizes[i] = 0;
        }
    }
    uint32_t Count() const { return uint32_t(keys.size()); }

    dynamic_array<void*> destinations;
    dynamic_array<ConstantBufferKey> keys;
    dynamic_array<uint32_t> sizes;
    bool valid = false;
};

// The packing job records: a reference count (the job's own), then copies
// of everything the packer reads, so that the job outlives the caller's stack.
struct PackingJobHeader
{
    MemoryLabel label;
    std::atomic<int32_t> referenceCount;
    const InstancingMember* members;
    uint32_t memberCount;
    void* const* destinations;
    uint32_t first;
    uint32_t count;
    const ShaderValueBlock* defaultSheet;
};

struct RenderNodePackingJobData
{
    PackingJobHeader header;
    const RenderNodeRunItem* items;
    const RenderNodeQueue* queue;
};

struct PropertySheetPackingJobData
{
    PackingJobHeader header;
    const Matrix4x4f* matrices;
    SharedShaderValueBlock* sheet;
};

// One block: the record, then the member list, the destination pointers
// and (render nodes) the items, each 16-byte aligned.
template<typename Record>
Record* AllocatePackingRecord(const InstancingProperties& layout, void* const* destinations, uint32_t first,
                              uint32_t count, size_t extraBytes, uint8_t*& outExtra)
{
    const size_t memberBytes = RoundUp(uint32_t(layout.members.size() * sizeof(InstancingMember)), 16);
    const size_t destinationBytes = RoundUp(uint32_t(layout.constantBuffers.size() * sizeof(void*)), 16);
    const size_t recordBytes = RoundUp(uint32_t(sizeof(Record)), 16);
    uint8_t* block = static_cast<uint8_t*>(AllocateMemory(recordBytes + memberBytes + destinationBytes + extraBytes,
                                                          16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__,
                                                          __LINE__));
    if (block == nullptr)
        return nullptr;
    Record* record = new (block) Record();
    InstancingMember* members = reinterpret_cast<InstancingMember*>(block + recordBytes);
    if (!layout.members.empty())
        std::memcpy(members, layout.members.data(), layout.members.size() * sizeof(InstancingMember));
    void** destinationCopy = reinterpret_cast<void**>(block + recordBytes + memberBytes);
    for (size_t i = 0; i < layout.constantBuffers.size(); ++i)
        destinationCopy[i] = destinations[i];
    PackingJobHeader& header = record->header;
    header.label = kMemTempJobAlloc;
    header.referenceCount.store(1, std::memory_order_relaxed);
    header.members = members;
    header.memberCount = uint32_t(layout.members.size());
    header.destinations = destinationCopy;
    header.first = first;
    header.count = count;
    header.defaultSheet = layout.defaultProperties;
    outExtra = block + recordBytes + memberBytes + destinationBytes;
    return record;
}

// True for the job that dropped the last reference.
bool ReleasePackingRecord(PackingJobHeader& header)
{
    return header.referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

// A layout without a default sheet packs from an empty one.
const ShaderValueBlock& DefaultSheetOf(const ShaderValueBlock* sheet)
{
    static const ShaderValueBlock kEmptySheet(kMemShader);
    return sheet != nullptr ? *sheet : kEmptySheet;
}

void RenderNodePackingJob(void* userData)
{
    RenderNodePackingJobData* record = static_cast<RenderNodePackingJobData*>(userData);
    const PackingJobHeader& header = record->header;
    InstancingMemberList::PackFromRenderNodes(header.members, header.memberCount, header.destinations, header.first,
                                              header.count, DefaultSheetOf(header.defaultSheet),
                                              RenderNodeInstances{record->items, record->queue});
    if (!ReleasePackingRecord(record->header))
        return;
    const MemoryLabel label = record->header.label;
    record->~RenderNodePackingJobData();
    FreeMemory(record, label);
}

void PropertySheetPackingJob(void* userData)
{
    PropertySheetPackingJobData* record = static_cast<PropertySheetPackingJobData*>(userData);
    const PackingJobHeader& header = record->header;
    InstancingMemberList::PackFromPropertySheets(header.members, header.memberCount, header.destinations,
                                                 header.first, header.count, DefaultSheetOf(header.defaultSheet),
                                                 PropertySheetInstances{record->matrices, record->sheet});
    if (!ReleasePackingRecord(record->header))
        return;
    record->sheet->Release();
    const MemoryLabel label = record->header.label;
    record->~PropertySheetPackingJobData();
    FreeMemory(record, label);
}

void CopyPlainlyUsedProperties(const InstancingProperties& layout, const ShaderValueBlock& source,
                               ShaderValueBlock& out)
{
    for (int32_t i = 0; i < source.GetPropertyCount(); ++i)
    {
        const int32_t name = source.names[i];
        if (layout.FindUsage(name) != InstancingPropertyUsage::kUsedNotInstanced)
            continue;
        const uint8_t* value = source.GetValue(i);
        if (i < source.kindStart[kShaderPropertyTexture])
        {
            const int32_t kind = i < source.kindStart[kShaderPropertyVector]   ? kShaderPropertyFloat
                                 : i < source.kindStart[kShaderPropertyMatrix] ? kShaderPropertyVector
                                                                               : kShaderPropertyMatrix;
            out.SetArray(name, kind, value, int32_t(source.GetElementCount(i)));
        }
        else if (i < source.kindStart[kShaderPropertyBuffer])
        {
            ShaderTextureValue texture;
            std::memcpy(&texture, value, sizeof(texture));
            out.SetTextureWithDimension(name, texture.texture, texture.dimension, texture.extra, texture.multisampled);
        }
        else
        {
            int32_t buffer;
            std::memcpy(&buffer, value, sizeof(buffer));
            out.SetBuffer(name, buffer);
        }
    }
}

void DrawRange(GfxDevice& device, const MeshDrawBuffers& buffers, const DrawBuffersRange& range,
               uint32_t shaderChannelMask)
{
    device.DrawMeshGpuBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1,
                              buffers.declaration, shaderChannelMask);
}
} // namespace

bool InstancingProperties::CanDraw() const
{
    if (instanceBound == 0)
        return false;
    for (uint32_t last : lastMembers)
    {
        if (last != kNoInstancedMember && members[last].stride == 0)
            return false;
    }
    return lastMembers.size() == constantBuffers.size();
}

void InstancingProperties::PrepareConstantBuffers(const InstancingProperties& layout, GfxDevice& device,
                                                  void** destinations, ConstantBufferKey* keys, uint32_t* sizes,
                                                  uint32_t n)
{
    const uint32_t count = uint32_t(layout.constantBuffers.size());
    const uint32_t flags = GetInstancingSupportFlags();
    dynamic_array<ConstantBufferKey> oldKeys(kMemTempAlloc);
    if (layout.variableArrays && oldKeys.resize_uninitialized(count) && count != 0)
        std::memcpy(oldKeys.data(), keys, count * sizeof(ConstantBufferKey));
    uint32_t bucket = n;
    if (layout.variableArrays && (flags & kInstancingBucketedCounts) != 0)
        bucket = std::min(layout.instanceBound, RoundUp(n, kBucketInstanceCount));
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t last = i < layout.lastMembers.size() ? layout.lastMembers[i] : kNoInstancedMember;
        if (last == kNoInstancedMember)
        {
            sizes[i] = 0;
            continue;
        }
        const InstancingMember& member = layout.members[last];
        const uint32_t end = member.End();
        sizes[i] = end + (n - 1) * member.stride;
        if (!layout.variableArrays)
            continue;
        const uint32_t keySize = (flags & kInstancingExactBufferSizes) != 0
                                     ? sizes[i]
                                     : RoundUp(end + (bucket - 1) * member.stride, kBufferSizeGranularity);
        keys[i] = WithConstantBufferKeySize(keys[i], keySize);
    }
    if (layout.variableArrays && oldKeys.size() == count)
        device.ReplaceConstantBuffers(oldKeys.data(), keys, count, int32_t(bucket));
    device.BeginConstantBufferWrites(destinations, keys, sizes, count);
}

void InstancingProperties::RestoreConstantBuffers(const InstancingProperties& layout, GfxDevice& device,
                                                  const ConstantBufferKey* keys)
{
    if (layout.variableArrays)
        device.ReplaceConstantBuffers(keys, layout.constantBuffers.data(), uint32_t(layout.constantBuffers.size()), 0);
}

void InstancingProperties::ScheduleRenderNodePacking(const InstancingProperties& layout, JobSyncPoint& fence,
                                                     void* const* destinations, uint32_t first, uint32_t count,
                                                     const RenderNodeRunItem* items, const RenderNodeQueue& queue)
{
    uint8_t* itemCopy = nullptr;
    RenderNodePackingJobData* record = AllocatePackingRecord<RenderNodePackingJobData>(
        layout, destinations, 0, count, size_t(count) * sizeof(RenderNodeRunItem), itemCopy);
    if (record == nullptr)
        return;
    std::memcpy(itemCopy, items + first, size_t(count) * sizeof(RenderNodeRunItem));
    record->items = reinterpret_cast<const RenderNodeRunItem*>(itemCopy);
    record->queue = &queue;
    SubmitJob(fence, &RenderNodePackingJob, record);
}

void InstancingProperties::SchedulePropertySheetPacking(const InstancingProperties& layout, JobSyncPoint& fence,
                                                        void* const* destinations, uint32_t first, uint32_t count,
                                                        const Matrix4x4f* matrices, SharedShaderValueBlock& sheet)
{
    uint8_t* unused = nullptr;
    PropertySheetPackingJobData* record =
        AllocatePackingRecord<PropertySheetPackingJobData>(layout, destinations, first, count, 0, unused);
    if (record == nullptr)
        return;
    record->matrices = matrices;
    sheet.AddReference();
    record->sheet = &sheet;
    SubmitJob(fence, &PropertySheetPackingJob, record);
}

bool InstancingProperties::PrepareWarmup(const InstancingProperties& layout, GfxDevice& device)
{
    if (!layout.variableArrays || !layout.CanDraw())
        return false;
    ChunkArrays arrays(layout);
    if (!arrays.valid)
        return false;
    PrepareConstantBuffers(layout, device, arrays.destinations.data(), arrays.keys.data(), arrays.sizes.data(),
                           layout.instanceBound);
    const ShaderValueBlock empty(kMemTempAlloc);
    Matrix4x4f identity;
    identity.SetIdentity();
    InstancingMemberList::PackFromPropertySheets(layout.members.data(), layout.members.size(),
                                                 arrays.destinations.data(), 0, 1, empty,
                                                 PropertySheetInstances{&identity, &empty});
    device.EndConstantBufferWrites(nullptr, arrays.destinations.data(), arrays.keys.data(), arrays.sizes.data(),
                                   arrays.Count());
    return true;
}

void DrawMeshInstancedWithProperties(const InstancingProperties& layout, SharedShaderValueBlock& sheet,
                                     const MeshDrawBuffers& meshBuffers, const DrawBuffersRange& range,
                                     uint32_t shaderChannelMask)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMirrored(false);
    uint32_t instanceCount = 0;
    const Matrix4x4f* matrices = nullptr;
    const int32_t matrixIndex = sheet.Find(kShaderPropertyMatrix, kInstancingObjectToWorldArrayName.index);
    if (matrixIndex >= 0)
    {
        instanceCount = sheet.GetElementCount(matrixIndex);
        matrices = reinterpret_cast<const Matrix4x4f*>(sheet.GetValue(matrixIndex));
    }
    sheet.AddReference();

    {
        ShaderValueBlock plain(kMemTempAlloc);
        plain.SetFloat(kInstancingBaseInstanceIDName.index, 0.0f);
        CopyPlainlyUsedProperties(layout, sheet, plain);
        device.SetShaderPropertiesCopied(plain);
    }

    ChunkArrays arrays(layout);
    const ShaderValueBlock& defaultSheet = DefaultSheetOf(layout.defaultProperties);
    const bool packInline = PacksInline();
    const uint32_t bound = layout.instanceBound;
    if (arrays.valid && layout.CanDraw())
    {
        for (uint32_t done = 0; done < instanceCount; done += std::min(bound, instanceCount - done))
        {
            const uint32_t n = std::min(bound, instanceCount - done);
            InstancingProperties::PrepareConstantBuffers(layout, device, arrays.destinations.data(),
                                                         arrays.keys.data(), arrays.sizes.data(), n);
            JobSyncPoint fence;
            if (packInline)
                InstancingMemberList::PackFromPropertySheets(layout.members.data(), layout.members.size(),
                                                             arrays.destinations.data(), done, n, defaultSheet,
                                                             PropertySheetInstances{matrices, &sheet});
            else
                InstancingProperties::SchedulePropertySheetPacking(layout, fence, arrays.destinations.data(), done, n,
                                                                   matrices, sheet);
            device.EndConstantBufferWrites(&fence, arrays.destinations.data(), arrays.keys.data(),
                                           arrays.sizes.data(), arrays.Count());
            DrawBuffersRange chunk = range;
            chunk.instanceCount = n;
            DrawRange(device, meshBuffers, chunk, shaderChannelMask);
        }
    }
    if (arrays.valid)
        InstancingProperties::RestoreConstantBuffers(layout, device, arrays.keys.data());
    sheet.Release();
}

void CutInstancedDrawRuns(const RenderNodeQueue& queue, const RenderNodeRunItem* items, uint32_t itemCount,
                          uint32_t bound, dynamic_array<InstancedDrawRun>& outRuns)
{
    outRuns.clear();
    if (itemCount == 0 || bound == 0)
        return;
    auto keyOf = [&](uint32_t i) {
        return (uint64_t(queue.GetNode(items[i].nodeIndex).staticBatchRoot) << 32) | items[i].subset;
    };
    InstancedDrawRun run{0, 0, 0, 1};
    uint64_t runKey = keyOf(0);
    for (uint32_t i = 1; i < itemCount; ++i)
    {
        const uint32_t position = (i - run.first) + run.baseInstance;
        const bool chunkFull = position == bound;
        const uint64_t key = keyOf(i);
        if (key == runKey && !chunkFull)
            continue;
        run.count = i - run.first;
        outRuns.push_back(run);
        run = InstancedDrawRun{i, 0, chunkFull ? 0u : position, uint8_t(key != runKey ? 1 : 0)};
        runKey = key;
    }
    run.count = itemCount - run.first;
    outRuns.push_back(run);
}

void DrawRenderNodesInstanced(const InstancingProperties& layout, const RenderNodeQueue& queue,
                              const RenderNodeRunItem* items, uint32_t itemCount, uint32_t shaderChannelMask,
                              InstancedDrawSetupFunction setup)
{
    if (itemCount == 0 || items == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderNode& firstNode = queue.GetNode(items[0].nodeIndex);
    device.SetWorldMirrored((firstNode.transformType & kRenderNodeOddNegativeScale) != 0);

    ChunkArrays arrays(layout);
    if (!arrays.valid)
        return;
    const uint32_t bound = layout.instanceBound;
    dynamic_array<InstancedDrawRun> runs(kMemTempAlloc);
    if (layout.CanDraw())
        CutInstancedDrawRuns(queue, items, itemCount, bound, runs);

    ShaderValueBlock baseInstance(kMemTempAlloc);
    baseInstance.SetFloat(kInstancingBaseInstanceIDName.index, 0.0f);
    const ShaderValueBlock& defaultSheet = DefaultSheetOf(layout.defaultProperties);
    const bool packInline = PacksInline();
    bool canDraw = false;
    MeshDrawBuffers buffers;
    DrawBuffersRange range{};
    for (const InstancedDrawRun& run : runs)
    {
        if (run.baseInstance == 0)
        {
            const uint32_t n = std::min(bound, itemCount - run.first);
            InstancingProperties::PrepareConstantBuffers(layout, device, arrays.destinations.data(),
                                                         arrays.keys.data(), arrays.sizes.data(), n);
            JobSyncPoint fence;
            if (packInline)
                InstancingMemberList::PackFromRenderNodes(layout.members.data(), layout.members.size(),
                                                          arrays.destinations.data(), run.first, n, defaultSheet,
                                                          RenderNodeInstances{items, &queue});
            else
            {
                InstancingProperties::ScheduleRenderNodePacking(layout, fence, arrays.destinations.data(), run.first,
                                                                n, items, queue);
                // The nodes the job reads stay until the queue has waited for it.
                if (!fence.IsEmpty())
                    queue.AddJobFence(fence);
            }
            device.EndConstantBufferWrites(&fence, arrays.destinations.data(), arrays.keys.data(),
                                           arrays.sizes.data(), arrays.Count());
        }
        if (run.needsSetup)
        {
            const RenderNode& node = queue.GetNode(items[run.first].nodeIndex);
            canDraw = setup != nullptr && node.meshData != nullptr &&
                      setup(*node.meshData, shaderChannelMask, items[run.first].subset, buffers, range);
        }
        if (!canDraw)
            continue;
        baseInstance.SetFloat(kInstancingBaseInstanceIDName.index, float(run.baseInstance) + 0.5f);
        device.SetShaderPropertiesCopied(baseInstance);
        DrawBuffersRange drawn = range;
        drawn.instanceCount = run.count;
        drawn.baseInstance = run.baseInstance;
        DrawRange(device, buffers, drawn, shaderChannelMask);
    }
    InstancingProperties::RestoreConstantBuffers(layout, device, arrays.keys.data());
}
