/*
 * Drives the kit's player and translates between clip time and item time. A composition may be
 * squeezed by a whole multiplier to reach high rates, so clip time is item time times that
 * multiplier, and seeks and frame requests divide by it. The pending seek time, kept under its
 * mutex in clip time, stands for the position while the multiplier changes; invalid means no seek
 * is pending. Kit callbacks put most of their work on the update queue, and a finished seek clears
 * the pending time there and settles a multiplier change.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Modules/VezozWebRequest/video/AVFoundationMediaLoader.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

// Play, pause, seek, rate, the clip clock, the kit's playback notices and the
// frames of the loader.

CMTime AVFoundationMediaLoader::DivideTime(const CMTime& t, int32_t n)
{
    // Prefers the exact way, which multiplies the timescale: 600/600 by 2 gives 600/1200, half a
    // second without rounding. A timescale of 1000000000 times 4 does not fit 32 bits, so that
    // case goes through floating point.
    int32_t scale = 0;
    if (!__builtin_mul_overflow(t.timescale, n, &scale))
    {
        CMTime exact = mediakit::TimeMake(t.value, scale);
        if (mediakit::TimeIsValid(exact) && mediakit::TimeIsNumeric(t))
            return exact;
    }
    if (n != 0)
        return mediakit::TimeMultiplyByFloat64(t, 1.0 / (double)n);
    // Only n of 0 gets here. A time that is not a number is returned as it came, zero gives an
    // invalid time, and other values give infinity with the sign of the time.
    if (!mediakit::TimeIsNumeric(t))
        return t;
    if (t.value == 0)
        return mediakit::TimeInvalid();
    return ((t.value > 0) == (t.timescale > 0)) ? mediakit::TimePositiveInfinity() : mediakit::TimeNegativeInfinity();
}

CMTime AVFoundationMediaLoader::GetPendingSeekTime() const
{
    // The time has several fields and PlayerReachedEnd writes it from the kit's thread, so it is
    // copied whole under the lock.
    std::lock_guard<std::mutex> lock(m_PendingSeekMutex);
    return m_PendingSeekTime;
}

void AVFoundationMediaLoader::Play()
{
    if (IsReady())
    {
        SetEffectivePlayerRate(m_PlaybackRate);
        m_PlayState.store(1);
        // Restarts the wait that CopyPixelBufferForItemTime measures; otherwise a minute spent
        // paused would count as a minute without frames.
        m_LastProducedPixelBufferTime = Now();
    }
    else
        m_PlayState.store(0);
}

void AVFoundationMediaLoader::Pause()
{
    if (m_Player)
        m_Player->Pause();
    m_PlayState.store(2);
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->Pause();
        // Passing true with no callback clears the stored one, so an earlier seek that completes
        // late no longer reports to its caller.
        SeekTo(mediakit::TimeZero(), true, nullptr, nullptr, mediakit::TimeZero(), mediakit::TimeZero());
    }
    m_PlayState.store(2);
}

void AVFoundationMediaLoader::SeekTo(CMTime time)
{
    SeekTo(time, false, nullptr, nullptr, mediakit::TimeZero(), mediakit::TimeZero());
}

// Takes the time in clip time and the tolerances in item time. Without doCallbacks the stored
// completion stays as it is. Without a player the time is only recorded as pending.
void AVFoundationMediaLoader::SeekTo(CMTime time, bool doCallbacks, EventCallback completion, void* completionTarget, CMTime toleranceBefore, CMTime toleranceAfter)
{
    if (doCallbacks)
    {
        m_SeekCompletedCallback = completion;
        m_SeekCompletedCallbackTarget = completionTarget;
    }
    {
        std::lock_guard<std::mutex> lock(m_PendingSeekMutex);
        m_PendingSeekTime = time;
    }
    if (!m_Player)
        return;
    // The handler keeps the link, not the loader, and reaches the loader only through it, because
    // the kit may answer at a late moment. An unfinished seek leaves the pending time in place.
    std::shared_ptr<KitLink> link = m_KitLink;
    m_Player->Seek(DivideTime(time, m_CompositionRateMultiplier.load()), toleranceBefore, toleranceAfter, [link, doCallbacks](bool finished) {
        if (!finished)
            return;
        link->With([&](AVFoundationMediaLoader& loader) {
            loader.UpdateQueueAdd([&loader, doCallbacks] {
                {
                    std::lock_guard<std::mutex> lock(loader.m_PendingSeekMutex);
                    loader.m_PendingSeekTime = mediakit::TimeInvalid();
                }
                loader.m_LastProducedPixelBufferTime = Now();
                // While the flag was up, SetEffectivePlayerRate picked no new multiplier. Clearing
                // it first lets this call weigh the latest requested rate afresh.
                if (loader.m_ChangingCompositionRateMultiplier.exchange(false))
                    loader.SetEffectivePlayerRate(loader.m_PlaybackRate);
                if (doCallbacks && loader.m_SeekCompletedCallback != nullptr)
                    loader.m_SeekCompletedCallback(loader.m_SeekCompletedCallbackTarget);
            });
        });
    });
}

bool AVFoundationMediaLoader::CanStep() const { return m_PlayerItem && m_PlayerItem->CanStepForward(); }

void AVFoundationMediaLoader::StepForward()
{
    if (CanStep())
        m_PlayerItem->StepByCount(1);
}

void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    m_PlaybackRate = rate;
    // A rate set while not playing is only stored; Play applies it.
    if (m_PlayState.load() == 1)
        SetEffectivePlayerRate(rate);
}

void AVFoundationMediaLoader::SetEffectivePlayerRate(float x)
{
    if (!m_Player)
        return;
    if (!m_Composition)
    {
        m_Player->SetRate(x);
        return;
    }
    const int32_t c = m_CompositionRateMultiplier.load();
    const float d = std::fabs(x);
    int32_t a = c;
    float b = c != 0 ? x / (float)c : x;
    bool applyEvenWhenSame = false;
    // Keeps the multiplier while the rate stays above half and up to twice its value, so small
    // changes need no rescaling: at 4, rates above 2 and up to 8 keep it. No new one is picked
    // while a change is under way.
    if (!m_ChangingCompositionRateMultiplier.load() && ((c >= 2 && d <= (float)(c / 2)) || d > 2.0f * (float)c))
    {
        // Rounds to the nearest power of two on a logarithmic scale, never below 1. Rate 3 gives
        // log2 1.58, so multiplier 4 and player rate 0.75; rate 0.5 gives multiplier 1.
        const double exponent = std::floor(std::max((double)std::log2(d), 0.0) + 0.5);
        a = (int32_t)std::pow(2.0, exponent);
        b = x / (float)a;
        // Going from rate 1 to 8 leaves the player at 1 both times, so equal player rates must not
        // skip the rescaling.
        applyEvenWhenSame = a != c;
    }
    if (!applyEvenWhenSame && m_Player->Rate() == b)
        return;
    m_Player->Pause();
    {
        // The position has to be saved in clip time with the old multiplier, before the item is
        // rescaled: item time 3 s at multiplier 2 is clip time 6 s, which is 1.5 s at multiplier
        // 4. A seek already pending keeps its target.
        std::lock_guard<std::mutex> lock(m_PendingSeekMutex);
        if (!mediakit::TimeIsValid(m_PendingSeekTime))
            m_PendingSeekTime = mediakit::TimeMultiply(m_PlayerItem ? m_PlayerItem->CurrentTime() : mediakit::TimeZero(), c);
    }
    if (m_CompositionRateMultiplier.load() != a)
    {
        m_CompositionRateMultiplier.store(a);
        m_ChangingCompositionRateMultiplier.store(true);
        // Squeezes the whole composition to the asset's length over the multiplier: a 60 s clip at
        // 4 lasts 15 s.
        m_Composition->ScaleTimeRange(mediakit::TimeZero(), m_Composition->Duration(), DivideTime(m_Asset->Duration(), a));
        m_PlayerItem->SetAudioTimePitchAlgorithm(mediakit::kTimePitchAlgorithmVarispeed);
        m_PlayerItem->SetAudioTimePitchAlgorithm(mediakit::kTimePitchAlgorithmTimeDomain);
    }
    // Allows half a second of playback, in item time: rate 8 with multiplier 8 gives 0.5 s, which
    // is 4 s of the clip. The tolerance lies only on the side playback moves towards, so the seek
    // does not step back.
    const float tolerance = d * 0.5f / (float)m_CompositionRateMultiplier.load();
    const CMTime t = mediakit::TimeMakeWithSeconds(tolerance, GetTimeScale());
    const CMTime zero = mediakit::TimeZero();
    CMTime before = t, after = t;
    if (x > 0)
        before = zero;
    else if (x < 0)
        after = zero;
    SeekTo(GetPendingSeekTime(), false, nullptr, nullptr, before, after);
    m_Player->Play();
    m_Player->SetRate(b);
}

CMTime AVFoundationMediaLoader::GetCurrentTime()
{
    if (!IsReady())
        return mediakit::TimeZero();
    // During a multiplier change the item's time may belong to either scale, so the seek target is
    // answered instead.
    if (m_ChangingCompositionRateMultiplier.load())
        return GetPendingSeekTime();
    const CMTime itemTime = m_PlayerItem ? m_PlayerItem->CurrentTime() : CMTime{0, 0, 0, 0};
    return mediakit::TimeMultiply(itemTime, m_CompositionRateMultiplier.load());
}

void AVFoundationMediaLoader::SetLoop(bool loop)
{
    if (!IsReady())
        return;
    m_Looping.store(loop);
    // A looping player must not pause at the end, since PlayerReachedEnd seeks it back to zero
    // while it goes on.
    m_Player->SetActionAtItemEnd(loop ? mediakit::ActionAtItemEnd::kNone : mediakit::ActionAtItemEnd::kPause);
}

void AVFoundationMediaLoader::PlayerReachedEnd(const mediakit::Notification&)
{
    // An end notice during a rescale is ignored: no loop, no state change, no callback.
    if (m_ChangingCompositionRateMultiplier.load())
        return;
    if (m_Looping.load())
    {
        // The seek reaches the player from the kit's thread; the loader's
        // own state it touches is guarded.
        const CMTime zero = mediakit::TimeZero();
        {
            std::lock_guard<std::mutex> lock(m_PendingSeekMutex);
            m_PendingSeekTime = zero;
        }
        if (m_Player)
        {
            std::shared_ptr<KitLink> link = m_KitLink;
            m_Player->Seek(DivideTime(zero, m_CompositionRateMultiplier.load()), zero, zero, [link](bool finished) {
                if (!finished)
                    return;
                link->With([&](AVFoundationMediaLoader& loader) {
                    loader.UpdateQueueAdd([&loader] {
                        {
                            std::lock_guard<std::mutex> lock(loader.m_PendingSeekMutex);
                            loader.m_PendingSeekTime = mediakit::TimeInvalid();
                        }
                        loader.m_LastProducedPixelBufferTime = Now();
                        if (loader.m_ChangingCompositionRateMultiplier.exchange(false))
                            loader.SetEffectivePlayerRate(loader.m_PlaybackRate);
                    });
                });
            });
        }
    }
    else
        m_PlayState.store(2);
    UpdateQueueAdd([this] {
        if (m_ReachedEndCallback != nullptr)
            m_ReachedEndCallback(m_ReachedEndCallbackTarget);
    });
}

void AVFoundationMediaLoader::HandleStallNotification(const mediakit::Notification&)
{
    // Posted to the main thread: the loader's state changes only there.
    UpdateQueueAdd([this] {
        const CMTime now = GetCurrentTime();
        WarningString(FormatString("Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.", mediakit::TimeGetSeconds(now)));
        SeekTo(now);
    });
}

void AVFoundationMediaLoader::HandleAudioHardwareRouteChanged(const mediakit::Notification& n)
{
    auto it = n.userInfo.find(mediakit::kRouteChangeReasonKey);
    if (it == n.userInfo.end() || std::atoi(it->second.c_str()) != 2)
        return;
    UpdateQueueAdd([this] {
        // Checked when the task runs, as a pause may have come in since the notice. The player is
        // paused before the rate is set because SetEffectivePlayerRate returns early for a
        // composition already at that rate.
        if (m_PlayState.load() != 1)
            return;
        LogString("Restarting video playback after audio device change");
        if (m_Player)
            m_Player->Pause();
        SetEffectivePlayerRate(m_PlaybackRate);
    });
}

mediakit::PixelBufferRef AVFoundationMediaLoader::CopyPixelBufferForItemTime(CMTime clipTime)
{
    if (!m_VideoOutput)
        return nullptr;
    const CMTime itemTime = DivideTime(clipTime, m_CompositionRateMultiplier.load());
    if (m_VideoOutput->HasNewPixelBufferForItemTime(itemTime))
    {
        mediakit::PixelBufferRef buffer = m_VideoOutput->CopyPixelBufferForItemTime(itemTime);
        if (buffer)
        {
            m_LastProducedPixelBufferTime = Now();
            m_HaveReportedConnectivityError = false;
            return buffer;
        }
    }
    // Reports a dry spell once, until a frame arrives again, and only for web clips that are
    // playing with no seek pending.
    if (!m_HaveReportedConnectivityError && m_PlayState.load() == 1 && !mediakit::TimeIsValid(GetPendingSeekTime()) && m_Asset)
    {
        std::string scheme = m_Asset->Scheme();
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char ch) { return (char)std::tolower(ch); });
        if (scheme == "http" || scheme == "https")
        {
            const double playerRate = m_Player ? m_Player->Rate() : 0.0;
            // Waits two frame times but at least 5 s: 30 frames a second at rate 1 gives 5 s, one
            // frame in ten seconds gives 20 s.
            const double threshold = std::max(2.0 / (m_FrameRate * playerRate), 5.0);
            // At player rate 0 the threshold is infinite (or not a number), and
            // no wait exceeds it.
            if (Now() - m_LastProducedPixelBufferTime > threshold)
            {
                m_HaveReportedConnectivityError = true;
                ReportError("Player having difficulty streaming video \"%s\"", m_Asset->Url().c_str());
            }
        }
    }
    return nullptr;
}

double AVFoundationMediaLoader::GetFrameRate() const { return m_AssetTracksReady.load() ? m_FrameRate : 0.0; }
// The fallback is not 0, so SetEffectivePlayerRate can build times from it before the tracks are
// ready.
int32_t AVFoundationMediaLoader::GetTimeScale() const { return m_AssetTracksReady.load() ? m_TimeScale : 1000000000; }
double AVFoundationMediaLoader::GetDuration() const { return m_AssetTracksReady.load() ? m_Duration : 0.0; }

uint32_t AVFoundationMediaLoader::GetWidth() const
{
    if (!m_AssetTracksReady.load())
        return 0;
    const uint32_t width = (uint32_t)m_TrackWidth;
    // With split alpha only half the track's width is picture: 3840 is reported as 1920.
    return m_HasSplitAlpha ? width >> 1 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const { return m_AssetTracksReady.load() ? (uint32_t)m_TrackHeight : 0; }

int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    if (m_HasSplitAlpha)
        return 1;
    return m_AssetTracksReady.load() && m_SourceHasAlpha ? 1 : 0;
}
