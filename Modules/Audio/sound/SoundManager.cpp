/*
 * Opens kit sounds, carries them through loading, plays channels on them and deletes them once
 * they are no longer needed. GetHandle reuses a loaded sound or opens a new instance, which
 * IntegrateFMODSound files under loading or loaded. Update then has to run regularly: it advances
 * the open state, starts the channels that waited for it, and deletes disposed instances. Handles
 * are counted weak references to an instance's block, and when the last one goes a finished sound
 * moves to the disposed list. An instance sits in at most one of the three sound lists, with
 * m_List naming it, and deletion is left to Update or the manager's destructor so that callers can
 * still finish with the pointer.
 */
#include "Modules/Audio/sound/SoundManager.h"

#include <algorithm>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/sound/KitCallNames.h"
#include "Modules/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/StringFormat.h"

// The tag is hashed from these characters, so editing one of them, even a space, changes the tag
// for that kind of object.
const char* const kSoundInstanceUserDataText = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
const char* const kSoundChannelUserDataText = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";

namespace
{
    const char* const kSoundManagerFile = "./Modules/Audio/Public/sound/SoundManager";
    // Seconds. It bounds the wait for loading sounds in the manager's destructor and, separately,
    // each FlushDisposedSounds.
    double s_OpenWaitLimit = 2.0;
#ifdef NDEBUG
    // With NDEBUG a call from the wrong thread is logged and reported as false; without it the
    // process stops at the offending call.
    bool s_TrapOffMainThread = false;
#else
    bool s_TrapOffMainThread = true;
#endif

}

uint32_t SoundUserDataTag(const char* typeText)
{
    // Two texts only: each is hashed once.
    static const uint32_t instanceTag = ~Crc32End(Crc32UpdateBytes(Crc32Begin(), kSoundInstanceUserDataText, std::strlen(kSoundInstanceUserDataText)));
    static const uint32_t channelTag = ~Crc32End(Crc32UpdateBytes(Crc32Begin(), kSoundChannelUserDataText, std::strlen(kSoundChannelUserDataText)));
    // Compared by address, not by content. The same text at another address falls through to the
    // last line, which yields the same tag but hashes it again on each call.
    if (typeText == kSoundInstanceUserDataText)
        return instanceTag;
    if (typeText == kSoundChannelUserDataText)
        return channelTag;
    return ~Crc32End(Crc32UpdateBytes(Crc32Begin(), typeText, std::strlen(typeText)));
}

// Returns false off the main thread after logging the signature, so a caller can back out with its
// default result. With the trap switched on it does not return at all in that case.
bool CheckAudioMainThread(const char* signature)
{
    if (CurrentThread::IsMainThread())
        return true;
    ErrorString(FormatString("Function %s may only be called from main thread!", signature));
    if (s_TrapOffMainThread)
        __builtin_trap();
    return false;
}

void SetAudioMainThreadTrap(bool enabled)
{
    s_TrapOffMainThread = enabled;
}

void SetSoundOpenWaitLimitForTests(double seconds)
{
    s_OpenWaitLimit = seconds;
}

// Null while there is no audio manager, which can happen at start-up and shut-down, so callers
// test the result before using it.
SoundManager* GetSoundManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetSoundManager() : nullptr;
}

// SoundHandle -----------------------------------------------------------------

SoundHandle::SoundHandle(Instance* instance) : m_Ref(instance ? instance->m_Block : nullptr) {}

// A copy only adds a reference and gives none up, so unlike assignment it has no instance to check
// for release.
SoundHandle::SoundHandle(const SoundHandle& other) : m_Ref(other.m_Ref) {}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    VZ_AUDIO_MAIN_THREAD("SoundHandle &SoundHandle::operator=(const SoundHandle &)", *this);
    // Read before m_Ref changes, because afterwards the old instance can no longer be reached from
    // here. The comparison below skips the release check when both handles name the same sound,
    // which also covers self-assignment.
    Instance* before = GetInstance();
    m_Ref = other.m_Ref;
    if (before && before != GetInstance())
        before->ReleaseIfNotReferenced();
    return *this;
}

SoundHandle::~SoundHandle()
{
    Instance* instance = GetInstance();
    // The reference has to go before the check. With one handle left the count is 2 (instance and
    // handle); only after the reset does it read 1, the value ReleaseIfNotReferenced looks for.
    m_Ref.Reset();
    if (instance)
        instance->ReleaseIfNotReferenced();
}

