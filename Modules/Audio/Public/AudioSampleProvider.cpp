/*
 * Carries interleaved float samples from a producer to the audio kit's mixer. Queued frames go
 * into a ring buffer of one second, and the consumer reads them back at a chosen speed, fading
 * where sound starts or stops and padding with silence when asked. The two sides share the ring
 * through atomic read and write positions, each moved by its own side. Providers are found by id
 * in a locked registry and live by reference count; a channel holds one reference and feeds a kit
 * DSP from its provider.
 */
#include "Modules/Audio/Public/AudioSampleProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioScriptingClasses.h"
#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/StringFormat.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/AudioSampleProvider.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
const char* const kProviderFile = "./Modules/Audio/Public/AudioSampleProvider";
constexpr uint32_t kFadeFrames = 64;

// A raised-cosine ramp over 64 frames, walked with linear interpolation.
const float* FadeTable()
{
    // Built on the first call and then shared; the language makes this initialization happen once
    // even when threads race. The table has 65 entries, one more than the steps, so the
    // interpolation can read the entry after the last step. Entry 0 is 0, entry 32 is 0.5 and
    // entry 64 is 1.
    static const auto s_Table = [] {
        std::vector<float> table(kFadeFrames + 1);
        for (uint32_t i = 0; i < kFadeFrames; ++i)
            table[i] = float(0.5 - 0.5 * std::cos(double(i) * 3.14159265358979323846 / double(kFadeFrames)));
        table[kFadeFrames] = 1.0f;
        return table;
    }();
    return s_Table.data();
}

// The gain of frame `i` of a fade-in over `n` frames.
float FadeInGain(uint32_t i, uint32_t n)
{
    const float* table = FadeTable();
    // Stretches a fade of any length over the table, so n must not be zero. Frame 8 of 32 falls on
    // position 16 and gets about 0.146.
    const float position = float(i) * float(kFadeFrames) / float(n);
    // Keeps index + 1 inside the table even for a position at its very end.
    const uint32_t index = std::min(uint32_t(position), kFadeFrames - 1);
    const float fraction = position - float(index);
    return table[index] + (table[index + 1] - table[index]) * fraction;
}

// The lock guards the map. Each entry stands for one reference to its provider, which Release
// gives back.
struct ProviderRegistry
{
    ReadWriteSpinLock lock;
    std::map<uint32_t, AudioSampleProvider*> providers;
};

ProviderRegistry& Registry()
{
    static ProviderRegistry s_Registry;
    return s_Registry;
}

std::atomic<uint32_t>& LastProviderId()
{
    static std::atomic<uint32_t> s_Id{0};
    return s_Id;
}

std::set<AudioSampleProviderChannel*>& LiveProviderChannels()
{
    static std::set<AudioSampleProviderChannel*> s_Channels;
    return s_Channels;
}

std::mutex& ProviderChannelsLock()
{
    static std::mutex s_Lock;
    return s_Lock;
}

// Calls a managed event method with the frame count. It does nothing when the managed object is
// gone or the class table has no such method.
void InvokeProviderEvent(ScriptingObjectPtr peer, ScriptingMethodPtr method, uint32_t frames)
{
    if (!peer || method == nullptr)
        return;
    // The event can come from a thread that the managed runtime does not know, which must be
    // attached for the length of the call.
    ScriptingThreadAttachScope attach;
    int32_t count = int32_t(frames);
    void* args[] = {&count};
    ScriptingExceptionPtr exception;
    mrt::Invoke(method, peer.Get(), args, 1, &exception);
    // The exception ends here in the log, so a failing script handler does not disturb the thread
    // that queues samples.
    if (exception)
        LogScriptingException(exception, 0, nullptr);
}
}

// AudioSampleProviderRef ---------------------------------------------------

AudioSampleProviderRef::AudioSampleProviderRef(AudioSampleProvider* provider) : m_Provider(provider)
{
    if (m_Provider)
        m_Provider->AddRef();
}

AudioSampleProviderRef::AudioSampleProviderRef(const AudioSampleProviderRef& other) : AudioSampleProviderRef(other.m_Provider) {}

AudioSampleProviderRef& AudioSampleProviderRef::operator=(const AudioSampleProviderRef& other)
{
    if (other.m_Provider)
        other.m_Provider->AddRef();
    Reset();
    m_Provider = other.m_Provider;
    return *this;
}

