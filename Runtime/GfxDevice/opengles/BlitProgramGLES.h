#pragma once

// The device's own program that copies a texture into the current target:
// one triangle larger than the screen, so that the visible square takes the
// texture's 0..1 range, with a variant that writes sRGB when the context
// cannot skip decoding.

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

struct BlitProgramGLES
{
    uint32_t program = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t sampler = 0;
    int32_t textureLocation = -1;
    int32_t uvLocation = -1;
    bool converts = false;
};

// The shader texts for a context level (kept apart for the tests).
std::string MakeBlitVertexText(int level);
std::string MakeBlitFragmentText(int level, bool convertToSRGB, bool keepAlpha);

// Creates everything once; later calls with other arguments change nothing.
bool CreateBlitProgram(CallLayerGLES& layer, BlitProgramGLES& blit, int keepAlpha, int srgbMode);
void ReleaseBlitProgram(CallLayerGLES& layer, BlitProgramGLES& blit);

// Draws the texture of the id into the bound framebuffer's viewport.
void BlitTexture(CallLayerGLES& layer, TextureUnitCacheGLES& units, BlitProgramGLES& blit, uint32_t textureID);
void BlitTextureWithOffset(CallLayerGLES& layer, TextureUnitCacheGLES& units, BlitProgramGLES& blit, uint32_t textureID,
                           const float uvOffsetAndScale[4]);
struct GLRect;
// A region of the texture into a destination rectangle of the target; the
// viewport and scissor are restored afterwards.
void BlitTextureRegion(CallLayerGLES& layer, TextureUnitCacheGLES& units, BlitProgramGLES& blit, int textureWidth,
                       int textureHeight, uint32_t textureID, int x, int y, int width, int height, const GLRect& destination);
