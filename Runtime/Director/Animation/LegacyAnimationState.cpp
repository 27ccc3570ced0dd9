// One legacy animation state: its clock under the wrap modes, its fades and
// the events its time crosses.
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace legacy_animation_state
{
// One set of hooks serves every state. The event callback may be null, in which case FireEvents
// still moves past the events without calling anything.
LegacyAnimationHooks s_Hooks;

double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// The pass of a ping-pong clock: negative quotients round down.
int64_t PingPongPass(double t, float start, float length)
{
    // The cast truncates towards zero, so negative quotients are shifted first: -0.5 becomes about
    // -1.5 and yields pass -1. The shift is slightly less than one so that exactly -1 stays -1
    // instead of falling to -2. The length must not be zero.
    double q = (t - start) / length;
    if (q < 0)
        q -= 0.99999994;
    return (int64_t)q;
}
} // namespace legacy_animation_state

void SetLegacyAnimationHooks(const LegacyAnimationHooks& hooks)
{
    legacy_animation_state::s_Hooks = hooks;
}

const LegacyAnimationHooks& GetLegacyAnimationHooks()
{
    return legacy_animation_state::s_Hooks;
}

double LegacyWrapTime(float start, float stop, int32_t wrapMode, double t)
{
    // A time inside the range is returned untouched in every mode. The stop itself is excluded, so
    // a looping clock that stands exactly on the stop wraps to the start.
    if (t >= start && t < stop)
        return t;
    const double length = (double)stop - start;
    switch (wrapMode)
    {
        case kLegacyWrapOnce:
        case kLegacyWrapClampForever: return t >= stop ? stop : start;
        case kLegacyWrapLoop:
            if (!(length > 0))
                return start;
            // Rounding down makes this work for negative times too. For a clip from 1 to 3, time 6
            // gives 1 + (5 - 4) = 2, and time 0 gives 1 + (-1 + 2) = 2.
            return start + ((t - start) - length * std::floor((t - start) / length));
        case kLegacyWrapPingPong:
        {
            if (!(length > 0))
                return start;
            // The period is twice the length, out and back. For a clip from 0 to 2, time 3 leaves
            // m at 3 and gives 2 - |3 - 2| = 1, on the way back.
            const double m = (t - start) - 2 * length * std::floor((t - start) / (2 * length));
            return start + (length - std::fabs(m - length));
        }
        default: return t;
    }
}

AnimationState::AnimationState(Animation& owner) : m_Owner(owner), m_ClipUserNode(&owner) {}

AnimationState::~AnimationState()
{
    if (m_ScriptingHandle.HasTarget())
    {
        // The script wrapper can outlive this state, so its native pointer is cleared before the
        // handle is released. Otherwise a script would reach freed memory.
        if (ScriptingObjectPtr wrapper = m_ScriptingHandle.Resolve())
            ScriptingObjectSetCachedPtr(wrapper.Get(), nullptr);
        m_ScriptingHandle.Release();
    }
    m_ClipUserNode.RemoveFromList();
    ReleaseCurves();
}

void AnimationState::ReleaseCurves()
{
    // Frees the table of pointers, not the curves it points at, which belong to the clip. The
    // memory label has to match the one used in Animation::RebuildBoundCurves.
    if ((m_Flags & kOwnsCurves) != 0 && m_Curves != nullptr)
        FreeWithLabel(m_Curves, kMemAnimation);
    m_Curves = nullptr;
    m_Flags &= (uint16_t)~kOwnsCurves;
}

