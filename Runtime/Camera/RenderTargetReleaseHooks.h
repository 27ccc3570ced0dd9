#pragma once

// What the render textures call when they release a surface or themselves, so
// that cameras targeting them let go. The cameras install their checks at
// class start-up; the texture side invokes the lists.

#include <cstdint>

#include "Runtime/Utilities/CallbackArray.h"

// (surface handle, owning texture's instance id or 0)
typedef CallbackArray<uintptr_t, int32_t> RenderSurfaceReleaseCallbacks;
// (texture instance id)
typedef CallbackArray<int32_t> RenderTextureReleaseCallbacks;

RenderSurfaceReleaseCallbacks& GetRenderSurfaceReleaseCallbacks();
RenderTextureReleaseCallbacks& GetRenderTextureReleaseCallbacks();

void InstallCameraRenderTargetReleaseChecks();
void RemoveCameraRenderTargetReleaseChecks();
