#include "Runtime/Camera/RenderTargetReleaseHooks.h"

#include "Runtime/Camera/Camera.h"

namespace
{
    RenderSurfaceReleaseCallbacks s_SurfaceReleased;
    RenderTextureReleaseCallbacks s_TextureReleased;

    void SurfaceReleased(uintptr_t surface, int32_t textureID) { Camera::OnRenderSurfaceReleased(surface, textureID); }
    void TextureReleased(int32_t textureID) { Camera::OnRenderTextureReleased(textureID); }
}

RenderSurfaceReleaseCallbacks& GetRenderSurfaceReleaseCallbacks() { return s_SurfaceReleased; }
RenderTextureReleaseCallbacks& GetRenderTextureReleaseCallbacks() { return s_TextureReleased; }

void InstallCameraRenderTargetReleaseChecks()
{
    RemoveCameraRenderTargetReleaseChecks();
    s_SurfaceReleased.Register(&SurfaceReleased);
    s_TextureReleased.Register(&TextureReleased);
}

void RemoveCameraRenderTargetReleaseChecks()
{
    s_SurfaceReleased.Unregister(&SurfaceReleased);
    s_TextureReleased.Unregister(&TextureReleased);
}
