#include "Runtime/GfxDevice/GeometryJobs.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Runtime/Threading/JobSystem.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
// Keeps the order of what the device's transient buffer was asked.
class LoggingBuffer : public TransientGeometryBuffer
{
public:
    explicit LoggingBuffer(GfxDevice& device) : TransientGeometryBuffer(device, 1, 0, 0) {}
    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                  GfxPrimitiveType topology, TransientGeometryChunk& out) override
    {
        log.push_back("get " + std::to_string(vertexStride) + "x" + std::to_string(vertexCount) + " " +
                      std::to_string(indexStride) + "x" + std::to_string(indexCount));
        return TransientGeometryBuffer::GetChunk(vertexStride, vertexCount, indexStride, indexCount, topology, out);
    }
    void ReleaseChunk(TransientGeometryChunk& chunk, uint32_t vertices, uint32_t indices) override
    {
        releases.fetch_add(1);
        if (!concurrent)
            log.push_back("release " + std::to_string(vertices) + " " + std::to_string(indices));
        TransientGeometryBuffer::ReleaseChunk(chunk, vertices, indices);
    }
    std::vector<std::string> log;
    std::atomic<int> releases{0};
    // Released from workers: the log is left alone then.
    bool concurrent = false;
};

struct MappedBuffer : DeviceBuffer
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(256);
};

class JobDevice : public StubGfxDevice
{
public:
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override
    {
        return new (kMemGfxDevice, 16, __FILE__, __LINE__) LoggingBuffer(*this);
    }
    void* BeginBufferWrite(DeviceBuffer* buffer, size_t offset, size_t) override
    {
        ++mapped;
        return failMapping ? nullptr : static_cast<MappedBuffer*>(buffer)->bytes.data() + offset;
    }
    void EndBufferWrite(DeviceBuffer*, size_t bytes) override { unmapped.push_back(bytes); }
    LoggingBuffer& Buffer() { return *static_cast<LoggingBuffer*>(GetTransientGeometryBuffer()); }

    bool failMapping = false;
    int mapped = 0;
    std::vector<size_t> unmapped;
};

void FillVertices(void* data, unsigned index)
{
    GeometryJobHeader& header = static_cast<GeometryJobHeader*>(data)[index];
    if (header.vertexOutput != nullptr)
        std::memset(header.vertexOutput, int(index + 1), size_t(header.vertexCount) * header.vertexStride);
}

void FillOutput(void* data)
{
    GeometryJobOutput& output = *static_cast<GeometryJobOutput*>(data);
    if (output.vertices != nullptr)
        std::memset(output.vertices, 7, output.vertexBytes);
}

GeometryJobHeader Header(uint32_t vertices, uint32_t vertexStride, uint32_t indices = 0, uint32_t indexStride = 2)
{
    return GeometryJobHeader{nullptr, nullptr, vertices, indices, vertexStride, indexStride};
}

TEST(GeometryJobsTest, TransientJobsShareOneChunkLaidOutByTheLeastCommonStride)
{
    JobDevice device;
    GeometryJobHeader headers[3] = {Header(5, 12), Header(2, 16), Header(0, 24)};
    TransientGeometryChunk chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FillVertices, nullptr, nullptr, headers, 3, kPrimitiveTriangles, &chunk);
    ASSERT_FALSE(device.Buffer().log.empty());
    // 60 bytes, up to 64, then 32 more: 96 bytes in units of 48.
    EXPECT_EQ(device.Buffer().log[0], "get 48x2 2x0");
    ASSERT_NE(chunk.vertices, nullptr);
    EXPECT_EQ(headers[0].vertexOutput, chunk.vertices);
    EXPECT_EQ(static_cast<uint8_t*>(headers[1].vertexOutput) - static_cast<uint8_t*>(chunk.vertices), 64);
    EXPECT_EQ(headers[2].vertexOutput, nullptr);
    EXPECT_EQ(headers[0].indexOutput, nullptr);
    device.ResetGeometryJobs();
    const uint8_t* bytes = static_cast<const uint8_t*>(chunk.vertices);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[64], 2);
}

