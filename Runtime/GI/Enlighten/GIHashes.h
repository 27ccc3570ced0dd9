#pragma once
// What decides that the realtime GI's inputs changed: 128-bit hash chains
// over the scene's ambient settings, the skybox material, materials and
// lights, and the selection of the lights whose light bounces. A chain is a
// running pair of 64-bit words that every SpookyHash call takes as its seed
// and replaces with its result. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

class Light;
class LightSharedData;
class Material;
class Matrix4x4f;

// One call over the bytes, seeded with the running value.
void ChainHashBytes(Hash128& running, const void* bytes, size_t length);
template<class T>
inline void ChainHashValue(Hash128& running, const T& value)
{
    ChainHashBytes(running, &value, sizeof(T));
}

// A float as it enters a hash: truncate(v * 1000 + 0.5).
int32_t RoundForGIHash(float value);
// The elements in memory order as rounded values, in one call from (0, 0).
Hash128 HashMatrixRounded(const Matrix4x4f& matrix);
Hash128 HashVector3Rounded(const float vector[3]);
// From the seed: the 16 bytes of a, then the 16 bytes of b.
Hash128 ChainHash128Pair(const Hash128& seed, const Hash128& a, const Hash128& b);

// The render settings' ambient environment (the active scene's).
Hash128 ComputeEnvironmentHash();
Hash128 ComputeSkyboxHash(Material* material);
// Independent of the order of the saved properties; textures enter only
// through their sampling settings. (0, 0) for null.
Hash128 ComputeMaterialHash(Material* material);
Hash128 ComputeLightHash(const LightSharedData& light);

// Appends the light manager's lights that bounce in realtime GI: scene
// objects, enabled, on an active game object, of positive intensity and
// realtime bake type. Returns the number appended.
size_t CollectRealtimeGILights(dynamic_array<Light*>& out);

// Tells a registered GI output listener that the output changed; nothing
// registers one in this program.
class IGIOutputListener
{
public:
    virtual ~IGIOutputListener() {}
    virtual void OnGIOutputChanged() = 0;
};
void SetGIOutputListener(IGIOutputListener* listener);
void NotifyGIOutputChanged();
