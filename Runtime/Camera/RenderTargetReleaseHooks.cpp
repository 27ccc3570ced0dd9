/*
 * Relays render-texture releases to the cameras. Hooks on the texture side invoke two file-wide
 * callback lists, and the functions registered on those lists call the matching static Camera
 * functions. Installing connects both ends and removing disconnects both, so a release travels
 * from the texture hook through a list to Camera.
 */
#include "Runtime/Camera/RenderTargetReleaseHooks.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace
{
    RenderSurfaceReleaseCallbacks s_SurfaceReleased;
    RenderTextureReleaseCallbacks s_TextureReleased;

    void SurfaceReleased(uintptr_t surface, int32_t textureID) { Camera::OnRenderSurfaceReleased(surface, textureID); }
    void TextureReleased(int32_t textureID) { Camera::OnRenderTextureReleased(textureID); }

    // What the render textures report, passed on to the cameras' lists.
    void RenderTextureDestroyed(RenderTexture& texture) { s_TextureReleased.Invoke(texture.GetInstanceID()); }
    void RenderTextureSurfaceReleased(RenderTexture& texture, RenderSurfaceBase* surface)
    {
        s_SurfaceReleased.Invoke(reinterpret_cast<uintptr_t>(surface), texture.GetInstanceID());
    }

    // Builds the same pair of function pointers for adding and for removing, so a removal names
    // exactly the hooks that an install added.
    RenderTextureReleaseHooks RenderTextureHooks()
    {
        RenderTextureReleaseHooks hooks;
        hooks.textureDestroyed = &RenderTextureDestroyed;
        hooks.surfaceReleased = &RenderTextureSurfaceReleased;
        return hooks;
    }
}

RenderSurfaceReleaseCallbacks& GetRenderSurfaceReleaseCallbacks() { return s_SurfaceReleased; }
RenderTextureReleaseCallbacks& GetRenderTextureReleaseCallbacks() { return s_TextureReleased; }

void InstallCameraRenderTargetReleaseChecks()
{
    // Earlier registrations go first, so installing twice does not report one release twice.
    RemoveCameraRenderTargetReleaseChecks();
    s_SurfaceReleased.Register(&SurfaceReleased);
    s_TextureReleased.Register(&TextureReleased);
    AddRenderTextureReleaseHooks(RenderTextureHooks());
}

void RemoveCameraRenderTargetReleaseChecks()
{
    RemoveRenderTextureReleaseHooks(RenderTextureHooks());
    s_SurfaceReleased.Unregister(&SurfaceReleased);
    s_TextureReleased.Unregister(&TextureReleased);
}
