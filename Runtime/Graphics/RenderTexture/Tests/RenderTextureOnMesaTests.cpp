// Render textures on the OpenGL ES device over Mesa: activation, resolves,
// viewports, one-shot load actions and the pixels that come back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "testing/EngineTestEnvironment.h"

namespace RenderTextureOnMesaTestsFile
{
void NoAdditions(EngineStartOptions&) {}
// A namespace-scope object, so its constructor runs with the program's static initialisation. The
// callback it is given leaves the start options as they are.
const EngineTestSetup s_Setup(&NoAdditions);

// A GLES device on a Mesa context, current for the engine, whose
// capabilities are the engine's while it lives.
class RenderTextureOnMesa : public ::testing::Test
{
protected:
    // The order matters here. The engine's capabilities are saved before a device exists, the call
    // layer fills in caps before the device initialises on it, and the device becomes the engine's
    // current one only once those capabilities are in place. A context that fails to open ends
    // SetUp at the assertion with device still null.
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
        // A null device means SetUp stopped at the context assertion, before anything was saved or
        // installed. Going on would overwrite the engine's capabilities with the untouched member
        // saved.
        if (device == nullptr)
            return;
        // Nothing made by the test may stay bound when it is destroyed. The objects go while this
        // device is still current, because their surfaces were made on it. Only then does the
        // previous device return and this one get deleted.
        RenderTexture::SetActive(nullptr);
        for (Object* object : made)
            DestroySingleObject(object);
        SetGfxDevice(previous);
        DeleteGfxDevice(device);
        SetCurrentCallLayer(nullptr);
        GetGraphicsCaps() = saved;
    }
    // Makes a square target without depth and puts it on the made list, so TearDown destroys it
    // and a test must not. The surfaces are not created here: a test calls Create() or leaves that
    // to the first activation.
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
    // Destroyed from front to back in TearDown, so an object must cope with the earlier ones being
    // gone already.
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
    // Moving on to another target ends the drawing into a, which is the moment the test expects
    // its two samples per pixel to be resolved.
    RenderTexture::SetActive(b);

    // The resolved surface carries the texture: reading it gives the clear.
    RenderSurfaceBase* readable = a->GetReadableColorSurface();
    // Binds the resolved surface itself as the colour target. Activating a in the usual way would
    // bind its multisampled surface, and the read would say nothing about the resolve.
    RenderTexture::SetActiveMRT(1, &readable, a->GetDepthSurface(), a, 0, -1, 0, 0);
    Image image(16, 16, 4);
    ASSERT_TRUE(device->ReadbackImage(&image, 0, 0, 16, 16, 0, 0));
    std::vector<unsigned char> read(image.GetImageData(), image.GetImageData() + 16 * 16 * 4);
    std::vector<unsigned char> expected;
    // Green 0.5 scales to 127.5 in eight bits, so it can be stored as 127 or 128, while 1.0 and
    // 0.0 fall exactly on 255 and 0.
    for (int i = 0; i < 16 * 16; ++i)
        expected.insert(expected.end(), {255, 128, 0, 255});
    EXPECT_EQ(GlesPictureSupport::CompareImages("rt-msaa-resolve", read, expected, 16, 16, 1), 0);
}

TEST_F(RenderTextureOnMesa, MipLevelsSetTheirViewportAndDiscardedContentsLoadOnce)
{
    RenderTexture* t = NewTarget(256);
    t->SetMipMap(true);
    t->SetGenerateMips(false);
    // Level 3 of a 256 texel target is 256 >> 3 = 32 texels wide and high, which is the viewport
    // expected below. Create() is not called, so the test also relies on activation to make the
    // surfaces.
    RenderTexture::SetActive(t, 3);
    const RectInt viewport = device->GetViewport();
    EXPECT_EQ(viewport.width, 32);
    EXPECT_EQ(viewport.height, 32);

    // Marks both the colour and the depth contents as not needed. The mark waits on the surface
    // until the next activation uses it up, after which both surfaces must be back to loading, or
    // later passes would lose what was drawn.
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
    // The callback captures nothing, so that it converts to a plain function pointer, and needs a
    // static to write to. It is cleared first because pixels from a repeated run in the same
    // process would end the polling loop at once.
    static std::vector<unsigned char> s_Pixels;
    s_Pixels.clear();
    // The region starts at x 8 and y 4 and is 16 wide and 8 high, so 16 * 8 * 4 = 512 bytes should
    // come back.
    const AsyncReadbackHandle request = manager.RequestTexture(t, 0, 8, 16, 4, 8, 0, 1, 4);
    ASSERT_NE(request.node, nullptr);
    EXPECT_EQ(manager.GetStatus(request.node), 1u) << "in flight until polled";
    manager.SetCallback(request.node, [](void* user, AsyncReadbackHandle done) {
        const uint8_t* data = static_cast<AsyncReadbackManager*>(user)->GetData(done);
        s_Pixels.assign(data, data + 16 * 8 * 4);
    }, &manager);
    device->Finish();
    // The callback filling s_Pixels ends the loop. The limit of 100 updates turns a readback that
    // does not finish into a failed size check instead of a hang.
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
    // The handle outlives its request, so a caller that kept it across the flush must get null and
    // not memory that has been freed.
    EXPECT_EQ(manager.GetData(pending), nullptr);
}