void SoundHandle::Release()
{
    *this = SoundHandle();
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    VZ_AUDIO_MAIN_THREAD("SoundChannel SoundHandle::CreateChannel(bool)", SoundChannel());
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == kLoadStateFailed)
        return SoundChannel();
    // The handle goes in by reference because a stream that is already playing opens another
    // instance for the new play and points the handle at it. After this call the handle may
    // therefore name a different sound.
    return instance->CreateChannel(*this, paused);
}

// SoundHandleAPI --------------------------------------------------------------

SoundHandle::LoadState SoundHandleAPI::GetLoadState(const SoundHandle& handle)
{
    VZ_AUDIO_MAIN_THREAD("SoundHandle::LoadState SoundHandleAPI::GetLoadState() const", SoundHandle::kLoadStateNone);
    const SoundHandle::Instance* instance = handle.GetInstance();
    return instance ? instance->GetLoadState() : SoundHandle::kLoadStateNone;
}

float SoundHandleAPI::GetLengthMS(const SoundHandle& handle)
{
    VZ_AUDIO_MAIN_THREAD("float SoundHandleAPI::GetLengthMS() const", 0.0f);
    const SoundHandle::Instance* instance = handle.GetInstance();
    // Loaded is the state in which m_Sound is sure to be set, so this test also guards the pointer
    // used below. A result of 0 can mean no sound, not loaded yet or a kit error.
    if (instance == nullptr || instance->GetLoadState() != SoundHandle::kLoadStateLoaded)
        return 0.0f;
    unsigned length = 0;
    if (VZ_AUDIOKIT_CHECKED(kSoundManagerFile, 560, instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS)) != audiokit::kOk)
        return 0.0f;
    return float(length);
}

float SoundHandleAPI::GetFrequency(const SoundHandle& handle)
{
    VZ_AUDIO_MAIN_THREAD("float SoundHandleAPI::GetFrequency() const", 0.0f);
    const SoundHandle::Instance* instance = handle.GetInstance();
    if (instance == nullptr || instance->GetLoadState() != SoundHandle::kLoadStateLoaded)
        return 0.0f;
    float frequency = 0.0f;
    if (VZ_AUDIOKIT_CHECKED(kSoundManagerFile, 575, instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL)) != audiokit::kOk)
        return 0.0f;
    return frequency;
}

// SoundHandle::Instance -------------------------------------------------------

SoundHandle::Instance::Instance()
{
    m_UserData.tag = SoundUserDataTag(kSoundInstanceUserDataText);
    m_UserData.object = this;
    m_UserData.typeText = kSoundInstanceUserDataText;
    // The instance keeps a reference of its own to the block, given up in LetGoOfHandles. The
    // block can outlive the instance, which is how remaining handles come to read empty.
    m_Block = new SoundWeakBlock<Instance>();
    m_Block->target = this;
}