AudioSampleProviderRef::~AudioSampleProviderRef() { Reset(); }

void AudioSampleProviderRef::Reset()
{
    if (AudioSampleProvider* provider = m_Provider)
    {
        // Cleared first, so this reference is already empty if RemoveRef deletes the provider.
        m_Provider = nullptr;
        provider->RemoveRef();
    }
}

// AudioSampleProvider ------------------------------------------------------

AudioSampleProvider::AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate)
    : m_Id([] {
          // 0 is never an id, also after the counter wraps.
          uint32_t id = LastProviderId().fetch_add(1, std::memory_order_relaxed) + 1;
          // The counter hands back its old value: after 0xFFFFFFFF the sum wraps to 0, and the
          // loop draws again and gets 1.
          while (id == 0)
              id = LastProviderId().fetch_add(1, std::memory_order_relaxed) + 1;
          return id;
      }()),
      m_ChannelCount(std::max<uint16_t>(channelCount, 1)), m_SampleRate(std::max<uint32_t>(sampleRate, 1)),
      m_Buffer(size_t(m_SampleRate) * m_ChannelCount, 0.0f)
{
    // One empty chunk is there from the start; TakeIntoHistory fills it in place.
    m_History.emplace_back();
}

AudioSampleProvider::~AudioSampleProvider() { m_ManagedPeer.Release(); }

uint32_t AudioSampleProvider::Create(uint16_t channelCount, uint32_t sampleRate)
{
    AudioSampleProvider* provider = new AudioSampleProvider(channelCount, sampleRate);
    ProviderRegistry& registry = Registry();
    registry.lock.WriteLock();
    registry.providers[provider->m_Id] = provider;
    registry.lock.WriteUnlock();
    return provider->m_Id;
}

bool AudioSampleProvider::Acquire(uint32_t id, AudioSampleProviderRef& out)
{
    ProviderRegistry& registry = Registry();
    registry.lock.ReadLock();
    const auto found = registry.providers.find(id);
    const bool known = found != registry.providers.end();
    // The reference is taken while the read lock is held. After the unlock, Release could remove
    // the provider and drop its last reference before this one counts. An unknown id leaves out
    // untouched.
    if (known)
        out = AudioSampleProviderRef(found->second);
    registry.lock.ReadUnlock();
    return known;
}

// Takes the provider out of the registry, so its id is unknown from now on and a second call
// returns false. Those who hold references keep using it.
bool AudioSampleProvider::Release(uint32_t id)
{
    ProviderRegistry& registry = Registry();
    registry.lock.WriteLock();
    AudioSampleProvider* provider = nullptr;
    if (const auto found = registry.providers.find(id); found != registry.providers.end())
    {
        provider = found->second;
        registry.providers.erase(found);
    }
    registry.lock.WriteUnlock();
    // Done outside the lock, since this may run the destructor and others would spin meanwhile.
    if (provider)
        provider->RemoveRef();
    return provider != nullptr;
}

// The next provider gets id + 1, so a test can bring the counter right up to its wrap.
void AudioSampleProvider::SetLastIdForTests(uint32_t id) { LastProviderId().store(id, std::memory_order_relaxed); }

