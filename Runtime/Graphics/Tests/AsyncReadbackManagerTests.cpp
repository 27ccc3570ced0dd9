/*
 * Drives AsyncReadbackManager against a fake device whose requests land only on demand, so a test
 * can look at a request in flight, on landing and after recycling. The manager hands each request
 * to the device, polls it in Update and runs the callback once the status has dropped to 0. The
 * fixture puts the fake in place of the base fixture's device and flushes the manager before it
 * swaps back, so requests still pending end on the device that took them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"

// This file's own names: its test program compiles as one unit.
namespace AsyncReadbackManagerTestsFile
{

// Requests stay in flight until the test lets them land (or a wait forces
// them); landing fills the block with the byte 0x5A.
class ReadbackDevice : public RenderTargetRecordingDevice
{
public:
    GfxAsyncReadbackData* CreateAsyncReadbackData() override
    {
        GfxAsyncReadbackData* data = RenderTargetRecordingDevice::CreateAsyncReadbackData();
        // Status 1 means in flight and 0 means landed; from here only UpdateAsyncReadback below
        // changes it.
        data->status = 1;
        return data;
    }
    void RequestAsyncReadback(AsyncReadbackRequest* request, GfxAsyncReadbackData*) override
    {
        Record("RequestAsyncReadback");
        // A copy, so a test can still read the fields after the manager has recycled the request's
        // node.
        requests.push_back(*request);
    }
    void UpdateAsyncReadback(const AsyncReadbackRequest* request, bool wait) override
    {
        Record(wait ? "UpdateAsyncReadback wait" : "UpdateAsyncReadback");
        // The status test makes landing a single event: a request that is already at 0 is not
        // written again by a later poll.
        if ((wait || land) && request->data != nullptr && request->data->status == 1)
        {
            // Four bytes are written whatever size was asked for, so a test must not request
            // fewer. The smallest here is one four-byte pixel.
            std::memset(request->destination, 0x5A, 4);
            request->data->status = 0;
        }
    }
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        Record("DeleteAsyncReadbackData");
        RenderTargetRecordingDevice::DeleteAsyncReadbackData(data);
    }

    // Compute buffers get a device buffer, never written.
    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
    {
        RenderTargetRecordingDevice::CreateBuffer(desc);
        // The address serves as a non-null token only. It points at an int, so nothing may use it
        // as a real buffer.
        return reinterpret_cast<GfxBuffer*>(&bufferCell);
    }

    void Record(const char* what) { order.push_back(what); }
    int bufferCell = 0;
    std::vector<std::string> order;
    std::vector<AsyncReadbackRequest> requests;
    bool land = false;
};

class AsyncReadbackTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        // Comes after the base SetUp, so that the fake is the current device while the test runs.
        SetGfxDevice(&readback);
    }
    void TearDown() override
    {
        // The flush has to run while the fake is still current, because it waits for pending
        // requests and deletes their device data.
        manager.Flush();
        SetGfxDevice(&device);
        RenderTextureTest::TearDown();
    }
    Texture2D* NewTexture(int32_t size, int32_t format, int32_t mipCount)
    {
        Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
        EXPECT_TRUE(t->InitTexture(size, size, format, mipCount > 1 ? (uint32_t)kTextureCreateMipChain : 0u, 1, mipCount));
        made.push_back(t);
        return t;
    }
    static void Called(void* user, AsyncReadbackHandle request)
    {
        // The user pointer is the vector that the test passed to SetCallback, here the fixture's
        // callbacks.
        static_cast<std::vector<AsyncReadbackHandle>*>(user)->push_back(request);
    }

    // Declared before the manager and so destroyed after it, as members go in reverse order.
    ReadbackDevice readback;
    AsyncReadbackManager manager;
    std::vector<AsyncReadbackHandle> callbacks;
};

TEST_F(AsyncReadbackTest, ChecksRefuseBeforeAnyNodeIsTaken)
{
    Texture2D* mipped = NewTexture(128, 4, 8);
    Texture2D* compressed = NewTexture(16, 10, 1);
    struct Case
    {
        Texture* texture;
        int32_t mip, x, width, y, height;
        const char* message;
    };
    // Eight mips are numbered 0 to 7, so mip 8 is the first one out of range. Mip 1 measures 128 /
    // 2 = 64, so a rectangle 100 wide is refused there although it would fit mip 0.
    const Case cases[] = {
        {nullptr, 0, 0, 1, 0, 1, "AsyncGPUReadback - Texture is NULL"},
        {compressed, 0, 0, 4, 0, 4, "AsyncGPUReadback - Compressed texture format is not supported"},
        {mipped, 8, 0, 1, 0, 1, "AsyncGPUReadback - Invalid mipIndex: 8"},
        {mipped, 0, 0, 0, 0, 1, "AsyncGPUReadback - width, height and depth cannot be 0"},
        {mipped, 1, 0, 100, 0, 100,
         "AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,0) dst dim:(100,100,1) src dim:(64,64,1)"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so that the count of one message belongs to this case
        // alone.
        GfxLogCapture log;
        const AsyncReadbackHandle h = manager.RequestTexture(c.texture, c.mip, c.x, c.width, c.y, c.height, 0, 1, 4);
        EXPECT_EQ(h.node, nullptr) << c.message;
        ASSERT_EQ(log.messages.size(), 1u) << c.message;
        EXPECT_EQ(log.messages[0], c.message);
    }
    // Both counts matter: a node that was taken and then given back would show up as a free one.
    EXPECT_EQ(manager.GetPendingCount() + manager.GetFreeCount(), 0u);
    EXPECT_TRUE(readback.requests.empty());
}

TEST_F(AsyncReadbackTest, BufferRequestsAreCheckedAndReadTheirByteRange)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool hadCompute = caps.hasComputeShader;
    caps.hasComputeShader = true;
    ComputeBuffer buffer(4, 16, 0);
    ComputeBuffer released(4, 16, 0);
    // The object stays, but its device buffer is gone, which is a different refusal from a null
    // pointer.
    released.ReleaseGpuBuffer();
    ASSERT_TRUE(buffer.IsLive());
    struct Case
    {
        ComputeBuffer* buffer;
        uint32_t size, offset;
        const char* message;
    };
    // The live buffer holds 4 * 16 = 64 bytes. 60 bytes at offset 8 would end at 68. In the last
    // case 1 + 0xFFFFFFFF wraps to 0 in 32 bits, so a bounds check that simply adds the two as
    // uint32_t would let it through.
    const Case refused[] = {
        {nullptr, 4, 0, "AsyncGPUReadback - ComputeBuffer is NULL"},
        {&released, 4, 0, "AsyncGPUReadback - ComputeBufferID is invalid"},
        {&buffer, 0, 0, "AsyncGPUReadback - Out of bounds arguments - src offset:0 dst size:0 src size:64"},
        {&buffer, 60, 8, "AsyncGPUReadback - Out of bounds arguments - src offset:8 dst size:60 src size:64"},
        {&buffer, 1, 0xFFFFFFFFu, "AsyncGPUReadback - Out of bounds arguments - src offset:4294967295 dst size:1 src size:64"},
    };
    for (const Case& c : refused)
    {
        GfxLogCapture log;
        EXPECT_EQ(manager.RequestBuffer(c.buffer, c.size, c.offset).node, nullptr) << c.message;
        ASSERT_EQ(log.messages.size(), 1u) << c.message;
        EXPECT_EQ(log.messages[0], c.message);
    }
    EXPECT_EQ(manager.GetPendingCount() + manager.GetFreeCount(), 0u) << "no node is taken for a refusal";

    // The second half of the buffer: 32 + 32 = 64 ends exactly at its size and is accepted.
    const AsyncReadbackHandle h = manager.RequestBuffer(&buffer, 32, 32);
    ASSERT_NE(h.node, nullptr);
    ASSERT_EQ(readback.requests.size(), 1u);
    const AsyncReadbackRequest& r = readback.requests[0];
    EXPECT_EQ(r.resourceID, buffer.GetBufferID());
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.graphicsFormat, 0);
    // A buffer request carries its byte offset in x and its byte count in width, with height and
    // depth at 1.
    EXPECT_EQ(r.x, 32);
    EXPECT_EQ(r.width, 32);
    EXPECT_EQ(r.height, 1);
    EXPECT_EQ(r.depth, 1);
    EXPECT_EQ(h.node->data, h.node->inlineBlock) << "32 bytes use the inline block";
    readback.land = true;
    manager.SetCallback(h.node, &Called, &callbacks);
    manager.Update();
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(manager.GetData(h)[0], 0x5A);
    // The capabilities are shared by the whole program, so the value found at the start is put
    // back.
    caps.hasComputeShader = hadCompute;
}

TEST_F(AsyncReadbackTest, CompletedRequestsCallBackOnceAndStayReadableUntilTheNextUpdate)
{
    Texture2D* t = NewTexture(8, 4, 1);
    // The arguments run mip, x, width, y, height: this is the single pixel at x 2, y 3.
    const AsyncReadbackHandle h = manager.RequestTexture(t, 0, 2, 1, 3, 1, 0, 1, 4);
    ASSERT_NE(h.node, nullptr);
    ASSERT_EQ(readback.requests.size(), 1u);
    EXPECT_EQ(readback.requests[0].kind, 1);
    EXPECT_EQ(readback.requests[0].x, 2);
    EXPECT_EQ(readback.requests[0].y, 3);
    EXPECT_EQ(h.node->data, h.node->inlineBlock) << "four bytes use the inline block";
    manager.SetCallback(h.node, &Called, &callbacks);
    manager.Update();
    EXPECT_TRUE(callbacks.empty()) << "still in flight";
    EXPECT_EQ(manager.GetStatus(h.node), 1u);
    readback.land = true;
    manager.Update();
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(manager.GetData(h)[0], 0x5A);
    // The node is recycled here. The handle still points at it, but carries the old version, which
    // is how GetData knows to return null.
    manager.Update();
    EXPECT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(manager.GetData(h), nullptr) << "recycled: the version moved on";
    EXPECT_EQ(manager.GetFreeCount(), 1u);
}

TEST_F(AsyncReadbackTest, ACallbackSetAfterCompletionIsCalledAtOnce)
{
    Texture2D* t = NewTexture(8, 4, 1);
    // Landing is allowed from the start, so the one Update below completes the request before a
    // callback exists.
    readback.land = true;
    const AsyncReadbackHandle h = manager.RequestTexture(t, 0, 0, 8, 0, 8, 0, 1, 4);
    manager.Update();
    EXPECT_TRUE(callbacks.empty());
    manager.SetCallback(h.node, &Called, &callbacks);
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(callbacks[0].version, h.version);
    EXPECT_NE(h.node->data, h.node->inlineBlock) << "256 bytes are allocated";
}

TEST_F(AsyncReadbackTest, AFlushWaitsForRequestsInFlight)
{
    Texture2D* t = NewTexture(8, 4, 1);
    manager.RequestTexture(t, 0, 0, 1, 0, 1, 0, 1, 4);
    // Drops what the request itself recorded, so that the comparison sees the calls of the flush
    // alone. As land is still false, only the waiting form of the update can finish the request.
    readback.order.clear();
    manager.Flush();
    EXPECT_EQ(readback.order, (std::vector<std::string>{"UpdateAsyncReadback wait", "DeleteAsyncReadbackData"}));
    EXPECT_EQ(manager.GetPendingCount(), 0u);
    EXPECT_EQ(manager.GetFreeCount(), 1u);
}

}