void AnimationState::Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double time)
{
    m_Clip = clip;
    // The other flags start afresh, but ownership of the slot table is carried over. Without that
    // bit ReleaseCurves would drop the pointer without freeing the table.
    m_Flags = (uint16_t)((m_Flags & kOwnsCurves) | (isClone ? kIsClone : 0));
    if (clip != nullptr)
    {
        const AnimationClip::TimeRange range = clip->GetTimeRange();
        m_ClipStart = range.start;
        m_ClipStop = range.stop;
        clip->GetClipUsers().push_back(m_ClipUserNode);
        if (!clip->GetEvents().empty())
            m_Flags |= kHasEvents;
    }
    m_Name = name;
    m_BlendMode = 0;
    m_Weight = 0;
    m_WrappedTime = 0;
    m_FadeOutLength = 0;
    m_NextEvent = -1;
    m_Time = 0;
    m_LastUpdateTime = time;
    m_Layer = 0;
    m_Speed = 1;
    m_SyncedSpeed = 1;
    RequestEventSearch();
    // Computes the stop time as well, so it has to come after the clip range and the speed are
    // set.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = (float)LegacyWrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    m_DirtyMask = 3;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Time that passed while the state was disabled must not count. Without this reset the next
    // UpdateTime would jump ahead by the whole pause. A state that is already enabled keeps its
    // stamp, so no elapsed time is lost.
    if (enabled && !GetEnabled())
        m_LastUpdateTime = legacy_animation_state::CurrentTime();
    m_Flags = (uint16_t)(enabled ? (m_Flags | kEnabled) : (m_Flags & ~kEnabled));
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = (float)LegacyWrapTime(m_ClipStart, m_ClipStop, m_WrapMode, time);
    RequestEventSearch();
    // Called from an event handler, this tells UpdateTime to keep the wrapped time set here
    // instead of overwriting it with the one it worked out before the events fired.
    if (m_FiringEvents)
        m_TimeSetDuringEvents = true;
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = (float)LegacyWrapTime(m_ClipStart, m_ClipStop, mode, m_Time);
    UpdateStopTime();
}

