/*
 * Runs a script's audio filter method over blocks of sound by way of a kit DSP unit made on
 * demand. The unit's user data is a small Record that points back to the filter; Cleanup clears
 * that pointer under the record's lock before it releases the unit, so a late read finds no
 * filter. A read copies the block into a shared managed array, invokes the script and copies the
 * result out. Around a reload, SaveBypassAndReleaseAll must run before RestoreAllAfterReload,
 * which rebuilds the units with the saved bypass state.
 */
#include "Modules/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    const char* const kFilterFile = "./Modules/Audio/Public/AudioCustomFilter";

    // Every live filter, main thread only.
    std::vector<AudioCustomFilter*>& LiveFilters()
    {
        static std::vector<AudioCustomFilter*> s_Filters;
        return s_Filters;
    }

    void FreeRecord(void* record)
    {
        delete static_cast<AudioCustomFilter::Record*>(record);
    }

    // The unit's record: the kit's error, or 0 with the record (null when
    // the unit has none).
    audiokit::Result RecordOf(audiokit::DSP* dsp, AudioCustomFilter::Record*& record)
    {
        void* data = nullptr;
        const audiokit::Result result = dsp->getUserData(&data);
        record = result == audiokit::kOk ? static_cast<AudioCustomFilter::Record*>(data) : nullptr;
        return result;
    }
}

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* owner) : m_Owner(owner)
{
    LiveFilters().push_back(this);
    RefreshOwnerEnabled();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
    std::vector<AudioCustomFilter*>& filters = LiveFilters();
    filters.erase(std::remove(filters.begin(), filters.end(), this), filters.end());
}

// Caches the behaviour's enabled flag in an atomic, so that ReadCallback can test it without
// asking the behaviour. It must be called again whenever that flag changes.
void AudioCustomFilter::RefreshOwnerEnabled()
{
    m_OwnerEnabled.store(m_Owner != nullptr && m_Owner->GetEnabled(), std::memory_order_release);
}

void AudioCustomFilter::RefreshAllOwnerEnabled()
{
    for (AudioCustomFilter* filter : LiveFilters())
        filter->RefreshOwnerEnabled();
}

void AudioCustomFilter::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    if (m_DSP != nullptr)
        return;
    audiokit::DSPDescription dspdesc;
    std::memset(&dspdesc, 0, sizeof(dspdesc));
    dspdesc.read = &AudioCustomFilter::ReadCallback;
    dspdesc.release = &AudioCustomFilter::ReleaseCallback;
    // The record is allocated apart from the filter because it can outlive it. Once createDSP
    // succeeds it belongs to the unit and ReleaseCallback disposes of it; on failure it is deleted
    // here.
    Record* record = new Record();
    record->filter.store(this);
    dspdesc.userData = record;
    if (VZ_AUDIOKIT_CHECKED(kFilterFile, 134, manager->GetFMODSystem()->createDSP(&dspdesc, &m_DSP)) != audiokit::kOk || m_DSP == nullptr)
    {
        delete record;
        m_DSP = nullptr;
        return;
    }
    // A new unit stays bypassed until a caller clears the flag, so creating one does not yet send
    // sound through the script.
    m_DSP->setBypass(true);
}

audiokit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    if (AudioSource* source = m_PlayingSource)
    {
        // Cleared before Stop, so that a call coming back into this filter meanwhile finds no
        // source to stop again.
        m_PlayingSource = nullptr;
        source->Stop(true);
    }
    Record* record = nullptr;
    if (RecordOf(m_DSP, record) == audiokit::kOk && record != nullptr)
    {
        // Waits for a running read to finish; later reads then see a null filter. The lock must be
        // let go before the release, which hands the record over to be deleted.
        std::lock_guard<std::recursive_mutex> lock(record->lock);
        record->filter.store(nullptr);
    }
    VZ_AUDIOKIT_CHECKED(kFilterFile, 165, m_DSP->release());
    m_DSP = nullptr;
}

