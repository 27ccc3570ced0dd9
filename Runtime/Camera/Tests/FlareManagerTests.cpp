/*
 * Puts cameras, flares, lights and flare layers through the flare manager and checks the
 * brightness it keeps per camera, along with the layout and quad arithmetic behind the drawing. A
 * flare is an entry addressed by an integer handle, and that same handle indexes the brightness
 * array of a camera. The path runs from adding and updating an entry, through a visibility step
 * that moves its brightness, to collecting the entries worth drawing. The fixture swaps the
 * process-wide screen manager and 2D physics and has to put both back. The last two tests need no
 * scene and call the rectangle and quad builders directly.
 */
#include "Runtime/Graphics/FlareManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderLayers/FlareLayer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

// This file's own names: its test program compiles as one unit.
namespace FlareManagerTestsFile
{

namespace
{
    // A fixed 64 by 64 screen, so that what lies outside the viewport does not depend on a real
    // window.
    class FlareScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return 64; }
        int GetHeight() const override { return 64; }
    };

    // A camera at the origin looking down +z, a flare layer on it, and a
    // light-owned flare whose transform the test moves.
    class FlareTest : public ::testing::Test
    {
    protected:
        // Both globals are remembered before they are replaced, because TearDown restores them
        // from these copies. The camera is created after the screen is swapped, and its FlareLayer
        // component is what registers it with the manager.
        void SetUp() override
        {
            m_PreviousScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
            ASSERT_NE(GetFlareManager(), nullptr);
            // The flares here fade without a 2D module asking for occluders.
            m_Previous2D = GetIPhysics2D();
            SetIPhysics2D(nullptr);
            cameraObject = CreateGameObjectWithComponents("Flare camera", "Transform", "Camera", "FlareLayer", nullptr);
            camera = cameraObject->QueryComponent<Camera>();
            camera->SetFar(100.0f);
            target = CreateGameObjectWithComponents("Flare target", "Transform", nullptr);
            flares = GetFlareManager();
        }
        // Flares go first, since their entries point at the target's transform. The screen manager
        // must be restored here because m_Screen dies with the fixture and the global pointer
        // would otherwise dangle.
        void TearDown() override
        {
            // A handle can already be free or be listed twice: a test may remove its flare itself,
            // and a later flare then reuses the entry. Removing it again has to be harmless.
            for (int32_t handle : handles)
                flares->RemoveFlare(handle);
            DestroyObjectHighLevel(target, true);
            DestroyObjectHighLevel(cameraObject, true);
            for (Object* object : objects)
                DestroySingleObject(object);
            SetScreenManager(m_PreviousScreen);
            SetIPhysics2D(m_Previous2D);
        }
        // Every flare made here follows the target's transform, so one Place call moves them all.
        // The 6 is the mask of ignored layers, bits 1 and 2, and comes back inverted as the mask
        // of the occlusion ray.
        int32_t NewFlare(float fadeSpeed, int32_t asset = 0)
        {
            handles.push_back(flares->AddFlare(1));
            flares->UpdateFlare(handles.back(), asset, target->QueryTransform(), false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f,
                                fadeSpeed);
            return handles.back();
        }
        // The pointer is dereferenced unchecked, so the camera must be registered, which holds
        // while its FlareLayer is enabled.
        float Brightness(int32_t handle) const { return (*flares->GetCameraBrightness(camera))[(size_t)handle]; }
        void Place(const Vector3f& position) { target->QueryTransform()->SetPosition(position); }

        GameObject* cameraObject = nullptr;
        GameObject* target = nullptr;
        Camera* camera = nullptr;
        FlareManager* flares = nullptr;
        std::vector<int32_t> handles;
        // Assets a test creates and hands over for TearDown to destroy, after the flares and game
        // objects that refer to them.
        std::vector<Object*> objects;

    private:
        FlareScreen m_Screen;
        ScreenManager* m_PreviousScreen = nullptr;
        IPhysics2D* m_Previous2D = nullptr;
    };
}

