/*
 * Feeds the game object's transform to the audio kit as the listener. Joining the manager links
 * the node, attaches the object's script filters and sends a first set of attributes; from then on
 * Update or FixedUpdate, chosen by the velocity mode, calls DoUpdate. DoUpdate derives the
 * velocity from the position kept by the previous call, so that position and the rate of calls
 * belong together. Work that needs the manager or its channel groups is skipped while those are
 * absent.
 */
#include "Modules/Audio/Public/AudioListener.h"

#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(AudioListener, &AudioBehaviour::s_TypeRecord, "AudioListener", "", 81, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

namespace
{
    const char* const kListenerFile = "./Modules/Audio/Public/AudioListener";

    AudioManager& GetAudioManager() { return *GetAudioManagerPtr(); }

    // Scales a direction to length 1: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). At or
    // below 1e-5 the zero vector comes back, since dividing by such a length would give huge or
    // infinite values.
    audiokit::Vector Unit(const Vector3f& v)
    {
        const float length = Magnitude(v);
        if (length > 1e-5f)
            return {v.x / length, v.y / length, v.z / length};
        return {0.0f, 0.0f, 0.0f};
    }

    // A component that joins the object may be a script with a filter of its own, so the filters
    // are attached anew.
    void HandleListenerDidAddComponent(void* receiver, int, MessageData&)
    {
        static_cast<AudioListener*>(receiver)->ApplyFilters();
    }
}

AudioListener::AudioListener(MemLabelId label)
    : AudioBehaviour(label), m_LastPosition(0.0f, 0.0f, 0.0f), m_Velocity(0.0f, 0.0f, 0.0f), m_Node(this)
{
    for (int i = 0; i < 16; ++i)
        m_WorldToLocal[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

AudioListener::~AudioListener() = default;

void AudioListener::Reset()
{
    Super::Reset();
    m_ExtensionProperties.Free();
}

void AudioListener::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // The start position is taken before DoUpdate measures movement, so the first velocity is
    // zero. Without it, a listener last seen at the origin and enabled at x = 100 would report
    // 5000 units per second at an inverse delta time of 50.
    if (Transform* transform = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr)
        m_LastPosition = transform->GetPosition();
    manager->AddAudioListener(m_Node);
    ApplyFilters();
    DoUpdate();
}

void AudioListener::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

void AudioListener::Update()
{
    // Zero means undecided: the mode is resolved on the first update and then kept. Update and
    // FixedUpdate test for different modes, so at most one of them drives DoUpdate and no step is
    // measured twice.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ResolveVelocityUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == AudioSource::kVelocityDynamic)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ResolveVelocityUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == AudioSource::kVelocityFixed)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
    for (int i = 0; i < 16; ++i)
        m_WorldToLocal[i] = worldToLocal.GetPtr()[i];
    // Distance since the last call times the inverse step: 0.5 units at 50 steps per second gives
    // 25. m_LastPosition has to be replaced after this line, or the difference would be zero.
    m_Velocity = (position - m_LastPosition) * InverseDeltaTime();
    const audiokit::Vector forward = Unit(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const audiokit::Vector up = Unit(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    const audiokit::Vector kitPosition = {position.x, position.y, position.z};
    const audiokit::Vector kitVelocity = {m_Velocity.x, m_Velocity.y, m_Velocity.z};
    manager->SetListenerAttributes(kitPosition, kitVelocity, up, forward, m_WorldToLocal);
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    ForEachScriptBehaviour(GetGameObjectPtr(), [&](MonoBehaviour& behaviour) {
        audiokit::DSP* dsp = GetOrCreateBehaviourFilterDSP(behaviour);
        AudioCustomFilter* filter = dsp != nullptr ? GetBehaviourFilter(behaviour) : nullptr;
        if (filter == nullptr)
            return;
        // A filter that already plays for a source stays there. The return leaves the lambda for
        // this one behaviour; the scripts after it are still handled.
        if (filter->m_PlayingSource != nullptr)
        {
            WarningStringWithInstanceID("GameObject has both an AudioSource and an AudioListener attached. While built-in filters like "
                                        "lowpass are instantiated separately, the custom script DSP filter components may only be used by "
                                        "either the AudioSource or AudioListener at a time. In this case it was attached to the "
                                        "AudioSource firstly, so it remains connected to that.",
                                        GetInstanceID());
            return;
        }
        filter->m_Listener = this;
        // The unit leaves its present place before it joins the group, because ApplyFilters runs
        // again when components are added. FX_UseVolume is nested in this group, so the sounds of
        // both FX groups pass through the filter.
        VZ_AUDIOKIT_CHECKED(kListenerFile, 160, dsp->remove());
        VZ_AUDIOKIT_CHECKED(kListenerFile, 161, GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0));
    });
}

void AudioListener::CleanupFilters()
{
    ReleaseBehaviourFilters(GetGameObjectPtr());
}

void AudioListener::SetVolume(float volume)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(volume);
}

void AudioListener::PostInitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(AudioListener::GetTypeStatic(), kMsgOnDidAddComponent, HandleListenerDidAddComponent, nullptr);
}

void RegisterAudioListenerType()
{
    RegisterTypeWithModule(AudioListener::s_TypeRecord, "Audio", ProduceHelper<AudioListener>, nullptr, AudioListener::PostInitializeClass);
}