audiokit::Result AudioCustomFilter::ReadCallback(audiokit::DSPState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    Record* record = nullptr;
    const audiokit::Result result = RecordOf(state->instance, record);
    if (result != audiokit::kOk || record == nullptr)
        return result;
    // Held across the script call, so that Cleanup on another thread cannot finish and let the
    // filter be destroyed under it.
    std::lock_guard<std::recursive_mutex> lock(record->lock);
    AudioCustomFilter* filter = record->filter.load();
    if (filter == nullptr || !filter->m_OwnerEnabled.load(std::memory_order_acquire))
        return audiokit::kOk;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return audiokit::kOk;
    ScriptingThreadAttachScope attach;
    AudioScriptBuffers& buffers = manager->GetScriptFilterBuffers();
    // The managed array is shared by all filters, so their scripts run one at a time.
    std::lock_guard<std::mutex> filterLock(buffers.filterLock);
    // Samples over all channels: 1024 frames of 2 channels are 2048 floats, or 8192 bytes copied
    // each way.
    const int count = int(length) * inChannels;
    mrt::Array<float>* array = buffers.FilterArray(count);
    if (array == nullptr)
        return audiokit::kOk;
    std::memcpy(array->begin(), in, size_t(count) * sizeof(float));
    MonoBehaviour* owner = filter->m_Owner;
    ScriptingObjectPtr instance = owner->GetInstance();
    ScriptingMethodPtr method = owner->GetMethod(kMethodOnAudioFilterRead);
    if (!instance || method == nullptr)
        return audiokit::kOk;
    int32_t channels = inChannels;
    void* args[] = {array, &channels};
    ScriptingExceptionPtr exception;
    mrt::Invoke(method, instance.Get(), args, 2, &exception);
    if (exception)
    {
        // The block stays as the kit's pass-through left it.
        LogScriptingException(exception, owner->GetInstanceID(), nullptr);
        return audiokit::kOk;
    }
    std::memcpy(out, array->begin(), size_t(count) * sizeof(float));
    return audiokit::kOk;
}

audiokit::Result AudioCustomFilter::ReleaseCallback(audiokit::DSPState* state)
{
    Record* record = nullptr;
    const audiokit::Result result = RecordOf(state->instance, record);
    if (result != audiokit::kOk || record == nullptr)
        return result;
    // The record goes on a background job, never inside the kit's call.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJobDepends(&FreeRecord, record, JobFence());
    else
        FreeRecord(record);
    return audiokit::kOk;
}

audiokit::DSP* GetOrCreateBehaviourFilterDSP(MonoBehaviour& behaviour)
{
    return static_cast<audiokit::DSP*>(behaviour.GetOrCreateAudioFilter());
}

audiokit::DSP* PeekBehaviourFilterDSP(MonoBehaviour& behaviour)
{
    return static_cast<audiokit::DSP*>(behaviour.PeekAudioFilter());
}

// Gives null when the behaviour has no unit, or when the unit no longer has a live filter behind
// it.
AudioCustomFilter* GetBehaviourFilter(MonoBehaviour& behaviour)
{
    audiokit::DSP* dsp = PeekBehaviourFilterDSP(behaviour);
    AudioCustomFilter::Record* record = nullptr;
    if (dsp == nullptr || RecordOf(dsp, record) != audiokit::kOk || record == nullptr)
        return nullptr;
    return record->filter.load();
}

void ReleaseBehaviourFilters(GameObject* gameObject)
{
    ForEachScriptBehaviour(gameObject, [](MonoBehaviour& behaviour) {
        if (AudioCustomFilter* filter = GetBehaviourFilter(behaviour))
            filter->Cleanup();
    });
}

void AudioCustomFilter::SaveBypassAndReleaseAll()
{
    for (AudioCustomFilter* filter : LiveFilters())
    {
        if (filter->m_DSP == nullptr)
            continue;
        bool bypass = false;
        // Read before Cleanup, which releases the unit and its bypass state with it. A filter
        // without a unit keeps the value saved earlier.
        if (filter->m_DSP->getBypass(&bypass) == audiokit::kOk)
            filter->m_SavedBypassState = bypass;
        filter->Cleanup();
    }
}

void AudioCustomFilter::RestoreAllAfterReload()
{
    // Init leaves a new unit bypassed, so the saved state is applied after creation. Filters that
    // had no unit before the reload get one too.
    for (AudioCustomFilter* filter : LiveFilters())
        if (audiokit::DSP* dsp = filter->GetOrCreateDSP())
            VZ_AUDIOKIT_CHECKED(kFilterFile, 190, dsp->setBypass(filter->m_SavedBypassState));
}
