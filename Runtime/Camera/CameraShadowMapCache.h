#pragma once

// The shadow maps one camera render made, by light, so that later passes of
// the same render reuse a light's map and its matrices. Owned by the camera;
// cleared at the end of each render. A cache that holds maps is known to the
// device's render context, which clears it if the device goes first (a render
// that never finished), so no map outlives the pool it came from.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/RenderContextHolders.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;

struct CachedShadowMap
{
    int32_t lightInstanceID = 0;
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4];
    float splitDistances[4] = {};
    int32_t cascadeCount = 0;
    Vector4f splitSpheres[4];
    int32_t shadowType = 0;
};

struct CameraShadowMapCache
{
    typedef void (*ReleaseFunction)(RenderTexture* texture);

    static CameraShadowMapCache* Create();
    static void Destroy(CameraShadowMapCache* cache);

    // Every map, kept ones too, goes back to the temporary pool (through
    // `release` when given), then the entries go.
    void Clear(ReleaseFunction release = nullptr);
    // A map this render still reads (a stereo camera's second eye) without
    // an entry of its own.
    void KeepUntilClear(RenderTexture* map);
    const CachedShadowMap* Find(int32_t lightInstanceID) const;
    // A light already present keeps its first entry.
    void Insert(const CachedShadowMap& data, int32_t lightInstanceID);
    size_t Size() const { return entries.size(); }

    std::map<int32_t, CachedShadowMap> entries;
    std::vector<RenderTexture*> keptMaps;
    // The device ends first: the maps go back to its pool.
    void OnRenderContextEnd();

    // The device's list that knows this cache while it holds maps.
    using Holders = RenderContextHolders<CameraShadowMapCache, RenderContextEndOrder::kHolders>;
    Holders* heldIn = nullptr;

private:
    void NoteHolding();
    void ForgetHolding();
};
