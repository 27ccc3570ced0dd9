#pragma once

// The order of the deferred loops' opaque lists and the draw-state key that
// decides, between two consecutive draws, whether a pass must be set up again
// (the answer names the reason). Objects of one static batch stay together,
// then objects that can share a mesh, grouped by lightmap and material, and
// nearer first when front-to-back sorting is on.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

class Shader;
class SharedMaterialData;
class ShaderKitPass;
struct RenderNode;

// Baked and realtime lightmap indices as one word.
uint32_t RenderNodeLightmapWord(const RenderNode& node);

// a before b.
bool CompareDeferredOrder(bool frontToBack, const RenderNode* nodes, const RenderObjectData& a, const RenderObjectData& b);
// The legacy path orders its list as the deferred one does.
bool ComparePrePassOrder(bool frontToBack, const RenderNode* nodes, const RenderObjectData& a, const RenderObjectData& b);

// Sorts [first, last) in place with CompareDeferredOrder; records move by
// value. The order of equal records is unspecified.
void SortRenderObjects(RenderObjectData* first, RenderObjectData* last, bool frontToBack, const RenderNode* nodes);

// The job form: data is a SortRenderObjectsJobData in the job-temporary
// label, freed by the job.
struct SortRenderObjectsJobData
{
    RenderObjectData* first;
    RenderObjectData* last;
    int32_t count;
    bool frontToBack;
    const RenderNode* nodes;
};
void SortRenderObjectsJob(SortRenderObjectsJobData* data);

// Flags word of a state key.
enum StateKeyFlags : uint32_t
{
    kStateKeySubShaderMask = 0x7FFFu,
    kStateKeyOddNegativeScale = 1u << 15,
    kStateKeyLODFade = 1u << 16,
};

struct StateKey
{
    const SharedMaterialData* material = nullptr;
    // Carried for the pass set-up, never compared.
    const Shader* shader = nullptr;
    const ShaderKitPass* pass = nullptr;
    uint32_t flags = 0;
    uint32_t lightmap = 0;
    int32_t stencilRef = 0;
};

// Reasons a key differs from the last one.
enum StateKeyChange : int32_t
{
    kStateKeySame = 0,
    kStateKeyOther = 1,
    kStateKeyMaterial = 3,
    kStateKeyPass = 4,
    kStateKeyScaleSign = 5,
    kStateKeyFlag17 = 6,
    kStateKeyStencilLayer = 8,
    kStateKeyLightmap = 14,
};

int32_t CompareStateKey(const StateKey& key, const StateKey& last);
int32_t CompareStateKeyWithStencil(const StateKey& key, const StateKey& last);
