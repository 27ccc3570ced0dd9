/*
 * Builds audio kit units that run an effect definition's functions. Create copies a definition
 * into a wrapper whose kit description points at the Forward functions; CreateDSP then gives each
 * unit made here an instance record and hands it to the kit as user data. In a callback, a Forward
 * function fetches that record, reaches the definition through its wrapper and passes the effect
 * state on. The handle and each such unit hold one reference to the wrapper, so units outlive a
 * released handle.
 */
#include "Modules/Audio/AudioEffectPlugin.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    AudioState g_AudioState = {};
    // Borrowed, not owned. CreateDSP reads it once per unit, so a later change does not reach
    // units that already exist.
    AudioSpatializerData* g_SharedListenerData = nullptr;

    constexpr uint32_t kEffectStateSize = 80;
    constexpr uint32_t kHostApiVersion = 0x10402;

    // One unit's state; the record handed to the definition comes first.
    struct EffectInstance
    {
        AudioEffectState state;
        EffectPluginDescription* wrapper;
        audiokit::DSP* dsp;
        // True only when the create forwarder allocated spatializerData; a pointer to the shared
        // listener data must not be freed with the unit.
        bool ownsSpatializerData;
    };

    void AddReference(EffectPluginDescription* w) { ++w->references; }

    void DropReference(EffectPluginDescription* w)
    {
        if (--w->references > 0)
            return;
        w->~EffectPluginDescription();
        FreeWithLabel(w, kMemAudio);
    }

    // Null means the kit state has no record, as happens once ForwardRelease has cleared the user
    // data; each forwarder then answers an invalid handle. The cast holds because CreateDSP stores
    // an EffectInstance there.
    EffectInstance* InstanceOf(audiokit::DSPState* kitState)
    {
        void* userData = nullptr;
        if (!kitState || !kitState->instance || kitState->instance->getUserData(&userData) != audiokit::kOk)
            return nullptr;
        return static_cast<EffectInstance*>(userData);
    }

    // Runs on the mixer thread while the main thread updates the shared
    // state every frame: each field is read whole, atomically (the record's
    // layout is the plug-in interface's, so its fields stay plain).
    void Refresh(AudioEffectState& s)
    {
        const AudioState& a = g_AudioState;
        const uint32_t flags = __atomic_load_n(&a.flags, __ATOMIC_RELAXED);
        // Only the playing and paused bits come from the global flags. The unit's other bits, such
        // as the side chain target bit set in CreateDSP, must survive each refresh.
        s.flags = (s.flags & ~uint32_t(kAudioEffectStatePlaying | kAudioEffectStatePaused)) | (flags & (kAudioEffectStatePlaying | kAudioEffectStatePaused));
        s.currentDSPTick = __atomic_load_n(&a.dspTick, __ATOMIC_RELAXED);
        s.sampleRate = __atomic_load_n(&a.sampleRate, __ATOMIC_RELAXED);
        s.dspBufferSize = __atomic_load_n(&a.dspBufferLength, __ATOMIC_RELAXED);
    }

    // A definition's non-zero answer reaches the kit as "unsupported".
    audiokit::Result Answer(int result) { return result == 0 ? audiokit::kOk : audiokit::kErrUnsupported; }

    const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    audiokit::Result ForwardCreate(audiokit::DSPState* kitState)
    {
        EffectInstance* e = InstanceOf(kitState);
        if (!e)
            return audiokit::kErrInvalidHandle;
        Refresh(e->state);
        const AudioEffectDefinition& d = e->wrapper->definition;
        // A spatializer gets its own data before the definition's create runs, so that function
        // already finds both matrices set to identity.
        if (d.flags & kAudioEffectIsSpatializer)
        {
            void* memory = AllocateWithLabel(sizeof(AudioSpatializerData), kMemAudio, alignof(AudioSpatializerData));
            auto* data = new (memory) AudioSpatializerData();
            std::memcpy(data->listenerMatrix, kIdentity, sizeof(kIdentity));
            std::memcpy(data->sourceMatrix, kIdentity, sizeof(kIdentity));
            e->state.spatializerData = data;
            e->ownsSpatializerData = true;
        }
        return d.create ? Answer(d.create(&e->state)) : audiokit::kOk;
    }

    audiokit::Result ForwardRelease(audiokit::DSPState* kitState)
    {
        EffectInstance* e = InstanceOf(kitState);
        if (!e)
            return audiokit::kErrInvalidHandle;
        // Cleared first, so a later callback with this kit state finds no record instead of freed
        // memory.
        kitState->instance->setUserData(nullptr);
        const AudioEffectDefinition& d = e->wrapper->definition;
        // The definition's release runs before the frees, because it may still use the state and
        // its spatializer data. The wrapper's reference is dropped after it too, since d refers
        // into the wrapper.
        const int result = d.release ? d.release(&e->state) : 0;
        if (e->ownsSpatializerData)
            FreeWithLabel(e->state.spatializerData, kMemAudio);
        DropReference(e->wrapper);
        FreeWithLabel(e, kMemAudio);
        return Answer(result);
    }

    audiokit::Result ForwardReset(audiokit::DSPState* kitState)
    {
        EffectInstance* e = InstanceOf(kitState);
        if (!e)
            return audiokit::kErrInvalidHandle;
        const AudioEffectDefinition& d = e->wrapper->definition;
        return d.reset ? Answer(d.reset(&e->state)) : audiokit::kOk;
    }

    audiokit::Result ForwardSetPosition(audiokit::DSPState* kitState, unsigned position)
    {
        EffectInstance* e = InstanceOf(kitState);
        if (!e)
            return audiokit::kErrInvalidHandle;
        const AudioEffectDefinition& d = e->wrapper->definition;
        return d.setPosition ? Answer(d.setPosition(&e->state, position)) : audiokit::kOk;
    }

    audiokit::Result ForwardSetParameter(audiokit::DSPState* kitState, int index, float value)
    {
        EffectInstance* e = InstanceOf(kitState);
        if (!e)
            return audiokit::kErrInvalidHandle;
        const AudioEffectDefinition& d = e->wrapper->definition;
        return d.setFloatParameter ? Answer(d.setFloatParameter(&e->state, index, value)) : audiokit::kOk;
    }

    // Without a getter the answer is still ok, and value and valueText stay as the kit passed
    // them.
    audiokit::Result ForwardGetParameter(audiokit::DSPState* kitState, int index, float* value, char* valueText)
    {
        EffectInstance* e = InstanceOf(kitState);
        if (!e)
            return audiokit::kErrInvalidHandle;
        const AudioEffectDefinition& d = e->wrapper->definition;
        return d.getFloatParameter ? Answer(d.getFloatParameter(&e->state, index, value, valueText)) : audiokit::kOk;
    }

    audiokit::Result ForwardProcess(audiokit::DSPState* kitState, float* in, float* out, unsigned frames, int inChannels, int outChannels)
    {
        EffectInstance* e = InstanceOf(kitState);
        if (!e)
            return audiokit::kErrInvalidHandle;
        AudioEffectState& s = e->state;
        Refresh(s);
        const AudioEffectDefinition& d = e->wrapper->definition;
        const bool sideChain = (d.flags & kAudioEffectIsSideChainTarget) && s.sideChainBuffer;
        const size_t sideChainFloats = size_t(frames) * size_t(inChannels);
        // After a skipped block the side chain holds stale samples: cleared
        // before the call; otherwise after it, ready for the next block.
        const bool skipped = s.currentDSPTick - s.previousDSPTick > frames;
        // With 1024 frames and a previous tick of 4096, a current tick of 5120 is the next block,
        // since 1024 is not above 1024. At 6144 the difference is 2048, so a block was skipped and
        // the old samples are cleared before the call.
        if (sideChain && skipped)
            std::fill(s.sideChainBuffer, s.sideChainBuffer + sideChainFloats, 0.0f);
        const int result = d.process ? d.process(&s, in, out, frames, inChannels, outChannels) : 0;
        if (sideChain && !skipped)
            std::fill(s.sideChainBuffer, s.sideChainBuffer + sideChainFloats, 0.0f);
        // Moved on only after the call, so the definition still sees the previous block's tick
        // beside the current one.
        s.previousDSPTick = s.currentDSPTick;
        return Answer(result);
    }

    // At most size - 1 bytes and the terminator (a copy that compilers can
    // see is bounded, unlike strncpy's).
    void CopyText(char* to, size_t size, const char* from)
    {
        if (size == 0)
            return;
        // The scan stops at size - 1, so an unterminated source is read no further: for size 16
        // and a 20-character text, 15 characters are copied and to[15] gets the terminator. A null
        // source gives an empty text.
        const size_t length = from ? strnlen(from, size - 1) : 0;
        if (length != 0)
            std::memcpy(to, from, length);
        to[length] = 0;
    }
}

