#pragma once

// Presenting a display: the rendered surface's texture is published as the
// screen's back-buffer texture, the display's own surfaces become the target
// and the texture is drawn into them with the blit program.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"

// The back-buffer texture as the screen publishes it. GL textures run
// bottom-up, so the texel height is positive.
struct BackBufferTextureGLES
{
    uint32_t textureID = 0;
    int width = 0, height = 0;
    float texelWidth = 0.0f, texelHeight = 0.0f;
};

struct DisplayPresentGLES
{
    CallLayerGLES& layer;
    TextureUnitCacheGLES& units;
    BlitProgramGLES& blit;
    FramebufferCacheGLES& framebuffers;
};

// The screen id's record takes the rendered surface's GL texture (made with
// target GL_TEXTURE_2D when absent); the published size and texel steps.
BackBufferTextureGLES PublishScreenTextureGLES(const RenderSurfaceGLES& rendered, uint32_t screenTextureID);

// Publishes the rendered surface as above; the display's colour and depth become
// the target with their contents not loaded, and the texture is blitted in.
BackBufferTextureGLES PresentDisplayGLES(DisplayPresentGLES& present, const RenderSurfaceGLES& rendered, uint32_t screenTextureID,
                                         RenderSurfaceGLES* displayColor, RenderSurfaceGLES* displayDepth);
