#pragma once

// The clocks that the engine's schedulers read. Frame stepping, fixed steps
// and time scaling advance them; code that only reads time depends on this
// header alone.

#include <cstdint>

class TimeManager
{
public:
    // The fixed-step clock's current time.
    double GetFixedTime() const { return m_FixedTime; }
    // The frame clock's current time.
    double GetFrameTime() const { return m_FrameTime; }
    // The fixed-step clock during the fixed phase, the frame clock otherwise.
    double GetCurTime() const { return m_InFixedPhase ? m_FixedTime : m_FrameTime; }
    int64_t GetFrameCount() const { return m_FrameCount; }
    bool IsInFixedPhase() const { return m_InFixedPhase; }

    void SetFixedTime(double time) { m_FixedTime = time; }
    void SetFrameTime(double time) { m_FrameTime = time; }
    void SetFrameCount(int64_t frame) { m_FrameCount = frame; }
    void SetInFixedPhase(bool inFixedPhase) { m_InFixedPhase = inFixedPhase; }

private:
    double m_FixedTime = 0.0;
    double m_FrameTime = 0.0;
    int64_t m_FrameCount = 0;
    bool m_InFixedPhase = false;
};

TimeManager& GetTimeManager();
