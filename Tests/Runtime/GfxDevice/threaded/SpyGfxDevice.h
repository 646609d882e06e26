#pragma once
// A real device for the threaded-device tests: it logs every call it gets,
// with the name of the thread that made it, the operation and its
// arguments, in a form that is the same whichever device stood in front.

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"

struct SpyCall
{
    std::string thread;
    std::string call;
};

struct SpyBuffer : DeviceBuffer
{
    int id = 0;
    std::vector<uint8_t> bytes;
};

struct SpyState
{
    int id;
};

class SpyGfxDevice : public StubThreadCapableGfxDevice
{
public:
    SpyGfxDevice() : m_MainThread(pthread_self())
    {
        for (int i = 0; i < 2; ++i)
        {
            SurfaceRecord* surface = static_cast<SurfaceRecord*>(
                AllocateMemory(sizeof(SurfaceRecord), 16, kMemGfxDevice, 0, __FILE__, __LINE__));
            *surface = SurfaceRecord{};
            surface->backBuffer = true;
            surface->colorSurface = i == 0;
            surface->width = 640;
            surface->height = 480;
            (i == 0 ? m_BackBufferColor : m_BackBufferDepth) = surface;
        }
    }
    ~SpyGfxDevice() override
    {
        for (SpyBuffer* buffer : m_OwnBuffers)
            delete buffer;
        for (SurfaceRecord* surface : m_OwnSurfaces)
            delete surface;
    }