void AudioSampleProvider::RemoveRef()
{
    // The old count is returned, so 1 means that this was the last reference. The ordering makes
    // writes by earlier holders visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Both positions count samples since creation and are not wrapped to the ring, so their difference
// is the fill level and a full ring differs from an empty one.
uint64_t AudioSampleProvider::ReadableSamples() const
{
    return m_WritePosition.load(std::memory_order_acquire) - m_ReadPosition.load(std::memory_order_acquire);
}

// Frames that Flush has marked for skipping still count here until the consumer drops them.
uint32_t AudioSampleProvider::GetAvailableSampleFrameCount() const { return uint32_t(ReadableSamples() / m_ChannelCount); }

uint32_t AudioSampleProvider::GetFreeSampleFrameCount() const
{
    return uint32_t((m_Buffer.size() - ReadableSamples()) / m_ChannelCount);
}

void AudioSampleProvider::SetSampleFramesAvailableNativeHandler(Handler handler, void* userData)
{
    m_AvailableHandler = handler;
    m_AvailableUserData = userData;
}

void AudioSampleProvider::SetSampleFramesOverflowNativeHandler(Handler handler, void* userData)
{
    m_OverflowHandler = handler;
    m_OverflowUserData = userData;
}

// A real change marks the provider as starved, so the next sound fades in; setting the same value
// again has no effect.
void AudioSampleProvider::SetEnableSilencePadding(bool enabled)
{
    if (m_EnableSilencePadding.exchange(enabled, std::memory_order_relaxed) != enabled)
        m_Starved.store(true, std::memory_order_relaxed);
}

// Leaves the ring alone and only notes how many queued frames the consumer must skip, because the
// read position belongs to the consumer. Frames queued afterwards are played.
void AudioSampleProvider::Flush()
{
    uint32_t skip = m_FramesToSkip.load(std::memory_order_relaxed);
    // If the consumer changes the count in between, the exchange fails and the fill level is read
    // again. The new count replaces the old one, as it already includes the frames marked earlier.
    while (!m_FramesToSkip.compare_exchange_weak(skip, GetAvailableSampleFrameCount(), std::memory_order_acq_rel))
    {
    }
}

// The handle is weak, so the provider does not keep its managed object alive. A null peer just
// detaches the old one.
void AudioSampleProvider::SetManagedPeer(ScriptingObjectPtr peer)
{
    m_ManagedPeer.Release();
    if (peer)
        m_ManagedPeer.AcquireWeak(peer.Get());
}

ScriptingObjectPtr AudioSampleProvider::GetManagedPeer() const { return m_ManagedPeer.Resolve(); }

void AudioSampleProvider::RaiseAvailable(uint32_t frames)
{
    if (m_AvailableHandler)
        m_AvailableHandler(m_AvailableUserData, m_Id, frames);
    if (m_EnableSampleFramesAvailableEvents.load(std::memory_order_relaxed))
        InvokeProviderEvent(GetManagedPeer(), GetAudioScriptingClasses().audioSampleProvider_InvokeSampleFramesAvailable, frames);
}

void AudioSampleProvider::RaiseOverflow(uint32_t frames)
{
    if (m_OverflowHandler)
        m_OverflowHandler(m_OverflowUserData, m_Id, frames);
    // Unlike the available event, this one has no switch. The warning below appears once and is
    // armed again when the consumer finds the ring dry.
    InvokeProviderEvent(GetManagedPeer(), GetAudioScriptingClasses().audioSampleProvider_InvokeSampleFramesOverflow, frames);
    if (!m_OverflowWarned.exchange(true, std::memory_order_relaxed))
        WarningString(FormatString("AudioSampleProvider buffer overflow. %u sample frames discarded.", frames));
}

// Producer side: copies as many frames as fit and returns that number. What does not fit is
// discarded and reported through RaiseOverflow.
uint32_t AudioSampleProvider::QueueSampleFrames(const float* interleaved, uint32_t frameCount)
{
    if (interleaved == nullptr || frameCount == 0)
        return 0;
    const uint64_t size = m_Buffer.size();
    // Acquire pairs with the consumer's release, so cells counted as free have been read to the
    // end. The write position is moved only by this side and needs no ordering.
    const uint64_t read = m_ReadPosition.load(std::memory_order_acquire);
    uint64_t write = m_WritePosition.load(std::memory_order_relaxed);
    // Adding the size first keeps the unsigned sum above zero. For stereo at 48000 Hz the ring has
    // 96000 samples; with read at 1000 and write at 50000, 47000 samples or 23500 frames are free.
    const uint32_t freeFrames = uint32_t((size + read - write) / m_ChannelCount);
    const uint32_t writtenFrames = std::min(frameCount, freeFrames);
    uint64_t remaining = uint64_t(writtenFrames) * m_ChannelCount;
    const float* source = interleaved;
    while (remaining > 0)
    {
        const uint64_t at = write % size;
        // Stops at the end of the ring, so a copy takes at most two rounds: 3000 samples at cell
        // 95000 of 96000 go as 1000 at the end and 2000 from the start.
        const uint64_t piece = std::min(remaining, size - at);
        std::memcpy(m_Buffer.data() + at, source, size_t(piece) * sizeof(float));
        source += piece;
        remaining -= piece;
        // Moved only after the copy, with release order, so the consumer never counts samples that
        // are not there yet.
        write = m_WritePosition.fetch_add(piece, std::memory_order_release) + piece;
    }

    const uint32_t threshold = m_FreeSampleFrameCountLowThreshold.load(std::memory_order_relaxed);
    // Fires only on the call that takes the free space down to the threshold: with a threshold of
    // 1000, going from 1200 free to 900 does, and a further write from 900 does not.
    const bool crossed = threshold < freeFrames && freeFrames - writtenFrames <= threshold;
    // Covers a threshold lifted above the free space since the last event, where no crossing can
    // occur. Remembering the threshold below keeps this from firing again for the same value.
    const bool raised = threshold >= freeFrames && m_ThresholdAtLastEvent < threshold;
    if (crossed || raised)
    {
        m_ThresholdAtLastEvent = threshold;
        // Flushed frames are taken off, as the consumer will not play them. The value is signed
        // because the two counts are read at different moments.
        int64_t available = int64_t(GetAvailableSampleFrameCount()) - int64_t(m_FramesToSkip.load(std::memory_order_acquire));
        available = std::max<int64_t>(available, 0);
        // While sound is running, the length of one fade is held back from the reported count: 500
        // frames are announced as 436.
        if (!m_Starved.load(std::memory_order_relaxed))
            available = std::max<int64_t>(available - kFadeFrames, 0);
        RaiseAvailable(uint32_t(available));
    }
    if (writtenFrames < frameCount)
        RaiseOverflow(frameCount - writtenFrames);
    return writtenFrames;
}

// Consumer side, the mirror of the copy in QueueSampleFrames. It returns the samples copied, fewer
// than asked when the ring holds less. The release on the read position hands cells back to the
// producer only after they are copied out.
uint32_t AudioSampleProvider::ReadRing(float* out, uint32_t samples)
{
    const uint64_t size = m_Buffer.size();
    uint64_t read = m_ReadPosition.load(std::memory_order_relaxed);
    uint64_t remaining = std::min<uint64_t>(samples, ReadableSamples());
    const uint32_t total = uint32_t(remaining);
    while (remaining > 0)
    {
        const uint64_t at = read % size;
        const uint64_t piece = std::min(remaining, size - at);
        std::memcpy(out, m_Buffer.data() + at, size_t(piece) * sizeof(float));
        out += piece;
        remaining -= piece;
        read = m_ReadPosition.fetch_add(piece, std::memory_order_release) + piece;
    }
    return total;
}

void AudioSampleProvider::DropRing(uint32_t samples)
{
    const uint64_t dropped = std::min<uint64_t>(samples, ReadableSamples());
    m_ReadPosition.fetch_add(dropped, std::memory_order_release);
}

uint64_t AudioSampleProvider::NextRandom()
{
    // A simple sequence that starts over when ReadAtSpeed clears the state; it only scatters
    // splice points.
    m_RandomState = m_RandomState * 1103515245ull + 12345ull;
    return m_RandomState;
}

// Moves samples from the ring into the history that the speed change splices from. The mode first
// decides about older chunks: drain empties them all, drop removes the oldest, and keep leaves
// them. The total must stay the sum of all chunk sizes, because CopyHistory finds its start from
// it.
uint32_t AudioSampleProvider::TakeIntoHistory(uint32_t samples, HistoryMode mode)
{
    if (mode == HistoryMode::kDrain)
    {
        while (m_History.size() > 1)
        {
            m_HistoryTotal -= m_History.front().size();
            m_History.pop_front();
        }
        if (!m_History.empty())
        {
            m_HistoryTotal -= m_History.front().size();
            m_History.front().clear();
        }
    }
    else if (mode == HistoryMode::kDrop && !m_History.empty())
    {
        m_HistoryTotal -= m_History.front().size();
        m_History.pop_front();
    }
    std::vector<float> chunk(std::min<uint64_t>(samples, ReadableSamples()));
    const uint32_t taken = ReadRing(chunk.data(), uint32_t(chunk.size()));
    chunk.resize(taken);
    m_HistoryTotal += taken;
    // The drained ring keeps its one (emptied) entry first.
    if (!m_History.empty() && m_History.front().empty())
        m_History.front() = std::move(chunk);
    else
        m_History.push_back(std::move(chunk));
    // The grain position is a distance back from the newest sample, so it must not reach past a
    // history that has just become shorter.
    m_GrainPosition = std::min<uint64_t>(m_GrainPosition, m_HistoryTotal);
    return taken;
}

// Copies length samples, beginning back samples before the newest. With 1000 in the history, back
// 300 and length 200, it copies samples 700 to 899. The first crossfade samples are blended with
// what out already holds, so these must have been written before.
void AudioSampleProvider::CopyHistory(float* out, uint32_t back, uint32_t length, uint32_t crossfade) const
{
    back = uint32_t(std::min<uint64_t>(back, m_HistoryTotal));
    length = std::min(length, back);
    crossfade = std::min(crossfade, length);
    uint64_t skip = m_HistoryTotal - back; // samples of history before the range
    uint32_t written = 0;
    const uint32_t c = m_ChannelCount;
    const uint32_t fadeFrames = crossfade / c;
    for (const std::vector<float>& chunk : m_History)
    {
        if (written >= length)
            break;
        // This chunk lies wholly before the range.
        if (skip >= chunk.size())
        {
            skip -= chunk.size();
            continue;
        }
        for (size_t i = size_t(skip); i < chunk.size() && written < length; ++i, ++written)
        {
            if (written < crossfade && fadeFrames > 0)
            {
                const float gain = FadeInGain(written / c, fadeFrames);
                // The two gains add up to 1, so the old sound fades out exactly as the new one
                // fades in.
                out[written] = out[written] * (1.0f - gain) + chunk[i] * gain;
            }
            else
                out[written] = chunk[i];
        }
        skip = 0;
    }
}

// Fills up to n samples by consuming about speed times as many, and returns the samples written.
// The pitch is kept because pieces are cut out or repeated at crossfades, not resampled.
uint32_t AudioSampleProvider::ReadAtSpeed(float* out, uint32_t n)
{
    const float speed = m_Speed.load(std::memory_order_relaxed);
    const uint32_t c = m_ChannelCount;
    // Written as a negation so that a NaN speed also reads nothing.
    if (!(speed > 0.0f))
        return 0;
    if (speed == 1.0f)
    {
        // Normal speed needs no history. It is forgotten, so a later speed change does not splice
        // in old sound, and one empty chunk stays for TakeIntoHistory.
        for (std::vector<float>& chunk : m_History)
            chunk.clear();
        while (m_History.size() > 1)
            m_History.pop_back();
        m_HistoryTotal = 0;
        m_GrainPosition = 0;
        m_RandomState = 0;
        return ReadRing(out, n);
    }
    const uint32_t framesWanted = n / c;
    // The samples to consume, in whole frames. At speed 1.5, 512 stereo frames give n = 1024 and m
    // = 2 * 768 = 1536.
    const uint32_t m = c * uint32_t(std::floor(double(speed) * double(framesWanted)));
    // Speeds so close to 1 that the rounding gives the same count: 1.001 over 512 frames is still
    // 512.
    if (m == n)
        return ReadRing(out, n);

    if (speed > 1.0f)
    {
        // A randomly placed middle part of what is taken is dropped behind a
        // crossfade.
        const uint32_t f = TakeIntoHistory(m, HistoryMode::kDrain);
        const uint32_t nOut = std::min(n, f);
        // The crossfade grows with the speed: 64 frames at 1.5 and 96 at 2, but not more than the
        // output.
        const uint32_t o = std::min(c * uint32_t(std::floor(64.0 * (double(speed) - 0.5))), nOut);
        const uint64_t r = NextRandom();
        const uint32_t span = (nOut - o) / c;
        // The splice point, in whole frames. In the stereo example at 1.5, o is 128 and span is
        // 448, so t is an even number from 0 to 894.
        const uint32_t t = nOut > o && span > 0 ? c * uint32_t(r % span) : 0;
        // Writes the beginning of the taken samples up to the end of the crossfade. The next call
        // lays their tail over it from t on. With 1536 taken and 1024 written, the 512 samples
        // between the two pieces are skipped.
        CopyHistory(out, f, o + t, 0);
        CopyHistory(out + t, nOut - t, nOut - t, o);
        return nOut;
    }

    // Slower: grains of the history are played again behind crossfades.
    const uint32_t o = c * uint32_t(std::floor(128.0 * double(speed)));
    const uint64_t oldest = m_History.empty() ? 0 : m_History.front().size();
    // The sum is the farthest distance back that a grain below may choose. The oldest chunk goes
    // only if the rest still covers it: at 0.5 with 1024 stereo samples, m is 512, o is 128 and
    // the limit is 2176.
    const bool drop = uint64_t(n) + 2ull * m + o < m_HistoryTotal - std::min(oldest, m_HistoryTotal);
    const uint32_t taken = TakeIntoHistory(m, drop ? HistoryMode::kDrop : HistoryMode::kKeep);
    if (m_HistoryTotal == 0)
        return 0;
    // The new samples lie behind the place where the last grain stopped, so the distance to the
    // end grows by their number.
    m_GrainPosition = std::min<uint64_t>(m_GrainPosition + taken, m_HistoryTotal);
    uint32_t copied = uint32_t(std::min<uint64_t>(m_GrainPosition, n));
    // Goes on exactly where the last grain ended, so no crossfade is needed.
    CopyHistory(out, uint32_t(m_GrainPosition), copied, 0);
    uint32_t written = copied;
    m_GrainPosition -= copied;
    while (written < n)
    {
        const uint64_t r = NextRandom();
        // The overlap cannot exceed what is written, and it leaves at least one frame of history
        // so that a grain can add something.
        const uint32_t k = uint32_t(std::min<uint64_t>({uint64_t(written), uint64_t(o), m_HistoryTotal > c ? m_HistoryTotal - c : 0}));
        // Between m + o and n + 2m + o samples back, in whole frames so that the channels stay in
        // their places.
        const uint64_t choice = uint64_t(m) + o + uint64_t(c) * (r % (framesWanted + uint32_t(std::floor(double(speed) * framesWanted)) + 1));
        uint64_t start = std::min<uint64_t>(m_HistoryTotal - k, choice);
        if (start <= k)
            start = m_HistoryTotal; // a history shorter than two crossfades plays again from its start
        const uint32_t length = uint32_t(std::min<uint64_t>(uint64_t(k) + (n - written), start));
        // Such a grain would add nothing beyond its overlap, and the loop would not end.
        if (length <= k)
            break; // a history no longer than one crossfade
        CopyHistory(out + (written - k), uint32_t(start), length, k);
        // Only the part past the overlap is new. On a first read at 0.5 with 1024 stereo samples
        // wanted, 512 are copied directly; then grains of 384 with an overlap of 128 bring it to
        // 768 and to 1024.
        written = written - k + length;
        m_GrainPosition = start - length;
    }
    return written;
}

void AudioSampleProvider::FadeIn(float* frames, uint32_t frameCount) const
{
    const uint32_t n = std::min(frameCount, kFadeFrames);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float gain = FadeInGain(i, n);
        for (uint32_t ch = 0; ch < m_ChannelCount; ++ch)
            frames[i * m_ChannelCount + ch] *= gain;
    }
}

