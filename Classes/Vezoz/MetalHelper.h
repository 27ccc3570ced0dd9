#pragma once

// The Metal rendering surface of a display: the view's Metal layer, two
// placeholder textures standing in for the layer's drawable until the engine
// first renders to the display in a frame, an off-screen target when the
// engine renders at another size, the multisample colour, depth and stencil
// textures, and the engine's render surfaces over them. Present lets the
// engine copy the off-screen target into the drawable and presents it: the
// main display on the engine's frame command buffer, the others on a command
// buffer of their own committed at frame end.

#include <cstdint>

#include "Classes/Vezoz/DisplayManager.h"

// The Metal share of graphics start: multisampling allowed, and the texture
// descriptor class looked up in the framework bundle of the API choice.
void InitRenderingMTL();
// Called once while the Metal device is made: the heap descriptor gets
// setters that do nothing for the properties its class lacks.
void IosShellPatchMetalHeapDescriptor();

uint32_t ColorFormatMTL(const VezozDisplaySurfaceMTL* surface);

void CreateSystemSurfaceMTL(VezozDisplaySurfaceMTL* surface);
inline void DestroySystemSurfaceMTL(VezozDisplaySurfaceMTL*) {}
void CreateTargetSurfaceMTL(VezozDisplaySurfaceMTL* surface);
void DestroyTargetSurfaceMTL(VezozDisplaySurfaceMTL* surface);
void CreateDepthSurfaceMTL(VezozDisplaySurfaceMTL* surface);
void DestroyDepthSurfaceMTL(VezozDisplaySurfaceMTL* surface);
void CreateEngineBuffersMTL(VezozDisplaySurfaceMTL* surface);
void DestroyEngineBuffersMTL(VezozDisplaySurfaceMTL* surface);
void StartFrameRenderingMTL(VezozDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(VezozDisplaySurfaceMTL* surface);
// The texture of the layer's drawable, taken once per frame; null when the
// layer has none (the frame stays in the proxy and nothing is presented).
mtl::Texture* IosShellNextDrawable(VezozDisplaySurfaceMTL* surface);
void PreparePresentMTL(VezozDisplaySurfaceMTL* surface);
void PresentMTL(VezozDisplaySurfaceMTL* surface);
void PresentSecondaryMTL(VezozDisplaySurfaceMTL* surface);

// The record's layer, device, queues and textures are released (the surface
// record itself is the caller's).
void ReleaseSurfaceObjectsMTL(VezozDisplaySurfaceMTL* surface);