TEST_F(FlareTest, AFlareFadesOutAtHalfTheRateItFadedIn)
{
    // Each case fades in for two steps, 0 to 0.25 to 0.5, then moves the flare out of view and
    // fades out by 0.125 a step, to 0.375 and 0.25. The three positions leave the view in
    // different ways: too deep, too far sideways, too far down.
    struct Case
    {
        const char* name;
        Vector3f away;
    };
    // The camera looks down +z.
    const Case cases[] = {{"beyond the far plane", Vector3f(0, 0, 150)},
                          {"outside the viewport", Vector3f(80, 0, 10)},
                          {"below the viewport", Vector3f(0, -80, 10)}};
    for (const Case& c : cases)
    {
        // No time manager: a step is the fade speed itself.
        const int32_t handle = NewFlare(0.25f);
        Place(Vector3f(0, 0, 10));
        const float in[] = {0.25f, 0.5f};
        for (float expected : in)
        {
            flares->UpdateVisibility(*camera);
            EXPECT_FLOAT_EQ(Brightness(handle), expected) << c.name << ": without physics nothing occludes it";
        }
        Place(c.away);
        const float out[] = {0.375f, 0.25f};
        for (float expected : out)
        {
            flares->UpdateVisibility(*camera);
            EXPECT_FLOAT_EQ(Brightness(handle), expected) << c.name;
        }
        // Frees the entry so that the next case starts again from brightness 0; otherwise its
        // first expected value of 0.25 would not hold.
        flares->RemoveFlare(handle);
    }
}

namespace
{
    // A 3D scene whose ray answers are the test's: it keeps the last ray.
    class FlareOccluder final : public IRaycast
    {
    public:
        // The hit record is left unfilled, so the answer rests on the returned flag alone. The
        // call count lets the test tell a flare that was found clear from one for which no ray was
        // cast.
        bool Raycast(int, const Ray& ray, uint32_t layerMask, int32_t, RaycastHit&, float maxDistance) override
        {
            lastRay = ray;
            lastMask = layerMask;
            lastDistance = maxDistance;
            ++calls;
            return blocked;
        }
        bool blocked = false;
        int calls = 0;
        Ray lastRay;
        uint32_t lastMask = 0;
        float lastDistance = 0.0f;
    };
}

TEST_F(FlareTest, A3DHitBetweenTheCameraAndTheFlareHidesIt)
{
    // The occluder lives on the stack while the global points at it, so the previous raycaster has
    // to be back in place before the test returns.
    FlareOccluder occluder;
    IRaycast* previous = GetIRaycast();
    SetIRaycast(&occluder);
    const int32_t handle = NewFlare(0.25f);
    Place(Vector3f(0, 0, 10));
    flares->UpdateVisibility(*camera);
    EXPECT_FLOAT_EQ(Brightness(handle), 0.25f) << "nothing in the way";
    ASSERT_EQ(occluder.calls, 1);
    EXPECT_FLOAT_EQ(occluder.lastDistance, 10.0f) << "the ray ends at the flare";
    EXPECT_FLOAT_EQ(occluder.lastRay.direction.z, 1.0f);
    // 6 is binary 110, so the ray tests all layers except 1 and 2.
    EXPECT_EQ(occluder.lastMask, ~6u) << "every layer but the flare's ignored ones";
    occluder.blocked = true;
    flares->UpdateVisibility(*camera);
    EXPECT_FLOAT_EQ(Brightness(handle), 0.125f) << "occluded, it fades out at half the rate";
    occluder.blocked = false;
    flares->UpdateVisibility(*camera);
    // Fading in resumes from where the fade out stopped: 0.125 + 0.25 = 0.375, not from zero.
    EXPECT_FLOAT_EQ(Brightness(handle), 0.375f);
    // Outside the view no ray is cast.
    Place(Vector3f(80, 0, 10));
    flares->UpdateVisibility(*camera);
    // Three updates with the flare in view cast one ray each; the fourth, with the flare at x =
    // 80, adds none.
    EXPECT_EQ(occluder.calls, 3);
    SetIRaycast(previous);
}

TEST_F(FlareTest, EntriesAreReusedAndEveryCameraStartsThemAtZero)
{
    // A fade speed of 1 reaches full brightness in a single step, which makes a stale value
    // visible when the entry is reused below.
    const int32_t first = NewFlare(1.0f);
    Place(Vector3f(0, 0, 10));
    flares->UpdateVisibility(*camera);
    EXPECT_EQ(Brightness(first), 1.0f);
    flares->RemoveFlare(first);
    EXPECT_FALSE(flares->GetFlares()[(size_t)first].inUse);
    EXPECT_EQ(flares->GetFlares()[(size_t)first].transform, nullptr);
    // This handle is not stored for TearDown because it equals the first one, which is already in
    // the list.
    const int32_t again = flares->AddFlare(1);
    EXPECT_EQ(again, first) << "the first free entry is reused";
    EXPECT_EQ(Brightness(again), 0.0f);
    const size_t count = flares->GetFlares().size();
    const int32_t appended = flares->AddFlare(1);
    handles.push_back(appended);
    // With no free entry left the new one goes to the end, so its handle is the old entry count,
    // and the camera's array must grow along with the entries.
    EXPECT_EQ((size_t)appended, count);
    EXPECT_EQ(flares->GetCameraBrightness(camera)->size(), count + 1) << "a registered camera gets a 0 for it";
    EXPECT_EQ(Brightness(appended), 0.0f);
    const FlareEntry& fresh = flares->GetFlares()[(size_t)appended];
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);
    EXPECT_EQ(fresh.layerBit, ~0u);
    EXPECT_EQ(fresh.ignoreLayers, ~0u);
}

