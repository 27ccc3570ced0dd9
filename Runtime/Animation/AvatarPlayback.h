#pragma once

// The animator's recorder: a sequence of frames, each a snapshot of the
// animator's evaluation memory and of its controller's memory with the time
// since the first frame, kept as a ring of frameCount frames (or unbounded
// with 0), and the look-up of the frame for a time. Nothing in the engine
// sets a frame count, so an animator's recorder stays empty; the frame
// operations serve a recording once one is set up.

#include <cstdint>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/memory/ControllerMemory.h"
#include "Runtime/Utilities/DynamicArray.h"

inline constexpr const char* kRecorderAllocationFailedWarning = "Could not record Animator. Frame allocation has failed.";

class AvatarPlayback
{
public:
    struct Frame
    {
        // A copy of the evaluation memory block, and its byte size.
        void* avatarMemory = nullptr;
        uint64_t avatarMemorySize = 0;
        // A contiguous copy of the controller memory; null when there was none.
        ControllerMemory* controllerMemory = nullptr;
        uint64_t controllerMemorySize = 0;
        float time = 0;
    };

    explicit AvatarPlayback(MemLabelId label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // -1: not set up (every record warns and stores nothing); 0: frames are
    // appended; more: a ring of that many frames. Drops what was recorded.
    void SetFrameCount(int32_t frameCount);
    int32_t GetFrameCount() const { return m_FrameCount; }

    // deltaTime is the animator's speed times the frame's delta time.
    void RecordFrame(const void* avatarMemory, uint64_t avatarMemorySize, const ControllerMemory* controllerMemory,
                     float deltaTime);
    // The frame for time t: the last one not later than t (the oldest when
    // all are later); 0 and nothing handed out while empty. Its controller
    // memory is marked to rebind its states.
    float PlayFrame(float time, const void*& avatarMemory, ControllerMemory*& controllerMemory);
    float GetCursorTime() const;
    float GetStopTime() const;

    int32_t GetStartIndex() const { return m_StartIndex; }
    int32_t GetStopIndex() const { return m_StopIndex; }
    int32_t GetCursorIndex() const { return m_CursorIndex; }
    const dynamic_array<Frame>& GetFrames() const { return m_Frames; }

private:
    int32_t Next(int32_t index) const { return m_FrameCount > 0 ? (index + 1) % m_FrameCount : index + 1; }
    void FreeFrame(Frame& frame);
    void Clear();

    dynamic_array<Frame> m_Frames;
    int32_t m_FrameCount = -1;
    int32_t m_StartIndex = -1;
    int32_t m_StopIndex = -1;
    int32_t m_CursorIndex = -1;
    rivorid::memory::HeapAllocator m_Allocator;
};