void AnimationState::UpdateStopTime()
{
    // Default and Once end at the clip's far edge, which is the start when playing backwards. The
    // other modes get an infinite stop time in the direction of play, so the end is never reached.
    if (m_WrapMode == kLegacyWrapDefault || m_WrapMode == kLegacyWrapOnce)
        m_StopTime = m_Speed >= 0 ? m_ClipStop : m_ClipStart;
    else
        m_StopTime = m_Speed >= 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

void AnimationState::SetSpeed(float speed)
{
    m_Speed = speed;
    // An explicit speed also replaces the synced speed, which is the one that UpdateTime actually
    // advances by. The direction may have turned, so the stop time and the next event are worked
    // out again as well.
    m_SyncedSpeed = speed;
    UpdateStopTime();
    RequestEventSearch();
}

void AnimationState::Stop()
{
    // Has to be tested before the enabled bit is cleared below. Stopping a state that is already
    // disabled does not mark it for destruction.
    if (GetEnabled() && (m_Flags & kAutoCleanup) != 0)
        m_Flags |= kMarkedForDestroy;
    m_Flags &= (uint16_t)~(kEnabled | kFading | kStopWhenFaded | kEventIndexMask);
    m_Time = 0;
    m_WrappedTime = (float)LegacyWrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    RequestEventSearch();
    if (m_FiringEvents)
        m_TimeSetDuringEvents = true;
}

void AnimationState::SetupFade(bool stopWhenFaded, float target, float length)
{
    // The speed is weight per second: going from 0.25 to 1 in 0.5 seconds gives 1.5. Very short
    // lengths use a large factor instead, which avoids a division by zero and ends the fade almost
    // at once.
    float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A second fade toward the same target keeps the faster one.
    if (IsFading() && std::fabs(m_TargetWeight - target) <= 1e-4f && std::fabs(m_FadeSpeed) > std::fabs(speed))
        speed = m_FadeSpeed;
    // A weight already at its target would give a speed near zero and a fade that might not
    // finish. The large positive speed carries it past the target on the next step with time in
    // it, and StepFade then settles it.
    m_FadeSpeed = std::fabs(speed) <= 1e-4f ? 100000.0f : speed;
    m_TargetWeight = target;
    m_Flags &= (uint16_t)~(kFading | kStopWhenFaded | kAutoFadeOutStarted);
    m_Flags |= kFading;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
}

// Returns true only when the end of the fade has also stopped the state. A fade that merely
// reaches its target returns false.
bool AnimationState::StepFade(bool instant, float delta)
{
    m_Weight += m_FadeSpeed * delta;
    // The weight must pass the target in the direction of the fade, and is then set to the target
    // exactly, so overshoot does not remain. The instant flag skips that test.
    const bool done = instant || (m_FadeSpeed > 0 && m_Weight > m_TargetWeight) ||
                      (m_FadeSpeed <= 0 && m_Weight < m_TargetWeight);
    if (!done)
        return false;
    m_Weight = m_TargetWeight;
    const bool stop = (m_Flags & kStopWhenFaded) != 0;
    m_Flags &= (uint16_t)~(kFading | kAutoFadeOutStarted);
    if (!stop)
        return false;
    // Stop resets the wrapped time to the beginning, so the position where the state ended is
    // saved first.
    m_TimeAtStop = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFading(float delta)
{
    bool result = false;
    if ((m_Flags & kAutoFadeOutStarted) == 0 && (m_WrapMode == kLegacyWrapDefault || m_WrapMode == kLegacyWrapOnce))
    {
        // Measures how far the clock is past the point where the closing fade should begin. With a
        // stop time of 2, a fade of 0.5 and a clock of 1.6, that is 0.1. Backwards play mirrors
        // the calculation.
        const double overshoot = m_SyncedSpeed >= 0 ? m_Time - ((double)m_StopTime - m_FadeOutLength)
                                                    : ((double)m_StopTime + m_FadeOutLength) - m_Time;
        if (overshoot > 0)
        {
            SetupFade(true, 0, m_FadeOutLength);
            // Set after SetupFade, which clears this bit. It keeps later updates from starting the
            // closing fade again while it runs.
            m_Flags |= kAutoFadeOutStarted;
            result = StepFade(m_FadeOutLength == 0, (float)overshoot);
        }
    }
    // If the step above has already stopped the state, it is no longer fading, so its true result
    // is not overwritten here.
    if (IsFading())
        result = StepFade(false, delta);
    return result;
}

namespace
{
    int SignOf(float v) { return (v > 0) - (v < 0); }
}

// Fires the events from m_NextEvent up to and including the target, and leaves the index behind
// them for the next update. False means that a handler interfered with the clock, so a caller must
// not continue into the next pass. The mapping turns a wrapped time back into the running time of
// the current pass.
bool AnimationState::FireEvents(bool forward, float target, const PassMapping& mapping)
{
    if (m_Clip == nullptr)
        return true;
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int count = (int)events.size();
        // The index is kept between updates and looked up only on request. An event exactly at the
        // current time is included: with events at 0, 1 and 2 and a time of 1, both directions
        // find index 1. The scan relies on events being sorted by time.
        if ((m_Flags & kEventIndexMask) == kEventSearch)
        {
            int found = -1;
            if (forward)
            {
                for (int i = 0; i < count && found < 0; ++i)
                    if (events[i].time >= m_WrappedTime)
                        found = i;
            }
            else
            {
                for (int i = count - 1; i >= 0 && found < 0; --i)
                    if (events[i].time <= m_WrappedTime)
                        found = i;
            }
            m_Flags &= (uint16_t)~kEventIndexMask;
            if (found >= 0)
                m_NextEvent = found;
            else
                m_Flags |= kEventNotFound;
        }
    }
    // Nothing lies ahead of the searched time: the old index would fire
    // events the time has already passed.
    if (m_NextEvent < 0 || (m_Flags & kEventIndexMask) == kEventNotFound)
        return true;
    m_FiringEvents = true;
    bool result = true;
    // The clip and its event list are fetched again in each round, because a handler can detach
    // the clip or change the list. The index is checked against the current size for the same
    // reason.
    while (m_Clip != nullptr)
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        if (m_NextEvent < 0 || m_NextEvent >= (int)events.size())
            break;
        if (forward ? events[m_NextEvent].time > target : events[m_NextEvent].time < target)
            break;
        // A handler may change the clip's events: it gets a copy.
        AnimationEvent event = events[m_NextEvent];
        const float speedBefore = m_SyncedSpeed, wrappedBefore = m_WrappedTime;
        if (legacy_animation_state::s_Hooks.fireEvent != nullptr)
            legacy_animation_state::s_Hooks.fireEvent(event, m_Owner, this);
        // The search state was cleared before the loop, so finding it here means that the handler
        // asked for a new search.
        if ((m_Flags & kEventIndexMask) == kEventSearch)
        {
            // The handler set the time, stopped the state or changed its
            // speed. Turned round (or halted) where it stood, the state
            // stays at this event: halted, held on it; reversed, the next
            // event is the one before it, so this one does not fire twice.
            if (SignOf(m_SyncedSpeed) != SignOf(speedBefore) && m_WrappedTime == wrappedBefore)
            {
                m_WrappedTime = event.time;
                // Keeps the running time in step with the wrapped one. On the pass of a looping
                // clip from 0 to 2 whose base is 4, an event at 1.5 gives 5.5. On the first
                // backward ping-pong pass the base is also 4 but the direction is -1, giving 2.5.
                m_Time = mapping.base + mapping.direction * (double)event.time;
                m_TimeSetDuringEvents = true;
                m_Flags &= (uint16_t)~kEventIndexMask;
                if (m_SyncedSpeed == 0)
                    m_Flags |= kEventHeld;
                else
                    m_NextEvent += forward ? -1 : 1;
            }
            result = false;
            break;
        }
        m_NextEvent += forward ? 1 : -1;
    }
    m_FiringEvents = false;
    return result;
}

