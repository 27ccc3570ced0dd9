#pragma once

// The texture half of the OpenGL ES device's state: the texture units, the
// barrier clock, the random-write slots, the staged counters, the built-in
// blit program and the current render-target choice.

#include "Runtime/GfxDevice/opengles/BarrierTrackerGLES.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

struct RenderSurfaceBase;

struct DeviceTexturesGLES
{
    TextureUnitCacheGLES units;
    BarrierTrackerGLES barriers;
    RandomWriteTargetsGLES randomWrites;
    CounterStagingGLES counters;
    BlitProgramGLES blit;
    bool hasTarget = false;
    RenderSurfaceBase* activeColors[8] = {};
    RenderSurfaceBase* activeDepth = nullptr;
    int activeColorCount = 0;
    AttachmentKeyGLES targetKey = {};
    int renderTargetSwitches = 0;
};

// The device's part of a render surface record, right after the engine's.
RenderSurfaceGLES* GetRenderSurfaceGLES(RenderSurfaceBase* surface);
uint32_t GetRenderSurfaceRecordSizeGLES();

// Whether reading a multisampled source (the back buffer when null) needs an
// explicit resolve first; the destination's format matters for float blits.
bool NeedsResolveGLES(const CallLayerGLES& layer, const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination,
                      bool explicitResolves);
