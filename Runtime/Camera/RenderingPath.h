#pragma once

#include <cstdint>

// A camera's rendering path as stored in its "m_RenderingPath" and a tier's
// "renderingPath". The stored values are these numbers; the fields stay
// 32-bit integers so stored data reads unchanged.
enum RenderingPath : int32_t
{
    // Only in the camera's field: take the active tier's path.
    kRenderPathUseGraphicsSettings = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathLegacyDeferred = 2,
    kRenderPathDeferredShading = 3,
};

inline bool IsDeferredRenderingPath(int32_t path)
{
    return path == kRenderPathLegacyDeferred || path == kRenderPathDeferredShading;
}