bool AnimationState::UpdateTime(double now)
{
    const float delta = (float)(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float step = delta * m_SyncedSpeed;
    // A speed of zero holds the clock still, but fades run on elapsed time and not on speed, so
    // they still have to advance.
    if (step == 0)
        return UpdateFading(delta);
    const double oldTime = m_Time;
    m_Time += step;
    const float candidate = m_WrappedTime + step;
    const bool forward = m_SyncedSpeed >= 0;
    const bool events = (m_Flags & kHasEvents) != 0 && m_Clip != nullptr;
    const float start = m_ClipStart, stop = m_ClipStop;
    const double length = (double)stop - start;
    m_TimeSetDuringEvents = false;
    float wrapped = candidate;
    // Wrapped times of the passes: the running time of a loop pass is the
    // pass's start plus the wrapped time, of a ping-pong pass backwards its
    // end minus it.
    const PassMapping plain;
    auto loopPass = [&](double t) {
        PassMapping m;
        m.base = length > 0 ? length * std::floor((t - start) / length) : 0.0;
        return m;
    };
    auto pingPongPass = [&](int64_t pass) {
        PassMapping m;
        m.base = (double)pass * length;
        if ((pass & 1) != 0)
        {
            // An odd pass counts down, so running time is the base minus wrapped time. With a
            // start of 1, a length of 2 and pass 1, the base is 2 + 4 = 6, and a wrapped time of
            // 2.5 belongs to running time 3.5.
            m.base = 2.0 * start + (double)(pass + 1) * length;
            m.direction = -1;
        }
        return m;
    };
    switch (m_WrapMode)
    {
        case kLegacyWrapDefault:
            if (events)
                FireEvents(forward, candidate, plain);
            break;
        case kLegacyWrapOnce:
        case kLegacyWrapClampForever:
            // Only the wrapped time is clamped. The running time goes on past the clip, and
            // UpdateFading needs that to notice that a Once state has run out.
            wrapped = (float)std::min<double>(std::max<double>(m_Time, start), stop);
            if (events)
                FireEvents(forward, (float)m_Time, plain);
            break;
        case kLegacyWrapLoop:
            if (candidate >= stop || candidate < start)
            {
                wrapped = length > 0
                              ? (float)(start + ((m_Time - start) - length * std::floor((m_Time - start) / length)))
                              : start;
                if (!events)
                    break;
                if (candidate >= stop)
                {
                    // Crossing the end takes two steps: the rest of the old pass up to the stop,
                    // then the new pass from its first event. For a clip from 0 to 2 at 1.8 with a
                    // step of 0.5, that is up to 2 and then up to 0.3. The second step is dropped
                    // if a handler has changed the clock.
                    if (FireEvents(forward, stop, loopPass(oldTime)))
                    {
                        m_NextEvent = 0;
                        m_Flags &= (uint16_t)~kEventIndexMask;
                        FireEvents(forward, wrapped, loopPass(m_Time));
                    }
                }
                else if (FireEvents(forward, start, loopPass(oldTime)))
                {
                    // Backwards, the new pass begins at the last event. A handler may have
                    // detached the clip in the first half, and -1 then leaves nothing to fire.
                    m_NextEvent = m_Clip != nullptr ? (int)m_Clip->GetEvents().size() - 1 : -1;
                    m_Flags &= (uint16_t)~kEventIndexMask;
                    FireEvents(forward, wrapped, loopPass(m_Time));
                }
            }
            else if (events)
                FireEvents(forward, candidate, loopPass(oldTime));
            break;
        case kLegacyWrapPingPong:
        {
            if (!(length > 0))
            {
                wrapped = start;
                break;
            }
            const double m = (m_Time - start) - 2 * length * std::floor((m_Time - start) / (2 * length));
            wrapped = (float)(start + (length - std::fabs(m - length)));
            if (!events)
                break;
            const int64_t oldPass = legacy_animation_state::PingPongPass(oldTime, start, (float)length);
            const int64_t newPass = legacy_animation_state::PingPongPass(m_Time, start, (float)length);
            const bool speedForward = m_SyncedSpeed >= 0;
            // Odd passes run against the sign of the speed, so a negative speed on an odd pass
            // moves forward through the clip. Events have to be fired in this direction, not in
            // that of the speed.
            const bool newForward = ((newPass & 1) == 0) == speedForward;
            if (oldPass == newPass)
            {
                FireEvents(newForward, wrapped, pingPongPass(newPass));
                break;
            }
            const bool oldForward = ((oldPass & 1) == 0) == speedForward;
            const float end = oldForward ? stop : start;
            if (FireEvents(oldForward, end, pingPongPass(oldPass)) && m_Clip != nullptr)
            {
                const AnimationClip::Events& list = m_Clip->GetEvents();
                const int count = (int)list.size();
                // At a turning point the event exactly on the edge has just fired as part of the
                // old pass, so the new pass starts one further in. With events at 0.5 and 2 and a
                // stop of 2, the way back begins at index 0. If the edge event is the only one,
                // the index falls outside the list and nothing fires.
                if (oldForward)
                    m_NextEvent = count > 0 && list[count - 1].time == stop ? count - 2 : count - 1;
                else
                    m_NextEvent = count > 0 && list[0].time == start ? 1 : 0;
                m_Flags &= (uint16_t)~kEventIndexMask;
                FireEvents(newForward, wrapped, pingPongPass(newPass));
            }
            break;
        }
        default:
            // Reported once per state: every update would flood the log.
            if (!m_ReportedWrapMode)
            {
                m_ReportedWrapMode = true;
                ErrorStringWithInstanceID(kLegacyUnknownWrapMode, m_Owner.GetInstanceID());
            }
            break;
    }
    // A handler that moved the clock has already stored the wrapped time it wants, and the value
    // calculated before the events is out of date.
    if (!m_TimeSetDuringEvents)
        m_WrappedTime = wrapped;
    m_TimeSetDuringEvents = false;
    // Comes after the clock has moved, because the closing fade is started from the new running
    // time.
    return UpdateFading(delta);
}

void AnimationState::OnClipChanged(AnimationClip* clip)
{
    if (clip != nullptr)
    {
        const AnimationClip::TimeRange range = clip->GetTimeRange();
        m_ClipStart = range.start;
        m_ClipStop = range.stop;
        m_Flags = (uint16_t)(clip->GetEvents().empty() ? (m_Flags & ~kHasEvents) : (m_Flags | kHasEvents));
        // Setting the same mode again recalculates the wrapped time and the stop time, both of
        // which depend on the range just read.
        SetWrapMode(m_WrapMode);
    }
    else
    {
        m_Clip = nullptr;
        m_Flags &= (uint16_t)~kHasEvents;
        // Takes the state off the clip's list of users, matching the insertion in Init.
        m_ClipUserNode.RemoveFromList();
    }
    m_DirtyMask |= 1;
}
