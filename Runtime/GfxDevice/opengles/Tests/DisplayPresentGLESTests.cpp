// Presenting a rendered back buffer into a display's framebuffer on Mesa.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/DisplaySurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"

namespace DisplayPresentGLESTestsFile
{
using GlesPictureSupport::MesaDevice;

// A back buffer cleared through the framebuffer cache is presented into a display made of two
// renderbuffers, and the result is read back and compared with the clear colour. The surfaces, the
// cache and the blit program all work through one device's call layer, so the clear, the present
// and the read share their bindings. Cleanup drops the program first, then the surfaces, then the
// published texture record.
TEST(DisplayPresentGLES, AClearedBackBufferArrivesInTheDisplayFramebuffer)
{
    MesaDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    SurfaceContextGLES context{m.layer, m.units};
    constexpr int kSize = 48;

    // The engine's back buffer: a colour texture, cleared as a frame would.
    RenderSurfaceGLES backBuffer;
    backBuffer.textureID = 501;
    backBuffer.width = backBuffer.height = kSize;
    CreateColorSurface(context, backBuffer, 8);
    FramebufferCacheGLES& cache = m.Framebuffers();
    cache.SetRenderTarget(FramebufferCacheGLES::MakeAttachmentSet(&backBuffer, nullptr), RenderTargetActionsGLES());
    cache.MakeActiveCurrent();
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    cache.Clear(1, color, 1.0f, 0);

    // The display: an RGBA8 colour and a D24S8 depth renderbuffer, standing
    // for the window's framebuffer.
    RenderSurfaceGLES displayColor, displayDepth;
    displayColor.width = displayColor.height = displayDepth.width = displayDepth.height = kSize;
    CreateColorSurface(context, displayColor, 8);
    CreateDepthSurface(context, displayDepth, 92);
    // The display surfaces carry no texture ID, so the colour one must have a renderbuffer to
    // stand on.
    ASSERT_NE(displayColor.renderbuffer, 0u);

    BlitProgramGLES blit;
    ASSERT_TRUE(CreateBlitProgram(m.layer, blit, 0, 0));
    DisplayPresentGLES present{m.layer, m.units, blit, cache};
    const BackBufferTextureGLES published = PresentDisplayGLES(present, backBuffer, 502, &displayColor, &displayDepth);
    EXPECT_EQ(published.width, kSize);
    EXPECT_FLOAT_EQ(published.texelHeight, 1.0f / kSize);
    ASSERT_NE(GetTextureRecord(502), nullptr);
    // Equal GL names show that ID 502 is a second record for the back buffer's own texture, with
    // no copy made.
    EXPECT_EQ(GetTextureRecord(502)->name, GetTextureRecord(501)->name);

    m.layer.BindFramebuffer(1, cache.GetActiveFramebuffer());
    std::vector<unsigned char> expected((size_t)kSize * kSize * 4);
    // Each channel is rounded to the nearest byte: 0.2 gives 51.5, cut to 51. Alpha is 255 since
    // the clear used 1.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = i % 4 == 3 ? 255 : (unsigned char)(color[i % 4] * 255.0f + 0.5f);
    EXPECT_LE(GlesPictureSupport::CompareImages("present", m.Read(0, 0, kSize, kSize), expected, kSize, kSize, 1), 1);

    ReleaseBlitProgram(m.layer, blit);
    for (RenderSurfaceGLES* s : {&backBuffer, &displayColor, &displayDepth})
    {
        cache.OnSurfaceDestroyed(*s);
        ReleaseSurface(context, *s);
    }
    // ID 502 belongs to none of the three surfaces, so it is freed by hand.
    FreeTextureRecord(502);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}
}
