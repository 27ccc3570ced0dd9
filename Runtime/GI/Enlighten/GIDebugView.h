#pragma once
// The GI output debug view: while a camera renders, one realtime GI texture
// of one system is drawn over the scene beside its renderer's bounds and UV
// layout, optionally cycling through the scene's systems. It draws only
// once a renderer has been chosen; nothing in the player chooses one.
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

class Camera;
class Object;
class Texture2D;
struct GIDebugViewState;

struct GIDebugCandidate
{
    Object* object = nullptr;
    // The system's input system hash.
    Hash128 systemId;
};

// The texture's request hash: the system and type, and for the albedo and
// emissive types the albedo updates, for the solved types the atlas uploads.
Hash128 ComputeGITextureRequestHash(const Hash128& systemId, int32_t type);
// A new runtime texture of the system and type (null when its data is missing).
Texture2D* CreateGIDebugTexture(const Hash128& systemId, int32_t type);

void DrawGIDebugView(GIDebugViewState& state);
void CycleGIDebugView(GIDebugViewState& state, int32_t step);
void RefreshGIDebugTexture(GIDebugViewState& state);
void CollectGIDebugCandidates(dynamic_array<GIDebugCandidate>& out);

// The camera's scene-drawn callback: the view when its state exists.
void DrawGIDebugViewForCamera(Camera& camera);
