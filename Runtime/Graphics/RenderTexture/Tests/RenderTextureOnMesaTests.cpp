// Render textures on the OpenGL ES device over Mesa: activation, resolves,
// viewports, one-shot load actions and the pixels that come back.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "testing/EngineTestEnvironment.h"

namespace RenderTextureOnMesaTestsFile
{
void NoAdditions(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&NoAdditions);

// A GLES device on a Mesa context, current for the engine, whose
// capabilities are the engine's while it lives.
class RenderTextureOnMesa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlesPictureSupport::InstallFormatServices();
        ASSERT_TRUE(context.Ok()) << context.Error();
        saved = GetGraphicsCaps();
        device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        InitCallLayerGLES(device->GetCallLayer(), caps, 4);
        device->InitOnPreparedLayer(4);
        GetGraphicsCaps() = caps;
        previous = SetGfxDevice(device);
    }
    void TearDown() override
    {
        if (device == nullptr)
            return;
        RenderTexture::SetActive(nullptr);
        for (Object* object : made)
            DestroySingleObject(object);
        SetGfxDevice(previous);
        DeleteGfxDevice(device);
        SetCurrentCallLayer(nullptr);
        GetGraphicsCaps() = saved;
    }
    RenderTexture* NewTarget(int32_t size, int32_t antiAliasing = 1)
    {
        RenderTexture* t = CreateObjectOfType<RenderTexture>();
        t->Reset();
        t->SetWidth(size);
        t->SetHeight(size);
        t->SetDepthFormat(0);
        t->SetAntiAliasing(antiAliasing);
        made.push_back(t);
        return t;
    }

    GlesTestContext context;
    GraphicsCaps caps;
    GraphicsCaps saved;
    ConsoleCapture console;
    GfxDeviceGLES* device = nullptr;
    GfxDevice* previous = nullptr;
    std::vector<Object*> made;
};

TEST_F(RenderTextureOnMesa, AMultisampledTargetResolvesBeforeTheNextIsBoundAndReadsBackItsColour)
{
    RenderTexture* a = NewTarget(16, 2);
    RenderTexture* b = NewTarget(16);
    ASSERT_TRUE(a->Create());
    ASSERT_EQ(a->GetColorSurface()->samples, 2);
    RenderTexture::SetActive(a);
    device->Clear(1, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    RenderTexture::SetActive(b);

    // The resolved surface carries the texture: reading it gives the clear.
    RenderSurfaceBase* readable = a->GetReadableColorSurface();
    RenderTexture::SetActiveMRT(1, &readable, a->GetDepthSurface(), a, 0, -1, 0, 0);
    Image image(16, 16, 4);
    ASSERT_TRUE(device->ReadbackImage(&image, 0, 0, 16, 16, 0, 0));
    std::vector<unsigned char> read(image.GetImageData(), image.GetImageData() + 16 * 16 * 4);
    std::vector<unsigned char> expected;
    for (int i = 0; i < 16 * 16; ++i)
        expected.insert(expected.end(), {255, 128, 0, 255});
    EXPECT_EQ(GlesPictureSupport::CompareImages("rt-msaa-resolve", read, expected, 16, 16, 1), 0);
}

TEST_F(RenderTextureOnMesa, MipLevelsSetTheirViewportAndDiscardedContentsLoadOnce)
{
    RenderTexture* t = NewTarget(256);
    t->SetMipMap(true);
    t->SetGenerateMips(false);
    RenderTexture::SetActive(t, 3);
    const RectInt viewport = device->GetViewport();
    EXPECT_EQ(viewport.width, 32);
    EXPECT_EQ(viewport.height, 32);

    RenderTexture::DiscardContents(t, true, true);
    EXPECT_EQ(t->GetColorSurface()->loadAction, kRenderBufferLoadDontCare);
    RenderTexture::SetActive(t);
    EXPECT_EQ(t->GetColorSurface()->loadAction, kRenderBufferLoadLoad) << "the discard applied to one activation";
    EXPECT_EQ(t->GetDepthSurface()->loadAction, kRenderBufferLoadLoad);
}

TEST_F(RenderTextureOnMesa, AnAsynchronousReadbackDeliversARegionOfTheTarget)
{
    RenderTexture* t = NewTarget(64);
    ASSERT_TRUE(t->Create());
    RenderTexture::SetActive(t);
    device->Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    RenderTexture::SetActive(nullptr);

    AsyncReadbackManager manager;
    static std::vector<unsigned char> s_Pixels;
    s_Pixels.clear();
    const AsyncReadbackHandle request = manager.RequestTexture(t, 0, 8, 16, 4, 8, 0, 1, 4);
    ASSERT_NE(request.node, nullptr);
    EXPECT_EQ(manager.GetStatus(request.node), 1u) << "in flight until polled";
    manager.SetCallback(request.node, [](void* user, AsyncReadbackHandle done) {
        const uint8_t* data = static_cast<AsyncReadbackManager*>(user)->GetData(done);
        s_Pixels.assign(data, data + 16 * 8 * 4);
    }, &manager);
    device->Finish();
    for (int frame = 0; frame < 100 && s_Pixels.empty(); ++frame)
        manager.Update();
    ASSERT_EQ(s_Pixels.size(), 16u * 8u * 4u);
    std::vector<unsigned char> expected;
    for (int i = 0; i < 16 * 8; ++i)
        expected.insert(expected.end(), {0, 255, 0, 255});
    EXPECT_EQ(GlesPictureSupport::CompareImages("rt-async-readback", s_Pixels, expected, 16, 8, 0), 0);

    // A flush with a request still in flight waits for it before freeing.
    const AsyncReadbackHandle pending = manager.RequestTexture(t, 0, 0, 4, 0, 4, 0, 1, 4);
    ASSERT_NE(pending.node, nullptr);
    manager.Flush();
    EXPECT_EQ(manager.GetPendingCount(), 0u);
    EXPECT_EQ(manager.GetData(pending), nullptr);
}

}
