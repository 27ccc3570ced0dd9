/*
 * Checks how image filters are listed and run, and the blits they are built on, by reading
 * rendered pixels back. A filter is a plain callback paired with a behaviour. Record notes each
 * run in s_Calls, so a test can compare the chain of sources and destinations as well as the
 * resulting picture. Fixture tests draw one known scene, run the code on it and compare with
 * Scene, its per-pixel model. The callbacks take no context argument, so the material and texture
 * InvertFilter needs come from statics that SetUp fills before each test.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "testing/EngineTestEnvironment.h"

namespace ImageFiltersTestsFile
{
using namespace BlitTestSupport;

// A behaviour a game object may carry several of, to own filters.
class FilterOwner : public Behaviour
{
    DECLARE_RUNTIME_TYPE(FilterOwner, Behaviour)
public:
    explicit FilterOwner(MemLabelId label) : Behaviour(label) {}

protected:
    // Empty, so adding an owner enlists it with no manager: the filters a test sees are those it
    // registers itself.
    void RegisterWithManagers() override {}
    void UnregisterFromManagers() override {}
};
RUNTIME_TYPE_RECORD(FilterOwner, &Behaviour::s_TypeRecord, "FilterOwner", "", 920301, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

void RegisterTypes() { RegisterTypeWithModule(FilterOwner::s_TypeRecord, "Core", ProduceHelper<FilterOwner>); }
void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterTypes); }
void AfterStart() { RegisterAllowsMultipleComponents(FilterOwner::GetTypeStatic()); }
const EngineTestSetup s_Setup(&FillOptions, &AfterStart);

// What the filters saw: who ran, from what, into what.
struct FilterCall
{
    // The pointers are for comparing only. By the time a test looks, a temporary is back in the
    // pool, which is why its name is copied while the filter runs.
    Behaviour* behaviour;
    RenderTexture* source;
    RenderTexture* destination;
    std::string destinationName;
};
std::vector<FilterCall> s_Calls;
Material* s_Invert = nullptr;
Texture2D* s_White = nullptr;

void Record(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    s_Calls.push_back(FilterCall{behaviour, source, destination, destination != nullptr ? destination->GetName() : ""});
}

// GUI space over the whole target: x right, y down, in pixels.
void SetGUIProjection()
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    // Bottom is given as kSize and top as 0, which turns y downwards: y = 8 is eight pixels below
    // the upper edge.
    projection.SetOrtho(0.0f, (float)kSize, (float)kSize, 0.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    device.UpdateViewProjectionMatrix();
}

void CopyFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    Record(behaviour, source, destination);
    BlitWithDefaultMaterial(*GlobalShaderState::Get(), source, destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget);
}

// The copy, then white blended with one minus the target's colour and
// nothing of the target: every channel becomes 1 - c.
void InvertFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    CopyFilter(behaviour, source, destination);
    // The blend reads what the copy has just put in the target, so the copy has to come first.
    // With white as the source a channel ends as 1 * (1 - c) + c * 0: byte 51 becomes 204, and an
    // opaque alpha of 255 becomes 0.
    RenderTexture::SetActive(destination);
    GetGfxDevice().SetViewport(RectInt(0, 0, kSize, kSize));
    SetGUIProjection();
    DrawGUITexture(Rectf(0, 0, (float)kSize, (float)kSize), s_White, ColorRGBA32(255, 255, 255, 255), s_Invert, 0);
}

// Behaviours on one game object, in component order, to own filters.
std::vector<Behaviour*> NewBehaviours(std::vector<GameObject*>& objects, int count)
{
    GameObject* go = CreateGameObjectWithComponents("Filters", "Transform", nullptr);
    // Handed to the caller before any component is added, so the object can be destroyed even if
    // an add fails.
    objects.push_back(go);
    std::vector<Behaviour*> out;
    for (int i = 0; i < count; ++i)
    {
        core::string error;
        out.push_back(static_cast<Behaviour*>(AddComponentByName(*go, "FilterOwner", &error)));
        EXPECT_EQ(error, "");
    }
    return out;
}

std::vector<Behaviour*> Owners(const dynamic_array<ImageFilter>& list)
{
    // Callbacks are dropped, so two filters of one behaviour look alike here; a test that cares
    // has to look at callback itself.
    std::vector<Behaviour*> out;
    for (const ImageFilter& f : list)
        out.push_back(f.behaviour);
    return out;
}

TEST(ImageFilterLists, KeepStageThenComponentOrderAndListEachFilterOnce)
{
    std::vector<GameObject*> objects;
    const std::vector<Behaviour*> b = NewBehaviours(objects, 4);
    ASSERT_EQ(b.size(), 4u);
    for (Behaviour* behaviour : b)
        ASSERT_NE(behaviour, nullptr);
    // The first flag wins over the second: with both true the stage is still opaque.
    EXPECT_EQ(GetImageFilterStage(true, true), kImageFilterOpaque);
    EXPECT_EQ(GetImageFilterStage(false, true), kImageFilterAfterScale);
    EXPECT_EQ(GetImageFilterStage(false, false), kImageFilterNormal);

    ImageFilters filters;
    // Registered out of order: an after-scale filter first, then two normal
    // ones last component first, then an opaque one.
    filters.RegisterFilter(ImageFilter{b[0], &Record, false, kImageFilterAfterScale});
    filters.RegisterFilter(ImageFilter{b[3], &Record, false, kImageFilterNormal});
    filters.RegisterFilter(ImageFilter{b[1], &Record, false, kImageFilterNormal});
    filters.RegisterFilter(ImageFilter{b[2], &Record, false, kImageFilterOpaque});
    // Stage decides first, so b[0] comes last although it is the first component and was
    // registered first; within the normal stage b[1] goes before b[3].
    EXPECT_EQ(Owners(filters.GetFinalFilters()), (std::vector<Behaviour*>{b[1], b[3], b[0]}));
    EXPECT_EQ(Owners(filters.GetOpaqueFilters()), (std::vector<Behaviour*>{b[2]}));

    // Registering again moves the filter, never doubles it; a second
    // callback of one behaviour is a filter of its own.
    filters.RegisterFilter(ImageFilter{b[3], &Record, false, kImageFilterOpaque});
    filters.RegisterFilter(ImageFilter{b[1], &CopyFilter, false, kImageFilterNormal});
    EXPECT_EQ(Owners(filters.GetFinalFilters()), (std::vector<Behaviour*>{b[1], b[1], b[0]}));
    EXPECT_EQ(Owners(filters.GetOpaqueFilters()), (std::vector<Behaviour*>{b[2], b[3]}));
    // Removal goes by behaviour and callback together, so the CopyFilter entry of b[1] stays.
    filters.UnregisterFilter(b[1], &Record);
    filters.UnregisterFilter(b[3], &Record);
    EXPECT_EQ(Owners(filters.GetFinalFilters()), (std::vector<Behaviour*>{b[1], b[0]}));
    EXPECT_EQ(filters.GetFinalFilters()[0].callback, &CopyFilter);
    EXPECT_EQ(Owners(filters.GetOpaqueFilters()), (std::vector<Behaviour*>{b[2]}));

    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}

class ImageFiltersOnMesa : public BlitOnMesa
{
protected:
    void SetUp() override
    {
        BlitOnMesa::SetUp();
        // A failed ASSERT in the base leaves only the base's SetUp, so without this check the code
        // below could run without a device.
        if (HasFatalFailure())
            return;
        s_Calls.clear();
        s_White = NewTexture(4, 4, [](int, int, unsigned char* t) { Fill(t, 255, 255, 255, 255); });
        s_Invert = NewMaterial("Hidden/Internal-Colored");
        // These two factors are what InvertFilter counts on: one minus the target's colour for the
        // source, zero for the target.
        s_Invert->SetFloat(GetPropertyNameId("_SrcBlend"), 4.0f);
        s_Invert->SetFloat(GetPropertyNameId("_DstBlend"), 0.0f);
        s_Invert->SetFloat(GetPropertyNameId("_ZTest"), 8.0f);
        s_Invert->SetFloat(GetPropertyNameId("_ZWrite"), 0.0f);
        owners = NewBehaviours(objects, 3);
    }
    void TearDown() override
    {
        // Destroyed before the base tears down. After a SetUp that gave up early the list is empty
        // and the loop does nothing.
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        BlitOnMesa::TearDown();
    }

    // The scene the tests draw themselves: a solid clear and a quad of a
    // second colour over x 16..47, rows 32..55 (bottom-up).
    RenderTexture* DrawScene()
    {
        RenderTexture* scene = NewTarget();
        scene->SetFilterMode(0);
        // The floats land on the bytes Scene expects: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 =
        // 153.
        ClearTarget(scene, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        Texture2D* solid = NewTexture(4, 4, [](int, int, unsigned char* t) { Fill(t, 230, 40, 20, 255); });
        SetGUIProjection();
        // y runs down here while Scene counts rows from the bottom: rows 8..31 from the top of a
        // 64-row target are rows 32..55 from its bottom.
        DrawGUITexture(Rectf(16, 8, 32, 24), solid, ColorRGBA32(255, 255, 255, 255), nullptr, 0);
        return scene;
    }
    // Expected pixels of DrawScene. A change to one has to be made in the other, as comparisons
    // throughout this fixture rest on the pair.
    static void Scene(int x, int y, unsigned char* e)
    {
        if (x >= 16 && x < 48 && y >= 32 && y < 56)
            Fill(e, 230, 40, 20, 255);
        else
            Fill(e, 51, 102, 153, 255);
    }

    std::vector<GameObject*> objects;
    std::vector<Behaviour*> owners;
};

// Source and current target are the same texture, which a filter cannot reliably sample while
// drawing into it. So the filter gets a temporary as its destination and the result is copied
// back, leaving the caller with the texture it passed in.
TEST_F(ImageFiltersOnMesa, AnInvertingFilterRunInPlaceRendersThroughATemporaryAndCopiesBack)
{
    RenderTexture* scene = DrawScene();
    ASSERT_EQ(Compare("ImageFilters_Scene", Read(scene), &Scene), 0);

    ImageFilters filters;
    filters.RegisterFilter(ImageFilter{owners[0], &InvertFilter, false, kImageFilterOpaque});
    ImageFilterStackState stack;
    stack.source = scene;
    stack.currentTarget = scene;
    EXPECT_EQ(RenderOpaqueImageFilters(filters, *GlobalShaderState::Get(), stack), scene);

    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].source, scene);
    EXPECT_NE(s_Calls[0].destination, scene);
    EXPECT_EQ(s_Calls[0].destinationName, "ImageEffects Temp");
    EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), 0u) << "the temporary went back";
    // The final picture sits in the scene itself: the quad's 230, 40, 20 reads 25, 215, 235, and
    // alpha goes from 255 to 0.
    EXPECT_EQ(Compare("ImageFilters_Inverted", Read(scene),
                      [](int x, int y, unsigned char* e) {
                          Scene(x, y, e);
                          for (int c = 0; c < 4; ++c)
                              e[c] = (unsigned char)(255 - e[c]);
                      }),
              0);
}

// Three filters are registered out of order. One inverts and two copy, so the outcome is exactly
// one inversion if each result is handed on.
TEST_F(ImageFiltersOnMesa, TheChainRunsInListOrderThroughTemporariesIntoTheDestination)
{
    RenderTexture* scene = DrawScene();
    RenderTexture* destination = NewTarget();
    ClearTarget(destination, ColorRGBAf(0, 0, 0, 1));
    ImageFilters filters;
    filters.RegisterFilter(ImageFilter{owners[0], &CopyFilter, false, kImageFilterAfterScale});
    filters.RegisterFilter(ImageFilter{owners[2], &CopyFilter, false, kImageFilterNormal});
    filters.RegisterFilter(ImageFilter{owners[1], &InvertFilter, false, kImageFilterNormal});
    ImageFilterStackState stack;
    stack.source = scene;
    stack.destination = destination;
    stack.currentTarget = scene;
    stack.lastCameraOfStack = true;
    stack.lastCameraPixelRect = RectInt(0, 0, kSize, kSize);
    stack.lastCameraTargetTexture = destination;
    EXPECT_EQ(RenderFinalImageFilters(filters, *GlobalShaderState::Get(), stack), destination);

    // Component order within the normal stage, the after-scale filter last;
    // each writes what the next reads.
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[0].behaviour, owners[1]);
    EXPECT_EQ(s_Calls[1].behaviour, owners[2]);
    EXPECT_EQ(s_Calls[2].behaviour, owners[0]);
    EXPECT_EQ(s_Calls[0].source, scene);
    // What one filter wrote is what the following one reads. The picture alone would not prove
    // this, since two of the three only copy and skipping one would change no pixel.
    EXPECT_EQ(s_Calls[1].source, s_Calls[0].destination);
    EXPECT_EQ(s_Calls[2].source, s_Calls[1].destination);
    EXPECT_EQ(s_Calls[2].destination, destination);
    EXPECT_EQ(s_Calls[0].destinationName, "ImageEffects Temp");
    EXPECT_EQ(s_Calls[1].destinationName, "ImageEffects Temp");
    EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), 0u);
    EXPECT_EQ(Compare("ImageFilters_Chain", Read(destination),
                      [](int x, int y, unsigned char* e) {
                          Scene(x, y, e);
                          for (int c = 0; c < 4; ++c)
                              e[c] = (unsigned char)(255 - e[c]);
                      }),
              0);
    EXPECT_EQ(Compare("ImageFilters_ChainSource", Read(scene), &Scene), 0) << "the source is left alone";
}

TEST_F(ImageFiltersOnMesa, AFinalRunWithoutFiltersCopiesTheSourceOnce)
{
    RenderTexture* scene = DrawScene();
    RenderTexture* destination = NewTarget();
    ClearTarget(destination, ColorRGBAf(0, 0, 0, 1));
    const dynamic_array<ImageFilter> none(kMemTempAlloc);
    const RectInt cameraRect(0, 0, kSize, kSize);
    uint64_t before = DrawCalls();
    DoRenderImageFilters(*GlobalShaderState::Get(), scene, destination, none, &cameraRect);
    EXPECT_EQ(DrawCalls() - before, 1u);
    EXPECT_EQ(Compare("ImageFilters_Copy", Read(destination), &Scene), 0);
    EXPECT_EQ(device->GetViewport(), RectInt(0, 0, kSize, kSize));

    // Same texture on both sides: no draw is issued, and the camera rectangle may be null.
    before = DrawCalls();
    DoRenderImageFilters(*GlobalShaderState::Get(), scene, scene, none, nullptr);
    EXPECT_EQ(DrawCalls(), before) << "nothing to copy onto itself";
}

// Devices one after the other in one program share the blit quad's vertex
// layout and the dynamic geometry of the drawing thread: the second device
// draws with declarations and buffers of its own, not the gone one's.
class BlitDevicesOneAfterTheOther : public BlitOnMesa
{
};

TEST_F(BlitDevicesOneAfterTheOther, EachCopiesThroughTheBlitQuad)
{
    const struct
    {
        // The clear colour, then the bytes it should read back as, for instance 0.8 * 255 = 204.
        // The rounds differ, so a picture left from the first cannot pass for the second.
        ColorRGBAf clear;
        int r, g, b;
    } rounds[] = {
        {ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 51, 102, 153},
        {ColorRGBAf(0.8f, 0.6f, 0.0f, 1.0f), 204, 153, 0},
    };
    const dynamic_array<ImageFilter> none(kMemTempAlloc);
    const RectInt cameraRect(0, 0, kSize, kSize);
    for (size_t round = 0; round < 2; ++round)
    {
        if (round > 0)
        {
            StopMesaEngine();
            StartMesaEngine();
            // A fatal assertion inside StartMesaEngine does not leave this function, so the
            // outcome is asked for here.
            ASSERT_FALSE(HasFatalFailure());
        }
        // Made anew in each round, after the restart, so that no target of the stopped engine is
        // used.
        RenderTexture* source = NewTarget();
        ClearTarget(source, rounds[round].clear);
        RenderTexture* destination = NewTarget();
        ClearTarget(destination, ColorRGBAf(0, 0, 0, 1));
        const uint64_t before = DrawCalls();
        DoRenderImageFilters(*GlobalShaderState::Get(), source, destination, none, &cameraRect);
        EXPECT_EQ(DrawCalls() - before, 1u) << "round " << round;
        EXPECT_EQ(Compare("BlitDevices_Copy" + std::to_string(round), Read(destination),
                          [&](int, int, unsigned char* e) { Fill(e, rounds[round].r, rounds[round].g, rounds[round].b, 255); }),
                  0)
            << "round " << round;
    }
}

TEST_F(ImageFiltersOnMesa, BlitsDrawEveryPassOrTheOneAskedAndRefuseOthers)
{
    RenderTexture* scene = DrawScene();
    RenderTexture* target = NewTarget();
    GlobalShaderState& context = *GlobalShaderState::Get();
    const Vector2f one(1, 1), zero(0, 0);

    // "Hidden/InternalClear" has eight passes: -1 draws each once.
    Material* clear = NewMaterial("Hidden/InternalClear");
    clear->SetName("Clears");
    uint64_t before = DrawCalls();
    EXPECT_TRUE(BlitWithMaterial(context, scene, target, 0, *clear, -1, kBlitSetRenderTarget, -1, one, zero));
    EXPECT_EQ(DrawCalls() - before, 8u);

    GfxLogCapture log;
    before = DrawCalls();
    // Passes run 0..7, so 8 is the first number out of range.
    EXPECT_FALSE(BlitWithMaterial(context, scene, target, 0, *clear, 8, kBlitSetRenderTarget, -1, one, zero));
    EXPECT_FALSE(BlitWithDefaultMaterial(context, scene, scene, 0, one, zero, kBlitSetRenderTarget));
    EXPECT_FALSE(BlitWithDefaultMaterial(context, nullptr, nullptr, 0, one, zero, kBlitSetRenderTarget));
    EXPECT_EQ(GetBlitMaterial(kBlitTexArraySlice), nullptr) << "no stereo blits in this system";
    EXPECT_EQ(DrawCalls(), before);
    // Four refusals but two messages: some of them answer without logging.
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Invalid pass number (8) for Graphics.Blit (Material \"Clears\" with 8 passes)",
                                                      "Unable to blit. Shader is not yet initialized!"}));

    // One pass of the copy with a scale and offset: the left half of the
    // source stretched over the target.
    ASSERT_TRUE(BlitWithDefaultMaterial(context, scene, target, 0, Vector2f(0.5f, 1.0f), zero, kBlitSetRenderTarget));
    // Target pixel x samples at (x + 0.5) / 2, which falls in source column x / 2: column 32 shows
    // source column 16, where the quad begins, so the quad fills columns 32..63.
    EXPECT_EQ(Compare("ImageFilters_ScaledCopy", Read(target), [](int x, int y, unsigned char* e) { Scene(x / 2, y, e); }), 0);
    EXPECT_EQ(GetBlitMaterial(kBlitCopy), GetBlitMaterial(kBlitCopy)) << "made once";

    // Without a source the active target's pixels are grabbed.
    RenderTexture* grabbed = NewTarget();
    // The grab takes its pixels from here. The blit below passes no kBlitSetRenderTarget, and the
    // unchanged count shows that it copies without drawing.
    RenderTexture::SetActive(scene);
    before = DrawCalls();
    ASSERT_TRUE(BlitWithDefaultMaterial(context, nullptr, grabbed, 0, one, zero, 0));
    EXPECT_EQ(DrawCalls(), before);
    EXPECT_EQ(Compare("ImageFilters_Grab", Read(grabbed), &Scene), 0);
}

// The blit quad carries no colour: a shader that reads one takes it from
// the device's default stream, which must reach every vertex of the quad's
// place in the shared vertex buffer, the later blits' too.
TEST_F(ImageFiltersOnMesa, BlitsThroughAVertexColourMaterialDrawEveryTime)
{
    Material* sprite = NewMaterial("Vezoz/Sprite");
    ASSERT_NE(sprite, nullptr);
    Texture2D* red = NewTexture(4, 4, [](int, int, unsigned char* t) { Fill(t, 255, 0, 0, 255); });
    Texture2D* green = NewTexture(4, 4, [](int, int, unsigned char* t) { Fill(t, 0, 255, 0, 255); });
    RenderTexture* target = NewTarget();
    GlobalShaderState& context = *GlobalShaderState::Get();
    const Vector2f one(1, 1), zero(0, 0);
    int blit = 0;
    // The colours alternate, so a blit that draws nothing leaves the previous colour and fails.
    // Repeating also gives later blits other places in the shared vertex buffer.
    for (Texture2D* source : {red, green, red, green})
    {
        SCOPED_TRACE(blit);
        ASSERT_TRUE(BlitWithMaterial(context, source, target, 0, *sprite, -1, kBlitSetRenderTarget, -1, one, zero));
        const bool isRed = source == red;
        EXPECT_EQ(Compare("ImageFilters_VertexColourBlit" + std::to_string(blit++), Read(target),
                          [isRed](int, int, unsigned char* e) { Fill(e, isRed ? 255 : 0, isRed ? 0 : 255, 0, 255); }),
                  0);
    }
}

TEST_F(ImageFiltersOnMesa, TextureConversionDrawsThroughTheBlits)
{
    Texture2D* source = NewTexture(kSize, kSize, [](int x, int y, unsigned char* t) { Fill(t, x * 4, y * 4, 100, 255); });
    Texture2D* destination = Keep(CreateObjectOfType<Texture2D>(kMemTexture));
    destination->InitTexture(kSize, kSize, 4, 0, 1, 1);
    destination->Apply(false, false);
    GfxLogCapture log;
    const uint64_t before = DrawCalls();
    EXPECT_TRUE(ConvertTexture(source, 0, destination, 0));
    // One draw shows that the conversion went through a blit and not through a copy on the CPU.
    EXPECT_EQ(DrawCalls() - before, 1u);
    // front() on an empty list would be invalid, but the streamed part is evaluated only when the
    // check fails.
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}

// A cube face read straight from the device's texture, rows bottom-up.
Pixels ReadCubeFace(GfxDeviceGLES& device, Cubemap& cube, int face)
{
    auto* record = static_cast<TextureRecordGLES*>(GetResourceIDMap().GetResource(cube.GetTextureID().m_ID));
    EXPECT_NE(record, nullptr);
    // A fatal ASSERT cannot be used in a function that returns a value, so the check is followed
    // by an early return without pixels.
    if (record == nullptr)
        return Pixels();
    CallLayerGLES& layer = device.GetCallLayer();
    // Remembered so that the device finds its own framebuffer again. Slot 1 is the read binding,
    // which the GL_READ_FRAMEBUFFER attachment below relies on.
    const GLContextObject previous = layer.GetFramebufferBinding(1);
    GLuint framebuffer = 0;
    layer.api.glGenFramebuffers(1, &framebuffer);
    // Bound through the layer rather than by the raw call, so that the binding the layer reports
    // stays true. Framebuffer names belong to one context, hence the context handle beside the
    // name.
    layer.BindFramebuffer(1, GLContextObject{framebuffer, layer.GetCurrentContextHandle()});
    // The six face enums follow one another, so adding the index picks the face: 3 gives
    // GL_TEXTURE_CUBE_MAP_NEGATIVE_Y. The last 0 is the mip level.
    layer.api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face,
                                     record->name, 0);
    Pixels pixels((size_t)kSize * kSize * 4, 0);
    layer.api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    layer.api.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Rebound before the deletion: deleting a bound framebuffer makes GL fall back to name 0
    // without the layer knowing.
    layer.BindFramebuffer(1, previous);
    layer.api.glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

TEST_F(ImageFiltersOnMesa, ConvertingA2DTextureIntoACubeFaceCopiesItTexelForTexelIntoThatFaceOnly)
{
    // Every texel differs, so a flip, a shift or a filtered sample shows.
    const Texels source = [](int x, int y, unsigned char* t) { Fill(t, x * 4, y * 4, ((x ^ y) * 4) & 255, 255); };
    // Six distinct colours within byte range: face 3 is 120, 110, 90 and face 5 is 200, 50, 90.
    // The inner lambda captures by value because it outlives the call that makes it.
    const auto faceColour = [](int face) -> Texels {
        return [=](int, int, unsigned char* t) { Fill(t, face * 40, 200 - face * 30, 90, 255); };
    };
    Cubemap* cube = Keep(CreateObjectOfType<Cubemap>(kMemTexture));
    ASSERT_TRUE(cube->InitTexture(kSize, kSize, 4, 0, 6, 1));
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        ASSERT_TRUE(cube->GetWriteImage(&image, face, 0));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                faceColour(face)(x, y, image.GetRowPtr(y) + x * 4);
    }
    // Sends the six images to the device; ReadCubeFace looks there and not at the CPU copy.
    cube->Apply(false, false);

    GfxLogCapture log;
    ASSERT_TRUE(ConvertTexture(NewTexture(kSize, kSize, source), 0, cube, 3));
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), 0u) << "the temporary went back to the pool";
    EXPECT_EQ(Compare("ImageFilters_ConvertIntoCubeFace3", ReadCubeFace(*device, *cube, 3), source, 0), 0);
    // Faces 2 and 4 lie next to 3 in index order, so an index off by one in either direction would
    // show here.
    for (int face : {2, 4})
        EXPECT_EQ(Compare("ImageFilters_CubeFace" + std::to_string(face) + "Kept", ReadCubeFace(*device, *cube, face),
                          faceColour(face), 0),
                  0);
}
}
