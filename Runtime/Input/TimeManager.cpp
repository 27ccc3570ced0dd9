/*
 * Turns readings of the process clock into capped, scaled game time, then walks the fixed clock up
 * to it in equal steps. Getters read m_ActiveTime, a copy, so code that changes the holder in
 * force has to refresh that copy. After each advance m_ZeroTime is moved so that process clock
 * minus m_ZeroTime equals game time, which makes the next difference pure real time. Flags replace
 * that measurement with fixed behaviour after a reset, a level load or a pause. In each pass
 * Update comes before the StepFixedTime loop.
 */
#include "Runtime/Input/TimeManager.h"

#include <cmath>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(TimeManager, &GlobalGameManager::s_TypeRecord, "TimeManager", "", 5, 0, 0);

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

namespace
{
    const float kFirstFrameDeltaSeconds = 0.02f;
    // Keeps game time moving at a nonzero scale when two readings are almost equal; deltas at or
    // below it also get an inverse of 1.
    const float kMinimumDeltaSeconds = 0.00001f;
}

TimeManager::TimeManager(MemLabelId label)
    : GlobalGameManager(label),
      m_FirstFrameAfterReset(true),
      m_FirstFrameAfterPause(true),
      m_FirstFixedFrameAfterReset(true),
      m_FrameCount(0),
      m_RenderFrameCount(0),
      m_ZeroTime(0.0),
      m_RealZeroTime(0.0),
      m_LevelLoadOffset(0.0),
      m_IsInsideFixedStep(false),
      m_TimeScale(1.0f),
      m_MaximumTimestep(1.0f / 3.0f),
      m_MaximumParticleTimestep(0.03f)
{
    // Must be set before ResetTime, which divides by it; a new TimeHolder has a delta of 0.
    m_FixedTime.m_DeltaTime = kDefaultFixedDeltaTimeSeconds;
    ResetTime();
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Of the fixed clock only the step is transferred here; AwakeAfterLoad derives its inverse and
    // smoothed delta.
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

void TimeManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Needs a step that CheckConsistency has brought into range, which keeps the inverse between
    // 0.1 and 10000.
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    float& fixedStep = m_FixedTime.m_DeltaTime;
    // Written so that a stored NaN also lands on the lower limit.
    if (!(fixedStep >= 0.0001f))
        fixedStep = 0.0001f;
    if (fixedStep > 10.0f)
        fixedStep = 10.0f;
    // Compared with the step after its own limits are applied: a stored step of 50 and maximum of
    // 5 both end up as 10. NaN is raised to the step as well.
    if (!(m_MaximumTimestep >= fixedStep))
        m_MaximumTimestep = fixedStep;
    if (!(m_MaximumParticleTimestep >= fixedStep))
        m_MaximumParticleTimestep = fixedStep;
    // A stored NaN scale would make every clock NaN and the fixed phase
    // never end; it reads as the default.
    if (m_TimeScale != m_TimeScale)
        m_TimeScale = 1.0f;
}

// Restores the four settings and leaves the clocks running. The inverse of the fixed step is
// recomputed by AwakeAfterLoad or ResetTime, not here.
void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.m_DeltaTime = kDefaultFixedDeltaTimeSeconds;
    m_MaximumTimestep = 1.0f / 3.0f;
    m_TimeScale = 1.0f;
    m_MaximumParticleTimestep = 0.03f;
}

