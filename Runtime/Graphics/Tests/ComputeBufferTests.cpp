/*
 * Tests how ComputeBuffer turns its calls into device calls, and which ones it holds back: counter
 * operations without a counter, data outside the buffer, and everything when compute shaders are
 * unsupported. A recording device keeps the last buffer description and a list of calls, which the
 * tests count by name. The fixture replaces the current device and the shared graphics
 * capabilities for each test and restores both afterwards, so the buffers of a test have to be
 * gone by its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/ComputeBuffer.h"

namespace ComputeBufferTestsFile
{
    // Hands out a buffer for every description, and keeps the last one.
    class BufferDevice : public RecordingGfxDevice
    {
    public:
        BufferDevice() : RecordingGfxDevice(kGfxRendererMetal) {}
        GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
        {
            RecordingGfxDevice::CreateBuffer(desc);
            last = *desc;
            // Every buffer gets this same address. It is a non-null token that cannot tell one
            // buffer from another and must not be dereferenced.
            return reinterpret_cast<GfxBuffer*>(&m_Cell);
        }
        size_t Count(const char* name) const
        {
            size_t n = 0;
            // The comparison gives true or false, which adds 1 or 0.
            for (const Call& call : calls)
                n += std::strcmp(call.name, name) == 0;
            return n;
        }
        GfxBufferDesc last;

    private:
        int m_Cell = 0;
    };

    class ComputeBufferTest : public ::testing::Test
    {
    protected:
        // Members are initialised in the order of their declaration: the capabilities are saved
        // before the body changes them, and the device is constructed before it becomes the
        // current one.
        ComputeBufferTest() : m_SavedCaps(GetGraphicsCaps()), m_Previous(SetGfxDevice(&device))
        {
            GetGraphicsCaps().hasComputeShader = true;
        }
        ~ComputeBufferTest() override
        {
            // Runs before the members are destroyed, so the current device never points at a dead
            // object.
            SetGfxDevice(m_Previous);
            GetGraphicsCaps() = m_SavedCaps;
        }
        GraphicsCaps m_SavedCaps;
        BufferDevice device;
        GfxDevice* m_Previous;
    };

    TEST_F(ComputeBufferTest, TheTypeGivesTheTargetFlags)
    {
        struct Case
        {
            uint32_t type;
            uint32_t target;
        };
        // Types 2 and 4 keep the 0x10 of type 0 and add a flag, 0x40 or 0x80. Types 1 and 0x100
        // have targets without the 0x10.
        for (const Case& c : {Case{0, 0x10}, Case{1, 0x20}, Case{0x100, 0x100}, Case{2, 0x50}, Case{4, 0x90}})
        {
            ComputeBuffer buffer(8, 16, c.type);
            EXPECT_EQ(device.last.target, c.target) << c.type;
            // 8 elements of 16 bytes each.
            EXPECT_EQ(device.last.size, 128u);
            EXPECT_EQ(device.last.stride, 16u);
            EXPECT_TRUE(buffer.IsLive());
            buffer.Release();
        }
    }

    TEST_F(ComputeBufferTest, CounterOperationsNeedACounter)
    {
        ComputeBuffer plain(4, 4, 0);
        ComputeBuffer append(4, 4, kComputeBufferAppend);
        // Without a counter the call ends in ComputeBuffer and does not reach the device.
        plain.SetCounterValue(3);
        EXPECT_EQ(device.Count("SetComputeBufferCounterValue"), 0u);
        append.SetCounterValue(3);
        EXPECT_EQ(device.Count("SetComputeBufferCounterValue"), 1u);

        GfxLogCapture log;
        // Source first, then destination and byte offset. 6 is not a multiple of 4, which logs the
        // message but does not stop the call to the device.
        ComputeBuffer::CopyCount(&append, &plain, 6);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "dstOffsetBytes must be a multiple of 4");
        EXPECT_EQ(device.Count("CopyComputeBufferCount"), 1u) << "the device repeats the test and refuses itself";
        ComputeBuffer::CopyCount(&plain, &append, 4);
        EXPECT_EQ(device.Count("CopyComputeBufferCount"), 1u) << "a source without a counter copies nothing";
        plain.Release();
        append.Release();
    }

    TEST_F(ComputeBufferTest, DataOutsideTheBufferIsRefused)
    {
        ComputeBuffer buffer(4, 4, 0);
        // As long as the largest case, so even the refused 20 bytes point at real memory.
        const uint8_t bytes[20] = {};
        struct Case
        {
            uint64_t count;
            uint64_t offset;
            bool passes;
        };
        // The buffer holds 16 bytes, so 8 at 8 just fits and 4 at 13 would end at 17. The last
        // offset is 2^64 - 3; adding 4 wraps to 1, which a plain sum would accept.
        for (const Case& c : {Case{16, 0, true}, Case{8, 8, true}, Case{4, 13, false}, Case{20, 0, false},
                              Case{4, ~0ull - 2, false}})
        {
            GfxLogCapture log;
            // The device keeps counting across cases, so each one is judged by the increase.
            const size_t before = device.Count("SetComputeBufferData");
            buffer.SetData(device, bytes, c.count, c.offset);
            EXPECT_EQ(device.Count("SetComputeBufferData") - before, c.passes ? 1u : 0u) << c.count << " at " << c.offset;
            EXPECT_EQ(log.messages.empty(), c.passes);
        }
        buffer.Release();
    }

    TEST_F(ComputeBufferTest, WithoutComputeSupportEveryOperationDoesNothing)
    {
        // Overrides what the fixture switched on, and must precede the constructors, which would
        // otherwise create device buffers.
        GetGraphicsCaps().hasComputeShader = false;
        ComputeBuffer buffer(4, 4, kComputeBufferCounter);
        ComputeBuffer other(4, 4, kComputeBufferCounter);
        EXPECT_EQ(buffer.GetGpuBuffer(), nullptr);
        // The buffers are linked even without a device buffer, with the newest at the front.
        EXPECT_EQ(ComputeBuffer::FirstInList(), &other);
        EXPECT_EQ(other.NextInList(), &buffer);
        const uint8_t bytes[4] = {};
        buffer.SetData(device, bytes, 4, 0);
        buffer.SetCounterValue(1);
        ComputeBuffer::CopyCount(&buffer, &other, 0);
        // Covers the two constructors as well as the three operations.
        EXPECT_TRUE(device.calls.empty());
        buffer.Release();
        EXPECT_EQ(other.NextInList(), nullptr);
        other.Release();
        EXPECT_EQ(ComputeBuffer::FirstInList(), nullptr);
    }

    // An owner makes one device buffer and gives it back however it ends:
    // a second creation keeps the one it has, and a buffer deleted without
    // its release (as a renderer drops its instance buffer) still returns it.
    TEST_F(ComputeBufferTest, OneDeviceBufferAnOwnerGivesBackWhenDeleted)
    {
        auto* buffer = new ComputeBuffer(4, 16, 0);
        GfxBuffer* const made = buffer->GetGpuBuffer();
        ASSERT_NE(made, nullptr);
        buffer->CreateGpuBuffer();
        EXPECT_EQ(buffer->GetGpuBuffer(), made);
        // The count is the real proof here: the device returns the same address every time, so the
        // pointer comparison above would also hold after a second creation.
        EXPECT_EQ(device.Count("CreateBuffer"), 1u);
        delete buffer;
        EXPECT_EQ(device.Count("DeleteBuffer"), 1u);
        // Deleting also takes the buffer out of the list.
        EXPECT_EQ(ComputeBuffer::FirstInList(), nullptr);
    }
}
