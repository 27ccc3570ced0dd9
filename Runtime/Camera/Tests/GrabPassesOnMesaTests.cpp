// Grab passes on the real device (OpenGL ES on Mesa, EGL surfaceless): what
// has been drawn is copied into "GrabPass Temp" textures of the pool, unnamed
// grabs at every apply and named ones once per camera frame, and a grab pass
// applied while a camera renders binds its texture in the pass context.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GrabPasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKit.h"

namespace GrabPassesOnMesaTestsFile
{
using namespace BlitTestSupport;

class GrabPassesOnMesa : public BlitOnMesa
{
protected:
    void SetUp() override
    {
        BlitOnMesa::SetUp();
        if (HasFatalFailure())
            return;
        target = NewTarget();
        cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = cameraObject->QueryComponent<Camera>();
        camera->SetTargetTexture(target->GetInstanceID());
        InstallGrabPasses();
    }
    void TearDown() override
    {
        if (camera != nullptr)
        {
            GetRenderManager().SetCurrentCameraAndStack(nullptr, nullptr);
            ReleaseGrabTextures();
            RemoveGrabPasses();
            camera->SetTargetTexture(0);
            DestroyObjectHighLevel(cameraObject, true);
        }
        BlitOnMesa::TearDown();
    }
    // Clears the camera's target and leaves it active, as a camera leaves it
    // while it draws.
    void Draw(const ColorRGBAf& color)
    {
        ClearTarget(target, color);
        RenderTexture::SetActive(target);
    }
    static Texels Solid(int r, int g, int b)
    {
        return [=](int, int, unsigned char* p) { Fill(p, r, g, b, 255); };
    }
    struct PassReleaser
    {
        void operator()(ShaderKitPass* p) const { p->Release(); }
    };
    typedef std::unique_ptr<ShaderKitPass, PassReleaser> GrabPass;
    // A grab pass into the texture name; empty: unnamed.
    static GrabPass NewGrabPass(const char* textureName)
    {
        SerializedPass serialized;
        serialized.m_Type = kShaderKitPassGrab;
        serialized.m_TextureName = textureName;
        return GrabPass(CreateGrabPass(serialized));
    }