// Mirrors FadeIn over the last 64 frames or fewer, ending at zero gain. The starved flag is set
// even for no frames at all, which ConsumeSampleFrames relies on to have the next sound fade in.
void AudioSampleProvider::FadeOut(float* frames, uint32_t frameCount)
{
    const uint32_t n = std::min(frameCount, kFadeFrames);
    float* start = frames + size_t(frameCount - n) * m_ChannelCount;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float gain = FadeInGain(n - 1 - i, n);
        for (uint32_t ch = 0; ch < m_ChannelCount; ++ch)
            start[i * m_ChannelCount + ch] *= gain;
    }
    m_Starved.store(true, std::memory_order_relaxed);
}

// Consumer side: takes the size in samples and returns the frames written. It handles a pending
// flush or a restart after silence, reads at the set speed, fades the edges and pads the rest.
// With padding on, the whole request is filled.
uint32_t AudioSampleProvider::ConsumeSampleFrames(float* out, uint32_t sampleCount)
{
    const uint32_t c = m_ChannelCount;
    const uint32_t frames = out != nullptr ? sampleCount / c : 0;
    if (frames == 0)
        return 0;
    const bool padding = m_EnableSilencePadding.load(std::memory_order_relaxed);
    // Not even one whole frame is queued.
    if (ReadableSamples() < c)
    {
        m_OverflowWarned.store(false, std::memory_order_relaxed);
        if (!padding)
            return 0;
        std::fill(out, out + size_t(frames) * c, 0.0f);
        return frames;
    }

    uint32_t at = 0; // frames written so far
    const bool playing = m_IsPlaying.load(std::memory_order_relaxed);
    if (const uint32_t skip = m_FramesToSkip.load(std::memory_order_acquire); skip != 0)
    {
        uint32_t dropped = 0;
        if (!m_Starved.load(std::memory_order_relaxed))
        {
            // Sound was running, so up to 64 of the flushed frames are still played as a fade-out
            // to avoid a click; the rest are dropped unheard. Of 1000 flushed frames, 64 fade and
            // 936 go.
            const uint32_t faded = std::min({kFadeFrames, skip, frames}) * c;
            at = ReadRing(out, faded) / c;
            FadeOut(out, at);
            dropped = at;
        }
        const uint32_t rest = std::min<uint64_t>(skip - dropped, ReadableSamples() / c);
        DropRing(rest * c);
        dropped += rest;
        // Subtracts what was dropped and does not store zero, so a count set by Flush in the
        // meantime is not wiped.
        m_FramesToSkip.fetch_sub(dropped, std::memory_order_acq_rel);
    }
    else if (playing && m_Starved.load(std::memory_order_relaxed))
    {
        // A restart begins with 64 silent frames before the fade-in, so a request for 1024 frames
        // reads at most 960.
        at = std::min(kFadeFrames, frames);
        std::fill(out, out + size_t(at) * c, 0.0f);
    }

    uint32_t readFrames = 0;
    // Stays true while playback is stopped. FadeOut is then called with no frames and marks the
    // provider as starved, so resuming fades in.
    bool ranDry = true;
    if (playing)
    {
        readFrames = ReadAtSpeed(out + size_t(at) * c, (frames - at) * c) / c;
        ranDry = ReadableSamples() < c;
    }
    float* read = out + size_t(at) * c;
    // Must come before the fade-out, which sets the flag again. A short burst in one block gets
    // both fades.
    if (readFrames > 0 && m_Starved.load(std::memory_order_relaxed))
    {
        FadeIn(read, readFrames);
        m_Starved.store(false, std::memory_order_relaxed);
    }
    // The sound ends inside this block or the ring has no whole frame left for the next one, so
    // the end is faded now, while its samples are still at hand.
    if (readFrames < frames - at || ranDry)
        FadeOut(read, readFrames);
    if (ranDry)
        m_OverflowWarned.store(false, std::memory_order_relaxed);
    at += readFrames;
    if (at < frames && padding)
    {
        std::fill(out + size_t(at) * c, out + size_t(frames) * c, 0.0f);
        at = frames;
    }
    return at;
}