TEST_F(FlareTest, OnlyFlaresWhoseAssetHasATextureAreDrawn)
{
    Flare* bare = CreateObjectOfType<Flare>();
    // Both assets have one element, so the texture is the only difference that can keep the bare
    // one from being drawn.
    bare->m_Elements.push_back(FlareElement());
    Flare* textured = CreateObjectOfType<Flare>();
    textured->m_Elements.push_back(FlareElement());
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    texture->InitTexture(4, 4, 4, 0, 1, 1);
    textured->m_FlareTexture = PPtr<Texture>(texture->GetInstanceID());
    objects = {bare, textured, texture};
    const int32_t a = NewFlare(1.0f, bare->GetInstanceID());
    const int32_t b = NewFlare(1.0f, textured->GetInstanceID());
    const int32_t none = NewFlare(1.0f, 0);
    Place(Vector3f(0, 0, 10));
    std::vector<int32_t> drawn;
    // No visibility step has run yet, so all three flares are still at 0 for this camera. After
    // one step all three are at full brightness, and only the asset decides.
    flares->CollectDrawableFlares(*camera, drawn);
    EXPECT_TRUE(drawn.empty()) << "brightness 0 draws nothing";
    flares->UpdateVisibility(*camera);
    flares->CollectDrawableFlares(*camera, drawn);
    EXPECT_EQ(drawn, (std::vector<int32_t>{b}));
    (void)a;
    (void)none;
}

TEST_F(FlareTest, AFlareLayerWithoutACameraRegistersANullKey)
{
    // The layer finds no camera on its game object and registers under null, beside the real
    // camera's key. Destroying the object, like disabling a layer, has to take the key out again.
    GameObject* lone = CreateGameObjectWithComponents("Lone layer", "Transform", "FlareLayer", nullptr);
    EXPECT_TRUE(flares->HasCamera(nullptr));
    EXPECT_TRUE(flares->HasCamera(camera));
    DestroyObjectHighLevel(lone, true);
    EXPECT_FALSE(flares->HasCamera(nullptr));
    cameraObject->QueryComponent<FlareLayer>()->SetEnabled(false);
    EXPECT_FALSE(flares->HasCamera(camera));
    cameraObject->QueryComponent<FlareLayer>()->SetEnabled(true);
    EXPECT_TRUE(flares->HasCamera(camera));
}

TEST_F(FlareTest, ALightWithAFlareHoldsARealEntry)
{
    Flare* asset = CreateObjectOfType<Flare>();
    objects = {asset};
    GameObject* go = CreateGameObjectWithComponents("Flare light", "Transform", "Light", nullptr);
    Light* light = go->QueryComponent<Light>();
    // -1 means that the light holds no entry. Assigning a flare asset gives it one, and destroying
    // the light's game object frees it.
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->SetFlare(FlarePPtr(asset->GetInstanceID()));
    const int32_t handle = light->GetFlareHandle();
    ASSERT_GE(handle, 0);
    const FlareEntry& entry = flares->GetFlares()[(size_t)handle];
    EXPECT_TRUE(entry.inUse);
    EXPECT_EQ(entry.flare, asset->GetInstanceID());
    EXPECT_EQ(entry.transform, go->QueryTransform());
    EXPECT_EQ(entry.ignoreLayers, 6u);
    EXPECT_EQ(entry.ownerKind, 1u);
    DestroyObjectHighLevel(go, true);
    EXPECT_FALSE(flares->GetFlares()[(size_t)handle].inUse);
}