void TimeManager::ResetTime()
{
    m_DynamicTime.m_CurFrameTime = 0.0;
    m_DynamicTime.m_LastFrameTime = 0.0;
    m_DynamicTime.m_UnscaledTime = 0.0;
    m_DynamicTime.m_DeltaTime = kFirstFrameDeltaSeconds;
    m_DynamicTime.m_UnscaledDeltaTime = kFirstFrameDeltaSeconds;
    // The inverse of the 0.02 first-frame delta; the two have to change together.
    m_DynamicTime.m_InvDeltaTime = 50.0f;
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;

    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_UnscaledTime = 0.0;
    // The fixed step is a setting, so a reset keeps it and derives the other values from it.
    m_FixedTime.m_UnscaledDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;

    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    // One reading serves both, so game and real time start at the same instant. m_RealZeroTime
    // moves only here, which is why real time runs on through pauses and loads.
    m_ZeroTime = m_RealZeroTime = GetTimeSinceStartup();
    m_LevelLoadOffset = 0.0;
    m_IsInsideFixedStep = false;

    // Invoked last, so callbacks see the clocks already at zero. The constructor also gets here,
    // before CreateTimeManager has filled the slot, so a callback cannot count on GetTimeManager
    // finding this manager.
    GetGlobalCallbacks().Get<kGlobalCallbackTimeReset>().Invoke();
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double now = GetTimeSinceStartup();
    const double realTime = now - m_RealZeroTime;
    // Done before the early return below, so real time advances even in a frame that leaves game
    // time alone. It is neither capped nor scaled.
    m_DynamicTime.m_UnscaledDeltaTime = (float)(realTime - m_DynamicTime.m_UnscaledTime);
    m_DynamicTime.m_UnscaledTime = realTime;

    // m_FirstFrameAfterPause stays set, so the following Update takes the 0.02 branch and never
    // uses the time that passed before or during this frame.
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    const double current = m_DynamicTime.m_CurFrameTime;
    double next;
    if (m_FirstFrameAfterPause)
        next = current + kFirstFrameDeltaSeconds * m_TimeScale;
    else
    {
        // Real seconds since the last advance, whatever the scale. If that advance came at clock
        // 100 and gave game time 7, m_ZeroTime is 93; at clock 100.05 this is 7.05 - 7 = 0.05.
        const double elapsed = (now - m_ZeroTime) - current;
        if (elapsed > m_MaximumTimestep)
            next = current + m_MaximumTimestep * m_TimeScale;
        else if (elapsed < kMinimumDeltaSeconds)
            next = current + kMinimumDeltaSeconds * m_TimeScale;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            // At scale 1 the time comes from the clock itself: no float error builds up.
            next = now - m_ZeroTime;
        else
            next = current + (float)elapsed * m_TimeScale;
    }

    m_DynamicTime.m_LastFrameTime = current;
    m_DynamicTime.m_CurFrameTime = next;
    m_DynamicTime.m_DeltaTime = (float)(next - current);
    // At scale 0 the delta is 0, and the test avoids dividing by it.
    m_DynamicTime.m_InvDeltaTime = m_DynamicTime.m_DeltaTime > kMinimumDeltaSeconds ? 1.0f / m_DynamicTime.m_DeltaTime : 1.0f;

    float& weight = m_DynamicTime.m_SmoothingWeight;
    // The weight runs 0.2, 0.36, 0.488 and on towards 1, so k runs 1, 0.56, 0.41 and on towards
    // 0.2. Early averages thus rest on the deltas seen so far instead of being pulled towards the
    // initial 0.
    weight = weight * 0.8f + 0.2f;
    const float k = 0.2f / weight;
    m_DynamicTime.m_SmoothDeltaTime = m_DynamicTime.m_DeltaTime * k + m_DynamicTime.m_SmoothDeltaTime * (1.0f - k);

    m_ActiveTime = m_DynamicTime;
    m_ZeroTime = now - next;

    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        // Drops the artificial first delta from the average: the next frame starts again with k =
        // 1.
        m_DynamicTime.m_SmoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime;
    // With a step of 0.02, a fixed time of 0.02 and a frame time of 0.07, calls advance to 0.04
    // and 0.06; 0.08 is past the frame time and ends the phase.
    if (next > m_DynamicTime.m_CurFrameTime)
    {
        // The first step after a reset runs even when none is due and leaves the fixed clock where
        // it is, so fixed updates begin at time 0.
        if (!m_FirstFixedFrameAfterReset)
        {
            m_ActiveTime = m_DynamicTime;
            m_IsInsideFixedStep = false;
            return false;
        }
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    }
    else
    {
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
        if (!m_FirstFixedFrameAfterReset)
            m_FixedTime.m_CurFrameTime = next;
    }

    if (m_TimeScale != 0.0f)
    {
        // Converts the fixed clock's lag into real seconds. A fixed clock 0.04 behind at scale 2
        // is 0.02 real seconds behind, so an unscaled time of 10 gives 9.98. At scale 0 the
        // division has no meaning and the previous values stay.
        const double unscaled = m_DynamicTime.m_UnscaledTime +
                                (m_FixedTime.m_CurFrameTime - m_DynamicTime.m_CurFrameTime) / m_TimeScale;
        m_FixedTime.m_UnscaledDeltaTime = (float)(unscaled - m_FixedTime.m_UnscaledTime);
        m_FixedTime.m_UnscaledTime = unscaled;
    }

    m_ActiveTime = m_FixedTime;
    m_IsInsideFixedStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

bool TimeManager::IsFixedStepDue() const
{
    // The same condition under which StepFixedTime returns true, without advancing anything; a
    // change to one needs the same change in the other.
    return m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime <= m_DynamicTime.m_CurFrameTime ||
           m_FirstFixedFrameAfterReset;
}

void TimeManager::SetPause(bool)
{
    // The argument is not read: pausing and resuming both just mark the next advance as a first
    // one.
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    // The offset cancels the current time, so time since the load reads 0 until the next advance.
    // m_FirstFixedFrameAfterReset is left alone, so a load grants no extra fixed step.
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetTimeScale(float scale)
{
    // Written so that NaN is refused as well: it would poison every clock.
    if (!(scale >= 0.0f))
    {
        char text[128];
        SnprintfBounded(text, sizeof(text), "Time.timeScale is out of range. The value cannot be less than %.1f", 0.0);
        ErrorString(core::string(text));
        return;
    }
    m_TimeScale = scale;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    // Reads the process clock at the call, so it can differ between two calls in one frame, unlike
    // GetUnscaledTime.
    return GetTimeSinceStartup() - m_RealZeroTime;
}

void TimeManager::SetFrameTime(double time)
{
    m_DynamicTime.m_CurFrameTime = time;
    if (!m_IsInsideFixedStep)
        m_ActiveTime = m_DynamicTime;
}

void TimeManager::SetFixedTime(double time)
{
    m_FixedTime.m_CurFrameTime = time;
    if (m_IsInsideFixedStep)
        m_ActiveTime = m_FixedTime;
}

void TimeManager::SetInFixedPhase(bool inside)
{
    m_IsInsideFixedStep = inside;
    m_ActiveTime = inside ? m_FixedTime : m_DynamicTime;
}

void RegisterTimeManagerType()
{
    RegisterTypeWithModule(TimeManager::s_TypeRecord, "Core", ProduceHelper<TimeManager>);
}

TimeManager* CreateTimeManager()
{
    TimeManager* manager = CreateObjectOfType<TimeManager>(kMemManager);
    SetManagerInSlot(kTimeManagerSlot, manager);
    return manager;
}

void DestroyTimeManager()
{
    TimeManager* manager = GetTimeManagerPtr();
    if (manager == nullptr)
        return;
    // The slot is emptied first, so a lookup made during destruction gets null and not a manager
    // being torn down.
    SetManagerInSlot(kTimeManagerSlot, nullptr);
    DestroySingleObject(manager);
}