// Opens the kit sound and leaves it in m_FSB with m_Sound null, in no list yet; the caller must
// integrate the instance. When exInfo is passed in, length and fileOffset are not read, since the
// struct carries its own, and its userData is overwritten. On failure *out stays null.
audiokit::Result SoundHandle::Instance::CreateFMODSound(Instance** out, const char* name, unsigned mode, SampleClip* clip, uint32_t length,
                                                        uint32_t fileOffset, audiokit::CreateSoundExInfo* exInfo)
{
    if (out == nullptr)
        return audiokit::kErrInvalidParam;
    *out = nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    audiokit::System* system = manager ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return audiokit::kErrUninitialized;
    audiokit::CreateSoundExInfo own;
    const bool ownInfo = exInfo == nullptr;
    if (ownInfo)
    {
        std::memset(&own, 0, sizeof(own));
        own.size = int(sizeof(own));
        own.length = length;
        own.fileOffset = fileOffset;
        if ((mode & audiokit::kModeNonBlocking) == 0)
            own.suggestedSoundType = 8;
        exInfo = &own;
    }
    auto* instance = new Instance();
    instance->m_LoadState = (mode & audiokit::kModeNonBlocking) ? kLoadStateOpening : kLoadStateOpeningSubSound;
    instance->m_Mode = mode;
    if (clip)
        instance->m_Clip = SoundWeakRef<SampleClip>(clip->GetWeakBlock());
    // The kit is given the address of a member, so the instance must stay where it is for as long
    // as the kit sound can report it.
    exInfo->userData = &instance->m_UserData;
    audiokit::Sound* sound = nullptr;
    audiokit::Result result = system->createSound(name, mode, exInfo, &sound);
    // A format refusal gets one more try. The type hint is cleared first only in the struct built
    // here; a caller's struct goes in again as it was.
    if (result == audiokit::kErrFormat)
    {
        if (ownInfo)
            own.suggestedSoundType = 0;
        result = system->createSound(name, mode, exInfo, &sound);
    }
    if (result != audiokit::kOk)
    {
        ErrorString(FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", name ? name : "", audiokit::ResultText(result)));
        // The instance has joined no list and no handle names it, so it is deleted directly
        // instead of passing through the disposed list.
        DestroyUnintegrated(instance);
        return result;
    }
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return audiokit::kOk;
}

void SoundHandle::Instance::DestroyUnintegrated(Instance* instance)
{
    delete instance;
}

// The order matters: channels stop while the lists are still intact, handles then go blind so that
// nothing finds a half-destroyed sound, and the kit sound is released only after its channels are
// gone.
SoundHandle::Instance::~Instance()
{
    StopChannels();
    LetGoOfHandles();
    // Channels whose kit channel did not call back at once are freed here.
    const std::vector<SoundChannelInstance*> left = m_ChannelList;
    for (SoundChannelInstance* channel : left)
    {
        // Clears the kit's pointer to the channel instance, which is freed on the next line, so
        // that a later report for this kit channel does not lead to freed memory.
        if (channel->m_FMODChannel)
            channel->m_FMODChannel->setUserData(nullptr);
        delete channel;
    }
    m_ChannelList.clear();
    // The counter is shared by all sounds and lets Update skip the retry walk when it is zero.
    // Channels still deferred here must be taken off, or it would never return to zero.
    s_DeferredChannelCount -= m_DeferredChannels.size();
    m_DeferredChannels.clear();
    LeaveRing();
    ReleaseKitSound();
    if (m_List)
        EraseSoundListEntry(*m_List, this);
    m_List = nullptr;
}

void SoundHandle::Instance::StopChannels()
{
    // A snapshot: a stopped channel leaves the list while it is walked.
    const std::vector<SoundChannelInstance*> channels = m_ChannelList;
    // Each pointer is looked up in the live list before use, since a channel that has left the
    // list may already be deleted.
    for (SoundChannelInstance* channel : channels)
        if (std::find(m_ChannelList.begin(), m_ChannelList.end(), channel) != m_ChannelList.end())
            channel->Stop();
}

// Runs from both Dispose and the destructor, so a second call finds m_Block null and returns. The
// target is cleared before the reference is dropped, because the drop may be the last one and free
// the block.
void SoundHandle::Instance::LetGoOfHandles()
{
    if (m_Block == nullptr)
        return;
    m_Block->target = nullptr;
    SoundWeakRef<Instance>::Drop(m_Block);
    m_Block = nullptr;
}

void SoundHandle::Instance::ReleaseKitSound()
{
    // With both pointers set, m_Sound is a sub-sound of m_FSB and goes with its parent, so only
    // the parent is released. m_Sound is released on its own only when it is the whole sound.
    if (m_FSB)
        VZ_AUDIOKIT_CHECKED(kSoundManagerFile, 120, m_FSB->release());
    else if (m_Sound)
        VZ_AUDIOKIT_CHECKED(kSoundManagerFile, 122, m_Sound->release());
    m_FSB = nullptr;
    m_Sound = nullptr;
}

// The ring is circular and a lone instance points at itself, so no link needs a null check. With A
// and B linked, joining C after A gives A, C, B. The old neighbour must be linked back before
// previous->m_Next is overwritten.
void SoundHandle::Instance::JoinRingAfter(Instance* previous)
{
    LeaveRing();
    m_Previous = previous;
    m_Next = previous->m_Next;
    previous->m_Next->m_Previous = this;
    previous->m_Next = this;
}

void SoundHandle::Instance::LeaveRing()
{
    m_Previous->m_Next = m_Next;
    m_Next->m_Previous = m_Previous;
    // Pointing back at itself makes a repeated call harmless, as happens when Dispose is followed
    // by the destructor.
    m_Previous = m_Next = this;
}

int SoundHandle::Instance::ClipInstanceID() const
{
    const SampleClip* clip = m_Clip.Get();
    return clip ? clip->GetInstanceID() : 0;
}

void SoundHandle::Instance::UnlinkChannel(SoundChannelInstance* channel)
{
    EraseSoundListEntry(m_ChannelList, channel);
    UndeferChannel(channel);
}

void SoundHandle::Instance::DeferChannel(SoundChannelInstance* channel)
{
    m_DeferredChannels.push_back(channel);
    ++s_DeferredChannelCount;
}

// The shared counter drops only if the channel was really in the list. UnlinkChannel relies on
// this, since it calls here for playing channels as well as deferred ones.
void SoundHandle::Instance::UndeferChannel(SoundChannelInstance* channel)
{
    auto it = std::find(m_DeferredChannels.begin(), m_DeferredChannels.end(), channel);
    if (it == m_DeferredChannels.end())
        return;
    m_DeferredChannels.erase(it);
    --s_DeferredChannelCount;
}

// Moves at most one step per call: from opening the file to opening its sub-sound, then to loaded.
// A file with sub-sounds therefore needs two calls after the kit reports it ready, while one
// without them is loaded after the first. A query the kit refuses leaves the state as it was, to
// be asked again.
void SoundHandle::Instance::UpdateLoadState()
{
    VZ_AUDIO_MAIN_THREAD("void SoundHandle::Instance::UpdateLoadState()");
    if (m_LoadState == kLoadStateOpening)
    {
        audiokit::OpenState state = audiokit::kOpenStateLoading;
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr) != audiokit::kOk)
            return;
        if (state == audiokit::kOpenStateReady)
        {
            audiokit::Sound* sound = m_FSB;
            int numSubSounds = 0;
            VZ_AUDIOKIT_CHECKED(kSoundManagerFile, 262, sound->getNumSubSounds(&numSubSounds));
            audiokit::Sound* subSound = nullptr;
            // An index the kit does not accept is treated like a file without sub-sounds: the file
            // itself becomes the sound to play.
            if (numSubSounds > 0 && sound->getSubSound(m_SubsoundIndex, &subSound) != audiokit::kOk)
                subSound = nullptr;
            if (subSound)
            {
                m_Sound = subSound;
                m_LoadState = kLoadStateOpeningSubSound;
            }
            else
            {
                m_Sound = m_FSB;
                // Ownership passes to m_Sound alone. If both pointers named the same kit sound, it
                // would look like a parent with a sub-sound.
                m_FSB = nullptr;
                m_LoadState = kLoadStateLoaded;
            }
        }
        else if (state == audiokit::kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateOpeningSubSound)
    {
        audiokit::OpenState state = audiokit::kOpenStateLoading;
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr) != audiokit::kOk)
            return;
        if (state == audiokit::kOpenStateReady)
        {
            VZ_AUDIOKIT_CHECKED(kSoundManagerFile, 290, m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoadStateLoaded;
        }
        else if (state == audiokit::kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
}

// Starts the kit channel paused, so that the buffered parameters are in place before anything is
// heard; SetFMODChannel then brings in the wanted pause state. Failures are logged here, but the
// caller decides what becomes of the channel, and only kErrNotReady is worth another try.
audiokit::Result SoundHandle::Instance::PlayPaused(SoundChannelInstance* channel)
{
    AudioManager* manager = GetAudioManagerPtr();
    audiokit::System* system = manager ? manager->GetFMODSystem() : nullptr;
    audiokit::Channel* kitChannel = nullptr;
    const audiokit::Result result = system ? system->playSound(audiokit::kChannelFree, m_Sound, true, &kitChannel) : audiokit::kErrUninitialized;
    if (result == audiokit::kOk)
        channel->SetFMODChannel(kitChannel);
    else if (result == audiokit::kErrChannelAlloc)
        WarningStringWithInstanceID("Ran out of virtual channels. Sound will not be played.", ClipInstanceID());
    else if (result == audiokit::kErrNotReady)
        WarningStringWithInstanceID(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s", audiokit::ResultText(result)),
                                    ClipInstanceID());
    else
        ErrorStringWithInstanceID(FormatString("Sound could not be played. FMOD Error: %s", audiokit::ResultText(result)), ClipInstanceID());
    return result;
}

// Plays at once on a loaded sound, defers the channel on one still opening, and gives a busy
// stream a fresh instance. The returned channel is empty if the sound failed, was disposed or was
// refused by the kit for good.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    VZ_AUDIO_MAIN_THREAD("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)", SoundChannel());
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManager();
    // The first play of a stream uses this instance, as its channel list is empty. A second play
    // while the first is still listed takes this branch and opens the resource again.
    if ((m_InstanceFlags & 1u) && !m_ChannelList.empty() && manager)
    {
        // A stream plays on one channel at a time: each play gets its own.
        SoundHandle next = manager->GetHandle(m_Resource, m_SubsoundIndex, m_Mode, m_InstanceFlags, m_Clip.Get(), true);
        Instance* made = next.GetInstance();
        if (made == nullptr)
            return SoundChannel();
        made->JoinRingAfter(this);
        if (made->m_LoadState == kLoadStateFailed)
        {
            manager->DisposeSound(made);
            return SoundChannel();
        }
        // This may give up the last handle to the present instance. That at most moves it to the
        // disposed list and deletes nothing, so the rest of this function can still run on it.
        handle = next;
        if (made->m_LoadState == kLoadStateLoaded)
            return made->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        // The new sound is still opening, so the channel waits here until Update sees it loaded
        // and StartDeferredChannels plays it.
        made->DeferChannel(channel.Get());
        made->m_ChannelList.push_back(channel.Get());
        channel.Get()->m_Owner = made;
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    SoundChannelInstance* instance = channel.Get();
    instance->m_Owner = this;
    if (m_LoadState == kLoadStateLoaded)
    {
        const audiokit::Result result = PlayPaused(instance);
        if (result == audiokit::kOk)
        {
            m_ChannelList.push_back(instance);
            return channel;
        }
        if (result != audiokit::kErrNotReady)
        {
            // The channel has not joined m_ChannelList yet, so its owner link is removed before
            // Stop. Having no kit channel, it is destroyed by Stop at once and must not be touched
            // afterwards.
            instance->m_Owner = nullptr;
            instance->Stop();
            return SoundChannel();
        }
    }
    // Reached when the sound is still opening and also when a loaded one was refused with
    // kErrNotReady. Both wait in the same list and Update tries them again.
    DeferChannel(instance);
    m_ChannelList.push_back(instance);
    return channel;
}

void SoundHandle::Instance::Dispose()
{
    VZ_AUDIO_MAIN_THREAD("void SoundHandle::Instance::Dispose()");
    // Keeps the count above one while the channels stop, so that a channel giving back its handle
    // does not start a release of this sound in the middle of the loop.
    SoundHandle self(this);
    StopChannels();
    // Every handle, the temporary one included, now sees no instance.
    LetGoOfHandles();
    LeaveRing();
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// The block's count includes the instance itself: one handle gives 2, none gives 1, and only then
// is the sound disposed. A sound still opening is left in its list, and after LetGoOfHandles there
// is no block and nothing to do.
void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    VZ_AUDIO_MAIN_THREAD("void SoundHandle::Instance::ReleaseIfNotReferenced()");
    if (m_Block == nullptr || m_Block->count.load() != 1)
        return;
    if (m_LoadState != kLoadStateLoaded && m_LoadState != kLoadStateFailed)
        return;
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// SoundManager ----------------------------------------------------------------

SoundManager::SoundManager(audiokit::System* system) : m_System(system)
{
    GetGlobalCallbacks().Get<kGlobalCallbackExitPlayMode>().Register(&SoundManager::OnExitPlayModeStatic);
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Register(&SoundManager::OnBeforeDomainUnloadStatic);
}

// Waits for loading sounds, disposes everything, flushes, and deletes whatever the flush gave up
// on. The two waits each have their own limit, so with the default of 2 seconds shut-down can take
// about 4 seconds in the worst case.
SoundManager::~SoundManager()
{
    GetGlobalCallbacks().Get<kGlobalCallbackExitPlayMode>().Unregister(&SoundManager::OnExitPlayModeStatic);
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Unregister(&SoundManager::OnBeforeDomainUnloadStatic);
    audiokit::System* system = m_System;
    // A sound that never finishes opening must not hold the shut-down.
    const double start = GetTimeSinceStartup();
    while (!m_LoadingSounds.empty())
    {
        Update();
        if (system)
            system->update();
        if (!m_LoadingSounds.empty() && GetTimeSinceStartup() - start > s_OpenWaitLimit)
        {
            ErrorString(FormatString("Gave up waiting for sound %s to finish opening", m_LoadingSounds.front()->m_Resource.m_Source.c_str()));
            break;
        }
        CurrentThread::Sleep(0.001);
    }
    // Walks a copy because DisposeSound takes the instance out of the very list being walked.
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_LoadingSounds))
        DisposeSound(instance);
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_LoadedSounds))
        DisposeSound(instance);
    FlushDisposedSounds();
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_DisposedSounds))
        delete instance;
    // These channels outlive the manager. Their back pointer is cleared so that none of them
    // reaches for it later.
    for (SoundChannelInstance* channel : m_ChannelInstances)
        channel->m_Manager = nullptr;
    m_ChannelInstances.clear();
    m_ModifiedClips.clear();
}

