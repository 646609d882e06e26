#pragma once
// The one table of the threaded device's commands: each row is an id, a
// name and the payload after the id, written once as a transfer over a
// stream side `t`. The writer, the checks that run before it, the reader and
// the tests all expand the same rows, so the two sides cannot disagree.
//
// Field forms: U32 (also i32 and f32), Bool, Ptr and U64 (8-aligned) are
// values; Block and Bytes are in-place bytes padded to 4, Block8 the same at
// an 8-aligned cursor; Data follows the bulk-data rule (by pointer, streamed
// or inline); Streamed is always streamed. Inner reads a value that lies
// inside a block already transferred.

#include <cstdint>

#include "Runtime/GfxDevice/threaded/GfxCommandArgs.h"

inline constexpr uint32_t kGfxCommandFirstId = 10001;
inline constexpr uint32_t kGfxCommandLastId = 10200;
// Limits of the lists that have no natural bound.
inline constexpr uint64_t kGfxStreamMaxList = 4096;
inline constexpr uint64_t kGfxStreamMaxSubPasses = 24;
inline constexpr uint64_t kGfxStreamMaxAttachments = 16;
inline constexpr uint64_t kGfxStreamMaxDataSize = uint64_t(1) << 30;
// A surface's common fields as they were at the call: the main thread may
// change the client record before the worker gets to the command.
inline constexpr uint64_t kGfxStreamSurfaceFieldsSize = 32;
// The most entries of each kind one compute resource update carries; the
// worker collects them in fixed arrays of these sizes.
inline constexpr uint32_t kGfxComputeMaxTextures = 16;
inline constexpr uint32_t kGfxComputeMaxSamplers = 16;
inline constexpr uint32_t kGfxComputeMaxBuffers = 8;
inline constexpr uint32_t kGfxComputeMaxRandomWriteTargets = 8;

// Products of stream counts that saturate instead of wrapping, so a corrupt
// count is refused by the size limit rather than read as a small size.
inline uint64_t GfxStreamProduct(uint64_t a, uint64_t b)
{
    return (b != 0 && a > UINT64_MAX / b) ? UINT64_MAX : a * b;
}