// The update shader: two triangles over the target from the vertex index
// alone, each texel its previous contents plus a constant.
const char* const kAddToSelfProgram =
    "#ifdef VERTEX\n"
    "#version 300 es\n"
    "void main() {\n"
    "  int i = gl_VertexID % 6;\n"
    "  gl_Position = vec4(i == 1 || i == 2 || i == 4 ? 1.0 : -1.0, i == 2 || i == 4 || i == 5 ? 1.0 : -1.0, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform mediump vec4 _Add;\n"
    "uniform lowp sampler2D _SelfTexture2D;\n"
    "layout(location = 0) out mediump vec4 SV_Target0;\n"
    "void main() { SV_Target0 = texelFetch(_SelfTexture2D, ivec2(gl_FragCoord.xy), 0) + _Add; }\n"
    "#endif\n";

// Builds the parsed form by hand, with one subshader of one pass, then takes the shader through
// the steps of a loaded one. The caller owns the result and has to destroy it.
Shader* NewAddToSelfShader()
{
    auto form = std::make_unique<SerializedShader>();
    form->m_Name = "Hidden/Tests/AddToSelf";
    SerializedProperty add;
    add.m_Name = "_Add";
    SerializedProperty self;
    self.m_Name = "_SelfTexture2D";
    self.m_Type = 4;
    self.m_DefTexture.m_TexDim = 2;
    form->m_PropInfo.m_Props = {add, self};
    SerializedPass pass;
    pass.m_State.zClip.val = 1.0f;
    pass.m_State.zTest.val = 8.0f;
    pass.m_State.culling.val = 0.0f;
    // Bits 1 and 2 match the two stages filled in by the loop below, so the mask is 6. A stage
    // added there needs its bit here.
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    for (int stage = 1; stage <= 2; ++stage)
    {
        // The whole text in the vertex stage, as the data builder stores it.
        SerializedSubProgram sub;
        sub.m_GpuProgramType = 4;  // GLSL ES 3.00
        if (stage == 1)
            for (const char* c = kAddToSelfProgram; *c != '\0'; ++c)
                sub.m_Code.push_back(uint8_t(*c));
        // Stage 2 gets a subprogram of the same type with no code. The VERTEX and FRAGMENT guards
        // in the shared text separate the two stages.
        pass.m_Programs[stage].m_SubPrograms.push_back(sub);
    }
    form->m_SubShaders.resize(1);
    form->m_SubShaders[0].m_Passes.push_back(pass);
    Shader* shader = CreateObjectOfType<Shader>(kMemShader);
    // The shader takes over the form, and form is null afterwards. This comes before the two load
    // steps because they work on what has been parsed.
    shader->SetParsedForm(std::move(form));
    shader->PostLoadAssetWork();
    shader->AwakeFromLoad();
    return shader;
}

