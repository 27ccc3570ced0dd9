#pragma once

// The ears of the scene: once per update the listener hands the audio kit
// its game object's position, velocity and orientation; sources read its
// matrix for their spatial values.

#include "Modules/Audio/AudioListNode.h"
#include "Modules/Audio/Public/AudioSource.h"

class AudioListener : public AudioBehaviour
{
    DECLARE_RUNTIME_TYPE(AudioListener, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioListener(MemLabelId label);
    ~AudioListener() override;

    void Reset() override;
    void Update() override;
    void FixedUpdate() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // Position, velocity and orientation to the kit, through the manager.
    void DoUpdate();
    // Script filters on the object move into the manager's group that
    // ignores the listener volume.
    void ApplyFilters();
    void CleanupFilters();
    // The listener volume (the manager's two groups that use it).
    static void SetVolume(float volume);

    const Vector3f& GetPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const float* GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    AudioExtensionProperties& GetExtensionProperties() { return m_ExtensionProperties; }

    static void PostInitializeClass();

protected:
    void RegisterWithManagers() override { AddToManager(); }
    void UnregisterFromManagers() override { RemoveFromManager(); }

private:
    void AddToManager();
    void RemoveFromManager();

    Vector3f m_LastPosition;
    Vector3f m_Velocity;
    int m_VelocityUpdateMode = 0;
    float m_WorldToLocal[16];
    AudioListNode<AudioListener> m_Node;
    AudioExtensionProperties m_ExtensionProperties;
};

void RegisterAudioListenerType();