// (id, name, payload transfer over `t`).
#define ORVIX_GFX_COMMANDS(X) \
    X(10001, InvalidateState, ) \
    X(10002, SetMaxQueuedFrames, t.U32();) \
    X(10003, Clear, t.Block(28);) \
    X(10004, SetInvertCulling, t.Bool();) \
    X(10005, SetForceCullMode, t.U32();) \
    X(10006, SetInvertProjectionMatrix, t.Bool();) \
    X(10007, RenderTargetBarrier, ) \
    X(10008, CreateBlendState, t.Ptr();) \
    X(10009, CreateDepthState, t.Ptr();) \
    X(10010, CreateStencilState, t.Ptr();) \
    X(10011, CreateRasterState, t.Ptr();) \
    X(10012, SetBlendState, t.Ptr();) \
    X(10013, SetDepthState, t.Ptr();) \
    X(10014, SetStencilState, t.Ptr(); t.U32();) \
    X(10015, SetRasterState, t.Ptr();) \
    X(10016, SetSRGBWrite, t.Bool();) \
    X(10017, SetWorldMatrix, t.Block(64);) \
    X(10018, SetViewMatrix, t.Block(64);) \
    X(10019, SetProjectionMatrix, t.Block(64);) \
    X(10020, UpdateViewProjectionMatrix, ) \
    X(10026, SetWorldMirrored, t.Bool();) \
    X(10027, SetViewport, t.Block(16);) \
    X(10030, SetScissorRect, t.Block(16);) \
    X(10031, DisableScissor, ) \
    X(10032, SetTextures, const GfxSpan& head = t.Block(8); \
      t.Block(16 * t.Inner(head, 4, 4, GfxValueRole::Count, kGfxStreamMaxList));) \
    X(10033, SetSamplers, const GfxSpan& head = t.Block(8); \
      t.Block(8 * t.Inner(head, 4, 4, GfxValueRole::Count, kGfxStreamMaxList));) \
    X(10034, SetTextureParams, t.U32(); t.Block(40);) \
    X(10035, SetShaderPropertiesCopied, t.Bytes(t.U64(GfxValueRole::ByteCount, kGfxStreamMaxDataSize));) \
    X(10036, SetShaderPropertiesShared, t.Ptr();) \
    X(10037, SetShadersMainThread, const GfxSpan& programs = t.Block8(96); \
      for (uint32_t stage = 0; stage < 6; ++stage) { \
          if (t.Inner(programs, stage * 8, 8, GfxValueRole::Presence, UINT64_MAX) != 0) \
              t.Bytes(t.U32(GfxValueRole::ByteCount, kGfxStreamMaxDataSize)); \
      }) \
    X(10038, DestroyShaderVariantProgram, t.Ptr();) \
    X(10039, UpdateConstantBuffer, const GfxSpan& head = t.Block8(16); \
      const uint64_t size = t.Inner(head, 8, 8, GfxValueRole::ByteCount, kGfxStreamMaxDataSize); \
      if (size > 0) t.Bytes(size); else t.NullSpan();) \
    X(10040, ReplaceConstantBuffers, const uint64_t count = t.U64(GfxValueRole::Count, kGfxStreamMaxList); \
      t.Block8(8 * count); t.Block8(8 * count); t.U32();) \
    X(10041, EndConstantBufferWrites, const GfxSpan& head = t.Block8(24); \
      const uint64_t count = t.Inner(head, 16, 4, GfxValueRole::Count, kGfxStreamMaxList); \
      t.Block8(8 * count); t.Block8(8 * count); t.Block8(8 * count);) \
    X(10043, ResetGeometryJobs, ) \
    X(10044, PutGeometryJobFence, t.U32();) \
    X(10045, ScheduleGeometryJobs, t.Ptr(); t.Block8(48 * t.U32(GfxValueRole::Count, kGfxStreamMaxList));) \
    X(10046, ScheduleDynamicVBOGeometryJobs, t.Ptr(); t.Ptr(); t.Ptr(); t.U32(); t.Ptr(); t.U32(); t.Block8(24);) \
    X(10048, BeginDynamicBatching, t.Block8(48);) \
    X(10049, DynamicBatchMesh, t.Block8(192);) \
    X(10050, EndDynamicBatching, t.U32();) \
    X(10051, AddSetPassCall, ) \
    X(10052, ReleaseSharedMeshData, t.Ptr();) \
    X(10053, ReleaseAsyncTextureData, t.Ptr();) \
    X(10054, ReleaseGraphicsJobData, t.Ptr();) \
    X(10055, CreateGPUSkinningInfo, t.Ptr();) \
    X(10056, DeleteGPUSkinningInfo, t.Ptr();) \
    X(10057, SetSkinBonePoses, t.Ptr(); t.Ptr();) \
    X(10058, SkinOnGPU, t.Block8(56);) \
    X(10059, UpdateSkinBonePoses, t.Ptr(); t.Ptr();) \
    X(10060, CreateColorRenderSurfacePlatform, t.Ptr(); t.U32(); t.Block(kGfxStreamSurfaceFieldsSize);) \
    X(10061, CreateDepthRenderSurfacePlatform, t.Ptr(); t.U32(); t.Block(kGfxStreamSurfaceFieldsSize);) \
    X(10062, SetColorSurfaceOption, t.Ptr(); t.Bool();) \
    X(10063, SetDepthSurfaceOption, t.Ptr(); t.Bool();) \
    X(10064, SetColorSurfaceRect, t.Ptr(); t.U32(); t.U32(); t.Bool(); t.U32();) \
    X(10065, SetDepthSurfaceRect, t.Ptr(); t.Bool(); t.U32(); t.U32(); t.Bool(); t.U32();) \
    X(10066, SetSurfaceScale, t.Ptr(); t.U32(); t.U32();) \
    X(10067, AliasRenderSurfacePlatform, t.Ptr(); t.U32(); t.Block(kGfxStreamSurfaceFieldsSize);) \
    X(10068, DestroyRenderSurfacePlatform, t.Ptr();) \
    X(10069, SetDynamicResolutionScale, t.Ptr();) \
    X(10070, DiscardContents, t.Ptr();) \
    X(10071, SetRenderTargetsImpl, t.Block8(112);) \
    X(10072, ResolveColorSurface, t.Ptr(); t.Ptr();) \
    X(10073, ResolveDepthIntoTexture, t.Block8(16);) \
    X(10074, SetBackBufferColorDepthSurface, t.Ptr(); t.Ptr();) \
    X(10075, SetCameraSurfaceOption, t.Block8(16);) \
    X(10076, GenerateMips, t.Ptr();) \
    X(10077, RegisterNativeTexture, t.Block8(24);) \
    X(10078, UnregisterNativeTexture, t.U32();) \
    X(10079, UploadTexture2D, const GfxSpan& head = t.Block(36); \
      const uint64_t size = t.Inner(head, 8, 4, GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      const bool byPointer = (t.Inner(head, 28, 4, GfxValueRole::Flags, UINT32_MAX) & 1) != 0; \
      t.Data(size, byPointer);) \
    X(10080, UploadTextureSubData2D, const GfxSpan& head = t.Block(32); \
      t.Data(t.Inner(head, 4, 4, GfxValueRole::DataSize, kGfxStreamMaxDataSize), false);) \
    X(10081, UploadTextureCube, const GfxSpan& head = t.Block(28); \
      const uint64_t size = t.Inner(head, 4, 4, GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      const bool byPointer = (t.Inner(head, 24, 4, GfxValueRole::Flags, UINT32_MAX) & 1) != 0; \
      t.Data(size, byPointer);) \
    X(10082, UploadTexture3D, const GfxSpan& head = t.Block(32); \
      const uint64_t size = t.Inner(head, 4, 4, GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      const bool byPointer = (t.Inner(head, 28, 4, GfxValueRole::Flags, UINT32_MAX) & 1) != 0; \
      t.Data(size, byPointer);) \
    X(10083, UploadTexture2DArray, const GfxSpan& head = t.Block8(40); \
      const uint64_t element = t.Inner(head, 8, 8, GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      const uint64_t depth = t.Inner(head, 24, 4, GfxValueRole::Count, kGfxStreamMaxList); \
      const bool byPointer = (t.Inner(head, 36, 4, GfxValueRole::Flags, UINT32_MAX) & 1) != 0; \
      t.Data(GfxStreamProduct(element, depth), byPointer);) \
    X(10084, UploadTextureCubeArray, const GfxSpan& head = t.Block8(40); \
      const uint64_t face = t.Inner(head, 8, 8, GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      const uint64_t count = t.Inner(head, 20, 4, GfxValueRole::Count, kGfxStreamMaxList); \
      const bool byPointer = (t.Inner(head, 32, 4, GfxValueRole::Flags, UINT32_MAX) & 1) != 0; \
      t.Data(GfxStreamProduct(GfxStreamProduct(face, 6), count), byPointer);) \
    X(10085, DeleteTexture, t.U32();) \
    X(10086, CreateSparseTexture, t.Block8(32);) \
    X(10087, UploadSparseTextureTile, const GfxSpan& head = t.Block(24); \
      const uint64_t size = t.Inner(head, 16, 4, GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      if (size != 0) t.Data(size, false); else t.NullSpan();) \
    X(10088, CopyTexture, t.Block(8);) \
    X(10089, CopyTextureElement, t.Block(32);) \
    X(10090, CopyTextureRegion, t.Block(56);) \
    X(10091, BeginFrame, ) \
    X(10092, EndFrame, ) \
    X(10093, PresentFrame, t.Block(12);) \
    X(10094, HandleInvalidState, t.Ptr();) \
    X(10095, Flush, ) \
    X(10096, FinishRendering, ) \
    X(10097, InsertCPUFence, ) \
    X(10098, ImmediateVertex, t.Block(12);) \
    X(10099, ImmediateNormal, t.Block(12);) \
    X(10100, ImmediateColor, t.Block(16);) \
    X(10101, ImmediateTexCoordAll, t.Block(12);) \
    X(10102, ImmediateTexCoord, t.Block(16);) \
    X(10103, ImmediateBegin, t.Block(8);) \
    X(10104, ImmediateEnd, ) \
    X(10105, CaptureScreenshot, t.Block8(32);) \
    X(10106, ReadbackImage, t.Block8(40);) \
    X(10107, GrabIntoRenderTexture, t.Block8(32);) \
    X(10108, OnContextChanged, t.Ptr(); t.Ptr(); t.Ptr();) \
    X(10109, ResetFrameStats, ) \
    X(10110, BeginFrameStats, ) \
    X(10111, EndFrameStats, ) \
    X(10112, SaveStats, ) \
    X(10113, RestoreStats, ) \
    X(10114, SynchronizeStats, ) \
    X(10115, SetUserDepthBias, t.Block(8);) \
    X(10116, SetWireframe, t.Bool();) \
    X(10117, Quit, ) \
    X(10118, CreateBuffer, const uint64_t buffer = t.Ptr(GfxValueRole::SizedRecord); const uint64_t hasData = t.Bool(); \
      const uint64_t flags = t.U32(GfxValueRole::Flags); \
      if (hasData != 0) t.Data(t.PointeeSize(buffer), (flags & 1) != 0);) \
    X(10119, DeleteBuffer, t.Ptr();) \
    X(10120, UpdateBuffer, const GfxSpan& head = t.Block8(16); \
      const uint64_t buffer = t.Inner(head, 0, 8, GfxValueRole::SizedRecord, UINT64_MAX); \
      const uint64_t flags = t.Inner(head, 8, 4, GfxValueRole::Flags, UINT32_MAX); \
      if (t.Inner(head, 12, 4, GfxValueRole::Presence, UINT32_MAX) != 0) \
          t.Data(t.PointeeSize(buffer), (flags & 1) != 0);) \
    X(10121, EndBufferWrite, const GfxSpan& head = t.Block8(24); \
      t.Data(t.Inner(head, 16, 8, GfxValueRole::DataSize, kGfxStreamMaxDataSize), false);) \
    X(10123, DrawBuffers, const GfxSpan& head = t.Block8(40); \
      const uint64_t streams = t.Inner(head, 12, 4, GfxValueRole::Count, kGfxStreamMaxList); \
      const uint64_t ranges = t.Inner(head, 16, 4, GfxValueRole::Count, kGfxStreamMaxList); \
      t.Block8(16 * streams); t.Block(32 * ranges);) \
    X(10124, DrawBuffersIndirect, const GfxSpan& head = t.Block8(40); \
      t.Block8(16 * t.Inner(head, 8, 4, GfxValueRole::Count, kGfxStreamMaxList));) \
    X(10125, ReleaseTransientChunk, const GfxSpan& head = t.Block8(48); \
      const uint64_t vertexStride = t.Inner(head, 0, 4, GfxValueRole::Count, kGfxStreamMaxList); \
      const uint64_t indexStride = t.Inner(head, 4, 4, GfxValueRole::Count, kGfxStreamMaxList); \
      const uint64_t vertices = t.Inner(head, 8, 4, GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      const uint64_t indices = t.Inner(head, 12, 4, GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      if (vertices != 0) t.Streamed(GfxStreamProduct(vertexStride, vertices)); \
      if (indices != 0) t.Streamed(GfxStreamProduct(indices, indexStride));) \
    X(10126, DrawTransientChunk, const GfxSpan& head = t.Block8(48); \
      t.Block(24 * t.Inner(head, 40, 4, GfxValueRole::Count, kGfxStreamMaxList));) \
    X(10127, AdvanceTransientGeometryFrame, t.U32();) \
    X(10128, CallDisplayList, const DisplayListPatchTotals totals = t.PatchTotals(t.Ptr(GfxValueRole::PatchedList)); \
      t.Block(GfxStreamProduct(4, totals.floats)); t.Block(GfxStreamProduct(16, totals.vectors)); \
      t.Block(GfxStreamProduct(64, totals.matrices)); t.Block(GfxStreamProduct(16, totals.textures)); \
      t.Block(GfxStreamProduct(4, totals.buffers));) \
    X(10129, EndOfDisplayList, ) \
    X(10138, AllocRenderSurface, t.Ptr(); t.Bool();) \
    X(10139, CopySurfaceRecord, t.Ptr(); t.Ptr();) \
    X(10140, DeallocRenderSurface, t.Ptr();) \
    X(10141, ReleaseThreadOwnership, ) \
    X(10142, AcquireThreadOwnership, ) \
    X(10152, InsertPluginEvent, t.U32();) \
    X(10153, InsertTextureUpdateCallback, t.Ptr(); t.Block8(32);) \
    X(10154, InsertCustomMarkerCallback, t.Ptr(); t.Block8(32);) \
    X(10155, InsertCustomMarkerCallbackAndData, t.Ptr(); t.U32(); \
      const uint64_t size = t.U64(GfxValueRole::ByteCount, kGfxStreamMaxDataSize); \
      if (size > 0) t.Bytes(size); else t.Ptr();) \
    X(10156, InsertCustomMarker, t.Ptr(); t.U32();) \
    X(10157, SetComputeBufferData, t.Ptr(); const uint64_t size = t.U64(GfxValueRole::DataSize, kGfxStreamMaxDataSize); \
      t.U64(); t.Data(size, false);) \
    X(10158, GetComputeBufferData, t.Ptr(); t.Ptr(); t.U64(); t.U64();) \
    X(10159, SetComputeBufferCounterValue, t.Ptr(); t.U32();) \
    X(10160, CopyComputeBufferCount, t.Ptr(); t.Ptr(); t.U32();) \
    X(10161, SetRandomWriteTargetTexture, t.U32(); t.U32();) \
    X(10162, SetRandomWriteTargetBuffer, t.U32(); t.U32();) \
    X(10163, ClearRandomWriteTargets, ) \
    X(10164, CreateComputeProgram, t.Ptr(); t.Streamed(t.U64(GfxValueRole::DataSize, kGfxStreamMaxDataSize));) \
    X(10165, DestroyComputeProgram, t.Ptr();) \
    X(10166, ResolveComputeProgramResources, t.Block8(40);) \
    X(10167, CreateComputeConstantBuffers, const uint64_t count = t.U32(GfxValueRole::Count, 16); \
      for (uint64_t i = 0; i < count; ++i) t.Ptr();) \
    X(10168, DestroyComputeConstantBuffers, const uint64_t count = t.U32(GfxValueRole::Count, 16); \
      for (uint64_t i = 0; i < count; ++i) t.Ptr();) \
    X(10169, UpdateComputeConstantBuffers, const uint64_t count = t.U32(GfxValueRole::Count, 16); t.U32(); \
      for (uint64_t i = 0; i < count; ++i) { t.Ptr(); t.U32(); t.U32(); t.U32(); } \
      t.Streamed(t.U64(GfxValueRole::DataSize, kGfxStreamMaxDataSize));) \
    X(10170, ReservedComputeOperation, t.Ptr();) \
    X(10171, UpdateComputeResources, \
      for (uint64_t i = 0, n = t.U32(GfxValueRole::Count, kGfxComputeMaxTextures); i < n; ++i) \
      { t.U32(); t.U32(); t.U32(); } \
      for (uint64_t i = 0, n = t.U32(GfxValueRole::Count, kGfxComputeMaxSamplers); i < n; ++i) { t.U32(); } \
      for (uint64_t i = 0, n = t.U32(GfxValueRole::Count, kGfxComputeMaxBuffers); i < n; ++i) \
      { t.U32(); t.U32(); t.Block(8); } \
      for (uint64_t i = 0, n = t.U32(GfxValueRole::Count, kGfxComputeMaxRandomWriteTargets); i < n; ++i) \
      { t.U32(); t.U32(); t.U32(); t.U32(); t.Block(8); }) \
    X(10172, DispatchComputeProgram, t.Ptr(); t.U32(); t.U32(); t.U32();) \
    X(10173, DispatchComputeProgramIndirect, t.Ptr(); t.U32(); t.U32();) \
    X(10174, DrawNullGeometry, t.U32(); t.U32(); t.U32();) \
    X(10175, DrawNullGeometryIndirect, t.U32(); t.U32(); t.U32();) \
    X(10176, DrawIndexedNullGeometry, t.U32(); t.Ptr(); t.U32(); t.U32(); t.U32();) \
    X(10177, DrawIndexedNullGeometryIndirect, t.U32(); t.Ptr(); t.U32(); t.U32();) \
    X(10179, DestroyGpuProgram, t.Ptr();) \
    X(10180, SetStereoTarget, t.U32();) \
    X(10181, BindDefaultBackBuffer, t.U32();) \
    X(10182, SetSinglePassStereo, t.U32();) \
    X(10183, SendVRDeviceEvent, t.Block(8);) \
    X(10184, BeginRenderPassImpl, \
      for (uint64_t s = 0, n = t.U64(GfxValueRole::Count, kGfxStreamMaxSubPasses); s < n; ++s) { \
          const uint64_t inputs = t.U64(GfxValueRole::Count, 8); \
          if (inputs != 0) t.Block(4 * inputs); \
          const uint64_t colors = t.U64(GfxValueRole::Count, 8); \
          if (colors != 0) t.Block(4 * colors); \
          t.Bool(); \
      } \
      const uint64_t attachments = t.U64(GfxValueRole::Count, kGfxStreamMaxAttachments); \
      if (attachments != 0) t.Block8(40 * attachments); \
      t.U32();) \
    X(10185, NextSubPassImpl, ) \
    X(10186, EndRenderPassImpl, ) \
    X(10187, ExecuteSecondaryStream, t.Ptr();) \
    X(10188, EndSecondaryStream, t.Ptr();) \
    X(10189, CreateGpuProgram, ) \
    X(10190, SetTextureName, const GfxSpan& head = t.Block(8); \
      t.Bytes(t.Inner(head, 4, 4, GfxValueRole::ByteCount, kGfxStreamMaxDataSize));) \
    X(10191, SetRenderSurfaceName, const GfxSpan& head = t.Block8(16); \
      t.Bytes(t.Inner(head, 8, 4, GfxValueRole::ByteCount, kGfxStreamMaxDataSize));) \
    X(10192, SetBufferName, const GfxSpan& head = t.Block8(16); \
      t.Bytes(t.Inner(head, 8, 4, GfxValueRole::ByteCount, kGfxStreamMaxDataSize));) \
    X(10193, SetGpuProgramName, const GfxSpan& head = t.Block8(16); \
      t.Bytes(t.Inner(head, 8, 4, GfxValueRole::ByteCount, kGfxStreamMaxDataSize));) \
    X(10194, SetComputeProgramName, const GfxSpan& head = t.Block8(16); \
      t.Bytes(t.Inner(head, 8, 4, GfxValueRole::ByteCount, kGfxStreamMaxDataSize));) \
    X(10195, ActivateDisplay, t.U32(); t.Ptr(); t.Ptr();) \
    X(10196, ScheduleAsyncUpload, t.U32(); t.U32(); t.U32();) \
    X(10197, WaitForAsyncUpload, t.U32(); t.Block8(16); t.U32();) \
    X(10198, ReservedCommandOperation, t.U32();) \
    X(10199, InsertGPUFence, t.Ptr(); t.U32();) \
    X(10200, WaitOnGPUFence, t.Ptr(); t.U32();)

enum GfxCommandId : uint32_t
{
#define ORVIX_GFX_COMMAND_ENUM(id, name, ...) kGfxCommand##name = id,
    ORVIX_GFX_COMMANDS(ORVIX_GFX_COMMAND_ENUM)
#undef ORVIX_GFX_COMMAND_ENUM
};

inline constexpr uint32_t kGfxCommandCount = 0
#define ORVIX_GFX_COMMAND_COUNT(id, name, ...) +1
    ORVIX_GFX_COMMANDS(ORVIX_GFX_COMMAND_COUNT)
#undef ORVIX_GFX_COMMAND_COUNT
    ;
static_assert(kGfxCommandCount == 172, "the stream has 172 commands");

// The command's name, or null for an id the table does not assign.
const char* GetGfxCommandName(uint32_t id);

// Transfers the payload of command `id` over the side `t`; false for an id
// the table does not assign (nothing is transferred then).
template<class Side> bool TransferGfxCommandPayload(uint32_t id, Side& t)
{
    switch (id)
    {
#define ORVIX_GFX_COMMAND_CASE(id, name, ...) \
    case id: \
    { \
        __VA_ARGS__ \
        return true; \
    }
        ORVIX_GFX_COMMANDS(ORVIX_GFX_COMMAND_CASE)
#undef ORVIX_GFX_COMMAND_CASE
    default:
        return false;
    }
}