// The one place that changes list membership together with m_List, which keeps an instance from
// being in two lists. A null list only takes it out.
void SoundManager::Move(SoundHandle::Instance* instance, std::vector<SoundHandle::Instance*>* list)
{
    if (instance->m_List)
        EraseSoundListEntry(*instance->m_List, instance);
    instance->m_List = list;
    if (list)
        list->push_back(instance);
}

// Fills in what the open call did not know, settles the state and files the instance in a list. A
// failed sound enters the loading list only to be moved on to the disposed one below; the caller
// still gets a handle and can read the failure from its load state.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t instanceFlags,
                                             int subsoundIndex, SoundHandle::LoadState state)
{
    VZ_AUDIO_MAIN_THREAD("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const StreamedResource &, UInt32, int, "
                         "SoundHandle::LoadState)",
                         SoundHandle());
    instance->m_SubsoundIndex = subsoundIndex;
    if (state == SoundHandle::kLoadStateOpening && (instance->m_Mode & audiokit::kModeNonBlocking) == 0)
    {
        // Opened blocking: the sub-sound is there already.
        instance->m_LoadState = SoundHandle::kLoadStateOpening;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateOpeningSubSound)
            instance->UpdateLoadState();
        state = instance->m_LoadState;
    }
    instance->m_InstanceFlags = instanceFlags;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    if (instance->m_Sound)
        VZ_AUDIOKIT_CHECKED(kSoundManagerFile, 420, instance->m_Sound->setUserData(&instance->m_UserData));
    Move(instance, state == SoundHandle::kLoadStateLoaded ? &m_LoadedSounds : &m_LoadingSounds);
    audiokit::Sound* sound = instance->m_FSB ? instance->m_FSB : instance->m_Sound;
    const SampleClip* clip = instance->m_Clip.Get();
    if (sound && clip && clip->GetCompressionFormat() == 7)
    {
        // Start and end are shifted by the same 2112 samples. A length of 2 at a frequency of
        // 44100 gives 88200 + 2112 = 90312 as the end, against a start of 2112.
        const unsigned end = unsigned(clip->GetSerializedLength() * float(clip->GetSerializedFrequency()) + 2112.0f);
        sound->setLoopPoints(2112, audiokit::kTimeUnitPcm, end, audiokit::kTimeUnitPcm);
    }
    if (state == SoundHandle::kLoadStateFailed)
        DisposeSound(instance);
    return SoundHandle(instance);
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsoundIndex, unsigned mode, uint32_t instanceFlags, SampleClip* clip,
                                    bool forceNew)
{
    VZ_AUDIO_MAIN_THREAD("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, SampleClip *, bool)",
                         SoundHandle());
    if (!forceNew)
    {
        // Only loaded sounds are shared. A request made while the same resource is still opening
        // gets an instance of its own, and so does one that would match a sound with flag bit 0
        // set, which CreateChannel treats as a stream.
        for (SoundHandle::Instance* instance : m_LoadedSounds)
            if (instance->m_Resource == resource && instance->m_SubsoundIndex == subsoundIndex && instance->m_Mode == mode &&
                (instance->m_InstanceFlags & 1u) == 0)
                return SoundHandle(instance);
    }
    SoundHandle::Instance* made = nullptr;
    if (SoundHandle::Instance::CreateFMODSound(&made, resource.m_Source.c_str(), mode, clip, uint32_t(resource.m_Size), uint32_t(resource.m_Offset),
                                               nullptr) != audiokit::kOk)
        return SoundHandle();
    return IntegrateFMODSound(made, resource, instanceFlags, subsoundIndex, SoundHandle::kLoadStateOpening);
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t instanceFlags, SampleClip* clip)
{
    VZ_AUDIO_MAIN_THREAD("SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, SampleClip *)", SoundHandle());
    if (instance == nullptr || (instance->m_FSB == nullptr && instance->m_Sound == nullptr))
        return SoundHandle();
    audiokit::Sound* sound = instance->m_FSB ? instance->m_FSB : instance->m_Sound;
    // The kit sound may already belong to a loaded instance; that one is handed out, so that two
    // instances never release the same kit sound.
    for (SoundHandle::Instance* loaded : m_LoadedSounds)
        if (loaded->m_LoadState == SoundHandle::kLoadStateLoaded && loaded->m_Sound == sound)
            return SoundHandle(loaded);
    if (clip && instance->m_Clip.Get() == nullptr)
        instance->m_Clip = SoundWeakRef<SampleClip>(clip->GetWeakBlock());
    // The sound is put back in the file position so that UpdateLoadState can start from its first
    // step, which reads m_FSB and looks for a sub-sound.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), instanceFlags, -1, SoundHandle::kLoadStateOpening);
}