AudioState& GetAudioState()
{
    return g_AudioState;
}

void SetSharedSpatializerListenerData(AudioSpatializerData* data)
{
    g_SharedListenerData = data;
}

// The definition and its parameter array are copied and need not outlive this call. The
// description pointers inside the copied parameters still refer to the caller's texts; only the
// kit's parameters point into the wrapper's own text pool.
EffectPluginHandle* EffectPluginHandle::Create(const AudioEffectDefinition& definition)
{
    void* memory = AllocateWithLabel(sizeof(EffectPluginDescription), kMemAudio, alignof(EffectPluginDescription));
    auto* w = new (memory) EffectPluginDescription();
    std::memset(&w->kitDescription, 0, sizeof(w->kitDescription));
    w->definition = definition;
    // The definition's name may fill all 32 bytes without a terminator, so the last byte is forced
    // to zero before a text function reads it.
    char name[32];
    std::memcpy(name, definition.name, sizeof(name));
    name[31] = 0;
    CopyText(w->kitDescription.name, sizeof(w->kitDescription.name), name);
    CopyText(w->definition.name, sizeof(w->definition.name), name);

    // A null parameter array counts as no parameters, whatever numParameters says.
    const uint32_t count = definition.parameters ? definition.numParameters : 0;
    if (count)
        w->parameters.assign(definition.parameters, definition.parameters + count);
    w->kitParameters.resize_initialized(count, audiokit::DSPParameterDesc{});
    for (uint32_t i = 0; i < count; ++i)
    {
        const AudioEffectParameterDefinition& p = definition.parameters[i];
        audiokit::DSPParameterDesc& k = w->kitParameters[i];
        k.defaultValue = p.defaultValue;
        k.min = p.min;
        k.max = p.max;
        char text[16];
        std::memcpy(text, p.name, sizeof(text));
        text[15] = 0;
        CopyText(k.name, sizeof(k.name), text);
        std::memcpy(text, p.unit, sizeof(text));
        text[15] = 0;
        CopyText(k.label, sizeof(k.label), text);
        const char* description = p.description ? p.description : "";
        // The terminator is pushed too. Descriptions "Gain" and "" fill the pool with 6 bytes, the
        // first text at offset 0 and the second at offset 5, which is how the loop below finds
        // them again.
        for (const char* c = description;; ++c)
        {
            w->descriptionTexts.push_back(*c);
            if (*c == 0)
                break;
        }
    }
    // The texts' places are known once the pool stops growing.
    const char* text = w->descriptionTexts.data();
    for (uint32_t i = 0; i < count; ++i)
    {
        w->kitParameters[i].description = text;
        text += std::strlen(text) + 1;
    }
    w->definition.numParameters = count;
    w->definition.parameters = count ? w->parameters.data() : nullptr;

    audiokit::DSPDescription& k = w->kitDescription;
    k.channels = int(definition.channels);
    k.create = &ForwardCreate;
    k.release = &ForwardRelease;
    k.reset = &ForwardReset;
    k.read = &ForwardProcess;
    k.setPosition = &ForwardSetPosition;
    k.setParameter = &ForwardSetParameter;
    k.getParameter = &ForwardGetParameter;
    k.numParameters = int(count);
    k.parameters = count ? w->kitParameters.data() : nullptr;

    void* handleMemory = AllocateWithLabel(sizeof(EffectPluginHandle), kMemAudio, alignof(EffectPluginHandle));
    auto* handle = new (handleMemory) EffectPluginHandle();
    handle->m_Wrapper = w;
    // The wrapper starts at zero references; this one belongs to the handle and is dropped in
    // Release.
    AddReference(w);
    return handle;
}

