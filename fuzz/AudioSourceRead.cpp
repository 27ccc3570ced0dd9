// Reads arbitrary bytes as a stored audio source (the first byte picks: bit 0
// the type tree, bit 1 the other byte order) on a game object of its own,
// then runs what loading and the first spatial update read of it: the
// consistency check, the clamped settings and the four custom curves walked
// at distances inside and beyond the range. Damaged values are clamped or
// refused, never trusted into a curve's index or a division.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
volatile float s_Sink = 0.0f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    GameObject* owner = CreateGameObjectWithComponents("Speaker", "Transform", "AudioSource", nullptr);
    AudioSource* source = owner->QueryComponent<AudioSource>();
    ReadStoredObject(*source, data, size);
    // The stored game object is not this one's owner.
    source->SetGameObject(owner);
    source->CheckConsistency();
    float sink = source->GetSpatialBlend() + float(source->GetPriority());
    const float maxDistance = source->GetMaxDistance();
    for (float distance : {0.0f, 1.0f, 0.5f * maxDistance, maxDistance, 2.0f * maxDistance + 1.0f})
        sink += source->ComputeRolloffAttenuation(distance);
    for (int which = 0; which < 4; ++which)
    {
        const AnimationCurve& curve = source->GetCustomCurve(which);
        if (curve.GetKeyCount() > 0)
            sink += curve.Evaluate(0.5f);
    }
    s_Sink = s_Sink + (std::isfinite(sink) ? 0.0f : 1.0f);
    DestroyObjectHighLevel(owner, true);
    return 0;
}