    std::vector<SpyCall> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }
    std::vector<std::string> CallTexts() const
    {
        std::vector<std::string> texts;
        for (const SpyCall& call : Calls())
            texts.push_back(call.call);
        return texts;
    }
    size_t Count(const std::string& prefix) const
    {
        size_t count = 0;
        for (const SpyCall& call : Calls())
            count += call.call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.clear();
    }
    // Runs inside SetWireframe, on the thread that replays it.
    std::function<void()> onWireframe;

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        LogText(text);
    }
    // A call's text of any length.
    void LogText(std::string text)
    {
        const pthread_t self = pthread_self();
        std::lock_guard<std::mutex> lock(m_Mutex);
        const char* thread = pthread_equal(self, m_MainThread) ? "main"
                             : (m_HasWorker && pthread_equal(self, m_WorkerThread)) ? "worker"
                                                                                    : "other";
        m_Calls.push_back(SpyCall{thread, std::move(text)});
    }
    static int IdOf(const void* object)
    {
        return object != nullptr ? static_cast<const SpyState*>(object)->id : 0;
    }
    static int BufferId(const DeviceBuffer* buffer)
    {
        return buffer != nullptr ? static_cast<const SpyBuffer*>(buffer)->id : 0;
    }
    std::string SurfaceName(const SurfaceRecord* surface) const
    {
        if (surface == nullptr)
            return "null";
        if (surface == m_BackBufferColor)
            return "backColor";
        if (surface == m_BackBufferDepth)
            return "backDepth";
        char text[32];
        std::snprintf(text, sizeof(text), "%dx%d", surface->width, surface->height);
        return text;
    }

    void Clear(uint32_t flags, const ColorRGBA& color, float depth, uint32_t stencil) override
    {
        Log("Clear %u %g %g %g %g %g %u", flags, color.r, color.g, color.b, color.a, depth, stencil);
    }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        Log("CreateDepthState %d %d", state.depthWrite, state.depthFunc);
        return reinterpret_cast<DeviceDepthState*>(NewState());
    }
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        Log("CreateBlendState %d", state.targets[0].writeMask);
        return reinterpret_cast<DeviceBlendState*>(NewState());
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState&) override
    {
        Log("CreateStencilState");
        return reinterpret_cast<DeviceStencilState*>(NewState());
    }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        Log("CreateRasterState %d", state.cullMode);
        return reinterpret_cast<DeviceRasterState*>(NewState());
    }
    void SetDepthState(const DeviceDepthState* state) override { Log("SetDepthState %d", IdOf(state)); }
    void SetBlendState(const DeviceBlendState* state) override { Log("SetBlendState %d", IdOf(state)); }
    void SetRasterState(const DeviceRasterState* state) override { Log("SetRasterState %d", IdOf(state)); }
    void SetStencilState(const DeviceStencilState* state, int32_t ref) override
    {
        Log("SetStencilState %d %d", IdOf(state), ref);
    }
    void SetWireframe(bool wireframe) override
    {
        Log("SetWireframe %d", wireframe);
        if (onWireframe)
            onWireframe();
    }
    void SetInvertProjectionMatrix(bool invert) override
    {
        GfxDevice::SetInvertProjectionMatrix(invert);
        Log("SetInvertProjectionMatrix %d", invert);
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        GfxDevice::SetWorldMatrix(matrix);
        Log("SetWorldMatrix %g", matrix.m_Data[12]);
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        GfxDevice::SetViewMatrix(matrix);
        Log("SetViewMatrix %g", matrix.m_Data[13]);
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        GfxDevice::SetProjectionMatrix(matrix);
        Log("SetProjectionMatrix %g", matrix.m_Data[0]);
    }
    void SetViewport(const RectInt& r) override { Log("SetViewport %d %d %d %d", r.x, r.y, r.width, r.height); }
    void SetScissorRect(const RectInt& r) override { Log("SetScissorRect %d %d %d %d", r.x, r.y, r.width, r.height); }
    void DisableScissor() override { Log("DisableScissor"); }
    DeviceBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* data, uint32_t flags) override
    {
        SpyBuffer* buffer = new SpyBuffer();
        buffer->desc = desc;
        buffer->id = static_cast<int>(m_OwnBuffers.size()) + 1;
        buffer->bytes.assign(static_cast<size_t>(desc.size), 0);
        if (data != nullptr)
            std::memcpy(buffer->bytes.data(), data, static_cast<size_t>(desc.size));
        m_OwnBuffers.push_back(buffer);
        Log("CreateBuffer %d size %llu data %s flags %u", buffer->id, static_cast<unsigned long long>(desc.size),
            data != nullptr ? Checksum(buffer->bytes.data(), buffer->bytes.size()).c_str() : "none", flags);
        return buffer;
    }
    void UpdateBuffer(DeviceBuffer* buffer, const void* data, uint32_t flags) override
    {
        SpyBuffer* spy = static_cast<SpyBuffer*>(buffer);
        if (data != nullptr)
            std::memcpy(spy->bytes.data(), data, spy->bytes.size());
        Log("UpdateBuffer %d %s %u", BufferId(buffer),
            data != nullptr ? Checksum(spy->bytes.data(), spy->bytes.size()).c_str() : "none", flags);
    }
    void* BeginBufferWrite(DeviceBuffer* buffer, size_t offset, size_t size) override
    {
        Log("BeginBufferWrite %d %zu %zu", BufferId(buffer), offset, size);
        m_WriteOffset = offset;
        return static_cast<SpyBuffer*>(buffer)->bytes.data() + offset;
    }
    void EndBufferWrite(DeviceBuffer* buffer, size_t bytes) override
    {
        SpyBuffer* spy = static_cast<SpyBuffer*>(buffer);
        Log("EndBufferWrite %d %zu %s", BufferId(buffer), bytes,
            Checksum(spy->bytes.data() + m_WriteOffset, bytes).c_str());
    }
    void DeleteBuffer(DeviceBuffer* buffer) override { Log("DeleteBuffer %d", BufferId(buffer)); }
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int32_t size,
                         int32_t width, int32_t height, int32_t format, int32_t mips, uint32_t flags,
                         uint32_t passThrough) override
    {
        Log("UploadTexture2D %d %d %s %d %d %d %d %d %u %u", texture, dimension,
            data != nullptr ? Checksum(data, static_cast<size_t>(size)).c_str() : "none", size, width, height, format,
            mips, flags, passThrough);
    }
    void UploadSparseTextureTile(TextureID texture, int32_t x, int32_t y, int32_t mip, const uint8_t* data,
                                 int32_t size, int32_t pitch) override
    {
        Log("UploadSparseTextureTile %d %d %d %d %s %d %d", texture, x, y, mip, data != nullptr ? "data" : "null",
            size, pitch);
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t size, int32_t mip, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format) override
    {
        Log("UploadTextureSubData2D %d %s %d %d %d %d %d %d %d", texture, DataText(data, size).c_str(), size, mip, x, y,
            width, height, format);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t size, int32_t faceSize, int32_t edge,
                           int32_t format, int32_t mips, uint32_t flags) override
    {
        Log("UploadTextureCube %d %s %d %d %d %d %d %u", texture, DataText(data, size).c_str(), size, faceSize, edge,
            format, mips, flags);
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mips, uint32_t flags) override
    {
        Log("UploadTexture3D %d %s %d %d %d %d %d %d %u", texture, DataText(data, size).c_str(), size, width, height,
            depth, format, mips, flags);
    }
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, uint64_t elementSize, int32_t width,
                              int32_t height, int32_t depth, int32_t format, int32_t mips, uint32_t flags) override
    {
        Log("UploadTexture2DArray %d %s %llu %d %d %d %d %d %u", texture,
            DataText(data, static_cast<int64_t>(elementSize) * depth).c_str(),
            static_cast<unsigned long long>(elementSize), width, height, depth, format, mips, flags);
    }
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, uint64_t faceSize, int32_t width, int32_t count,
                                int32_t format, int32_t mips, uint32_t flags) override
    {
        Log("UploadTextureCubeArray %d %s %llu %d %d %d %d %u", texture,
            DataText(data, static_cast<int64_t>(faceSize) * 6 * count).c_str(), static_cast<unsigned long long>(faceSize),
            width, count, format, mips, flags);
    }
    void SetShaderPropertiesCopied(const ShaderValueBlock& properties) override
    {
        std::string text = "SetShaderPropertiesCopied";
        for (int kind = 0; kind <= kShaderPropertyKindCount; ++kind)
            text += " " + std::to_string(properties.kindStart[kind]);
        for (int32_t i = 0; i < properties.GetPropertyCount(); ++i)
        {
            const uint32_t bytes = properties.GetElementCount(i) * ShaderValueBlock::ElementSize(KindOf(properties, i));
            text += " " + std::to_string(properties.names[i]) + "=" + Checksum(properties.GetValue(i), bytes);
        }
        Log("%s", text.c_str());
    }
    // Fills the rectangle with bytes made from its place, so the caller can tell it was written.
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32) override
    {
        Log("CaptureScreenshot %d %d %d %d", left, bottom, width, height);
        for (int32_t i = 0; i < width * height * 4; ++i)
            rgba32[i] = static_cast<uint8_t>(left + bottom + i);
        return width > 0;
    }
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override
    {
        Log("ReadbackImage %dx%d %d %d %d %d %d %d", image.GetWidth(), image.GetHeight(), left, bottom, width, height,
            destX, destY);
        if (image.GetImageData() != nullptr)
            image.GetImageData()[0] = static_cast<uint8_t>(left + 1);
        return height > 0;
    }
    void GrabIntoRenderTexture(SurfaceRecord* color, SurfaceRecord* depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override
    {
        Log("GrabIntoRenderTexture %s %s %d %d %d %d", SurfaceName(color).c_str(), SurfaceName(depth).c_str(), x, y,
            width, height);
    }
    void UpdateConstantBuffer(uint64_t key, const void* data, uint32_t size) override
    {
        Log("UpdateConstantBuffer %llx %s %u", static_cast<unsigned long long>(key),
            DataText(static_cast<const uint8_t*>(data), size).c_str(), size);
    }
    void ReplaceConstantBuffers(const uint64_t* a, const uint64_t* b, uint32_t count, int32_t instances) override
    {
        std::string text = "ReplaceConstantBuffers";
        for (uint32_t i = 0; i < count; ++i)
            text += " " + std::to_string(a[i]) + ">" + std::to_string(b[i]);
        Log("%s x%d", text.c_str(), instances);
    }
    // The release calls only log: the tests pass made-up records.
    void ReleaseSharedMeshData(SharedMeshData* data) override { Log("ReleaseSharedMeshData %p", static_cast<void*>(data)); }
    void ReleaseAsyncTextureData(AsyncTextureUploadData* data) override
    {
        Log("ReleaseAsyncTextureData %p", static_cast<void*>(data));
    }
    void ReleaseGraphicsJobData(GraphicsJobData* data) override
    {
        Log("ReleaseGraphicsJobData %p", static_cast<void*>(data));
    }
    void SetColorSurfaceOption(SurfaceRecord* surface, bool value) override
    {
        Log("SetColorSurfaceOption %s %d", SurfaceName(surface).c_str(), value);
    }
    void SetDepthSurfaceOption(SurfaceRecord* surface, bool value) override
    {
        Log("SetDepthSurfaceOption %s %d", SurfaceName(surface).c_str(), value);
    }
    void SetColorSurfaceRect(SurfaceRecord* surface, uint32_t a, uint32_t b, bool c, float d) override
    {
        Log("SetColorSurfaceRect %s %u %u %d %g", SurfaceName(surface).c_str(), a, b, c, d);
    }
    void SetDepthSurfaceRect(SurfaceRecord* surface, bool a, uint32_t b, uint32_t c, bool d, float e) override
    {
        Log("SetDepthSurfaceRect %s %d %u %u %d %g", SurfaceName(surface).c_str(), a, b, c, d, e);
    }
    void SetSurfaceScale(SurfaceRecord* surface, float width, float height) override
    {
        Log("SetSurfaceScale %s %g %g", SurfaceName(surface).c_str(), width, height);
    }
    void AliasRenderSurfacePlatform(SurfaceRecord* surface, TextureID texture) override
    {
        Log("AliasRenderSurfacePlatform %s %d", SurfaceName(surface).c_str(), texture);
    }
    void ResolveDepthIntoTexture(SurfaceRecord* a, SurfaceRecord* b) override
    {
        Log("ResolveDepthIntoTexture %s %s", SurfaceName(a).c_str(), SurfaceName(b).c_str());
    }
    void SetCameraSurfaceOption(SurfaceRecord* surface, uint32_t value) override
    {
        Log("SetCameraSurfaceOption %s %u", SurfaceName(surface).c_str(), value);
    }
    void ResolveColorSurface(SurfaceRecord* source, SurfaceRecord* destination) override
    {
        Log("ResolveColorSurface %s %s", SurfaceName(source).c_str(), SurfaceName(destination).c_str());
    }
    void CopySurfaceRecord(SurfaceRecord* destination, const SurfaceRecord* source) override
    {
        Log("CopySurfaceRecord %s %s", SurfaceName(destination).c_str(), SurfaceName(source).c_str());
    }
    void GenerateMips(SurfaceRecord* surface) override { Log("GenerateMips %s", SurfaceName(surface).c_str()); }
    void CopyTextureElement(TextureID source, int32_t a, int32_t b, int32_t c, TextureID destination, int32_t d,
                            int32_t e, int32_t f) override
    {
        Log("CopyTextureElement %d %d %d %d %d %d %d %d", source, a, b, c, destination, d, e, f);
    }
    void CopyTextureRegion(TextureID source, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                           int32_t g, TextureID destination, int32_t h, int32_t i, int32_t j, int32_t k,
                           int32_t l) override
    {
        Log("CopyTextureRegion %d %d %d %d %d %d %d %d %d %d %d %d %d %d", source, a, b, c, d, e, f, g, destination, h,
            i, j, k, l);
    }
    void InsertPluginEvent(int32_t eventId) override { Log("InsertPluginEvent %d", eventId); }
    void SetTextureName(TextureID texture, const char* name) override { Log("SetTextureName %d %s", texture, name); }
    void SetRenderSurfaceName(SurfaceRecord* surface, const char* name) override
    {
        Log("SetRenderSurfaceName %s %s", SurfaceName(surface).c_str(), name);
    }
    void SetBufferName(DeviceBuffer* buffer, const char* name) override
    {
        Log("SetBufferName %d %s", BufferId(buffer), name);
    }
    void SetGpuProgramName(GpuProgram* program, const char* name) override
    {
        Log("SetGpuProgramName %p %s", static_cast<void*>(program), name);
    }
    void DiscardContents(SurfaceRecord*& surface) override { Log("DiscardContents %s", SurfaceName(surface).c_str()); }
    void DestroyShaderVariantProgram(ShaderVariantProgram* program) override
    {
        Log("DestroyShaderVariantProgram %p", static_cast<void*>(program));
    }
    void SetComputeBufferData(DeviceBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        Log("SetComputeBufferData %d %s %zu %zu", BufferId(buffer),
            DataText(static_cast<const uint8_t*>(data), static_cast<int64_t>(size)).c_str(), size, offset);
    }
    // Fills the destination with bytes made from the offset.
    void GetComputeBufferData(DeviceBuffer* buffer, void* destination, size_t size, size_t offset) override
    {
        Log("GetComputeBufferData %d %zu %zu", BufferId(buffer), size, offset);
        for (size_t i = 0; i < size; ++i)
            static_cast<uint8_t*>(destination)[i] = static_cast<uint8_t>(offset + i);
    }
    void SetComputeBufferCounterValue(DeviceBuffer* buffer, uint32_t value) override
    {
        Log("SetComputeBufferCounterValue %d %u", BufferId(buffer), value);
    }
    void CopyComputeBufferCount(DeviceBuffer* source, DeviceBuffer* destination, uint32_t offset) override
    {
        Log("CopyComputeBufferCount %d %d %u", BufferId(source), BufferId(destination), offset);
    }
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override
    {
        Log("SetRandomWriteTargetTexture %d %d", index, texture);
    }
    void SetRandomWriteTargetBuffer(int32_t index, uint32_t buffer) override
    {
        Log("SetRandomWriteTargetBuffer %d %u", index, buffer);
    }
    void ClearRandomWriteTargets() override { Log("ClearRandomWriteTargets"); }
    void ReservedCommandOperation(uint32_t value) override { Log("ReservedCommandOperation %u", value); }
    void SetStereoTarget(int32_t value) override { Log("SetStereoTarget %d", value); }
    void BindDefaultBackBuffer(int32_t value) override { Log("BindDefaultBackBuffer %d", value); }
    void ScheduleAsyncUpload(int32_t a, int32_t b, int32_t c) override { Log("ScheduleAsyncUpload %d %d %d", a, b, c); }
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                              int32_t mips) override
    {
        Log("CreateSparseTexture %d %d %d %d %d", texture, width, height, format, mips);
        return SparseTextureTileSize{width / 4, height / 2};
    }
    void OnContextChanged(GfxContextHandle context) override { Log("OnContextChanged %p", context); }
    void* SendVRDeviceEvent(int32_t type, int32_t data) override
    {
        Log("SendVRDeviceEvent %d %d", type, data);
        return nullptr;
    }
    void WaitForAsyncUpload(int32_t a, void* fence, uint32_t value, int32_t b) override
    {
        Log("WaitForAsyncUpload %d %p %u %d", a, fence, value, b);
    }
    void WaitOnGPUFence(GPUFence* fence, int32_t stage) override
    {
        Log("WaitOnGPUFence %p %d", static_cast<void*>(fence), stage);
    }
    void ReleaseGPUFence(NativeGPUFence* fence) override { Log("ReleaseGPUFence %p", static_cast<void*>(fence)); }
    // Programs and constant buffers are numbered in the order they are made.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        Log("CreateComputeProgram %zu first %d", size, size != 0 ? code[0] : -1);
        return reinterpret_cast<ComputeProgramHandle>(uintptr_t(++m_ComputeObjects));
    }
    void DestroyComputeProgram(ComputeProgramHandle& handle) override
    {
        Log("DestroyComputeProgram %d", static_cast<int>(reinterpret_cast<uintptr_t>(handle)));
        handle = nullptr;
    }
    void ResolveComputeProgramResources(ComputeProgramHandle handle, ComputeProgramResources& resources, void* a,
                                        void* b, bool keep) override
    {
        Log("ResolveComputeProgramResources %d %p %p %d", static_cast<int>(reinterpret_cast<uintptr_t>(handle)), a, b,
            keep ? 1 : 0);
        // The caller's table is written where the caller can see it.
        *reinterpret_cast<int*>(&resources) = 77;
    }
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* handles) override
    {
        std::string text = "CreateComputeConstantBuffers";
        for (unsigned i = 0; i < count; ++i)
        {
            handles[i] = reinterpret_cast<ConstantBufferHandle>(uintptr_t(++m_ComputeObjects));
            text += " " + std::to_string(sizes[i]) + "=" + std::to_string(m_ComputeObjects);
        }
        Log("%s", text.c_str());
    }
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles) override
    {
        std::string text = "DestroyComputeConstantBuffers";
        for (unsigned i = 0; i < count; ++i)
            text += " " + std::to_string(reinterpret_cast<uintptr_t>(handles[i]));
        Log("%s", text.c_str());
    }
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles, uint32_t mask, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints) override
    {
        std::string text = "UpdateComputeConstantBuffers mask " + std::to_string(mask);
        for (unsigned i = 0; i < count; ++i)
        {
            text += " [" + std::to_string(reinterpret_cast<uintptr_t>(handles[i])) + " " + std::to_string(sizes[i]) +
                    "@" + std::to_string(offsets[i]) + " bind " + std::to_string(bindPoints[i]) + " " +
                    DataText(data != nullptr ? data + offsets[i] : nullptr, sizes[i]) + "]";
        }
        Log("%s", text.c_str());
    }
    void UpdateComputeResources(const ComputeResourceBindings& b) override
    {
        std::string text = "UpdateComputeResources textures";
        for (uint32_t i = 0; i < b.textureCount; ++i)
            text += " [" + std::to_string(b.textureIDs[i]) + " dim " + std::to_string(b.textureDimensions[i]) +
                    " bind " + std::to_string(b.textureBindPoints[i]) + "]";
        text += " samplers";
        for (uint32_t i = 0; i < b.samplerCount; ++i)
            text += " " + std::to_string(b.samplers[i]);
        text += " buffers";
        for (uint32_t i = 0; i < b.bufferCount; ++i)
            text += " [" + std::to_string(b.bufferIDs[i]) + " bind " + std::to_string(b.bufferBindPoints[i]) +
                    " counter " + std::to_string(b.bufferCounters[i].bindPoint) + "@" +
                    std::to_string(b.bufferCounters[i].offset) + "]";
        text += " targets";
        for (uint32_t i = 0; i < b.randomWriteTargetCount; ++i)
            text += " [" + std::to_string(b.randomWriteBufferIDs[i]) + " tex " +
                    std::to_string(b.randomWriteTextureIDs[i]) + " dim " +
                    std::to_string(b.randomWriteTextureDimensions[i]) + " bind " +
                    std::to_string(b.randomWriteBindPoints[i]) + " counter " +
                    std::to_string(b.randomWriteCounters[i].bindPoint) + "@" +
                    std::to_string(b.randomWriteCounters[i].offset) + "]";
        LogText(std::move(text));
    }
    void ReservedComputeOperation(ComputeProgramHandle handle) override
    {
        Log("ReservedComputeOperation %d", static_cast<int>(reinterpret_cast<uintptr_t>(handle)));
    }
    void DispatchComputeProgram(ComputeProgramHandle handle, int32_t x, int32_t y, int32_t z) override
    {
        Log("DispatchComputeProgram %d %d %d %d", static_cast<int>(reinterpret_cast<uintptr_t>(handle)), x, y, z);
    }
    void DispatchComputeProgramIndirect(ComputeProgramHandle handle, uint32_t buffer, uint32_t offset) override
    {
        Log("DispatchComputeProgramIndirect %d %u %u", static_cast<int>(reinterpret_cast<uintptr_t>(handle)), buffer,
            offset);
    }
    void SetComputeProgramName(ComputeProgramHandle handle, const char* name) override
    {
        Log("SetComputeProgramName %d %s", static_cast<int>(reinterpret_cast<uintptr_t>(handle)), name);
    }
    void InsertGPUFence(GPUFence* fence, int32_t stage) override
    {
        Log("InsertGPUFence %p %d", static_cast<void*>(fence), stage);
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertices, int32_t instances) override
    {
        Log("DrawNullGeometry %d %d %d", topology, vertices, instances);
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t buffer, uint32_t offset) override
    {
        Log("DrawNullGeometryIndirect %d %u %u", topology, buffer, offset);
    }
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, DeviceBuffer* index, int32_t a, int32_t b,
                                 int32_t c) override
    {
        Log("DrawIndexedNullGeometry %d %d %d %d %d", topology, BufferId(index), a, b, c);
    }
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, DeviceBuffer* index, uint32_t buffer,
                                         uint32_t offset) override
    {
        Log("DrawIndexedNullGeometryIndirect %d %d %u %u", topology, BufferId(index), buffer, offset);
    }
    void DrawBuffersIndirect(DeviceBuffer* index, const VertexStreamSource* streams, int32_t streamCount,
                             VertexDeclaration*, uint32_t mask, GfxPrimitiveType topology, uint32_t buffer,
                             uint32_t offset) override
    {
        std::string text = "DrawBuffersIndirect index " + std::to_string(BufferId(index)) + " streams";
        for (int32_t i = 0; i < streamCount; ++i)
            text += " " + std::to_string(BufferId(streams[i].buffer)) + "/" + std::to_string(streams[i].stride);
        Log("%s mask %u topology %d args %u@%u", text.c_str(), mask, topology, buffer, offset);
    }
    void BeginRenderPassImpl(const RenderPassSetup& setup) override
    {
        std::string text = "BeginRenderPass";
        for (const RenderPassAttachment& attachment : setup.attachments)
            text += " " + SurfaceName(attachment.surface) + "/" + std::to_string(attachment.loadAction) + "/" +
                    std::to_string(attachment.storeAction);
        for (const RenderSubPass& subPass : setup.subPasses)
        {
            text += " [";
            for (int32_t input : subPass.inputs)
                text += "i" + std::to_string(input);
            for (int32_t color : subPass.colors)
                text += "c" + std::to_string(color);
            text += " f" + std::to_string(subPass.flags) + "]";
        }
        Log("%s depth %d", text.c_str(), setup.depthAttachment);
    }
    void NextSubPassImpl() override { Log("NextSubPass"); }
    void EndRenderPassImpl() override { Log("EndRenderPass"); }
    void DrawBuffers(DeviceBuffer* index, uint32_t indexFormat, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration*, uint32_t mask) override
    {
        std::string text = "DrawBuffers index " + std::to_string(BufferId(index)) + " format " +
                           std::to_string(indexFormat) + " streams";
        for (int32_t i = 0; i < streamCount; ++i)
            text += " " + std::to_string(BufferId(streams[i].buffer)) + "/" + std::to_string(streams[i].stride);
        text += " ranges";
        for (int32_t i = 0; i < rangeCount; ++i)
            text += " " + std::to_string(ranges[i].indexCount) + "@" + std::to_string(ranges[i].firstIndex);
        Log("%s mask %u", text.c_str(), mask);
    }
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
    {
        Log("SetRenderTargets %d %s %s", setup.colorCount, SurfaceName(setup.color[0]).c_str(),
            SurfaceName(setup.depth).c_str());
    }
    SurfaceRecord* AllocRenderSurface(bool isColor) override
    {
        SurfaceRecord* surface = new SurfaceRecord{};
        surface->colorSurface = isColor;
        m_OwnSurfaces.push_back(surface);
        Log("AllocRenderSurface %d", isColor);
        return surface;
    }
    void DeallocRenderSurface(SurfaceRecord*) override { Log("DeallocRenderSurface"); }
    bool CreateColorRenderSurfacePlatform(SurfaceRecord* surface, RenderTextureFormat format) override
    {
        Log("CreateColorRenderSurfacePlatform %s %d", SurfaceName(surface).c_str(), format);
        return true;
    }
    bool CreateDepthRenderSurfacePlatform(SurfaceRecord* surface, DepthBufferFormat format) override
    {
        Log("CreateDepthRenderSurfacePlatform %s %d", SurfaceName(surface).c_str(), format);
        return true;
    }
    void CopyTexture(TextureID source, TextureID destination) override
    {
        Log("CopyTexture %d %d", source, destination);
    }
    void BeginFrame() override { Log("BeginFrame"); }
    void EndFrame() override { Log("EndFrame"); }
    void PresentFrame() override { Log("PresentFrame"); }
    void PresentFrameWithInterval(int32_t interval) override
    {
        if (interval == -1)
            PresentFrame();
        else
            Log("PresentFrameWithInterval %d", interval);
    }
    void FinishRendering() override { Log("FinishRendering"); }
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const uint8_t*, size_t size,
                                 GpuProgramCreateParams&) override
    {
        Log("CreateGpuProgram %d %zu", type, size);
        return nullptr;
    }
    void AcquireThreadOwnership() override { Log("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Log("ReleaseThreadOwnership"); }
    void AcquireMainContext(int32_t fromWorker) override
    {
        if (fromWorker != 0)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_WorkerThread = pthread_self();
            m_HasWorker = true;
        }
        Log("AcquireMainContext %d", fromWorker);
    }
    bool ActivateDisplay(int32_t index) override
    {
        Log("ActivateDisplay %d", index);
        return false;
    }
    void* GetNativeBufferPointer(DeviceBuffer* buffer) override
    {
        Log("GetNativeBufferPointer %d", BufferId(buffer));
        return buffer;
    }

public:
    // The form in which the log shows bytes: a checksum, or "none" without data.
    static std::string DataText(const uint8_t* data, int64_t size)
    {
        return data != nullptr ? Checksum(data, static_cast<size_t>(size > 0 ? size : 0)) : "none";
    }
    static std::string Checksum(const void* data, size_t size)
    {
        uint32_t sum = 2166136261u;
        for (size_t i = 0; i < size; ++i)
            sum = (sum ^ static_cast<const uint8_t*>(data)[i]) * 16777619u;
        char text[16];
        std::snprintf(text, sizeof(text), "%08x", sum);
        return text;
    }

private:
    static int KindOf(const ShaderValueBlock& properties, int32_t index)
    {
        int kind = 0;
        while (kind + 1 < kShaderPropertyKindCount && index >= properties.kindStart[kind + 1])
            ++kind;
        return kind;
    }
    SpyState* NewState()
    {
        m_States.push_back(SpyState{static_cast<int>(m_States.size()) + 1});
        return &m_States.back();
    }

    mutable std::mutex m_Mutex;
    pthread_t m_MainThread;
    pthread_t m_WorkerThread = {};
    int m_ComputeObjects = 0;
    bool m_HasWorker = false;
    std::vector<SpyCall> m_Calls;
    std::vector<SpyBuffer*> m_OwnBuffers;
    std::vector<SurfaceRecord*> m_OwnSurfaces;
    std::deque<SpyState> m_States;
    size_t m_WriteOffset = 0;
};
