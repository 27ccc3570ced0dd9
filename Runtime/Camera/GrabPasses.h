#pragma once

// Grab passes: a pass that draws nothing and copies what has been rendered
// so far into a temporary render texture, bound for the following passes
// under its texture name ("_GrabTexture" when it names none). An unnamed
// grab copies at every apply; a named one copies once per frame and every
// grab pass of that name shares the texture. The render loop may prepare
// the textures of a queue's grab passes in a grab map before drawing it.

#include <cstdint>
#include <map>

#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Camera;
class RenderTexture;
class ShaderKitPass;
struct GlobalShaderState;
struct RenderSurfaceBase;

enum GrabTextureEntryFlags : uint32_t
{
    kGrabEntryUnnamed = 1u << 0,
    kGrabEntryCopied = 1u << 1,
};

struct GrabTextureEntry
{
    ShaderPropertySheet sheet{kMemShader};
    RenderSurfaceBase* surface = nullptr;
    RenderTexture* texture = nullptr;
    RectInt rect;
    uint32_t flags = 0;
};

// A render loop's grab map: name id to entry.
struct GrabPassTextureMap
{
    std::map<int32_t, GrabTextureEntry> entries;
};

// The name a pass grabs into: its own, else "_GrabTexture".
int32_t GetGrabTextureName(const ShaderKitPass& pass);

// Takes the grab texture of a name (unnamed: a new one each time; named: the
// frame's one, already grabbed reported and nothing copied) and, with
// copyNow, copies the active target into it. Null when none can be made.
RenderTexture* GrabIntoRenderTexture(Camera* camera, int32_t name, bool unnamed, bool copyNow, bool& alreadyGrabbed);

// An on-the-spot grab for the camera that is rendering: binds the texture in
// the context's sheet. Nothing without a camera.
void ApplyGrabPass(int32_t passGrabName, GlobalShaderState& context);
// 1 when the map holds the pass's texture afterwards, 0 when none could be made.
int32_t PrepareGrabTextures(GrabPassTextureMap& map, const ShaderKitPass& pass, Camera& camera);
void ApplyGrabPassFromMap(int32_t passGrabName, GlobalShaderState& context, GrabPassTextureMap& map);

// The unnamed texture and the frame's named ones back to the pool (the end
// of a camera's rendering), or forgotten without releasing (after the pool
// itself was emptied).
void ReleaseGrabTextures();
void ForgetGrabTextures();

// The shader runtime's grab branch, set and cleared at engine start and stop.
void InstallGrabPasses();
void RemoveGrabPasses();
