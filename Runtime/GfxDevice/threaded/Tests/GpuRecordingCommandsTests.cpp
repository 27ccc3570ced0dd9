#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GpuRecordingTestSupport.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestSupport.h"

namespace GpuRecordingCommandsTestsFile
{
class GpuRecordingCommandsTest : public ThreadedClientFixture
{
protected:
    ScopedGpuRecordingPool pool;
    char object = 0;

    int Count(const char* name)
    {
        int count = 0;
        for (const std::string& called : Names())
            count += called == name;
        return count;
    }
};

using RecordingCall = void (GfxDevice::*)(GpuRecordingEntry*, bool);
struct RecordingCallRow
{
    const char* name;
    RecordingCall call;
};
const RecordingCallRow kRecordingCalls[] = {
    {"BeginGpuRecording", &GfxDevice::BeginGpuRecording},
    {"EndGpuRecording", &GfxDevice::EndGpuRecording},
};

// The frame's end recorded before the call retires the entry on the render
// thread first: the command's own reference keeps it for the call, and the
// device frees its object only after it.
TEST_F(GpuRecordingCommandsTest, ACommandsReferenceKeepsTheEntryUntilTheRenderThreadDropsIt)
{
    GfxDeviceClient& client = MakeUnstarted();
    for (const RecordingCallRow& row : kRecordingCalls)
    {
        SCOPED_TRACE(row.name);
        Real().calls.clear();
        GpuRecordingEntry* entry = pool->Acquire(RecordedObject(object));
        client.EndGeometryJobFrame();
        (client.*row.call)(entry, true);
        EXPECT_EQ(entry->referenceCount.load(), 2);
        RunWorker();
        EXPECT_EQ(Names(), (std::vector<std::string>{"EndGeometryJobFrame", "IsGpuRecordingComplete", row.name, "ReleaseGpuRecording"}));
        EXPECT_EQ(Real().calls[2].arguments, "ptr, true");
        EXPECT_EQ(entry->referenceCount.load(), 0);
        EXPECT_EQ(entry->deviceObject, nullptr);
        EXPECT_EQ(pool->CountPending(), 0u);
    }
}

// Entries handed out on the main thread while the render thread retires
// earlier ones: every one is released once.
TEST_F(GpuRecordingCommandsTest, EveryFramesRecordingIsReleasedOnTheRenderThread)
{
    GfxTestWatchdog watchdog("recording frames");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    const int frames = 40;
    for (int i = 0; i < frames; ++i)
    {
        GpuRecordingEntry* entry = pool->Acquire(RecordedObject(object));
        device.BeginGpuRecording(entry, false);
        device.EndGpuRecording(entry, false);
        device.EndGeometryJobFrame();
    }
    EXPECT_EQ(Count("ReleaseGpuRecording"), frames);
    EXPECT_EQ(pool->CountPending(), 0u);
}

// A display list would drop the command's reference at every replay: one
// that passes an entry is not kept, and its call is made once.
TEST_F(GpuRecordingCommandsTest, AListThatPassesAnEntryIsNotKept)
{
    Make(kGfxThreadingModeNonThreaded);
    GpuRecordingEntry* entry = pool->Acquire(RecordedObject(object));
    Client().BeginRecording();
    Client().BeginGpuRecording(entry, true);
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(Client().EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    if (list != nullptr)
    {
        list->Call(nullptr);
        list->Release();
    }
    EXPECT_EQ(entry->referenceCount.load(), 1);
    EXPECT_EQ(Count("BeginGpuRecording"), 1);
}
} // namespace GpuRecordingCommandsTestsFile
