#include <gtest/gtest.h>

#include <optional>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Tests/GpuRecordingTestSupport.h"

namespace GpuRecordingPoolTestsFile
{
// The pool's walk at the end of the geometry job frame, on a recording
// device that is the real device for the test's length.
class GpuRecordingPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { SetRealGfxDevice(&device); }
    void TearDown() override { SetRealGfxDevice(m_PreviousReal); }

    GpuRecordingTestDevice<> device;
    ScopedGpuRecordingPool pool;
    char a = 0, b = 0, c = 0;

private:
    GfxDevice* m_PreviousReal = GetRealGfxDevicePtr();
};

TEST_F(GpuRecordingPoolTest, TheFrameEndReleasesFinishedRecordingsOnceAndKeepsRunningOnes)
{
    const uint32_t freeBefore = pool->CountFree();
    GpuRecordingEntry* finished = pool->Acquire(RecordedObject(a));
    GpuRecordingEntry* running = pool->Acquire(RecordedObject(b));
    device.running.insert(RecordedObject(b));
    EXPECT_EQ(finished->referenceCount.load(), 1);
    EXPECT_EQ(finished->inFlightCount.load(), 1);

    device.EndGeometryJobFrame();
    EXPECT_EQ(device.asked.size(), 2u);
    EXPECT_EQ(device.released, std::vector<GpuRecordedObject*>{RecordedObject(a)});
    EXPECT_EQ(finished->referenceCount.load(), 0);
    EXPECT_EQ(finished->inFlightCount.load(), 0);
    EXPECT_EQ(finished->deviceObject, nullptr);
    EXPECT_EQ(running->referenceCount.load(), 1);
    EXPECT_EQ(running->inFlightCount.load(), 1);
    EXPECT_EQ(pool->CountPending(), 1u);
    EXPECT_EQ(pool->CountFree(), freeBefore + 1);

    // The next frame asks only about the one still running.
    device.asked.clear();
    device.EndGeometryJobFrame();
    EXPECT_EQ(device.asked, std::vector<GpuRecordedObject*>{RecordedObject(b)});
    EXPECT_EQ(device.released.size(), 1u);

    device.running.clear();
    device.EndGeometryJobFrame();
    EXPECT_EQ(device.released, (std::vector<GpuRecordedObject*>{RecordedObject(a), RecordedObject(b)}));
    EXPECT_EQ(pool->CountPending(), 0u);
    const uint32_t made = pool->GetAllocatedCount();
    GpuRecordingEntry* again = pool->Acquire(RecordedObject(c));
    EXPECT_TRUE(again == finished || again == running) << "a returned entry is handed out again";
    EXPECT_EQ(pool->GetAllocatedCount(), made);
    device.EndGeometryJobFrame();
}

// Another holder (a command on its way, the entry's owner) keeps a retired
// entry; its release is the last and frees the device's object.
TEST_F(GpuRecordingPoolTest, AnotherHolderKeepsARetiredEntryUntilItLetsGo)
{
    GpuRecordingEntry* entry = pool->Acquire(RecordedObject(a));
    entry->AddReference();
    const uint32_t freeBefore = pool->CountFree();
    device.EndGeometryJobFrame();
    EXPECT_TRUE(device.released.empty());
    EXPECT_EQ(entry->referenceCount.load(), 1);
    EXPECT_EQ(entry->deviceObject, RecordedObject(a));
    EXPECT_EQ(pool->CountFree(), freeBefore);
    entry->Release();
    EXPECT_EQ(device.released, std::vector<GpuRecordedObject*>{RecordedObject(a)});
    EXPECT_EQ(pool->CountFree(), freeBefore + 1);
}

// A pool that goes first: its pending entries lose its reference, and one
// still held frees itself at its last release instead of returning to it.
TEST_F(GpuRecordingPoolTest, AnEntryHeldPastItsPoolFreesItselfAtTheLastRelease)
{
    std::optional<GpuRecordingPool> own(std::in_place);
    GpuRecordingEntry* held = own->Acquire(RecordedObject(a));
    held->AddReference();
    own->Acquire(RecordedObject(b));
    device.running = {RecordedObject(a), RecordedObject(b)};
    own->Acquire(RecordedObject(c));
    own->RetireFinished(device);
    EXPECT_EQ(own->CountFree(), 1u);
    own.reset();
    EXPECT_EQ(device.released, (std::vector<GpuRecordedObject*>{RecordedObject(c), RecordedObject(b)}));
    EXPECT_EQ(held->pool, nullptr);
    held->Release();
    EXPECT_EQ(device.released.back(), RecordedObject(a));
}
} // namespace GpuRecordingPoolTestsFile