    RenderTexture* target = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
};

TEST_F(GrabPassesOnMesa, AGrabInACameraRenderingIntoATextureCopiesTheWholeTextureAtItsFormat)
{
    Draw(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    bool already = true;
    RenderTexture* grab = GrabIntoRenderTexture(camera, GetPropertyNameId("_GrabTexture"), true, true, already);
    ASSERT_NE(grab, nullptr);
    EXPECT_FALSE(already);
    EXPECT_STREQ(grab->GetName(), "GrabPass Temp");
    EXPECT_EQ(grab->GetDesc().width, kSize);
    EXPECT_EQ(grab->GetDesc().height, kSize);
    EXPECT_EQ(grab->GetDesc().colorFormat, target->GetDesc().colorFormat);
    EXPECT_EQ(grab->GetDesc().depthFormat, 0);
    EXPECT_LE(Compare("grab-whole-texture", Read(grab), Solid(51, 102, 153)), 1);
}

TEST_F(GrabPassesOnMesa, UnnamedGrabsCopyAtEachApplyAndNamedOnesOncePerFrame)
{
    const int32_t unnamed = GetPropertyNameId("_GrabTexture");
    const int32_t named = GetPropertyNameId("_Refraction");
    bool already = false;

    Draw(ColorRGBAf(1, 0, 0, 1));
    RenderTexture* first = GrabIntoRenderTexture(camera, unnamed, true, true, already);
    RenderTexture* firstNamed = GrabIntoRenderTexture(camera, named, false, true, already);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(firstNamed, nullptr);
    Draw(ColorRGBAf(0, 1, 0, 1));
    RenderTexture* second = GrabIntoRenderTexture(camera, unnamed, true, true, already);
    // The first went back to the pool before the second was taken, so the
    // pool lends the same texture again, now holding the second picture.
    EXPECT_EQ(second, first);
    EXPECT_LE(Compare("grab-unnamed-second", Read(second), Solid(0, 255, 0)), 1);

    RenderTexture* secondNamed = GrabIntoRenderTexture(camera, named, false, true, already);
    EXPECT_TRUE(already);
    EXPECT_EQ(secondNamed, firstNamed) << "one texture per name and frame";
    EXPECT_LE(Compare("grab-named-once", Read(firstNamed), Solid(255, 0, 0)), 1) << "and one copy";

    // The camera's frame ends: the next frame's named grab copies anew.
    ReleaseGrabTextures();
    Draw(ColorRGBAf(0, 0, 1, 1));
    RenderTexture* nextFrame = GrabIntoRenderTexture(camera, named, false, true, already);
    EXPECT_FALSE(already);
    ASSERT_NE(nextFrame, nullptr);
    EXPECT_LE(Compare("grab-named-next-frame", Read(nextFrame), Solid(0, 0, 255)), 1);
}

TEST_F(GrabPassesOnMesa, AGrabPassBindsItsTextureInThePassContextOnlyWhileACameraRenders)
{
    GrabPass pass = NewGrabPass("_Refraction");
    const int32_t name = GetPropertyNameId("_Refraction");
    GlobalShaderState context;
    Draw(ColorRGBAf(1, 1, 0, 1));

    EXPECT_EQ(pass->ApplyPass(0, nullptr, context, nullptr, nullptr, nullptr, nullptr), -1) << "a grab draws nothing";
    EXPECT_LT(context.properties.FindTextureIndex(name), 0) << "no camera renders: nothing is grabbed";

    GetRenderManager().SetCurrentCameraAndStack(camera, nullptr);
    pass->ApplyPass(0, nullptr, context, nullptr, nullptr, nullptr, nullptr);
    const int32_t offset = context.properties.FindProperty(name);
    ASSERT_GE(offset, 0);
    bool already = false;
    RenderTexture* grabbed = GrabIntoRenderTexture(camera, name, false, false, already);
    ASSERT_TRUE(already);
    EXPECT_EQ(context.properties.GetTextureValue(offset).textureId, grabbed->GetTextureID().m_ID);
    EXPECT_LE(Compare("grab-pass-applied", Read(grabbed), Solid(255, 255, 0)), 1);
}

// A loop's grab map: a pass's texture is prepared once per name without a
// copy, and the first apply from the map copies the camera's rectangle of
// the target; a named grab applies copy once, an unnamed one each time.
TEST_F(GrabPassesOnMesa, AGrabMapPreparesOnceAndCopiesAtApply)
{
    GrabPass unnamedPass = NewGrabPass("");
    GrabPass namedPass = NewGrabPass("_Behind");
    GrabPassTextureMap map;
    GlobalShaderState context;
    Draw(ColorRGBAf(0, 1, 1, 1));
    ASSERT_EQ(PrepareGrabTextures(map, *namedPass, *camera), 1);
    ASSERT_EQ(PrepareGrabTextures(map, *namedPass, *camera), 1);
    ASSERT_EQ(PrepareGrabTextures(map, *unnamedPass, *camera), 1);
    ASSERT_EQ(map.entries.size(), 2u);
    const GrabTextureEntry& named = map.entries.at(GetPropertyNameId("_Behind"));
    EXPECT_EQ(named.rect, RectInt(0, 0, kSize, kSize)) << "the whole target texture";
    EXPECT_EQ(named.flags, 0u);
    EXPECT_EQ(map.entries.at(GetPropertyNameId("_GrabTexture")).flags, uint32_t(kGrabEntryUnnamed));

    ApplyGrabPassFromMap(namedPass->grabTextureName, context, map);
    ApplyGrabPassFromMap(-1, context, map);
    EXPECT_EQ(named.flags, uint32_t(kGrabEntryCopied));
    EXPECT_GE(context.properties.FindProperty(GetPropertyNameId("_Behind")), 0);
    EXPECT_GE(context.properties.FindProperty(GetPropertyNameId("_GrabTexture")), 0);
    Draw(ColorRGBAf(1, 0, 1, 1));
    ApplyGrabPassFromMap(namedPass->grabTextureName, context, map);
    ApplyGrabPassFromMap(-1, context, map);
    EXPECT_LE(Compare("grab-map-named", Read(named.texture), Solid(0, 255, 255)), 1) << "copied once";
    EXPECT_LE(Compare("grab-map-unnamed", Read(map.entries.at(GetPropertyNameId("_GrabTexture")).texture), Solid(255, 0, 255)),
              1)
        << "copied at every apply";
}

// A camera drawing into the back buffer grabs its pixel rectangle; one that
// starts left of the screen is cut at x = 0 and keeps what is on screen.
TEST_F(GrabPassesOnMesa, ABackBufferCameraLeftOfTheScreenGrabsOnlyItsVisiblePart)
{
    struct Screen200x100 : ScreenManager
    {
        int GetWidth() const override { return 200; }
        int GetHeight() const override { return 100; }
    } screen;
    ScreenManager* previous = GetScreenManagerPtr();
    SetScreenManager(&screen);
    camera->SetTargetTexture(0);
    camera->SetNormalizedViewportRect(Rectf(-10.0f / 200.0f, 0.0f, 100.0f / 200.0f, 8.0f / 100.0f));
    RenderTexture::SetActive(nullptr);

    GrabPass pass = NewGrabPass("_Behind");
    GrabPassTextureMap map;
    const int32_t prepared = PrepareGrabTextures(map, *pass, *camera);
    SetScreenManager(previous);
    ASSERT_EQ(prepared, 1);
    const GrabTextureEntry& entry = map.entries.at(GetPropertyNameId("_Behind"));
    EXPECT_EQ(entry.rect, RectInt(0, 0, 90, 8));
    ASSERT_NE(entry.texture, nullptr);
    EXPECT_EQ(entry.texture->GetDesc().width, 90);
    EXPECT_EQ(entry.texture->GetDesc().height, 8);
}
}
