/*
 * Shows a rendered surface on a display without copying its pixels first: the screen ID's texture
 * record is made to name the surface's own GL texture. Publishing must precede the blit, which is
 * given only that ID. The published size is returned even when nothing is drawn.
 */
#include "Runtime/GfxDevice/opengles/DisplaySurfacesGLES.h"

#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"

BackBufferTextureGLES PublishScreenTextureGLES(const RenderSurfaceGLES& rendered, uint32_t screenID)
{
    BackBufferTextureGLES published;
    published.textureID = screenID;
    published.width = rendered.width;
    published.height = rendered.height;
    // A width of 1920 gives 1/1920, about 0.00052; a zero or negative size gives 0, avoiding a
    // division by zero.
    published.texelWidth = rendered.width > 0 ? 1.0f / (float)rendered.width : 0.0f;
    published.texelHeight = rendered.height > 0 ? 1.0f / (float)rendered.height : 0.0f;

    const TextureRecordGLES* source = rendered.textureID != 0 ? GetTextureRecord(rendered.textureID) : nullptr;
    TextureRecordGLES* screen = GetTextureRecord(screenID);
    if (screen == nullptr && screenID <= kMaxTextureRecordID)
    {
        screen = NewGfxRecordGLES<TextureRecordGLES>();
        screen->target = GL_TEXTURE_2D;
        GetResourceIDMap().UpdateResource(screenID, screen);
    }
    // Without a source record, an existing screen record keeps the name, format and size it had.
    if (screen != nullptr && source != nullptr)
    {
        screen->name = source->name;
        screen->target = source->target;
        screen->graphicsFormat = source->graphicsFormat;
        screen->width = rendered.width;
        screen->height = rendered.height;
    }
    return published;
}

BackBufferTextureGLES PresentDisplayGLES(DisplayPresentGLES& p, const RenderSurfaceGLES& rendered, uint32_t screenID,
                                         RenderSurfaceGLES* displayColor, RenderSurfaceGLES* displayDepth)
{
    const BackBufferTextureGLES published = PublishScreenTextureGLES(rendered, screenID);
    const TextureRecordGLES* screen = GetTextureRecord(screenID);
    AttachmentSetGLES set = FramebufferCacheGLES::MakeAttachmentSet(displayColor, displayDepth);
    RenderTargetActionsGLES actions;
    actions.colorLoad[0] = 2;
    actions.depthLoad = 2;
    p.framebuffers.SetRenderTarget(set, actions);
    p.framebuffers.MakeActiveCurrent();
    // The target has already been switched by now, so a missing record or zero name skips only the
    // draw.
    if (screen != nullptr && screen->name != 0)
        BlitTexture(p.layer, p.units, p.blit, screenID);
    return published;
}
