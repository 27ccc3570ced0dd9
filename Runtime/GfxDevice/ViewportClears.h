#pragma once

// Clears confined to the device's current viewport. A device clear always
// clears the whole render target, so a viewport smaller than the target is
// cleared inside a scissor rectangle, or, on devices that cannot scissor a
// clear, by drawing a quad with the built-in clear shader.

#include <cstdint>

#include "Runtime/Math/Color.h"

class GfxDevice;
struct GlobalShaderState;

// Clear flags: bit 0 colour, bit 1 depth, bit 2 stencil (7 all). Depth 1 is
// the far plane.
void ClearRenderTargetsInViewport(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil,
                                  GlobalShaderState& passContext);
// The viewport starts at (0, 0) and spans the active target at the device's
// current mip level.
bool ViewportCoversRenderTarget(GfxDevice& device);
// Pass (flags & 7) of "Internal-Clear.shader" over the viewport; nothing
// when the shader is missing or has not exactly eight passes.
void ClearViewportWithQuad(uint32_t clearFlags, const ColorRGBAf& color, GlobalShaderState& passContext);
// Destroys the clear material kept between clears; for a program that stops
// the engine without the clean-up of every object.
void ReleaseViewportClearMaterial();
