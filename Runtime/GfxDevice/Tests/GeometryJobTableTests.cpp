/*
 * Tests the table that maps buffers for geometry jobs, runs the jobs and finishes the buffer
 * writes. A test takes an id from the table, fills in a job description that points to local
 * outputs and buffers, schedules it and then waits through SyncJob or CompleteAll.
 * GeometryTestDevice lists the finished writes, which shows how often and with how many bytes each
 * buffer was ended. Several tests run once synchronously and once asynchronously and expect the
 * same result. The last tests go through the device's own scheduling and waiting calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/Jobs/JobQueue.h"

namespace GeometryJobTableTestsFile
{
// A job system of its own while the test runs (none when one exists).
class GeometryJobTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Remembers who created the job system, so that TearDown does not destroy one that was
        // there before the test.
        m_OwnsJobs = GetJobQueue() == nullptr;
        if (m_OwnsJobs)
            CreateJobSystem();
    }
    void TearDown() override
    {
        if (m_OwnsJobs)
            DestroyJobSystem();
    }

    GeometryTestDevice device;
    GeometryJobTable table;

private:
    bool m_OwnsJobs = false;
};

// Atomic because the job function may run on a worker thread.
std::atomic<int32_t> s_Runs{0};

// Writes n bytes of 0xAB where the table mapped the vertices.
void FillVertices(GfxGeometryJobData* data, uint32_t)
{
    s_Runs.fetch_add(1);
    // The pointer is null when the buffer could not be mapped, and the job still runs then.
    if (data->output->vertexData != nullptr)
        std::memset(data->output->vertexData, 0xAB, data->output->vertexSize);
}

GfxBuffer* NewBuffer(GeometryTestDevice& device, uint32_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    return device.CreateBuffer(&desc);
}

TEST_F(GeometryJobTableTest, ADeferredIdGetsAPlainIdAndIsWaitedForOnceThroughEitherId)
{
    s_Runs = 0;
    const int32_t deferred = table.AllocateJobId(true);
    EXPECT_NE(uint32_t(deferred) & kGeometryJobDeferredBit, 0u);
    // Takes plain id 0, so the deferred job below has to get 1.
    EXPECT_EQ(table.AllocateJobId(false), 0) << "plain ids count on their own";
    GfxBuffer* vertices = NewBuffer(device, 64);
    GfxGeometryJobOutput output;
    GfxGeometryJobData job;
    job.jobId = deferred;
    job.bufferA = vertices;
    job.offsetA = 16;
    job.sizeA = 32;
    job.output = &output;
    // Replaces the deferred id in the job with a plain one. The table keeps the link between them,
    // so the caller may go on using the old id.
    table.ScheduleBufferJobs(device, FillVertices, &job, 1, true);
    EXPECT_EQ(job.jobId, 1) << "the next plain id";
    EXPECT_EQ(table.ResolveId(deferred), 1);
    EXPECT_EQ(output.vertexSize, 32u);
    table.SyncJob(device, deferred);
    table.SyncJob(device, 1);
    EXPECT_EQ(s_Runs.load(), 1);
    ASSERT_EQ(device.finishes.size(), 1u) << "waiting twice finishes once";
    EXPECT_EQ(device.finishes[0].bytes, 32u);
    EXPECT_EQ(GeometryTestDevice::Of(vertices).bytes[16], 0xAB);
    // The byte just before offset 16 is untouched, so the mapped pointer really starts at the
    // offset and not at the buffer's start.
    EXPECT_EQ(GeometryTestDevice::Of(vertices).bytes[15], 0);
    table.CompleteAll(device);
    EXPECT_EQ(device.finishes.size(), 1u);
    EXPECT_EQ(table.AllocateJobId(false), 0) << "after completing all jobs plain ids start again";
}

TEST_F(GeometryJobTableTest, ABufferThatRefusesToMapGetsANullPointerAndNoFinishing)
{
    for (bool asynchronous : {false, true})
    {
        device.finishes.clear();
        GfxBuffer* vertices = NewBuffer(device, 64);
        GfxBuffer* indices = NewBuffer(device, 64);
        // Only the second buffer refuses, which shows that the vertices of the same job are still
        // mapped, written and finished.
        device.refuseToMap = indices;
        GfxGeometryJobOutput output;
        GfxGeometryJobData job;
        job.jobId = table.AllocateJobId(false);
        job.bufferA = vertices;
        job.sizeA = 8;
        job.bufferB = indices;
        job.sizeB = 8;
        job.output = &output;
        table.ScheduleBufferJobs(device, FillVertices, &job, 1, asynchronous);
        EXPECT_NE(output.vertexData, nullptr);
        EXPECT_EQ(output.indexData, nullptr);
        EXPECT_EQ(output.indexSize, 0u);
        table.CompleteAll(device);
        // A write that was never begun must not be ended, so just the vertex buffer appears here.
        ASSERT_EQ(device.finishes.size(), 1u) << asynchronous;
        EXPECT_EQ(device.finishes[0].buffer, vertices);
    }
}

// Collects what the callbacks of one schedule did. The counters touched by the jobs are atomic, as
// parts may run at the same time.
struct ForEachRecord
{
    std::atomic<int32_t> parts{0};
    std::atomic<int32_t> combined{0};
    int32_t afterSchedule = 0;
};

void RunPart(void* userData, uint32_t)
{
    static_cast<ForEachRecord*>(userData)->parts.fetch_add(1);
}
void Combine(void* userData)
{
    ForEachRecord* record = static_cast<ForEachRecord*>(userData);
    // Checked inside the callback, because after the wait the count would be 3 whatever the order
    // had been.
    EXPECT_EQ(record->parts.load(), 3) << "the combination runs after every part";
    record->combined.fetch_add(1);
}
void AfterSchedule(void* userData, const JobFence&)
{
    static_cast<ForEachRecord*>(userData)->afterSchedule += 1;
}

TEST_F(GeometryJobTableTest, ForEachPartsLieBackToBackEachOnAWholeElement)
{
    for (bool asynchronous : {false, true})
    {
        GfxDynamicGeometrySubJob parts[3];
        parts[0].vertexCount = 5;
        parts[0].vertexStride = 4;
        parts[0].indexCount = 3;
        parts[0].indexSize = 2;
        parts[1].vertexCount = 2;
        parts[1].vertexStride = 12;
        parts[2].vertexCount = 1;
        parts[2].vertexStride = 16;
        parts[2].indexCount = 2;
        parts[2].indexSize = 4;
        // Lives on the stack and is reached by the jobs through userData, so the SyncJob below has
        // to come before the end of the loop body.
        ForEachRecord record;
        GfxDynamicGeometryJobs jobs;
        jobs.jobId = table.AllocateJobId(false);
        jobs.jobFunction = RunPart;
        jobs.combineFunction = Combine;
        jobs.afterSchedule = AfterSchedule;
        jobs.userData = &record;
        jobs.subJobs = parts;
        jobs.subJobCount = 3;
        jobs.vertexBuffer.buffer = NewBuffer(device, 128);
        jobs.indexBuffer.buffer = NewBuffer(device, 128);
        device.finishes.clear();
        table.ScheduleForEachJobs(device, jobs, asynchronous);
        table.SyncJob(device, jobs.jobId);
        // 20 bytes before: stride 12 starts at 24, and after 48 bytes stride 16 at 48.
        EXPECT_EQ(parts[1].vertexOffset, 24u);
        EXPECT_EQ(parts[2].vertexOffset, 48u);
        EXPECT_EQ(parts[2].indexOffset, 8u) << "6 bytes of 16-bit indices, then 32-bit ones";
        EXPECT_EQ(parts[1].indexData, nullptr) << "a part without indices gets none";
        EXPECT_EQ(parts[1].vertexData, GeometryTestDevice::Of(jobs.vertexBuffer.buffer).bytes.data() + 24);
        EXPECT_EQ(record.parts.load(), 3);
        EXPECT_EQ(record.combined.load(), 1);
        EXPECT_EQ(record.afterSchedule, 1);
        ASSERT_EQ(device.finishes.size(), 2u) << asynchronous;
        // The finish covers the whole written range including the gap: the last part starts at 48
        // and has 16 bytes, so 64.
        EXPECT_EQ(device.finishes[0].bytes, 64u);
        // The 32-bit indices start at 8 and take 2 * 4 bytes, so 16.
        EXPECT_EQ(device.finishes[1].bytes, 16u);
        table.CompleteAll(device);
    }
    // Stride 16 after the same 20 bytes would start at 32.
    GfxDynamicGeometrySubJob two[2];
    two[0].vertexCount = 5;
    two[0].vertexStride = 4;
    two[1].vertexCount = 1;
    two[1].vertexStride = 16;
    GfxDynamicGeometryJobs jobs;
    jobs.jobId = table.AllocateJobId(false);
    jobs.jobFunction = [](void*, uint32_t) {};
    jobs.subJobs = two;
    jobs.subJobCount = 2;
    // No buffers are set here; the offsets are worked out from counts and strides alone.
    table.ScheduleForEachJobs(device, jobs, false);
    EXPECT_EQ(two[1].vertexOffset, 32u);
}

TEST_F(GeometryJobTableTest, ForEachPartsWriteIntoTheirChunkOfTheSharedGeometry)
{
    // A chunk taken after another starts past it; the parts are written
    // there and the write ended on the shared buffer.
    AcquireDynamicGeometryChunk(device, kGeometryBufferVertex, 10, 12);
    GfxDynamicGeometryJobs jobs;
    jobs.vertexBuffer = AcquireDynamicGeometryChunk(device, kGeometryBufferVertex, 2, 12);
    const uint64_t start = GetGeometryBufferRefOffset(jobs.vertexBuffer);
    // The chunk before it took 10 * 12 = 120 bytes.
    ASSERT_EQ(start, 120u);
    GfxDynamicGeometrySubJob part;
    part.vertexCount = 2;
    part.vertexStride = 12;
    jobs.jobId = table.AllocateJobId(false);
    jobs.jobFunction = [](void*, uint32_t) {};
    jobs.subJobs = &part;
    jobs.subJobCount = 1;
    device.finishes.clear();
    table.ScheduleForEachJobs(device, jobs, false);
    GfxBuffer* shared = ResolveGeometryBufferRef(jobs.vertexBuffer).buffer;
    // The offset of the chunk is added once to the start of the shared buffer, so the part does
    // not overwrite the chunk taken before.
    EXPECT_EQ(part.vertexData, GeometryTestDevice::Of(shared).bytes.data() + start);
    ASSERT_EQ(device.finishes.size(), 1u);
    EXPECT_EQ(device.finishes[0].buffer, shared);
    // Only the part's 2 * 12 bytes are finished, not the 120 bytes in front of them.
    EXPECT_EQ(device.finishes[0].bytes, 24u);

    // A buffer with its own write pointer is written there and not mapped.
    uint8_t own[24];
    // Resets the reference first, so that no trace of the shared chunk remains and the pointer is
    // all it holds.
    jobs.vertexBuffer = GeometryBufferRef();
    jobs.vertexBuffer.mapped = own;
    device.finishes.clear();
    table.ScheduleForEachJobs(device, jobs, false);
    EXPECT_EQ(part.vertexData, own);
    EXPECT_TRUE(device.finishes.empty());
}

std::atomic<bool> s_SlowJobDone{false};
void SlowJob(GfxGeometryJobData*, uint32_t)
{
    // Long enough that the flag would most likely still be false if the end of the frame did not
    // wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    s_SlowJobDone = true;
}

TEST_F(GeometryJobTableTest, TheEndOfTheGeometryJobFrameWaitsForTheDevicesJobs)
{
    s_SlowJobDone = false;
    GfxGeometryJobOutput output;
    GfxGeometryJobData job;
    // The id comes from the shared table and not from the fixture's own, since this job is
    // scheduled through the device.
    job.jobId = GetGeometryJobTable().AllocateJobId(false);
    job.output = &output;
    device.ScheduleGeometryJobs(SlowJob, &job, 1);
    EXPECT_EQ(device.GetPendingGeometryJobFenceCount(), 1u);
    device.EndGeometryJobFrame();
    // Read directly after the end of the frame with no other wait in between, so only
    // EndGeometryJobFrame can have waited for the job.
    EXPECT_TRUE(s_SlowJobDone.load());
    EXPECT_EQ(device.GetPendingGeometryJobFenceCount(), 0u);
    device.CompleteAllGeometryJobs();
}

TEST_F(GeometryJobTableTest, TheDeviceSyncIgnoresTheNoJobFences)
{
    // Both values mean that there is no job to wait for. The sync has to return at once and leave
    // the caller's variable as it was.
    for (int32_t none : {int32_t(-1), int32_t(0x7FFFFFFF)})
    {
        int32_t fence = none;
        device.SyncGeometryJob(&fence);
        EXPECT_EQ(fence, none);
    }
}
}