// AudioSampleProviderChannel -----------------------------------------------

AudioSampleProviderChannel::AudioSampleProviderChannel(uint32_t providerId)
{
    // An unknown id leaves the reference empty, and Init then refuses.
    AudioSampleProvider::Acquire(providerId, m_SampleProvider);
    std::lock_guard<std::mutex> lock(ProviderChannelsLock());
    LiveProviderChannels().insert(this);
}

AudioSampleProviderChannel::~AudioSampleProviderChannel()
{
    // The DSP goes first, because its callback uses this object and the provider; the provider's
    // reference is dropped last.
    Release();
    {
        std::lock_guard<std::mutex> lock(ProviderChannelsLock());
        LiveProviderChannels().erase(this);
    }
    m_SampleProvider.Reset();
}

AudioSampleProviderChannel* AudioSampleProviderChannel::Create(uint32_t providerId)
{
    AudioSampleProviderChannel* channel = new AudioSampleProviderChannel(providerId);
    if (!channel->Init())
    {
        delete channel;
        return nullptr;
    }
    return channel;
}

bool AudioSampleProviderChannel::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!m_SampleProvider || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return false;
    // The kit expects a full block from each callback, and ReadCallback ignores the returned
    // count, so gaps must be filled with silence.
    m_SampleProvider->SetEnableSilencePadding(true);
    audiokit::System* system = manager->GetFMODSystem();
    audiokit::DSPDescription dspDesc;
    std::memset(&dspDesc, 0, sizeof(dspDesc));
    std::strncpy(dspDesc.name, "AudioSampleProviderChannel", sizeof(dspDesc.name) - 1);
    dspDesc.channels = m_SampleProvider->GetChannelCount();
    dspDesc.read = &AudioSampleProviderChannel::ReadCallback;
    // ReadCallback finds its channel through this pointer, so the object must outlive the DSP.
    dspDesc.userData = this;
    audiokit::DSP* customDsp = nullptr;
    VZ_AUDIOKIT_CHECKED(kProviderFile, 251, system->createDSP(&dspDesc, &customDsp));
    if (customDsp == nullptr)
        return false;
    audiokit::Channel* customChannel = nullptr;
    // Started paused, so the mode and the frequency are set before the first samples are read.
    VZ_AUDIOKIT_CHECKED(kProviderFile, 256, system->playDSP(audiokit::kChannelFree, customDsp, true, &customChannel));
    if (customChannel == nullptr)
    {
        // The member does not hold the DSP yet, so Release would not find it.
        customDsp->release();
        return false;
    }
    m_Dsp = customDsp;
    m_KitChannel = customChannel;
    VZ_AUDIOKIT_CHECKED(kProviderFile, 264, customChannel->setMode(0x52));
    // The provider's own rate, which need not be the rate of the output.
    VZ_AUDIOKIT_CHECKED(kProviderFile, 265, customChannel->setFrequency(float(m_SampleProvider->GetSampleRate())));
    m_Channel = SoundChannel::Create(SoundHandle(), false);
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->m_Paused = true;
        instance->SetFMODChannel(customChannel);
        instance->m_Paused = false;
        instance->UpdatePauseState();
    }
    return true;
}

