#pragma once
// What the GI debug view draws while a camera renders: the chosen renderer's
// bounds, one GI texture in a corner of the screen and the renderer's
// lightmap UV layout over it. Every operation leaves the device's matrices,
// viewport and wireframe state as it found them; a missing debug shader
// makes it draw nothing. Main thread only.
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"

class Renderer;
class Texture;
struct AABB;
struct RectInt;

// The colours of the drawing.
ColorRGBAf GetGIDebugBoundsColor();
ColorRGBAf GetGIDebugHighlightColor();
ColorRGBAf GetGIDebugScaledBorderColor();
ColorRGBAf GetGIDebugUnscaledBorderColor();

// Types whose texels follow the baked (first) lightmap UV set.
bool IsStaticUV1GITextureType(int32_t type);

// The overlay's inner rectangle (x, y, width, height in pixels) for a
// texture of w x h on a screen of the size at the scale (0 or below: the
// texture's own size); the border is one pixel larger on each side.
void ComputeGITextureOverlayRect(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight, float scale,
                                 int32_t rect[4]);
// The decode vector, the linear conversion and the UV set of a type; the
// decode vector comes in as the lightmap decode values.
void GetGIDebugDecodeSettings(int32_t type, Vector4f& decode, bool& convertToLinear, bool& staticUV1);

void DrawGIBoundsBox(const AABB& bounds);
void DrawGITextureOverlay(Texture* texture, Renderer* renderer, int32_t type, float scale);
void DrawRendererUVLayout(int32_t type, Renderer& renderer, bool highlight);

// Pass handles of the debug materials (the channels Material::SetPass
// gives; -1 when the shader is missing or the pass cannot be set up).
int32_t SetupGITextureUVPass(Texture* texture, int32_t type, const Vector4f& scaleOffset, const Vector4f& decode, float exposure);
int32_t SetupColorPass(const ColorRGBAf& colour);
int32_t SetupUV1sAsPositionsPass(const ColorRGBAf& colour, const Vector4f& scaleOffset, bool staticUV1);
// The three debug materials go (the module's end, and a test's device
// going); the next use makes them again.
void DestroyGIDebugMaterials();

// Both built-in lightmap scale-offsets (static and dynamic).
void SetBuiltinLightmapST(const Vector4f& scaleOffset);