audiokit::Result SoundManager::CreateSoundInternal(const char* name, unsigned mode, audiokit::CreateSoundExInfo& exInfo, SoundHandle& out,
                                                   uint32_t instanceFlags, SampleClip* clip)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, FMOD_CREATESOUNDEXINFO &, SoundHandle &, UInt32, "
                         "SampleClip *)",
                         audiokit::kErrInvalidParam);
    SoundHandle::Instance* made = nullptr;
    const audiokit::Result result = SoundHandle::Instance::CreateFMODSound(&made, name, mode, clip, exInfo.length, exInfo.fileOffset, &exInfo);
    if (result != audiokit::kOk)
        return result;
    // Taken as loaded straight away: the open-state steps are skipped and no sub-sound is looked
    // for, so the sound moves directly to m_Sound. On failure above, out keeps its old value.
    made->m_Sound = made->m_FSB;
    made->m_FSB = nullptr;
    out = IntegrateFMODSound(made, StreamedResource(), instanceFlags, -1, SoundHandle::kLoadStateLoaded);
    return audiokit::kOk;
}

// Only marks the instance and moves it to the disposed list; Update deletes it once it is loaded
// or failed. The flag makes a repeated call harmless and makes CreateChannel refuse new plays.
// Handles keep seeing the instance until it is deleted, unlike after Instance::Dispose.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    VZ_AUDIO_MAIN_THREAD("void SoundManager::DisposeSound(SoundHandle::Instance *)");
    if (instance->m_Disposed)
        return;
    Move(instance, &m_DisposedSounds);
    instance->m_Disposed = true;
}

