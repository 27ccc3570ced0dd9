#pragma once

// The legacy deferred lighting loop: a base pass writes normals and specular
// power, the lights are accumulated into a light buffer and a final pass
// draws every object again reading it. Objects without a base pass go back
// to the caller for the forward loop.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

struct RenderNode;

// The light buffer's neutral value: nothing added in HDR, a factor of 1 in
// the encoded LDR buffer.
ColorRGBAf LightBufferClearColor(bool hdr);
// What the final pass reads without any light buffer.
const char* LightBufferFallbackTextureName(bool hdr);
// The legacy material's light pass: 1 in HDR, 0 in LDR.
int32_t PrePassLightPassIndex(bool hdr);
// The placeholder light buffer drawn when no light made one.
inline constexpr int32_t kFakeLightBufferSize = 16;

// The base pass's forward list: in index order, the objects without a
// base-pass subshader; receivers inside the shadow distance grow the bounds
// and set the flag.
void CollectPrePassForwardObjects(const dynamic_array<RenderObjectData>& objects, const RenderNode* nodes,
                                  const Vector4f& viewAxis, float shadowDistance,
                                  dynamic_array<RenderObjectData>& forwardObjects, bool& forwardReceiverFlag,
                                  MinMaxAABB& receiverBounds);

// On OpenGL ES 2 the separately drawn depth texture is the first output.
bool PrePassRendersSeparateDepth(int32_t renderer);