TEST_F(RenderTextureOnMesa, ACustomTextureInitialisedToAColourAddsItsMaterialsConstantEachUpdate)
{
    if (GlobalShaderState::Get() == nullptr)
        GlobalShaderState::Create();
    CustomRenderTextureManager* manager = GetCustomRenderTextureManager();
    ASSERT_NE(manager, nullptr);
    Shader* shader = NewAddToSelfShader();
    made.push_back(shader);
    Material* material = Material::CreateMaterial(shader, 0);
    made.push_back(material);
    // The constants are whole steps of 1/255, so each update adds 32, 16 and 100 to the stored
    // bytes without rounding drift. Alpha adds nothing and stays at 255.
    material->SetColor(GetPropertyNameId("_Add"), ColorRGBAf(32 / 255.0f, 16 / 255.0f, 100 / 255.0f, 0.0f));

    CustomRenderTexture* t = CreateObjectOfType<CustomRenderTexture>();
    made.push_back(t);
    t->Reset();
    t->SetWidth(16);
    t->SetHeight(16);
    t->SetDepthFormat(0);
    t->SetDoubleBuffered(true);
    t->SetInitializationColor(ColorRGBAf(64 / 255.0f, 128 / 255.0f, 0.0f, 1.0f));
    t->SetMaterial(material);
    t->RequestInitialise();

    // Each frame copies the last result back and draws the sum into the
    // second buffer, which then holds the newest contents.
    // The first update comes from the material change the first tick sees.
    for (int frame = 1; frame <= 2; ++frame)
    {
        if (frame == 2)
            t->RequestUpdate(1);
        manager->UpdateAll(true);
        EXPECT_EQ(t->GetImageChangeCount(), frame) << "one update a frame";
        RenderTexture::SetActive(t->GetSecondBuffer());
        Image image(16, 16, 4);
        ASSERT_TRUE(device->ReadbackImage(&image, 0, 0, 16, 16, 0, 0));
        std::vector<unsigned char> read(image.GetImageData(), image.GetImageData() + 16 * 16 * 4);
        // From the start colour 64, 128, 0 the first frame gives 96, 144, 100 and the second 128,
        // 160, 200. No channel passes 255, so clamping cannot hide a missing or a doubled update.
        const unsigned char expected[4] = {(unsigned char)(64 + 32 * frame), (unsigned char)(128 + 16 * frame),
                                           (unsigned char)(100 * frame), 255};
        std::vector<unsigned char> picture;
        for (int i = 0; i < 16 * 16; ++i)
            picture.insert(picture.end(), expected, expected + 4);
        EXPECT_EQ(GlesPictureSupport::CompareImages(frame == 1 ? "crt-add-once" : "crt-add-twice", read, picture, 16, 16, 1), 0)
            << "frame " << frame;
    }
    RenderTexture::SetActive(nullptr);
}

}

namespace RenderTextureOnMesaTestsFile
{
TEST_F(RenderTextureOnMesa, ReadPixelsOfARectangleStartingLeftOfTheTargetReadsWhatLiesInside)
{
    // 100 x 2 target: columns 0 to 49 one colour, 50 to 99 another.
    RenderTexture* source = CreateObjectOfType<RenderTexture>();
    source->Reset();
    source->SetWidth(100);
    source->SetHeight(2);
    source->SetDepthFormat(0);
    made.push_back(source);
    RenderTexture::SetActive(source);
    device->Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Limits the second clear to columns 50 to 99, leaving the first colour in columns 0 to 49.
    // The scissor is turned off again so that it cannot affect later work on the device.
    device->SetScissorRect(RectInt(50, 0, 50, 2));
    device->Clear(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device->DisableScissor();

    Texture2D* destination = CreateObjectOfType<Texture2D>(kMemTexture);
    made.push_back(destination);
    ASSERT_TRUE(destination->InitTexture(128, 2, 4, 0, 1, 1));
    ImageReference pixels;
    ASSERT_TRUE(destination->GetWriteImage(&pixels, 0, 0));
    // Fills both rows with 7, a value neither clear produces, so that texels ReadPixels leaves
    // alone can be told from those it writes.
    std::memset(pixels.GetImageData(), 7, (size_t)pixels.GetRowBytes() * 2);
    // x = -10, width 100: columns 0 to 89 of the target land in columns 0 to 89.
    destination->ReadPixels(0, -10, 0, 100, 2, 0, 0, false, false);
    RenderTexture::SetActive(nullptr);

    // The image reference was taken before ReadPixels, so this sees the result only because the
    // pixels are written into the same memory. The copy also takes the rows to be tightly packed,
    // 128 * 4 bytes each.
    std::vector<unsigned char> read(pixels.GetImageData(), pixels.GetImageData() + 128 * 2 * 4);
    std::vector<unsigned char> expected;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 128; ++x)
        {
            // The ten columns left of the target are cut off and leave no gap: 50 red columns,
            // then 40 blue ones. The last 38 columns keep the fill.
            if (x < 50)
                expected.insert(expected.end(), {255, 0, 0, 255});
            else if (x < 90)
                expected.insert(expected.end(), {0, 0, 255, 255});
            else
                expected.insert(expected.end(), {7, 7, 7, 7});
        }
    EXPECT_EQ(GlesPictureSupport::CompareImages("readpixels-clipped", read, expected, 128, 2, 0), 0);
}
}