// Blocks the caller until the disposed list is empty or the limit has passed. Each round is a full
// Update, so channels and loading sounds move on as well. Sounds that had finished opening go in
// the first round, without a sleep.
void SoundManager::FlushDisposedSounds()
{
    VZ_AUDIO_MAIN_THREAD("void SoundManager::FlushDisposedSounds()");
    audiokit::System* system = m_System;
    const double start = GetTimeSinceStartup();
    while (!m_DisposedSounds.empty())
    {
        Update();
        if (system)
            system->update();
        if (m_DisposedSounds.empty())
            break;
        if (GetTimeSinceStartup() - start > s_OpenWaitLimit)
        {
            ErrorString(FormatString("Gave up waiting for sound %s to finish opening", m_DisposedSounds.front()->m_Resource.m_Source.c_str()));
            break;
        }
        CurrentThread::Sleep(0.01);
    }
}

void SoundManager::UnloadClip(SampleClip* clip)
{
    VZ_AUDIO_MAIN_THREAD("void SoundManager::UnloadClip(SampleClip *)");
    std::vector<SoundHandle::Instance*> matches;
    for (std::vector<SoundHandle::Instance*>* list : {&m_LoadingSounds, &m_LoadedSounds})
        for (SoundHandle::Instance* instance : *list)
        {
            const SampleClip* owner = instance->m_Clip.Get();
            // A sound whose clip is already gone is still matched through its resource, so it does
            // not keep the data in use after the unload.
            if (owner == clip || (owner == nullptr && clip && instance->m_Resource == clip->GetResource()))
                matches.push_back(instance);
        }
    // Matches were gathered first because Dispose moves instances out of the lists. The pointers
    // stay valid through this loop, as deletion waits for the flush below.
    for (SoundHandle::Instance* instance : matches)
        instance->Dispose();
    FlushDisposedSounds();
    UnregisterModifiedClip(clip);
}

