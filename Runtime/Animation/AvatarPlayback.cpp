/*
 * Records snapshots of an animator's memory and finds the one to show at a given time. RecordFrame
 * deep-copies both memory blocks into the recorder's heap and moves the cursor, stop and, once a
 * ring is full, start index; PlayFrame walks from start to stop and moves only the cursor. The
 * recorder owns the copies, and PlayFrame lends them out: they last until their slot is
 * overwritten or the recording is cleared. SetFrameCount has to come before the first record.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"

AvatarPlayback::AvatarPlayback(MemLabelId label) : m_Frames(label), m_Allocator(label) {}

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::FreeFrame(Frame& frame)
{
    if (frame.avatarMemory != nullptr)
        m_Allocator.Deallocate(frame.avatarMemory);
    if (frame.controllerMemory != nullptr)
        m_Allocator.Deallocate(frame.controllerMemory);
    // Resetting the slot nulls its pointers, so freeing the same frame again does nothing.
    frame = Frame();
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

void AvatarPlayback::SetFrameCount(int32_t frameCount)
{
    Clear();
    m_FrameCount = frameCount < -1 ? -1 : frameCount;
    // A ring has all its slots from the start, with null pointers, so recording can free and
    // assign by index without first checking whether a slot was used.
    if (m_FrameCount > 0)
        m_Frames.resize_initialized(static_cast<size_t>(m_FrameCount), Frame());
}

void AvatarPlayback::RecordFrame(const void* avatarMemory, uint64_t avatarMemorySize,
                                 const ControllerMemory* controllerMemory, float deltaTime)
{
    if (m_FrameCount == -1)
    {
        WarningString(kRecorderAllocationFailedWarning);
        return;
    }
    Frame frame;
    // The first frame is at time 0 whatever its deltaTime; later ones add theirs to the time of
    // the frame under the cursor.
    frame.time = m_StartIndex == -1 ? 0.0f : m_Frames[m_CursorIndex].time + deltaTime;
    if (avatarMemory != nullptr && avatarMemorySize != 0)
    {
        frame.avatarMemory = m_Allocator.Allocate(avatarMemorySize, 16);
        if (frame.avatarMemory != nullptr)
        {
            std::memcpy(frame.avatarMemory, avatarMemory, avatarMemorySize);
            frame.avatarMemorySize = avatarMemorySize;
        }
    }
    if (controllerMemory != nullptr)
        frame.controllerMemory = static_cast<ControllerMemory*>(
            SerializeControllerMemoryBlob(*controllerMemory, m_Allocator, frame.controllerMemorySize));

    m_CursorIndex = Next(m_CursorIndex);
    // A cursor that lands on the oldest frame pushes the start forward. With 3 slots, the fourth
    // record goes from slot 2 to slot 0, so the start becomes 1 and the stop 0.
    if (m_StartIndex == -1 || m_StartIndex == m_CursorIndex)
        m_StartIndex = Next(m_StartIndex);
    m_StopIndex = m_CursorIndex;
    if (m_FrameCount > 0)
    {
        FreeFrame(m_Frames[m_CursorIndex]);
        m_Frames[m_CursorIndex] = frame;
    }
    else
        m_Frames.push_back(frame);
}

float AvatarPlayback::PlayFrame(float time, const void*& avatarMemory, ControllerMemory*& controllerMemory)
{
    avatarMemory = nullptr;
    controllerMemory = nullptr;
    if (m_StartIndex == -1)
        return 0;
    int32_t selected = m_StopIndex;
    const int32_t end = Next(m_StopIndex);
    int32_t previous = m_StartIndex;
    for (int32_t i = m_StartIndex;; i = Next(i))
    {
        // The first later frame ends the search and the one before it wins: with times 0, 0.1 and
        // 0.3, asking for 0.2 stops at 0.3 and selects 0.1. Past the last frame, the stop frame
        // chosen above stands.
        if (m_Frames[i].time > time)
        {
            selected = previous;
            break;
        }
        previous = i;
        if (Next(i) == end)
            break;
    }
    m_CursorIndex = selected;
    Frame& frame = m_Frames[selected];
    avatarMemory = frame.avatarMemory;
    controllerMemory = frame.controllerMemory;
    // The mark is set on the stored copy itself, so it is there for whoever takes over this
    // memory.
    if (controllerMemory != nullptr)
        for (uint32_t s = 0; s < controllerMemory->m_StateMachineCount; ++s)
            if (StateMachineMemory* machine = controllerMemory->GetStateMachine(s))
                machine->m_RebindStates = true;
    return frame.time;
}

float AvatarPlayback::GetCursorTime() const
{
    return m_CursorIndex >= 0 ? m_Frames[m_CursorIndex].time : -1.0f;
}

float AvatarPlayback::GetStopTime() const
{
    return m_CursorIndex >= 0 ? m_Frames[m_StopIndex].time : -1.0f;
}
