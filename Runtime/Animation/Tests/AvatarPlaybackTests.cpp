/*
 * Records numbered frames into an AvatarPlayback and checks which frame a requested time selects.
 * The payload of a frame is a single float, so reading it back tells which recording a slot holds.
 * The tests cover the three states of the recorder: a ring of fixed size, no frame count set at
 * all, and a count of 0, under which frames are appended without limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"

// Named, not anonymous: the test program is built as one unit.
namespace avatar_playback_tests
{
using animation_clip_test_support::LogCapture;

// Frame n's evaluation memory is the float n.
void Record(AvatarPlayback& recorder, float n, float deltaTime, const ControllerMemory* controller = nullptr)
{
    // The address passed is that of a parameter that dies on return, so the later reads through
    // MemoryOf work only if the recorder keeps its own copy of the bytes.
    recorder.RecordFrame(&n, sizeof(n), controller, deltaTime);
}
// Null gives -1, a number that no test records, so a missing block cannot pass for a frame.
float MemoryOf(const void* block)
{
    return block != nullptr ? *static_cast<const float*>(block) : -1.0f;
}
} // namespace avatar_playback_tests

using namespace avatar_playback_tests;

TEST(AvatarPlayback, ARingOfThreeKeepsTheLastThreeFramesInTimeOrder)
{
    AvatarPlayback recorder(kMemAnimation);
    recorder.SetFrameCount(3);
    // Frames 4 and 5 overwrite slots 0 and 1 while slot 2 still holds frame 3. The oldest frame is
    // therefore at index 2 and the newest at index 1.
    for (int n = 1; n <= 5; ++n)
        Record(recorder, static_cast<float>(n), 0.5f);
    EXPECT_EQ(recorder.GetStartIndex(), 2);
    EXPECT_EQ(recorder.GetStopIndex(), 1);
    // The first frame is at 0 whatever its delta; then 0.5 a frame.
    std::vector<float> times, memories;
    // Walks from the oldest slot and wraps at 3, visiting slots 2, 0, 1. Reading from slot 0 would
    // give 4, 5, 3.
    for (int i = recorder.GetStartIndex(), k = 0; k < 3; i = (i + 1) % 3, ++k)
    {
        times.push_back(recorder.GetFrames()[i].time);
        memories.push_back(MemoryOf(recorder.GetFrames()[i].avatarMemory));
    }
    EXPECT_EQ(memories, (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(times, (std::vector<float>{1.0f, 1.5f, 2.0f}));
    EXPECT_EQ(recorder.GetStopTime(), 2.0f);

    struct Case
    {
        float time;
        float frameTime;
        float memory;
    };
    const Case cases[] = {
        {1.7f, 1.5f, 4},  // between two frames: the earlier
        {9.0f, 2.0f, 5},  // past the last: the newest
        {0.2f, 1.0f, 3},  // before the first: the oldest
        {1.5f, 1.5f, 4},  // on a frame: that frame
    };
    for (const Case& c : cases)
    {
        const void* avatar = nullptr;
        ControllerMemory* controller = nullptr;
        EXPECT_EQ(recorder.PlayFrame(c.time, avatar, controller), c.frameTime) << c.time;
        EXPECT_EQ(MemoryOf(avatar), c.memory) << c.time;
        EXPECT_EQ(recorder.GetCursorTime(), c.frameTime) << c.time;
    }
}

TEST(AvatarPlayback, WithoutAFrameCountEveryRecordWarnsAndStoresNothing)
{
    AvatarPlayback recorder(kMemAnimation);
    LogCapture capture;
    Record(recorder, 1, 0.1f);
    Record(recorder, 2, 0.1f);
    ASSERT_EQ(LogCapture::s_Messages.size(), 2u);
    EXPECT_EQ(LogCapture::s_Messages[0], "Could not record Animator. Frame allocation has failed.");
    EXPECT_TRUE(recorder.GetFrames().empty());
    // Starts as a non-null pointer so that the null expected below proves PlayFrame cleared it.
    const void* avatar = &recorder;
    ControllerMemory* controller = nullptr;
    EXPECT_EQ(recorder.PlayFrame(1, avatar, controller), 0.0f) << "an empty recorder selects nothing";
    EXPECT_EQ(avatar, nullptr);
    EXPECT_EQ(recorder.GetCursorTime(), -1.0f);
    EXPECT_EQ(recorder.GetStopTime(), -1.0f);
}

TEST(AvatarPlayback, UnboundedRecordingAppendsAndMarksControllerStatesForRebinding)
{
    rivorid::memory::HeapAllocator allocator(kMemAnimation);
    StateMachineConstant machine;
    OffsetPtr<StateMachineConstant> machineSlots[1];
    machineSlots[0].Set(&machine);
    ControllerConstant constant;
    constant.m_StateMachineArray.Assign(machineSlots, 1);
    ControllerMemory* memory = CreateControllerMemory(constant, allocator);
    ASSERT_NE(memory, nullptr);
    memory->m_FirstEval = 2;

    AvatarPlayback recorder(kMemAnimation);
    // A count of 0 means no limit, unlike never setting a count, where nothing is stored.
    recorder.SetFrameCount(0);
    for (int n = 1; n <= 4; ++n)
        Record(recorder, static_cast<float>(n), 0.25f, memory);
    EXPECT_EQ(recorder.GetFrames().size(), 4u);
    EXPECT_EQ(recorder.GetStartIndex(), 0);
    EXPECT_EQ(recorder.GetStopIndex(), 3);
    const void* avatar = nullptr;
    ControllerMemory* copy = nullptr;
    // The four frames lie at 0, 0.25, 0.5 and 0.75, so 0.6 falls back to the one at 0.5 and leaves
    // the cursor there.
    EXPECT_EQ(recorder.PlayFrame(0.6f, avatar, copy), 0.5f);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, memory) << "a copy the recorder owns";
    EXPECT_EQ(copy->m_FirstEval, 2u);
    EXPECT_TRUE(copy->GetStateMachine(0)->m_RebindStates);
    EXPECT_FALSE(memory->GetStateMachine(0)->m_RebindStates);
    // Recording goes on from the cursor's time.
    Record(recorder, 5, 0.25f, memory);
    // Cursor 0.5 plus delta 0.25 gives 0.75. Counting on from the last recorded frame would give
    // 1.0.
    EXPECT_EQ(recorder.GetFrames().back().time, 0.75f);
    DestroyControllerMemory(memory, allocator);
}