// May run twice, from ReleaseAll and again from the destructor, so each member is cleared as it is
// let go. The channel stops before its DSP is released.
void AudioSampleProviderChannel::Release()
{
    if (SoundChannelInstance* instance = m_Channel.Get())
        instance->Stop();
    m_Channel.Release();
    m_KitChannel = nullptr;
    if (m_Dsp)
    {
        audiokit::DSP* dsp = m_Dsp;
        m_Dsp = nullptr;
        VZ_AUDIOKIT_CHECKED(kProviderFile, 283, dsp->release());
    }
}

// Only the provider stops or resumes. The kit channel runs on and, with padding on, plays silence
// meanwhile.
void AudioSampleProviderChannel::SetIsPlaying(bool playing)
{
    if (m_SampleProvider)
        m_SampleProvider->SetIsPlaying(playing);
}

void AudioSampleProviderChannel::ReleaseAll()
{
    std::vector<AudioSampleProviderChannel*> channels;
    {
        // The set is copied under the lock and the channels are released outside it, so the lock
        // is not held during calls into the kit. The objects themselves stay alive and registered
        // until they are deleted.
        std::lock_guard<std::mutex> lock(ProviderChannelsLock());
        channels.assign(LiveProviderChannels().begin(), LiveProviderChannels().end());
    }
    for (AudioSampleProviderChannel* channel : channels)
        channel->Release();
}

int AudioSampleProviderChannel::ReadCallback(audiokit::DSPState* state, float*, float* out, unsigned length, int, int outChannels)
{
    void* data = nullptr;
    VZ_AUDIOKIT_CHECKED(kProviderFile, 305, state->instance->getUserData(&data));
    AudioSampleProviderChannel* channel = static_cast<AudioSampleProviderChannel*>(data);
    if (channel == nullptr || !channel->m_SampleProvider)
        return audiokit::kErrInternal;
    // The kit counts frames and the provider samples: 1024 frames for 2 channels ask for 2048.
    channel->m_SampleProvider->ConsumeSampleFrames(out, length * unsigned(outChannels));
    return audiokit::kOk;
}

// The managed peer ---------------------------------------------------------

void AudioSampleProviderBindings::InternalSetScriptingPtr(uint32_t providerId, mrt::Object* peer)
{
    AudioSampleProviderRef provider;
    // The local reference keeps the provider alive during the call; an unknown id is ignored.
    if (AudioSampleProvider::Acquire(providerId, provider))
        provider->SetManagedPeer(ScriptingObjectPtr(peer));
}

void RegisterAudioSampleProviderBindings()
{
// The list from the top of the file is expanded a second time, here inside a function body.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AudioSampleProvider.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