TEST(FlareLayouts, ImageRectanglesByLayout)
{
    struct Case
    {
        int32_t layout, image;
        // In the order left, top, right, bottom, with y = 1 at the top of the texture, so top is
        // the larger y. Layout 0, image 3 spans x 0 to 0.5 and y 0.25 down to 0.
        float rect[4];
    };
    // Before the vertical flip, with no insets; flipped y = 1 - y.
    const Case cases[] = {
        {0, 0, {0.0f, 1.0f, 1.0f, 0.5f}},      {0, 1, {0.0f, 0.5f, 0.5f, 0.25f}},
        {0, 2, {0.5f, 0.5f, 1.0f, 0.25f}},     {0, 3, {0.0f, 0.25f, 0.5f, 0.0f}},
        {1, 0, {0.0f, 1.0f, 1.0f, 0.5f}},      {1, 1, {0.0f, 0.5f, 0.5f, 0.25f}},
        {1, 2, {0.0f, 0.25f, 0.5f, 0.0f}},     {1, 3, {0.5f, 0.5f, 0.75f, 0.375f}},
        {1, 4, {0.75f, 0.5f, 1.0f, 0.375f}},   {1, 5, {0.5f, 0.375f, 0.75f, 0.25f}},
        {3, 3, {0.5f, 0.5f, 1.0f, 0.0f}},      {2, 0, {0.0f, 1.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        float rect[4];
        GetFlareImageRect(c.layout, c.image, 0.0f, 0.0f, rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(rect[i], c.rect[i]) << "layout " << c.layout << " image " << c.image << " [" << i << "]";
    }
    // Half-texel insets pull image 0 of layout 0 in on every side.
    float rect[4];
    // The insets are 0.01 in x and 0.02 in y: left 0 + 0.01, top 1 - 0.02, right 1 - 0.01, bottom
    // 0.5 + 0.02.
    GetFlareImageRect(0, 0, 0.01f, 0.02f, rect);
    EXPECT_FLOAT_EQ(rect[0], 0.01f);
    EXPECT_FLOAT_EQ(rect[1], 0.98f);
    EXPECT_FLOAT_EQ(rect[2], 0.99f);
    EXPECT_FLOAT_EQ(rect[3], 0.52f);
}

TEST(FlareQuads, ElementsRunFromTheFlareToTheScreenCentre)
{
    Flare asset(kMemBaseObject);
    FlareElement onFlare, atCentre, tinted;
    onFlare.m_Position = 0.0f;
    onFlare.m_Size = 10.0f;
    onFlare.m_UseLightColor = 0;
    atCentre.m_Position = 1.0f;
    atCentre.m_Zoom = 1;
    tinted.m_Position = 0.5f;
    tinted.m_Color = ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f);
    tinted.m_Fade = 0;
    asset.m_Elements = {onFlare, atCentre, tinted};
    asset.m_UseFog = false;
    FlareEntry entry;
    entry.position = Vector3f(4.0f, 2.0f, -10.0f);
    entry.brightness = 1.0f;
    entry.color = ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f);
    std::vector<FlareVertex> quads;
    FlareManager::BuildFlareQuads(asset, entry, 0.25f, Matrix4x4f::identity, 0.3f, Vector2f(0, 0), 1.0f, false, quads);
    // Three elements of four vertices each. Within a quad, vertex 0 is the lower left corner and
    // vertex 2 the one opposite.
    ASSERT_EQ(quads.size(), 12u);
    // Element 0 on the flare: half size = depth 10 x size 10 x 0.01 = 1.
    EXPECT_EQ(quads[0].position, Vector3f(3.0f, 1.0f, -10.0f));
    EXPECT_EQ(quads[2].position, Vector3f(5.0f, 3.0f, -10.0f));
    // Element 1 on the centre, zoomed by the brightness 0.25.
    EXPECT_EQ(quads[4].position, Vector3f(-0.25f, -0.25f, -10.0f));
    // Brightness 0.25 encodes to about 0.537 for colours (137 of 255).
    EXPECT_EQ(quads[0].color.GetUInt32(), ColorRGBA32(137, 137, 137, 137).GetUInt32()) << "without the light's colour";
    // The element's colour times the light's: (1, 0.5, 1) x (0, 1, 1) = (0, 0.5, 1), and 0.5
    // becomes 128. The brightness 0.25 leaves no trace because m_Fade is off.
    EXPECT_EQ(quads[8].color.GetUInt32(), ColorRGBA32(0, 128, 255, 255).GetUInt32())
        << "with the light's colour and no fade byte: unscaled";
    // The second vertex shares its x with the first, so the quad runs up its left side before
    // crossing over.
    EXPECT_EQ(quads[9].position.x - quads[8].position.x, 0.0f);
}

}  // namespace FlareManagerTestsFile
