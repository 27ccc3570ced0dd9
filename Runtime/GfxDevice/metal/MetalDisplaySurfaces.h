#pragma once

// The render surfaces of the shell's displays on Metal: surfaces around the
// shell's textures, their reset and release, and the present of a display's
// rendering into its drawable. The shell reaches them through its surface
// bridge; all on the device's thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
    class Texture;
}
class GfxDeviceMetal;
struct RenderSurfaceBase;

// Fills the surface (made when null) around the texture, which it retains.
RenderSurfaceBase* FillMetalDisplaySurface(GfxDeviceMetal& device, RenderSurfaceBase* surface, bool isColor, mtl::Texture* texture,
                                           int32_t width, int32_t height, int32_t samples);
// Colour: the resolve texture and the display surface of the lazy drawable;
// depth: the stencil texture.
void SetMetalDisplaySurfaceExtras(GfxDeviceMetal& device, RenderSurfaceBase* surface, mtl::Texture* second, void* displaySurface);
// The surface without its textures, holding the description; a placeholder
// surface of the description when none is given.
RenderSurfaceBase* ResetMetalDisplaySurface(GfxDeviceMetal& device, RenderSurfaceBase* surface, bool isColor, int32_t width,
                                            int32_t height, int32_t samples);
void DestroyMetalDisplaySurface(GfxDeviceMetal& device, RenderSurfaceBase* surface);
// Targets the display's surfaces (contents not needed) and takes the texture
// the screen's rendering goes into: the drawable when the surface still waits
// for one. Returns that texture, or null.
mtl::Texture* PresentMetalDisplaySurfaces(GfxDeviceMetal& device, RenderSurfaceBase* rendered, RenderSurfaceBase* color,
                                          RenderSurfaceBase* depth, TextureID screenTexture);