void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    VZ_AUDIO_MAIN_THREAD("void SoundManager::RegisterModifiedClip(SampleClip *)");
    // Removing the clip first keeps it in the list at most once, with the latest registration at
    // the end.
    EraseSoundListEntry(m_ModifiedClips, clip);
    m_ModifiedClips.push_back(clip);
}

void SoundManager::UnregisterModifiedClip(SampleClip* clip)
{
    EraseSoundListEntry(m_ModifiedClips, clip);
}

void SoundManager::UpdateChannels()
{
    VZ_AUDIO_MAIN_THREAD("void SoundManager::UpdateChannels()");
    // Updating one channel can end others, so the walk uses a copy and skips any pointer no longer
    // registered.
    for (SoundChannelInstance* channel : std::vector<SoundChannelInstance*>(m_ChannelInstances))
        if (std::find(m_ChannelInstances.begin(), m_ChannelInstances.end(), channel) != m_ChannelInstances.end())
            channel->Update();
}

void SoundManager::StartDeferredChannels(SoundHandle::Instance* instance)
{
    // A successful start takes the channel off the deferred list, hence the copy. It is already in
    // m_ChannelList, where CreateChannel put it when it was deferred.
    for (SoundChannelInstance* channel : std::vector<SoundChannelInstance*>(instance->m_DeferredChannels))
    {
        // Getting its kit channel applies the buffer, volume, pitch and
        // pause once. Only a kit that is not ready yet (54) is asked again
        // at the next update; any other refusal ends the play.
        const audiokit::Result result = instance->PlayPaused(channel);
        if (result == audiokit::kOk)
            instance->UndeferChannel(channel);
        else if (result != audiokit::kErrNotReady)
            channel->Stop();
    }
}