// The handle destroys itself here, so its pointer is dead afterwards. The wrapper stays while
// units made from it still hold references.
void EffectPluginHandle::Release()
{
    DropReference(m_Wrapper);
    this->~EffectPluginHandle();
    FreeWithLabel(this, kMemAudio);
}

audiokit::DSP* EffectPluginHandle::CreateDSP(audiokit::System* system, void* userData, float* sideChainBuffer, void* ambisonicData,
                                             AudioSpatializerData** spatializerData)
{
    audiokit::DSP* dsp = nullptr;
    // With a kit plugin handle the kit makes the unit itself: the remaining arguments are ignored
    // and spatializerData is not written.
    if (m_KitPluginHandle != 0)
        return system->createDSPByPlugin(m_KitPluginHandle, &dsp) == audiokit::kOk ? dsp : nullptr;

    void* memory = AllocateWithLabel(sizeof(EffectInstance), kMemAudio, alignof(EffectInstance));
    auto* e = new (memory) EffectInstance();
    e->state.structSize = kEffectStateSize;
    e->state.effectData = userData;
    e->state.sideChainBuffer = sideChainBuffer;
    e->state.ambisonicData = ambisonicData;
    e->state.internal = &g_AudioState;
    e->state.hostApiVersion = kHostApiVersion;
    if (m_Wrapper->definition.flags & kAudioEffectIsSideChainTarget)
        e->state.flags |= kAudioEffectStateSideChainTarget;
    e->wrapper = m_Wrapper;
    AddReference(m_Wrapper);
    // The description is shared by the wrapper's units, so this pointer is right only for the
    // createDSP call that follows; two creations from one wrapper must not overlap.
    m_Wrapper->kitDescription.userData = e;

    if (system->createDSP(&m_Wrapper->kitDescription, &dsp) != audiokit::kOk || !dsp)
    {
        // The create forwarder may have made spatializer data already.
        if (e->ownsSpatializerData)
            FreeWithLabel(e->state.spatializerData, kMemAudio);
        DropReference(m_Wrapper);
        FreeWithLabel(e, kMemAudio);
        return nullptr;
    }
    e->dsp = dsp;
    // The unit's own data wins over the shared listener data; with neither, the caller's pointer
    // is left untouched.
    if (spatializerData)
    {
        if (e->state.spatializerData)
            *spatializerData = e->state.spatializerData;
        else if (m_Wrapper->definition.flags & kAudioEffectUsesSharedListenerData)
            *spatializerData = g_SharedListenerData;
    }
    // Filled in after the kit's create call. ownsSpatializerData stays false, so releasing the
    // unit leaves the shared data alone.
    if (!e->state.spatializerData && (m_Wrapper->definition.flags & kAudioEffectUsesSharedListenerData))
        e->state.spatializerData = g_SharedListenerData;
    return dsp;
}