TEST(GeometryJobsTest, ASecondSubmissionReleasesTheFirstChunkBeforeReserving)
{
    JobDevice device;
    GeometryJobHeader first[1] = {Header(4, 12)};
    GeometryJobHeader second[1] = {Header(3, 8, 6, 2)};
    TransientGeometryChunk chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FillVertices, nullptr, nullptr, first, 1, kPrimitiveTriangles, &chunk);
    device.ScheduleDynamicVBOGeometryJobs(&FillVertices, nullptr, nullptr, second, 1, kPrimitiveTriangles, &chunk);
    EXPECT_EQ(device.Buffer().log,
              (std::vector<std::string>{"get 12x4 2x0", "release 4 0", "get 8x3 2x6"}));
    device.ResetGeometryJobs();
    EXPECT_EQ(device.Buffer().log.back(), "release 3 6");
}

TEST(GeometryJobsTest, AHeaderWithAStrideOfZeroIsRefused)
{
    const GeometryJobHeader cases[] = {Header(3, 0), Header(3, 12, 3, 0)};
    for (const GeometryJobHeader& bad : cases)
    {
        JobDevice device;
        orvix::test::EngineMessageCapture capture;
        GeometryJobHeader headers[2] = {Header(1, 12), bad};
        TransientGeometryChunk chunk;
        device.ScheduleDynamicVBOGeometryJobs(&FillVertices, nullptr, nullptr, headers, 2, kPrimitiveTriangles,
                                              &chunk);
        EXPECT_EQ(capture.CountStartingWith("ScheduleDynamicVBOGeometryJobs: a geometry job has a vertex or index "
                                            "stride of 0"),
                  1);
        EXPECT_TRUE(device.Buffer().log.empty());
        EXPECT_EQ(headers[0].vertexOutput, nullptr);
    }
}

TEST(GeometryJobsTest, BufferJobsMapTheirRangesAndUnmapThemWhenTheirFenceIsPut)
{
    struct Case
    {
        bool failMapping;
        size_t unmapped;
    };
    const Case cases[] = {{false, 1}, {true, 0}};
    for (const Case& test : cases)
    {
        JobDevice device;
        device.failMapping = test.failMapping;
        MappedBuffer vertices;
        GeometryJobOutput output;
        const uint32_t fence = device.CreateGeometryJobFence();
        ASSERT_NE(fence, 0u);
        GeometryBufferJob job = {fence, &output, &vertices, 16, 32, nullptr, 0, 0};
        device.ScheduleGeometryJobs(&FillOutput, &job, 1);
        EXPECT_EQ(device.mapped, 1);
        EXPECT_EQ(output.vertices == nullptr, test.failMapping);
        EXPECT_EQ(output.vertexBytes, 32u);
        device.PutGeometryJobFence(static_cast<int32_t>(fence));
        EXPECT_EQ(device.unmapped.size(), test.unmapped);
        if (!test.failMapping)
        {
            EXPECT_EQ(device.unmapped[0], 32u);
            EXPECT_EQ(vertices.bytes[16], 7);
            EXPECT_EQ(vertices.bytes[15], 0);
        }
        // A fence put twice is no longer current: nothing more is unmapped.
        device.PutGeometryJobFence(static_cast<int32_t>(fence));
        EXPECT_EQ(device.unmapped.size(), test.unmapped);
    }
}

// Under graphics jobs the chunk is released by a job after the geometry
// jobs, and the pending state is shared with it.
TEST(GeometryJobsTest, GraphicsJobsReleaseTheirChunkFromAJob)
{
    CreateJobScheduler("Test", "Test Worker", 3);
    SetGfxThreadingMode(4);
    {
        JobDevice device;
        device.Buffer().concurrent = true;
        // The headers live until their jobs have run, as the callers' do.
        std::vector<std::array<GeometryJobHeader, 4>> rounds(50);
        for (std::array<GeometryJobHeader, 4>& headers : rounds)
        {
            headers = {Header(9, 12), Header(3, 16), Header(5, 20), Header(1, 4)};
            TransientGeometryChunk chunk;
            device.ScheduleDynamicVBOGeometryJobs(&FillVertices, nullptr, nullptr, headers.data(), 4,
                                                  kPrimitiveTriangles, &chunk);
        }
        device.GetGeometryJobManager().FinishPendingTransientChunk(device);
        EXPECT_EQ(device.Buffer().releases.load(), 50);
        EXPECT_EQ(device.GetGeometryJobManager().GetIssued(), 50u);
        EXPECT_EQ(device.GetGeometryJobManager().GetFinished(), 50u);
    }
    SetGfxThreadingMode(0);
    DestroyJobScheduler();
}
} // namespace