// Channels come first, then loading sounds, retries, and disposed sounds last. Because of that
// order, a sound that fails to open in this call is disposed and deleted in the same call, so
// instance pointers must not be kept across an update.
void SoundManager::Update()
{
    VZ_AUDIO_MAIN_THREAD("void SoundManager::Update()");
    UpdateChannels();
    int loadingWalked = 0;
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_LoadingSounds))
    {
        ++loadingWalked;
        ++instance->m_UpdateCount;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            Move(instance, &m_LoadedSounds);
            StartDeferredChannels(instance);
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DisposeSound(instance);
    }
    // Plays the kit deferred as overloaded on a loaded sound try again. The
    // list is copied (a start may move sounds) only when one has any; with
    // no channel deferred anywhere the sounds are not looked at.
    if (SoundHandle::Instance::s_DeferredChannelCount != 0 &&
        std::any_of(m_LoadedSounds.begin(), m_LoadedSounds.end(),
                    [](const SoundHandle::Instance* instance) { return !instance->m_DeferredChannels.empty(); }))
        for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_LoadedSounds))
            if (!instance->m_DeferredChannels.empty() && instance->m_List == &m_LoadedSounds)
                StartDeferredChannels(instance);
    int disposedWalked = 0, disposedLoading = 0;
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_DisposedSounds))
    {
        ++disposedWalked;
        // A sound disposed while opening is carried on until it finishes. With a sub-sound and a
        // ready kit, the first update takes it to the sub-sound step, the second to loaded, and
        // the third deletes it.
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded || instance->m_LoadState == SoundHandle::kLoadStateFailed)
            delete instance;
        else
        {
            ++disposedLoading;
            instance->UpdateLoadState();
        }
    }
    // The loading figure counts the sounds walked, the loaded one is taken afterwards, so a sound
    // that finished in this update appears in both.
    m_StatsLoading = loadingWalked;
    m_StatsLoaded = int(m_LoadedSounds.size());
    m_StatsDisposed = disposedWalked;
    m_StatsDisposedLoading = disposedLoading;
}

void SoundManager::OnExitPlayModeStatic()
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    // Walks a copy because unloading a clip through UnloadClip takes it off the modified list.
    for (SampleClip* clip : std::vector<SampleClip*>(manager->m_ModifiedClips))
    {
        if (clip->m_PreloadAudioData)
            clip->ReloadAfterPlayMode();
        else
            clip->UnloadAudioData();
    }
}

void SoundManager::OnBeforeDomainUnloadStatic()
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    // Weak references are gathered before any clip is called, since the calls may change the
    // loaded list or destroy another clip; each is checked again just before use. A clip with two
    // loaded sounds is called twice.
    std::vector<SoundWeakRef<SampleClip>> clips;
    for (SoundHandle::Instance* instance : manager->m_LoadedSounds)
        if (instance->m_Clip.Get())
            clips.push_back(instance->m_Clip);
    for (const SoundWeakRef<SampleClip>& clip : clips)
        if (SampleClip* live = clip.Get())
            live->OnBeforeDomainUnload();
}
