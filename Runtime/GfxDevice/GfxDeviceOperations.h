#pragma once
// The virtual operations of the graphics device in their one fixed order.
// Every device implements them in this order, and the recording client and
// its command stream number their commands by it, so the list lives here once
// and each user expands it with its own X(identifier, text, family, pure).

#include <cstddef>
#include <cstdint>

enum class GfxOperationFamily : uint8_t
{
    Life,
    State,
    PlugIn,
    Misc,
    Frame,
    Draw,
    Transform,
    Surface,
    Sync,
    Stereo,
    Viewport,
    Texture,
    Program,
    Buffer,
    Batching,
    Stats,
    Skinning,
    Pass,
    Readback,
    Compute,
    Immediate,
    Debug,
    Native,
};

// pure: no base behaviour. The last two rows exist on thread-capable devices only.
#define ORVIX_GFX_DEVICE_OPERATIONS(X) \
    X(Destructor, "~GfxDevice", Life, false) \
    X(InvalidateState, "InvalidateState", State, false) \
    X(BeginPluginRendering, "BeginPluginRendering", PlugIn, false) \
    X(EndPluginRendering, "EndPluginRendering", PlugIn, false) \
    X(GetDeviceLevel, "GetDeviceLevel", Misc, false) \
    X(SetActiveTier, "SetActiveTier", Misc, false) \
    X(SetMaxQueuedFrames, "SetMaxQueuedFrames", Frame, false) \
    X(Clear, "Clear", Draw, true) \
    X(SetInvertProjectionMatrix, "SetInvertProjectionMatrix", Transform, false) \
    X(RenderTargetBarrier, "RenderTargetBarrier", Surface, false) \
    X(GetGraphicsJobsThreadCount, "GetGraphicsJobsThreadCount", Sync, false) \
    X(GetGraphicsJobsMinBatchSize, "GetGraphicsJobsMinBatchSize", Sync, false) \
    X(CreateBlendState, "CreateBlendState", State, true) \
    X(CreateDepthState, "CreateDepthState", State, true) \
    X(CreateStencilState, "CreateStencilState", State, true) \
    X(CreateRasterState, "CreateRasterState", State, true) \
    X(SetBlendState, "SetBlendState", State, true) \
    X(SetRasterState, "SetRasterState", State, true) \
    X(SetDepthState, "SetDepthState", State, true) \
    X(SetStencilState, "SetStencilState", State, true) \
    X(SetPassStencilRef, "SetPassStencilRef", State, false) \
    X(SetSRGBWrite, "SetSRGBWrite", State, true) \
    X(GetSRGBWrite, "GetSRGBWrite", State, true) \
    X(SetInvertCulling, "SetInvertCulling", State, true) \
    X(SetForceCullMode, "SetForceCullMode", State, true) \
    X(SetWireframe, "SetWireframe", State, true) \
    X(GetWireframe, "GetWireframe", State, true) \
    X(SetWorldMatrixAndType, "SetWorldMatrixAndType", Transform, false) \
    X(SetWorldMatrix, "SetWorldMatrix", Transform, false) \
    X(SetViewMatrix, "SetViewMatrix", Transform, false) \
    X(SetProjectionMatrix, "SetProjectionMatrix", Transform, false) \
    X(UpdateViewProjectionMatrix, "UpdateViewProjectionMatrix", Transform, false) \
    X(UpdateStereoViewProjection, "UpdateStereoViewProjection", Stereo, false) \
    X(SetStereoMatrix, "SetStereoMatrix", Stereo, false) \
    X(GetStereoMatrix, "GetStereoMatrix", Stereo, false) \
    X(SetStereoViewport, "SetStereoViewport", Stereo, false) \
    X(SetStereoScissorRects, "SetStereoScissorRects", Stereo, false) \
    X(ReservedStereoOperation, "ReservedStereoOperation", Stereo, false) \
    X(SetStereoTargetEyeMask, "SetStereoTargetEyeMask", Stereo, false) \
    X(SaveStereoMatrices, "SaveStereoMatrices", Stereo, false) \
    X(RestoreStereoMatrices, "RestoreStereoMatrices", Stereo, false) \
    X(GetWorldViewMatrix, "GetWorldViewMatrix", Transform, false) \
    X(GetWorldMatrix, "GetWorldMatrix", Transform, false) \
    X(GetViewMatrix, "GetViewMatrix", Transform, false) \
    X(GetProjectionMatrix, "GetProjectionMatrix", Transform, false) \
    X(GetDeviceProjectionMatrix, "GetDeviceProjectionMatrix", Transform, false) \
    X(CalculateDeviceProjectionMatrix, "CalculateDeviceProjectionMatrix", Transform, false) \
    X(SetWorldMirrored, "SetWorldMirrored", State, true) \
    X(SetViewport, "SetViewport", Viewport, true) \
    X(GetViewport, "GetViewport", Viewport, true) \
    X(GetViewportForRendering, "GetViewportForRendering", Viewport, false) \
    X(SetScissorRect, "SetScissorRect", Viewport, true) \
    X(DisableScissor, "DisableScissor", Viewport, true) \
    X(IsScissorEnabled, "IsScissorEnabled", Viewport, true) \
    X(GetScissorRect, "GetScissorRect", Viewport, true) \
    X(SetTextures, "SetTextures", Texture, true) \
    X(SetSamplers, "SetSamplers", Texture, false) \
    X(SetTextureParams, "SetTextureParams", Texture, true) \
    X(SetShaderPropertiesCopied, "SetShaderPropertiesCopied", Program, true) \
    X(SetShaderPropertiesShared, "SetShaderPropertiesShared", Program, false) \
    X(CreateGpuProgram, "CreateGpuProgram", Program, false) \
    X(SetShadersMainThread, "SetShadersMainThread", Program, true) \
    X(IsShaderActive, "IsShaderActive", Program, true) \
    X(DestroyShaderVariantProgram, "DestroyShaderVariantProgram", Program, true) \
    X(DestroyGpuProgram, "DestroyGpuProgram", Program, false) \
    X(UpdateConstantBuffer, "UpdateConstantBuffer", Program, false) \
    X(ReplaceConstantBuffers, "ReplaceConstantBuffers", Program, false) \
    X(BeginConstantBufferWrites, "BeginConstantBufferWrites", Program, false) \
    X(EndConstantBufferWrites, "EndConstantBufferWrites", Program, false) \
    X(CreateBuffer, "CreateBuffer", Buffer, true) \
    X(UpdateBuffer, "UpdateBuffer", Buffer, true) \
    X(BeginBufferWrite, "BeginBufferWrite", Buffer, true) \
    X(EndBufferWrite, "EndBufferWrite", Buffer, true) \
    X(DeleteBuffer, "DeleteBuffer", Buffer, true) \
    X(GetVertexDeclaration, "GetVertexDeclaration", Buffer, false) \
    X(GetDefaultVertexBuffer, "GetDefaultVertexBuffer", Buffer, false) \
    X(DrawBuffers, "DrawBuffers", Draw, false) \
    X(DrawBuffersIndirect, "DrawBuffersIndirect", Draw, false) \
    X(ScheduleGeometryJobs, "ScheduleGeometryJobs", Batching, false) \
    X(ScheduleDynamicVBOGeometryJobs, "ScheduleDynamicVBOGeometryJobs", Batching, false) \
    X(PutGeometryJobFence, "PutGeometryJobFence", Batching, false) \
    X(ResetGeometryJobs, "ResetGeometryJobs", Batching, false) \
    X(SyncAsyncJobs, "SyncAsyncJobs", Sync, false) \
    X(BeginDynamicBatching, "BeginDynamicBatching", Batching, false) \
    X(DynamicBatchMesh, "DynamicBatchMesh", Batching, false) \
    X(EndDynamicBatching, "EndDynamicBatching", Batching, false) \
    X(AddSetPassCall, "AddSetPassCall", Stats, false) \
    X(ReleaseSharedMeshData, "ReleaseSharedMeshData", Buffer, false) \
    X(ReleaseAsyncTextureData, "ReleaseAsyncTextureData", Texture, false) \
    X(ReleaseGraphicsJobData, "ReleaseGraphicsJobData", Sync, false) \
    X(CreateGPUSkinningInfo, "CreateGPUSkinningInfo", Skinning, false) \
    X(DeleteGPUSkinningInfo, "DeleteGPUSkinningInfo", Skinning, false) \
    X(SetSkinBonePoses, "SetSkinBonePoses", Skinning, false) \
    X(SkinOnGPU, "SkinOnGPU", Skinning, false) \
    X(SkinOnGPUCompute, "SkinOnGPUCompute", Skinning, false) \
    X(UpdateSkinBonePoses, "UpdateSkinBonePoses", Skinning, false) \
    X(CreateRenderColorSurface, "CreateRenderColorSurface", Surface, false) \
    X(CreateRenderDepthSurface, "CreateRenderDepthSurface", Surface, false) \
    X(DestroyRenderSurface, "DestroyRenderSurface", Surface, false) \
    X(ResolveColorSurface, "ResolveColorSurface", Surface, true) \
    X(ResolveDepthIntoTexture, "ResolveDepthIntoTexture", Surface, false) \
    X(DiscardContents, "DiscardContents", Surface, true) \
    X(MarkActiveTargetsRestoreExpected, "MarkActiveTargetsRestoreExpected", Surface, false) \
    X(MarkRestoreExpected, "MarkRestoreExpected", Surface, false) \
    X(GetActiveRenderColorSurface, "GetActiveRenderColorSurface", Surface, true) \
    X(GetActiveRenderDepthSurface, "GetActiveRenderDepthSurface", Surface, true) \
    X(GetActiveRenderTargetCount, "GetActiveRenderTargetCount", Surface, true) \
    X(GetActiveRenderTargets, "GetActiveRenderTargets", Surface, false) \
    X(GetActiveRenderTargetWidth, "GetActiveRenderTargetWidth", Surface, false) \
    X(GetActiveRenderTargetHeight, "GetActiveRenderTargetHeight", Surface, false) \
    X(IsActiveRenderTargetBackBuffer, "IsActiveRenderTargetBackBuffer", Surface, false) \
    X(GetBackBufferColorSurface, "GetBackBufferColorSurface", Surface, false) \
    X(GetBackBufferDepthSurface, "GetBackBufferDepthSurface", Surface, false) \
    X(SetBackBufferColorDepthSurface, "SetBackBufferColorDepthSurface", Surface, false) \
    X(SetDynamicResolutionScale, "SetDynamicResolutionScale", Surface, false) \
    X(GetSurfaceRecordSize, "GetSurfaceRecordSize", Surface, true) \
    X(AllocRenderSurface, "AllocRenderSurface", Surface, false) \
    X(DeallocRenderSurface, "DeallocRenderSurface", Surface, false) \
    X(CreateColorRenderSurfacePlatform, "CreateColorRenderSurfacePlatform", Surface, true) \
    X(CreateDepthRenderSurfacePlatform, "CreateDepthRenderSurfacePlatform", Surface, true) \
    X(SetColorSurfaceOption, "SetColorSurfaceOption", Surface, false) \
    X(SetDepthSurfaceOption, "SetDepthSurfaceOption", Surface, false) \
    X(SetColorSurfaceRect, "SetColorSurfaceRect", Surface, false) \
    X(SetDepthSurfaceRect, "SetDepthSurfaceRect", Surface, false) \
    X(SetSurfaceScale, "SetSurfaceScale", Surface, false) \
    X(DestroyRenderSurfacePlatform, "DestroyRenderSurfacePlatform", Surface, true) \
    X(CopySurfaceRecord, "CopySurfaceRecord", Surface, false) \
    X(AliasRenderSurfacePlatform, "AliasRenderSurfacePlatform", Surface, false) \
    X(IsRenderTargetSizeSupported, "IsRenderTargetSizeSupported", Surface, false) \
    X(SetCameraSurfaceOption, "SetCameraSurfaceOption", Surface, false) \
    X(CreateTextureID, "CreateTextureID", Texture, false) \
    X(FreeTextureID, "FreeTextureID", Texture, false) \
    X(RegisterNativeTexture, "RegisterNativeTexture", Texture, false) \
    X(UnregisterNativeTexture, "UnregisterNativeTexture", Texture, false) \
    X(UploadTexture2D, "UploadTexture2D", Texture, true) \
    X(UploadTextureSubData2D, "UploadTextureSubData2D", Texture, true) \
    X(UploadTextureCube, "UploadTextureCube", Texture, true) \
    X(UploadTexture3D, "UploadTexture3D", Texture, true) \
    X(DeleteTexture, "DeleteTexture", Texture, true) \
    X(UploadTexture2DArray, "UploadTexture2DArray", Texture, false) \
    X(UploadTextureCubeArray, "UploadTextureCubeArray", Texture, false) \
    X(GenerateMips, "GenerateMips", Texture, false) \
    X(CopyTexture, "CopyTexture", Texture, false) \
    X(CopyTextureElement, "CopyTextureElement", Texture, false) \
    X(CopyTextureRegion, "CopyTextureRegion", Texture, false) \
    X(CreateSparseTexture, "CreateSparseTexture", Texture, false) \
    X(UploadSparseTextureTile, "UploadSparseTextureTile", Texture, false) \
    X(GetFramePresentMode, "GetFramePresentMode", Frame, true) \
    X(MergeVertexDeclarations, "MergeVertexDeclarations", Buffer, false) \
    X(BeginFrame, "BeginFrame", Frame, true) \
    X(EndFrame, "EndFrame", Frame, true) \
    X(PresentFrame, "PresentFrame", Frame, true) \
    X(PresentFrameWithInterval, "PresentFrameWithInterval", Frame, false) \
    X(AdvanceTransientGeometryFrame, "AdvanceTransientGeometryFrame", Buffer, false) \
    X(IsValidState, "IsValidState", Frame, false) \
    X(HandleInvalidState, "HandleInvalidState", Frame, false) \
    X(Flush, "Flush", Sync, false) \
    X(FinishRendering, "FinishRendering", Sync, true) \
    X(InsertCPUFence, "InsertCPUFence", Sync, false) \
    X(GetNextCPUFence, "GetNextCPUFence", Sync, false) \
    X(WaitOnCPUFence, "WaitOnCPUFence", Sync, false) \
    X(AcquireThreadOwnership, "AcquireThreadOwnership", Sync, false) \
    X(ReleaseThreadOwnership, "ReleaseThreadOwnership", Sync, false) \
    X(ImmediateVertex, "ImmediateVertex", Immediate, false) \
    X(ImmediateNormal, "ImmediateNormal", Immediate, false) \
    X(ImmediateColor, "ImmediateColor", Immediate, false) \
    X(ImmediateTexCoordAll, "ImmediateTexCoordAll", Immediate, false) \
    X(ImmediateTexCoord, "ImmediateTexCoord", Immediate, false) \
    X(ImmediateBegin, "ImmediateBegin", Immediate, false) \
    X(ImmediateEnd, "ImmediateEnd", Immediate, false) \
    X(BeginRecording, "BeginRecording", Misc, false) \
    X(EndRecording, "EndRecording", Misc, false) \
    X(CaptureScreenshot, "CaptureScreenshot", Readback, true) \
    X(ReadbackImage, "ReadbackImage", Readback, true) \
    X(GrabIntoRenderTexture, "GrabIntoRenderTexture", Readback, true) \
    X(BeforeDrawCall, "BeforeDrawCall", Draw, true) \
    X(AfterDrawCall, "AfterDrawCall", Draw, false) \
    X(OnContextChanged, "OnContextChanged", Sync, false) \
    X(ResetFrameStats, "ResetFrameStats", Stats, false) \
    X(BeginFrameStats, "BeginFrameStats", Stats, false) \
    X(EndFrameStats, "EndFrameStats", Stats, false) \
    X(SaveStats, "SaveStats", Stats, false) \
    X(RestoreStats, "RestoreStats", Stats, false) \
    X(SynchronizeStats, "SynchronizeStats", Stats, false) \
    X(SetUserDepthBias, "SetUserDepthBias", State, false) \
    X(GetUserDepthBias, "GetUserDepthBias", State, false) \
    X(ReservedOperationA, "ReservedOperationA", Misc, false) \
    X(ReservedOperationB, "ReservedOperationB", Misc, false) \
    X(ReservedOperationC, "ReservedOperationC", Misc, false) \
    X(CreateGpuProfilerContext, "CreateGpuProfilerContext", Stats, false) \
    X(DestroyGpuProfilerContext, "DestroyGpuProfilerContext", Stats, false) \
    X(BeginGpuProfilerFrame, "BeginGpuProfilerFrame", Stats, false) \
    X(EndGpuProfilerFrame, "EndGpuProfilerFrame", Stats, false) \
    X(GetGpuProfilerState, "GetGpuProfilerState", Stats, false) \
    X(SetTextureName, "SetTextureName", Debug, false) \
    X(SetRenderSurfaceName, "SetRenderSurfaceName", Debug, false) \
    X(SetBufferName, "SetBufferName", Debug, false) \
    X(SetGpuProgramName, "SetGpuProgramName", Debug, false) \
    X(SetComputeProgramName, "SetComputeProgramName", Debug, false) \
    X(GetDefaultRTFormat, "GetDefaultRTFormat", Surface, false) \
    X(GetDefaultHDRRTFormat, "GetDefaultHDRRTFormat", Surface, false) \
    X(GetNativeGfxDevice, "GetNativeGfxDevice", Native, false) \
    X(GetNativeTexturePointer, "GetNativeTexturePointer", Native, false) \
    X(GetNativeBufferPointer, "GetNativeBufferPointer", Native, false) \
    X(GetNativeRenderBufferPointer, "GetNativeRenderBufferPointer", Native, false) \
    X(InsertCustomMarkerCallbackAndData, "InsertCustomMarkerCallbackAndData", PlugIn, false) \
    X(InsertCustomMarkerCallback, "InsertCustomMarkerCallback", PlugIn, false) \
    X(InsertTextureUpdateCallback, "InsertTextureUpdateCallback", PlugIn, false) \
    X(InsertPluginEvent, "InsertPluginEvent", PlugIn, false) \
    X(InsertCustomMarker, "InsertCustomMarker", PlugIn, false) \
    X(CreateBufferID, "CreateBufferID", Buffer, false) \
    X(FreeBufferID, "FreeBufferID", Buffer, false) \
    X(SetComputeBufferData, "SetComputeBufferData", Compute, false) \
    X(GetComputeBufferData, "GetComputeBufferData", Compute, false) \
    X(SetComputeBufferCounterValue, "SetComputeBufferCounterValue", Compute, false) \
    X(CopyComputeBufferCount, "CopyComputeBufferCount", Compute, false) \
    X(SetRandomWriteTargetTexture, "SetRandomWriteTargetTexture", Compute, false) \
    X(SetRandomWriteTargetBuffer, "SetRandomWriteTargetBuffer", Compute, false) \
    X(ClearRandomWriteTargets, "ClearRandomWriteTargets", Compute, false) \
    X(HasActiveRandomWriteTarget, "HasActiveRandomWriteTarget", Compute, false) \
    X(CreateComputeProgram, "CreateComputeProgram", Compute, false) \
    X(DestroyComputeProgram, "DestroyComputeProgram", Compute, false) \
    X(ResolveComputeProgramResources, "ResolveComputeProgramResources", Compute, false) \
    X(CreateComputeConstantBuffers, "CreateComputeConstantBuffers", Compute, false) \
    X(DestroyComputeConstantBuffers, "DestroyComputeConstantBuffers", Compute, false) \
    X(SetComputeUniform, "SetComputeUniform", Compute, false) \
    X(UpdateComputeConstantBuffers, "UpdateComputeConstantBuffers", Compute, false) \
    X(UpdateComputeResources, "UpdateComputeResources", Compute, false) \
    X(ReservedComputeOperation, "ReservedComputeOperation", Compute, false) \
    X(DispatchComputeProgram, "DispatchComputeProgram", Compute, false) \
    X(DispatchComputeProgramIndirect, "DispatchComputeProgramIndirect", Compute, false) \
    X(ReservedCommandOperation, "ReservedCommandOperation", Misc, false) \
    X(DrawNullGeometry, "DrawNullGeometry", Draw, false) \
    X(DrawNullGeometryIndirect, "DrawNullGeometryIndirect", Draw, false) \
    X(DrawIndexedNullGeometry, "DrawIndexedNullGeometry", Draw, false) \
    X(DrawIndexedNullGeometryIndirect, "DrawIndexedNullGeometryIndirect", Draw, false) \
    X(SetStereoTarget, "SetStereoTarget", Stereo, false) \
    X(BindDefaultBackBuffer, "BindDefaultBackBuffer", Stereo, false) \
    X(SetSinglePassStereo, "SetSinglePassStereo", Stereo, false) \
    X(SendVRDeviceEvent, "SendVRDeviceEvent", Stereo, false) \
    X(ReservedQueryA, "ReservedQueryA", Misc, false) \
    X(ReservedQueryB, "ReservedQueryB", Misc, false) \
    X(EnableDisplay, "EnableDisplay", Frame, false) \
    X(ActivateDisplay, "ActivateDisplay", Frame, false) \
    X(ScheduleAsyncUpload, "ScheduleAsyncUpload", Texture, false) \
    X(WaitForAsyncUpload, "WaitForAsyncUpload", Texture, false) \
    X(SaveBuiltinParams, "SaveBuiltinParams", Program, false) \
    X(RestoreBuiltinParams, "RestoreBuiltinParams", Program, false) \
    X(CopyContextDataFrom, "CopyContextDataFrom", Sync, false) \
    X(DoesEndOfFrameUpdate, "DoesEndOfFrameUpdate", Frame, false) \
    X(SetRenderThread, "SetRenderThread", Sync, false) \
    X(ExecuteAsync, "ExecuteAsync", Sync, false) \
    X(CreateAsyncHandle, "CreateAsyncHandle", Misc, false) \
    X(SetAsyncHandle, "SetAsyncHandle", Misc, false) \
    X(ReleaseAsyncHandle, "ReleaseAsyncHandle", Misc, false) \
    X(InsertGPUFence, "InsertGPUFence", Sync, false) \
    X(WaitOnGPUFence, "WaitOnGPUFence", Sync, false) \
    X(CreateTransientGeometryBuffer, "CreateTransientGeometryBuffer", Buffer, true) \
    X(SetRenderTargetsImpl, "SetRenderTargetsImpl", Pass, true) \
    X(HasGPUFencePassed, "HasGPUFencePassed", Sync, false) \
    X(ReleaseGPUFence, "ReleaseGPUFence", Sync, false) \
    X(BeginRenderPassImpl, "BeginRenderPassImpl", Pass, false) \
    X(NextSubPassImpl, "NextSubPassImpl", Pass, false) \
    X(EndRenderPassImpl, "EndRenderPassImpl", Pass, false) \
    X(AcquireMainContext, "AcquireMainContext", Sync, false) \
    X(SetShadersThreadable, "SetShadersThreadable", Program, false)

enum class GfxOperation : uint16_t
{
#define ORVIX_GFX_OPERATION_ENUM(identifier, text, family, pure) identifier,
    ORVIX_GFX_DEVICE_OPERATIONS(ORVIX_GFX_OPERATION_ENUM)
#undef ORVIX_GFX_OPERATION_ENUM
        Count
};

inline constexpr size_t kGfxOperationCount = static_cast<size_t>(GfxOperation::Count);
// From here on the rows belong to ThreadCapableGfxDevice.
inline constexpr GfxOperation kFirstThreadCapableOperation = GfxOperation::AcquireMainContext;

struct GfxOperationInfo
{
    const char* name;
    GfxOperationFamily family;
    bool pure;
};

inline constexpr GfxOperationInfo kGfxOperations[kGfxOperationCount] = {
#define ORVIX_GFX_OPERATION_INFO(identifier, text, family, pure) {text, GfxOperationFamily::family, pure},
    ORVIX_GFX_DEVICE_OPERATIONS(ORVIX_GFX_OPERATION_INFO)
#undef ORVIX_GFX_OPERATION_INFO
};
