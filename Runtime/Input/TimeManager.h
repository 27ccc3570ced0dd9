#pragma once

// The engine's clock. Three clocks: the per-frame (dynamic) clock, advanced
// once per player-loop pass by Update; the fixed-step clock, advanced by
// StepFixedTime while the fixed-update phase runs; and the active clock, a
// copy of whichever of the two is in force, which every getter reads. Under
// them lies the process clock (GetTimeSinceStartup). Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/FixedTimeStep.h"

struct TimeHolder
{
    double m_CurFrameTime = 0.0;
    double m_LastFrameTime = 0.0;
    double m_UnscaledTime = 0.0;
    float m_DeltaTime = 0.0f;
    float m_UnscaledDeltaTime = 0.0f;
    float m_SmoothDeltaTime = 0.0f;
    float m_SmoothingWeight = 0.0f;
    float m_InvDeltaTime = 0.0f;
};

class TimeManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TimeManager(MemLabelId label);

    void AwakeAfterLoad(int mode) override;
    // Fixed timestep into 0.0001..10, then the two maximum timesteps at least
    // one fixed timestep.
    void CheckConsistency() override;
    void Reset() override;

    // Clocks back to zero; the next Update only measures real time and the
    // one after advances by 0.02 x time scale. Invokes the time-reset list.
    void ResetTime();
    // Advances the dynamic clock; once per player-loop pass.
    virtual void Update();
    // Loop condition of the fixed-update phase: true while a fixed step is
    // due, with the fixed clock advanced and active; false once the fixed
    // clock has caught up, with the dynamic clock active again.
    bool StepFixedTime();
    bool IsFixedStepDue() const;
    // Either way the next advance is a fixed 0.02 x time scale, so time spent
    // paused never reaches game time.
    void SetPause(bool paused);
    void DidFinishLoadingLevel();
    // Negative scales are refused with an error; 0 freezes game time.
    void SetTimeScale(float scale);
    double GetRealtimeSinceStartup() const;

    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    double GetUnscaledTime() const { return m_ActiveTime.m_UnscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveTime.m_UnscaledDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    // The fixed-step clock's and the dynamic clock's own current times.
    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    double GetFrameTime() const { return m_DynamicTime.m_CurFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    float GetMaximumParticleTimestep() const { return m_MaximumParticleTimestep; }
    int64_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }
    bool IsInsideFixedStep() const { return m_IsInsideFixedStep; }

    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }

    // Direct writes of the clocks, for tests and tools that drive the
    // schedulers reading them without a frame loop. Each keeps the active
    // clock a copy of the clock in force.
    void SetFrameTime(double time);
    void SetFixedTime(double time);
    void SetFrameCount(int64_t frame) { m_FrameCount = frame; }
    void SetInFixedPhase(bool inside);

    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale",
    // "Maximum Particle Timestep", as floats.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int64_t m_FrameCount;
    int32_t m_RenderFrameCount;
    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;
    bool m_IsInsideFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    float m_MaximumParticleTimestep;
};

// The manager of the time slot of the manager table; GetTimeManager expects it.
// In line: the player loop's systems ask for it many times each frame and
// fixed step.
inline TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerFromSlotOrNull(kTimeManagerSlot));
}
inline TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

// Plain start-up and shut-down steps: the type's registration, and the
// manager made and placed in its slot (for runs without loaded managers).
void RegisterTimeManagerType();
TimeManager* CreateTimeManager();
void DestroyTimeManager();
