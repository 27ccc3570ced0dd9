#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Core/RawImage.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace ImageTestsFile
{
    using namespace UiTest;
    namespace UI = VezozEngine::UI;
    using VE::Rect;
    using VE::Vector2;
    using VE::Vector3;
    using VE::Vector4;
    using Image = UI::Image;

    // The geometry a population left in a helper.
    struct Geometry
    {
        std::vector<float> positions; // x, y per vertex
        std::vector<float> uvs;       // u, v per vertex
        std::vector<int32_t> indices;
    };

    // Flattens a helper into plain lists. Vertices are read one by one, while the indices are
    // taken from submesh 0 of a temporary mesh. They stay empty when the helper has no vertices or
    // has reached kMaxVertices, so a test that compares indices must stay below that limit.
    Geometry Read(UI::VertexHelper& vh)
    {
        Geometry g;
        for (int32_t i = 0; i < vh.get_currentVertCount(); ++i)
        {
            VE::UIVertex v{};
            vh.PopulateUIVertex(v, i);
            g.positions.insert(g.positions.end(), {v.position.x, v.position.y});
            g.uvs.insert(g.uvs.end(), {v.uv0.x, v.uv0.y});
        }
        // Both bounds matter: FillMesh is called only for a helper that has vertices and holds
        // fewer than kMaxVertices, so the over-tiled case can still be read for its positions.
        if (vh.get_currentVertCount() > 0 && vh.get_currentVertCount() < UI::VertexHelper::kMaxVertices)
        {
            const mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
            vh.FillMesh(mesh);
            const mrt::Ref<mrt::Array<int32_t>> indices = mesh->GetIndices(0);
            for (int32_t i = 0; i < indices->Length(); ++i)
                g.indices.push_back((*indices)[i]);
        }
        return g;
    }

    // The area a quad's vertices (in AddQuad order) cover.
    struct Box
    {
        // Holds two opposite corners, not an origin and a size. Equality is exact float
        // comparison, so expected values must be computed the way the image computes them or be
        // exactly representable.
        float x0, y0, x1, y1;
        bool operator==(const Box&) const = default;
    };
    // Takes vertex 0 and vertex 2 of each group of four as opposite corners: {0,0, 0,100, 100,100,
    // 100,0} becomes the box (0, 0, 100, 100). This works for positions and uvs alike, but only
    // for upright rectangles; the filled test builds bounding boxes instead because its quads may
    // be wedges.
    std::vector<Box> Quads(const std::vector<float>& xy)
    {
        std::vector<Box> boxes;
        // The bound is written as q + 8 <= size because size() - 8 would wrap around for an empty
        // list. An incomplete last quad is skipped.
        for (size_t q = 0; q + 8 <= xy.size(); q += 8)
            boxes.push_back(Box{xy[q], xy[q + 1], xy[q + 4], xy[q + 5]});
        return boxes;
    }

    // Fixture with factories for the objects an image needs. Each factory that creates a native
    // object also records its instance ID in the list named created.
    class Images : public UiTestWorld
    {
    protected:
        void SetUp() override
        {
            UiTestWorld::SetUp();
            // The image class keeps static state, such as the list of images waiting for an atlas.
            // It is cleared once the base world is up, so that a test starts with an empty list.
            Image::ResetForTests();
        }
        void TearDown() override
        {
            // Mirrors SetUp: the image statics are cleared while the base world still exists, and
            // only then is that world torn down.
            Image::ResetForTests();
            UiTestWorld::TearDown();
        }

        mrt::Ref<VE::Texture2D> NewTexture(int32_t width, int32_t height, VE::TextureWrapMode wrap = VE::TextureWrapMode::Clamp)
        {
            ::Texture2D* native = CreateObjectOfType<::Texture2D>(kMemTexture);
            // An EXPECT is used because a fatal gtest assertion returns without a value and so
            // does not compile in a function that returns a texture.
            EXPECT_TRUE(native->InitTexture(width, height, 4, 0));
            const mrt::Ref<VE::Texture2D> texture = mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(native));
            texture->set_wrapMode(wrap);
            created.push_back(texture->GetInstanceID());
            return texture;
        }
        mrt::Ref<VE::Sprite> NewSprite(const mrt::Ref<VE::Texture2D>& texture, Rect rect, Vector4 border = Vector4(0, 0, 0, 0),
                                       float pixelsPerUnit = 100.0f, Vector2 pivot = Vector2(0.5f, 0.5f))
        {
            // FullRect asks for a plain rectangle as the sprite's mesh. The border is given as
            // left, bottom, right, top in pixels; the size and sliced tests rely on that order.
            const mrt::Ref<VE::Sprite> sprite =
                VE::Sprite::Create(texture, rect, pivot, pixelsPerUnit, 0, VE::SpriteMeshType::FullRect, border);
            created.push_back(sprite->GetInstanceID());
            return sprite;
        }
        mrt::Ref<VE::Sprite> NewSprite(int32_t width, int32_t height, Vector4 border = Vector4(0, 0, 0, 0))
        {
            // The sprite covers its whole new texture, so its uvs run from 0 to 1, and it takes
            // the defaults of 100 pixels per unit and a centred pivot.
            return NewSprite(NewTexture(width, height), Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), border);
        }
        // A sprite whose texture is not loaded: it waits for an atlas that
        // carries its render data.
        mrt::Ref<VE::Sprite> NewTexturelessSprite(int32_t key)
        {
            ::Sprite* sprite = CreateObjectOfType<::Sprite>();
            // The key goes both into the last word of the GUID and into the second part, so
            // different arguments give different render data keys. NewAtlasFor builds its key by
            // the same expression; the two must be changed together or no atlas will match its
            // sprite.
            sprite->SetRenderDataKey(SpriteRenderDataKey(GUID(1, 2, 3, static_cast<uint32_t>(key)), key));
            sprite->GetAtlasTagsForWriting().push_back(core::string("late"));
            // The key and the tag are set first, so that both are in place when the sprite awakes.
            sprite->AwakeAfterLoad(0);
            created.push_back(sprite->GetInstanceID());
            return mrt::Cast<VE::Sprite>(ScriptingWrapperForObject(sprite));
        }
        // Builds an atlas that carries render data for exactly one key, under the same tag that
        // NewTexturelessSprite gives its sprites. NewAtlasFor(1) therefore serves the sprites made
        // with key 1 and none made with key 2.
        mrt::Ref<VE::U2D::SpriteAtlas> NewAtlasFor(int32_t key)
        {
            ::SpriteAtlas* atlas = CreateObjectOfType<::SpriteAtlas>();
            atlas->SetTag("late");
            SpriteAtlasData data;
            data.textureRect = Rectf(0, 0, 8, 8);
            atlas->AddRenderData(SpriteRenderDataKey(GUID(1, 2, 3, static_cast<uint32_t>(key)), key), data);
            created.push_back(atlas->GetInstanceID());
            return mrt::Cast<VE::U2D::SpriteAtlas>(ScriptingWrapperForObject(atlas));
        }
        // A material without shader that keeps a main texture.
        mrt::Ref<VE::Material> NewMaterial()
        {
            ::Material* native = CreateObjectOfType<::Material>();
            // The returned entry is not used; the call is made for its effect on the saved
            // properties, so that the material has a main texture slot although it has no shader
            // to declare one.
            native->GetSavedProperties().GetTexEnv(VE::Shader::PropertyToID(mrt::Str("_MainTex")));
            created.push_back(native->GetInstanceID());
            return mrt::Cast<VE::Material>(ScriptingWrapperForObject(native));
        }
        // An image of the given size at the origin of a root rect (no
        // canvas): its local rectangle is (0, 0, width, height).
        mrt::Ref<Image> NewImage(float width = 100.0f, float height = 100.0f, const mrt::Ref<VE::Transform>& parent = nullptr)
        {
            return NewGraphic<Image>("Image", parent, width, height);
        }
        // Calls OnPopulateMesh directly on a fresh helper, so the geometry is available at once,
        // without a canvas rebuild, and holds nothing from an earlier population.
        static Geometry Populate(const mrt::Ref<Image>& image)
        {
            const mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
            image->OnPopulateMesh(*vh);
            return Read(*vh);
        }
    };

    // Counts the three kinds of dirtying of one graphic.
    struct DirtyCounts
    {
        // The field order is what the expected values in braces rely on: {0, 1, 0} means one
        // vertices callback and nothing else, and {} means no callback at all.
        int32_t layout = 0, vertices = 0, material = 0;
        bool operator==(const DirtyCounts&) const = default;
    };
    // The callbacks are plain functions and carry no context, so they reach the running test's
    // counters through this pointer. They do not check it: it has to point at live counters
    // whenever a graphic with one of these callbacks is dirtied.
    DirtyCounts* s_Counts = nullptr;
    void CountLayout() { ++s_Counts->layout; }
    void CountVertices() { ++s_Counts->vertices; }
    void CountMaterial() { ++s_Counts->material; }

    // Runs a table of setters against one image and checks after each both the stored value and
    // the exact number of dirty callbacks. A setter given the value already held must raise none.
    TEST_F(Images, PropertiesStoreTheirValueAndDirtyOnlyWhatTheyChange)
    {
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<Image> image = NewImage(100, 100, canvas->get_transform());
        const mrt::Ref<VE::Sprite> sprite = NewSprite(8, 8);
        DirtyCounts counts;
        s_Counts = &counts;
        image->RegisterDirtyLayoutCallback(UI::Graphic::DirtyCallback::Create(&CountLayout));
        image->RegisterDirtyVerticesCallback(UI::Graphic::DirtyCallback::Create(&CountVertices));
        image->RegisterDirtyMaterialCallback(UI::Graphic::DirtyCallback::Create(&CountMaterial));

        struct Case
        {
            const char* what;
            // The three parts of a row: the change to make, a check that the getters show it, and
            // the callbacks that this change alone may raise.
            std::function<void()> set;
            std::function<bool()> stored;
            DirtyCounts dirty;
        };
        // The rows run in order on the same image and build on each other, so moving one changes
        // the result of others. Origin 7 is stored unchecked, survives setting Radial360 again
        // because that is already the method, and drops to 0 when the method becomes Vertical.
        // Amounts are clamped before they are compared: 1.5 becomes 1, which is already held, so
        // nothing is dirtied, while -0.2 becomes 0 and dirties the vertices once.
        const Case cases[] = {
            {"sprite", [&] { image->set_sprite(sprite); }, [&] { return image->get_sprite() == sprite; }, {1, 1, 1}},
            {"same sprite", [&] { image->set_sprite(sprite); }, [&] { return image->get_sprite() == sprite; }, {}},
            {"override is the sprite while unset", [&] { image->set_overrideSprite(nullptr); },
             [&] { return image->get_overrideSprite() == sprite; }, {}},
            {"type", [&] { image->set_type(Image::Type::Filled); }, [&] { return image->get_type() == Image::Type::Filled; }, {0, 1, 0}},
            {"same type", [&] { image->set_type(Image::Type::Filled); }, [&] { return true; }, {}},
            {"preserve aspect", [&] { image->set_preserveAspect(true); }, [&] { return image->get_preserveAspect(); }, {0, 1, 0}},
            {"fill centre", [&] { image->set_fillCenter(false); }, [&] { return !image->get_fillCenter(); }, {0, 1, 0}},
            {"clockwise", [&] { image->set_fillClockwise(false); }, [&] { return !image->get_fillClockwise(); }, {0, 1, 0}},
            {"sprite mesh", [&] { image->set_useSpriteMesh(true); }, [&] { return image->get_useSpriteMesh(); }, {0, 1, 0}},
            {"origin 7 unchecked", [&] { image->set_fillOrigin(7); }, [&] { return image->get_fillOrigin() == 7; }, {0, 1, 0}},
            {"same method keeps the origin", [&] { image->set_fillMethod(Image::FillMethod::Radial360); },
             [&] { return image->get_fillOrigin() == 7; }, {}},
            {"new method resets the origin", [&] { image->set_fillMethod(Image::FillMethod::Vertical); },
             [&] { return image->get_fillOrigin() == 0 && image->get_fillMethod() == Image::FillMethod::Vertical; }, {0, 1, 0}},
            {"amount 1.5 is 1, as it was", [&] { image->set_fillAmount(1.5f); }, [&] { return image->get_fillAmount() == 1.0f; }, {}},
            {"amount -0.2 is 0", [&] { image->set_fillAmount(-0.2f); }, [&] { return image->get_fillAmount() == 0.0f; }, {0, 1, 0}},
            {"amount 0 again", [&] { image->set_fillAmount(0.0f); }, [&] { return image->get_fillAmount() == 0.0f; }, {}},
            {"hit threshold", [&] { image->set_alphaHitTestMinimumThreshold(0.25f); },
             [&] { return image->get_alphaHitTestMinimumThreshold() == 0.25f; }, {}},
        };
        for (const Case& c : cases)
        {
            // Cleared before each row, so that the counts cover only this row's setter and not the
            // registration or earlier rows.
            counts = DirtyCounts{};
            c.set();
            EXPECT_TRUE(c.stored()) << c.what;
            EXPECT_EQ(counts, c.dirty) << c.what << ": " << counts.layout << counts.vertices << counts.material;
        }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        image->set_eventAlphaThreshold(0.3f);
        EXPECT_FLOAT_EQ(image->get_alphaHitTestMinimumThreshold(), 0.7f);
        EXPECT_FLOAT_EQ(image->get_eventAlphaThreshold(), 0.3f);
#pragma GCC diagnostic pop
        // The counters are a local of this test, so the pointer is dropped before they go out of
        // scope.
        s_Counts = nullptr;
    }

    // Checks the conversion from sprite pixels to layout units, which divides by the sprite's
    // pixels per unit over the canvas's reference value, and then the shrinking of borders that do
    // not fit.
    TEST_F(Images, SizesFollowThePixelsPerUnitOfSpriteAndCanvas)
    {
        mrt::Ref<Image> loose = NewImage();
        EXPECT_EQ(loose->get_pixelsPerUnit(), 1.0f) << "no sprite, no canvas";
        EXPECT_EQ(loose->get_preferredWidth(), 0.0f);

        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        canvas->set_referencePixelsPerUnit(100.0f);
        mrt::Ref<Image> image = NewImage(10, 10, canvas->get_transform());
        const mrt::Ref<VE::Texture2D> texture = NewTexture(64, 32);
        image->set_sprite(NewSprite(texture, Rect(0, 0, 64, 32), Vector4(0, 0, 0, 0), 200.0f));
        // 200 pixels per unit on the sprite over 100 on the canvas gives 2, so the 64 x 32 sprite
        // measures 32 x 16 units below.
        EXPECT_EQ(image->get_pixelsPerUnit(), 2.0f);
        // Moves the anchors apart first; otherwise the later check that SetNativeSize brings
        // anchorMax back to anchorMin could pass without it doing anything.
        image->get_rectTransform()->set_anchorMax(Vector2(1, 1));
        image->SetNativeSize();
        const mrt::Ref<VE::RectTransform> rt = image->get_rectTransform();
        EXPECT_EQ(rt->get_sizeDelta().x, 32.0f);
        EXPECT_EQ(rt->get_sizeDelta().y, 16.0f);
        EXPECT_EQ(rt->get_anchorMax().x, rt->get_anchorMin().x);
        EXPECT_EQ(rt->get_anchorMax().y, rt->get_anchorMin().y);
        EXPECT_EQ(image->get_preferredWidth(), 32.0f) << "simple: sprite width / pixels per unit";
        EXPECT_EQ(image->get_preferredHeight(), 16.0f);

        // Borders 10 and 12 at one pixel per unit: 22, whatever the width.
        for (float width : {40.0f, 64.0f})
        {
            // The border is left 10, bottom 3, right 12, top 5. The preferred width is therefore
            // 10 + 12 = 22 and the preferred height 3 + 5 = 8, for both sprite widths and for both
            // bordered types.
            image->set_sprite(NewSprite(texture, Rect(0, 0, width, 32), Vector4(10, 3, 12, 5), 100.0f));
            for (Image::Type type : {Image::Type::Sliced, Image::Type::Tiled})
            {
                image->set_type(type);
                EXPECT_EQ(image->get_preferredWidth(), 22.0f) << width;
                EXPECT_EQ(image->get_preferredHeight(), 8.0f) << width;
            }
            // Back to Simple, so that the next width and the checks after the loop start from the
            // same type.
            image->set_type(Image::Type::Simple);
        }
        EXPECT_EQ(image->get_minWidth(), 0.0f);
        EXPECT_EQ(image->get_flexibleWidth(), -1.0f);
        EXPECT_EQ(image->get_layoutPriority(), 0);

        // Borders 30 + 30 on a 40-unit rectangle fit as 20 + 20.
        mrt::Ref<Image> narrow = NewImage(40, 100);
        // Each axis is treated on its own. Horizontally 30 + 30 = 60 exceeds 40, so both borders
        // are scaled by 40 / 60 to 20; vertically 10 + 10 fits into 100 and stays as it is.
        const Vector4 fitted = narrow->GetAdjustedBorders(Vector4(30, 10, 30, 10), Rect(0, 0, 40, 100));
        EXPECT_EQ((std::vector<float>{fitted.x, fitted.y, fitted.z, fitted.w}), (std::vector<float>{20, 10, 20, 10}));
    }

    // Walks through the fallbacks step by step. The texture comes from the sprite, else from the
    // material's main texture, else it is the white texture; the material is the image's own if
    // set, else a default that depends on whether the sprite has a separate alpha texture.
    TEST_F(Images, MaterialAndTextureComeFromTheSpriteThenTheMaterial)
    {
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<Image> image = NewImage(10, 10, canvas->get_transform());
        EXPECT_EQ(image->get_mainTexture(), VE::Texture2D::get_whiteTexture()) << "no sprite, no material texture";
        EXPECT_EQ(image->get_material(), image->get_defaultMaterial());

        const mrt::Ref<VE::Material> own = NewMaterial();
        const mrt::Ref<VE::Texture2D> materialTexture = NewTexture(2, 2);
        own->set_mainTexture(materialTexture);
        image->set_material(own);
        EXPECT_EQ(image->get_mainTexture(), materialTexture);

        const mrt::Ref<VE::Texture2D> texture = NewTexture(8, 8);
        const mrt::Ref<VE::Texture2D> alpha = NewTexture(8, 8);
        const mrt::Ref<VE::Sprite> sprite = NewSprite(texture, Rect(0, 0, 8, 8));
        // The alpha texture is written straight into the native render data before the sprite is
        // assigned. It makes the sprite one with split colour and alpha, which the material choice
        // below depends on.
        NativeOf<::Sprite>(sprite)->GetRenderData().alphaTexture = NativeOf<::Texture2D>(alpha);
        image->set_sprite(sprite);
        EXPECT_EQ(image->get_mainTexture(), texture);
        EXPECT_EQ(image->get_material(), own) << "an own material wins";
        // With no material of its own the image does not return to the ordinary default checked at
        // the start: the sprite's alpha texture selects the ETC1 canvas material instead.
        image->set_material(nullptr);
        EXPECT_EQ(image->get_material(), VE::Canvas::GetETC1SupportedCanvasMaterial());
        EXPECT_EQ(image->get_material(), Image::get_defaultETC1GraphicMaterial());

        // Called directly so that the canvas renderer is up to date at once, without waiting for a
        // rebuild. The renderer has to receive the native ID of the alpha texture.
        image->UpdateMaterial();
        EXPECT_EQ(RendererOf(image->get_canvasRenderer()).GetAlphaTextureID(),
                  static_cast<int32_t>(NativeOf<::Texture2D>(alpha)->GetTextureID().m_ID));
        image->set_sprite(nullptr);
        // A second update after the sprite is removed has to set the ID back to 0; otherwise the
        // renderer would go on using the alpha of a sprite no longer shown.
        image->UpdateMaterial();
        EXPECT_EQ(RendererOf(image->get_canvasRenderer()).GetAlphaTextureID(), 0);
    }

    // Checks when a point inside the rectangle counts as a hit, depending on the threshold, the
    // sprite and whether the texture can be read. When the alpha cannot be read, the image counts
    // as hit.
    TEST_F(Images, TheAlphaHitTestReadsTheSpriteTextureAtTheMappedPoint)
    {
        // 4 x 4, the left half transparent.
        const mrt::Ref<VE::Texture2D> texture = NewTexture(4, 4);
        auto pixels = mrt::Array<VE::Color>::New(16);
        // Pixels are stored row by row, so i % 4 is the column: columns 0 and 1 get alpha 0,
        // columns 2 and 3 alpha 1.
        for (int32_t i = 0; i < 16; ++i)
            (*pixels)[i] = VE::Color(1, 1, 1, (i % 4) < 2 ? 0.0f : 1.0f);
        texture->SetPixels(pixels);
        // Point filtering keeps the sampled alpha at exactly 0 or 1, with no blend across the edge
        // between columns 1 and 2.
        texture->set_filterMode(VE::FilterMode::Point);
        // The second argument keeps the pixels readable by scripts, which the hit test needs. The
        // later call passes true to give them up.
        texture->Apply(false, false);

        mrt::Ref<Image> image = NewImage(40, 40);
        // The 40-unit image shows 4 texels across, 10 units each: x = 5 falls in column 0, which
        // is transparent, and x = 35 in column 3, which is opaque.
        const Vector2 left(5, 20), right(35, 20);
        EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr)) << "threshold 0 counts everything";
        image->set_alphaHitTestMinimumThreshold(0.5f);
        EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr)) << "no sprite: everything inside counts";
        image->set_sprite(NewSprite(texture, Rect(0, 0, 4, 4)));
        EXPECT_FALSE(image->IsRaycastLocationValid(left, nullptr));
        EXPECT_TRUE(image->IsRaycastLocationValid(right, nullptr));
        image->set_alphaHitTestMinimumThreshold(1.5f);
        EXPECT_FALSE(image->IsRaycastLocationValid(right, nullptr)) << "above 1 nothing is hit";

        // An unreadable texture: one error with the engine's message and the
        // image as context, and a hit.
        texture->Apply(false, true);
        image->set_alphaHitTestMinimumThreshold(0.5f);
        // Takes whatever was logged so far, so that the size check after the hit test counts only
        // the message from that one call.
        TakeLog();
        // The left point is used on purpose: with readable pixels it was a miss at this threshold,
        // so a hit here can only come from the path for unreadable textures.
        EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr));
        // Fatal, because the next checks index into the log.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].text.find("not readable"), std::string::npos) << log[0].text;
        EXPECT_EQ(log[0].instanceID, image->GetInstanceID());
        image->set_alphaHitTestMinimumThreshold(0.0f);
        TakeLog();
        EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr));
        EXPECT_TRUE(log.empty()) << "threshold 0 never reads the texture";
    }

    // Checks how a point in the image's rectangle is turned into a pixel position in the sprite
    // for each drawing type. With no canvas and 100 pixels per unit, one unit is one pixel, so the
    // borders are 10 units wide as well.
    TEST_F(Images, HitPointsMapIntoTheSpritesPixelRectangle)
    {
        // 40 x 40 sprite, borders 10 on every side, in a 100 x 100 rectangle.
        const mrt::Ref<VE::Sprite> sprite = NewSprite(NewTexture(40, 40), Rect(0, 0, 40, 40), Vector4(10, 10, 10, 10), 100.0f);
        mrt::Ref<Image> image = NewImage(100, 100);
        image->set_sprite(sprite);
        const Rect rect(0, 0, 100, 100);
        struct Case
        {
            Image::Type type;
            Vector2 local;
            Vector2 mapped;
        };
        // Simple scales by 40 / 100, so (50, 25) gives (20, 10). Sliced maps the inner 80 units
        // onto the inner 20 pixels: (50 - 10) / 80 is a half, giving 10 + 10 = 20; y = 95 lies 5
        // below the top and stays 5 below it, at 35. Tiled wraps the inner part every 20 units: x
        // = 57 is 47 past the border, 47 mod 20 = 7, giving 17, and y = 50 is 40 past it, giving
        // 10.
        const Case cases[] = {
            {Image::Type::Simple, {50, 25}, {20, 10}},
            {Image::Type::Sliced, {50, 50}, {20, 20}}, // the centre of the inner area
            {Image::Type::Sliced, {5, 95}, {5, 35}},   // corners keep their pixels
            {Image::Type::Tiled, {10 + 20 * 2 + 7, 50}, {17, 10}}, // the third repetition maps back into the first
        };
        for (const Case& c : cases)
        {
            image->set_type(c.type);
            const Vector2 m = image->MapCoordinate(c.local, rect);
            EXPECT_FLOAT_EQ(m.x, c.mapped.x) << static_cast<int>(c.type) << " " << c.local.x;
            EXPECT_FLOAT_EQ(m.y, c.mapped.y) << static_cast<int>(c.type) << " " << c.local.y;
        }
    }

    // Follows three images whose sprites have no texture yet: one whose atlas arrives, one whose
    // atlas does not, and one disabled before the arrival. Only the first may be rebuilt, and only
    // once.
    TEST_F(Images, ImagesWithTexturelessSpritesWaitForTheirAtlas)
    {
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<Image> waiting = NewImage(10, 10, canvas->get_transform());
        mrt::Ref<Image> other = NewImage(10, 10, canvas->get_transform());
        mrt::Ref<Image> disabled = NewImage(10, 10, canvas->get_transform());
        // Taken before any sprite is set, because an earlier test in the process may already have
        // made the image class subscribe. The increase is then 0 instead of 1, which is why an
        // upper bound is checked along with a total of at least 1.
        const int32_t listenersBefore = VE::U2D::SpriteAtlasManager::AtlasRegisteredHandlerCount();
        waiting->set_sprite(NewTexturelessSprite(1));
        other->set_sprite(NewTexturelessSprite(2));
        disabled->set_sprite(NewTexturelessSprite(1));
        // This is the live list, not a snapshot: the later counts read the same object after
        // images have been dropped from it.
        const auto tracked = Image::get_trackedTexturelessImages();
        ASSERT_EQ(tracked->Count(), 3);
        // The images subscribe once per process, however many wait.
        EXPECT_LE(VE::U2D::SpriteAtlasManager::AtlasRegisteredHandlerCount() - listenersBefore, 1);
        EXPECT_GE(VE::U2D::SpriteAtlasManager::AtlasRegisteredHandlerCount(), 1);

        disabled->set_enabled(false);
        EXPECT_EQ(tracked->Count(), 2) << "a disabled image is dropped";
        // The frame runs before the callbacks are registered, so dirtying it may cause is not
        // counted.
        PumpFrame();

        DirtyCounts counts;
        s_Counts = &counts;
        // The two images report through different counters. {1, 0, 0} thus proves two things at
        // once: the waiting image was dirtied one time, and the disabled one, which uses the same
        // sprite key, was not dirtied at all.
        waiting->RegisterDirtyLayoutCallback(UI::Graphic::DirtyCallback::Create(&CountLayout));
        disabled->RegisterDirtyVerticesCallback(UI::Graphic::DirtyCallback::Create(&CountVertices));
        // The atlas of sprite 1 rebuilds the waiting image once and leaves
        // the other one waiting.
        VE::U2D::SpriteAtlasManager::PostRegisteredAtlas(NewAtlasFor(1));
        EXPECT_EQ(counts, (DirtyCounts{1, 0, 0}));
        ASSERT_EQ(tracked->Count(), 1);
        EXPECT_EQ((*tracked)[0], other);
        // A second atlas with the same key changes nothing, because the first one already took the
        // image off the list.
        VE::U2D::SpriteAtlasManager::PostRegisteredAtlas(NewAtlasFor(1));
        EXPECT_EQ(counts, (DirtyCounts{1, 0, 0})) << "subscribed once, rebuilt once";
        s_Counts = nullptr;
    }

    // Image data as it was saved, fill values outside their ranges
    // included.
    class StoredImage final : public VE::MonoBehaviour
    {
        MRT_CLASS(StoredImage, VE::MonoBehaviour)
    public:
        // The members are public only so that the test can fill them in. Bind declares them
        // private with SerializeField, which is what makes a private field take part in
        // serialization.
        mrt::Ref<VE::Sprite> m_Sprite;
        Image::Type m_Type = Image::Type::Filled;
        Image::FillMethod m_FillMethod = Image::FillMethod::Radial360;
        float m_FillAmount = 1.0f;
        int32_t m_FillOrigin = 0;
        static void Bind(mrt::ClassBuilder<StoredImage>& c)
        {
            // The names given here are what the reader matches against the image's fields, so they
            // must stay equal to the names the image is stored under.
            c.Field("m_Sprite", &StoredImage::m_Sprite).Private().Attr<VE::SerializeField>();
            c.Field("m_Type", &StoredImage::m_Type).Private().Attr<VE::SerializeField>();
            c.Field("m_FillMethod", &StoredImage::m_FillMethod).Private().Attr<VE::SerializeField>();
            c.Field("m_FillAmount", &StoredImage::m_FillAmount).Private().Attr<VE::SerializeField>();
            c.Field("m_FillOrigin", &StoredImage::m_FillOrigin).Private().Attr<VE::SerializeField>();
        }
    };

    // What older versions stored: the sprite and the raw image's texture
    // under their former names.
    class OldImages final : public VE::MonoBehaviour
    {
        MRT_CLASS(OldImages, VE::MonoBehaviour)
    public:
        // One class serves both targets: the image picks up m_Frame and the raw image m_Tex, and
        // the entry that a target does not know must not count as an error.
        mrt::Ref<VE::Sprite> m_Frame;
        mrt::Ref<VE::Texture> m_Tex;
        static void Bind(mrt::ClassBuilder<OldImages>& c)
        {
            c.Field("m_Frame", &OldImages::m_Frame).Private().Attr<VE::SerializeField>();
            c.Field("m_Tex", &OldImages::m_Tex).Private().Attr<VE::SerializeField>();
        }
    };

    // Writes the stored object in binary and reads it into the image
    // through the stored object's own type tree.
    bool Load(VE::MonoBehaviour* stored, UI::MaskableGraphic* image)
    {
        // Three passes: the stored object is written to this buffer, its layout is recorded in a
        // type tree, and the target then reads the buffer guided by that tree. Fields are thus
        // found by name, although the two classes differ.
        dynamic_array<uint8_t> data(kMemTempAlloc);
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(0);
        writer.GetCachedWriter().Begin(&sink);
        TransferManagedFields(writer, stored, stored->GetClass(), nullptr);
        // The writer is closed before the buffer is read, because the reader takes its length from
        // data.size().
        writer.GetCachedWriter().End();

        TypeTree tree;
        TypeTreeBuildVisitor builder(tree);
        builder.BeginTransfer("Base", stored->GetClass()->Name().c_str(), nullptr, 0);
        // The same field walk as for the writing, now recording types instead of values. Both
        // passes have to visit the same fields in the same order, or the tree would not describe
        // the bytes.
        TransferManagedFields(builder, stored, stored->GetClass(), nullptr);
        builder.EndTransfer();

        MemoryCacheReader source(data);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, data.size(), 0);
        // The root in the tree bears the stored class's name while the target is an image, so the
        // type check is lifted for this outer level.
        reader.BeginTransfer("Base", image->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
        TransferManagedFields(reader, image, image->GetClass(), nullptr);
        reader.EndTransfer();
        reader.End();
        return !reader.HasError();
    }

    // Loading bypasses the setters, so the values are corrected separately: an origin that the
    // method does not have becomes 0 and the amount is clamped to 0..1. This is stricter than
    // set_fillOrigin, which stores what it is given.
    TEST_F(Images, StoredFillSettingsAreCorrectedAfterLoading)
    {
        // The class has to be registered with the runtime before AddComponent can create it.
        RegisterTestClasses([](mrt::Assembly& a) { a.Register<StoredImage>("ImageTests", "StoredImage"); });
        const mrt::Ref<VE::Sprite> sprite = NewSprite(8, 8);
        struct Case
        {
            Image::FillMethod method;
            int32_t origin;
            float amount;
            int32_t loadedOrigin;
            float loadedAmount;
        };
        // Horizontal and Vertical have origins 0 and 1, the radial methods 0 to 3. So 2 is reset
        // for Horizontal but kept for Radial90, while 4 and -1 are reset for any method. The last
        // two rows also clamp the amount, 1.7 to 1 and -3 to 0.
        const Case cases[] = {
            {Image::FillMethod::Horizontal, 2, 0.5f, 0, 0.5f}, {Image::FillMethod::Vertical, 1, 0.5f, 1, 0.5f},
            {Image::FillMethod::Radial90, 3, 0.5f, 3, 0.5f},   {Image::FillMethod::Radial360, 4, 0.5f, 0, 0.5f},
            {Image::FillMethod::Radial180, -1, 1.7f, 0, 1.0f}, {Image::FillMethod::Radial90, 2, -3.0f, 2, 0.0f},
        };
        for (const Case& c : cases)
        {
            const mrt::Ref<StoredImage> stored = NewGameObject("Stored")->AddComponent<StoredImage>();
            stored->m_Sprite = sprite;
            stored->m_FillMethod = c.method;
            stored->m_FillOrigin = c.origin;
            stored->m_FillAmount = c.amount;
            // A new image for each row, so that no value from the previous load can make a check
            // pass.
            const mrt::Ref<Image> image = NewImage();
            ASSERT_TRUE(Load(stored.Get(), image.Get()));
            EXPECT_EQ(image->get_sprite(), sprite);
            EXPECT_EQ(image->get_type(), Image::Type::Filled);
            EXPECT_EQ(image->get_fillMethod(), c.method);
            EXPECT_EQ(image->get_fillOrigin(), c.loadedOrigin) << static_cast<int>(c.method) << " " << c.origin;
            EXPECT_EQ(image->get_fillAmount(), c.loadedAmount) << c.amount;
        }
    }

    TEST_F(Images, OlderDataFillsTheSpriteAndTheTextureFromTheirFormerNames)
    {
        RegisterTestClasses([](mrt::Assembly& a) { a.Register<OldImages>("ImageTests", "OldImages"); });
        const mrt::Ref<VE::Sprite> sprite = NewSprite(8, 8);
        const mrt::Ref<OldImages> old = NewGameObject("Old")->AddComponent<OldImages>();
        old->m_Frame = sprite;
        old->m_Tex = sprite->get_texture();
        const mrt::Ref<Image> image = NewImage();
        const mrt::Ref<UI::RawImage> raw = NewGraphic<UI::RawImage>("Raw", nullptr);
        // The same stored object is loaded twice, into two different component types, each taking
        // the field it knows.
        ASSERT_TRUE(Load(old.Get(), image.Get()));
        ASSERT_TRUE(Load(old.Get(), raw.Get()));
        EXPECT_EQ(image->get_sprite(), sprite);
        EXPECT_EQ(raw->get_texture(), sprite->get_texture());
    }

    // Meshes: (setting -> vertex positions, uvs, indices).
    TEST_F(Images, SimpleAndSpriteMeshes)
    {
        mrt::Ref<Image> image = NewImage(100, 100);
        // With the pivot in the centre, the 100 x 100 rectangle runs from -50 to 50 on both axes.
        image->get_rectTransform()->set_pivot(Vector2(0.5f, 0.5f));
        image->set_sprite(NewSprite(128, 64));
        image->set_preserveAspect(true);
        // A 128 x 64 sprite is twice as wide as high. Fitted into 100 x 100 it is limited by the
        // width, so it becomes 100 x 50 and y runs from -25 to 25.
        Geometry g = Populate(image);
        EXPECT_EQ(g.positions, (std::vector<float>{-50, -25, -50, 25, 50, 25, 50, -25})) << "100 x 50, centred vertically";
        EXPECT_EQ(g.uvs, (std::vector<float>{0, 0, 0, 1, 1, 1, 1, 0}));
        EXPECT_EQ(g.indices, (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));

        // Sliced without a border draws as simple and ignores keep aspect.
        image->set_type(Image::Type::Sliced);
        g = Populate(image);
        EXPECT_EQ(g.positions, (std::vector<float>{-50, -50, -50, 50, 50, 50, 50, -50}));

        // Trimmed 10 transparent pixels on the left of 100: the left tenth
        // stays empty, and only the kept part of the texture is used.
        image->set_type(Image::Type::Simple);
        image->set_preserveAspect(false);
        const mrt::Ref<VE::Sprite> trimmed = NewSprite(NewTexture(128, 128), Rect(0, 0, 100, 100));
        // The render data is edited through a reference before the sprite is assigned, so the
        // image first sees the sprite already trimmed.
        SpriteRenderData& rd = NativeOf<::Sprite>(trimmed)->GetRenderData();
        rd.textureRect = Rectf(10, 0, 90, 100);
        rd.textureRectOffset = Vector2f(10, 0);
        image->set_sprite(trimmed);
        g = Populate(image);
        // The sprite's 100 pixels span the 100 units, so an offset of 10 pixels moves the left
        // edge from -50 to -40 while the other three edges stay.
        EXPECT_EQ(g.positions, (std::vector<float>{-40, -50, -40, 50, 50, 50, 50, -50}));
        // Index 0 is u of the first vertex and index 4 is u of the third, the opposite corner. The
        // kept part starts at pixel 10 and ends at 10 + 90 = 100 of a 128-pixel texture.
        EXPECT_EQ(g.uvs[0], 10.0f / 128.0f);
        EXPECT_EQ(g.uvs[4], 100.0f / 128.0f);

        // The sprite's own mesh: its vertices placed by its pivot and
        // bounds, its triangles kept.
        image->set_sprite(NewSprite(NewTexture(64, 32), Rect(0, 0, 64, 32), Vector4(0, 0, 0, 0), 100.0f, Vector2(0, 0)));
        image->set_useSpriteMesh(true);
        // The rectangle becomes 128 x 64, which has the sprite's proportions at another size, so
        // the mesh must be scaled to fit it.
        image->get_rectTransform()->set_sizeDelta(Vector2(128, 64));
        g = Populate(image);
        const mrt::Ref<mrt::Array<uint16_t>> triangles = image->get_sprite()->get_triangles();
        // Fatal, since the loop below indexes both lists by the same count.
        ASSERT_EQ(g.indices.size(), static_cast<size_t>(triangles->Length()));
        for (int32_t i = 0; i < triangles->Length(); ++i)
            EXPECT_EQ(g.indices[i], (*triangles)[i]);
        // The test does not rely on the vertex order of the sprite's own mesh, so it compares only
        // the area that the vertices span.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (size_t i = 0; i < g.positions.size(); i += 2)
        {
            minX = std::min(minX, g.positions[i]);
            maxX = std::max(maxX, g.positions[i]);
            minY = std::min(minY, g.positions[i + 1]);
            maxY = std::max(maxY, g.positions[i + 1]);
        }
        // The sprite's pivot (0, 0) is put on the rect's centre pivot less
        // the pivots' distance: the sprite covers the rectangle.
        EXPECT_EQ((std::vector<float>{minX, minY, maxX, maxY}), (std::vector<float>{-64, -32, 64, 32}));
    }

    // The quads run bottom to top within a column and then column by column from the left, which
    // the nested loops below reproduce.
    TEST_F(Images, SlicedMeshesHaveNineQuadsColumnByColumn)
    {
        mrt::Ref<Image> image = NewImage(100, 60);
        image->set_sprite(NewSprite(64, 64, Vector4(16, 8, 16, 24)));
        image->set_type(Image::Type::Sliced);
        Geometry g = Populate(image);
        // Nine quads of 4 unshared vertices make 36, with two floats each; 9 quads of 6 indices
        // make 54.
        ASSERT_EQ(g.positions.size(), 36u * 2);
        ASSERT_EQ(g.indices.size(), 54u);
        // The grid lines come from the border of left 16, bottom 8, right 16, top 24 in a 100 x 60
        // rectangle: 100 - 16 = 84 and 60 - 24 = 36.
        const float xs[] = {0, 16, 84, 100};
        const float ys[] = {0, 8, 36, 60};
        std::vector<Box> expected;
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                expected.push_back(Box{xs[x], ys[y], xs[x + 1], ys[y + 1]});
        EXPECT_EQ(Quads(g.positions), expected);
        // The same borders as fractions of the 64-pixel texture: 16 / 64 and 48 / 64 across, 8 /
        // 64 and 40 / 64 upwards.
        const float us[] = {0, 0.25f, 0.75f, 1};
        const float vs[] = {0, 0.125f, 0.625f, 1};
        // The centre is column 1, row 1, so its index is 1 * 3 + 1 = 4.
        EXPECT_EQ(Quads(g.uvs)[4], (Box{us[1], vs[1], us[2], vs[2]})) << "the centre quad shows the inner area";

        // Leaving out the centre drops exactly one quad: 8 * 4 = 32 vertices and 8 * 6 = 48
        // indices remain.
        image->set_fillCenter(false);
        g = Populate(image);
        EXPECT_EQ(g.positions.size(), 32u * 2);
        EXPECT_EQ(g.indices.size(), 16u * 3);
    }

    // Covers both ways of tiling, one stretched quad that lets the texture repeat and one quad per
    // tile, and then the limits for huge and non-finite sizes.
    TEST_F(Images, TiledMeshesRepeatByTextureOrByQuads)
    {
        mrt::Ref<Image> image = NewImage(100, 30);
        image->set_type(Image::Type::Tiled);
        // A 30-pixel tile at one pixel per unit, repeating texture, unpacked:
        // one quad whose uvs are the inner area's times 100 / 30.
        const float inner = 30.0f / 32.0f;
        image->set_sprite(NewSprite(NewTexture(32, 32, VE::TextureWrapMode::Repeat), Rect(0, 0, 30, 30)));
        Geometry g = Populate(image);
        ASSERT_EQ(g.positions.size(), 8u);
        EXPECT_EQ(Quads(g.positions), (std::vector<Box>{{0, 0, 100, 30}}));
        EXPECT_EQ(Quads(g.uvs), (std::vector<Box>{{0, 0, inner * (100.0f / 30.0f), inner * (30.0f / 30.0f)}}));

        // Packed: 4 quads in the row, the last one 10 units with a third of
        // the texture.
        const mrt::Ref<VE::Sprite> packed = NewSprite(NewTexture(32, 32, VE::TextureWrapMode::Repeat), Rect(0, 0, 30, 30));
        // Sets the bit that marks the sprite as packed, as the check below confirms. A packed
        // sprite shares its texture with others, so repeating that texture would show its
        // neighbours and separate quads are needed.
        NativeOf<::Sprite>(packed)->GetRenderData().settingsRaw |= 1;
        ASSERT_TRUE(packed->get_packed());
        image->set_sprite(packed);
        g = Populate(image);
        const std::vector<Box> quads = Quads(g.positions);
        ASSERT_EQ(quads.size(), 4u);
        // Tiles start at 0, 30, 60 and 90, and the last is cut at 100. It shows 10 / 30 of the
        // tile, so its u ends at a third of the inner width instead of being squeezed.
        EXPECT_EQ(quads[3], (Box{90, 0, 100, 30}));
        EXPECT_FLOAT_EQ(Quads(g.uvs)[3].x1, inner / 3.0f);
        EXPECT_EQ(Quads(g.uvs)[0], (Box{0, 0, inner, inner}));

        // Too many tiles: one error naming the image, and the mesh stays
        // within the vertex limit.
        image->get_gameObject()->set_name(mrt::Str("Wallpaper"));
        // This texture clamps, so the single repeating quad is not possible. 2-unit tiles on 1000
        // x 1000 would take 500 * 500 = 250000 quads, or a million vertices, far above the limit.
        image->set_sprite(NewSprite(NewTexture(2, 2), Rect(0, 0, 2, 2)));
        image->get_rectTransform()->set_sizeDelta(Vector2(1000, 1000));
        TakeLog();
        g = Populate(image);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].text.find("Wallpaper"), std::string::npos) << log[0].text;
        EXPECT_EQ(log[0].instanceID, image->GetInstanceID());
        EXPECT_GT(g.positions.size(), 0u);
        // Positions hold two floats per vertex, hence the division by 2.
        EXPECT_LE(g.positions.size() / 2, 65000u);

        // Non-finite sizes give degenerate or empty tilings, quickly.
        const float inf = std::numeric_limits<float>::infinity();
        for (const Vector2 size : {Vector2(inf, 30), Vector2(30, inf), Vector2(std::nanf(""), 30), Vector2(inf, inf)})
            for (const bool withBorder : {false, true})
            {
                // Tried with and without a border, so that both the plain and the bordered tiling
                // are exercised. The texture clamps again, which keeps this on the path that emits
                // quads in loops; the test passes only if those loops end.
                image->set_sprite(NewSprite(NewTexture(32, 32), Rect(0, 0, 30, 30), withBorder ? Vector4(2, 2, 2, 2) : Vector4(0, 0, 0, 0)));
                image->get_rectTransform()->set_sizeDelta(size);
                EXPECT_LE(Populate(image).positions.size() / 2, 65000u) << size.x << " " << size.y << " " << withBorder;
            }
    }

    // Checks the filled type in three steps: the extremes for all methods, partial fills with
    // known areas, and radial origins outside the valid range.
    TEST_F(Images, FilledMeshesDrawTheFilledPart)
    {
        mrt::Ref<Image> image = NewImage(100, 100);
        image->set_sprite(NewSprite(8, 8));
        image->set_type(Image::Type::Filled);
        const Image::FillMethod methods[] = {Image::FillMethod::Horizontal, Image::FillMethod::Vertical, Image::FillMethod::Radial90,
                                             Image::FillMethod::Radial180, Image::FillMethod::Radial360};
        for (Image::FillMethod method : methods)
        {
            image->set_fillMethod(method);
            // An amount this close to 0 draws nothing at all instead of a sliver, whatever the
            // method.
            image->set_fillAmount(0.0005f);
            EXPECT_EQ(Populate(image).positions.size(), 0u) << static_cast<int>(method);
            // A full amount gives the same single quad for all methods, with no cut at all.
            image->set_fillAmount(1.0f);
            const Geometry g = Populate(image);
            EXPECT_EQ(g.positions, (std::vector<float>{0, 0, 0, 100, 100, 100, 100, 0})) << static_cast<int>(method);
        }

        struct Case
        {
            const char* what;
            Image::FillMethod method;
            int32_t origin;
            bool clockwise;
            float amount;
            std::vector<Box> quads; // drawn area of each quad, as boxes
            std::vector<Box> uvs;
        };
        // Expected areas in a 100 x 100 rectangle. From the right, a quarter starts at x = 75 and
        // u = 0.75. Radial 360 works by quadrants, so 0.25 fills exactly one and 0.5 two; radial
        // 180 works by halves, so 0.5 fills one. Amount 0.9995 already counts as full. The half
        // radial 90 is a wedge along the diagonal whose bounding box is the whole rectangle, so
        // that row shows only that one quad is drawn.
        const std::vector<Case> cases = {
            {"horizontal quarter from the right", Image::FillMethod::Horizontal, 1, true, 0.25f, {{75, 0, 100, 100}}, {{0.75f, 0, 1, 1}}},
            {"vertical half from the bottom", Image::FillMethod::Vertical, 0, true, 0.5f, {{0, 0, 100, 50}}, {{0, 0, 1, 0.5f}}},
            {"radial 360 quarter", Image::FillMethod::Radial360, 0, true, 0.25f, {{0, 0, 50, 50}}, {{0, 0, 0.5f, 0.5f}}},
            {"radial 360 half", Image::FillMethod::Radial360, 0, true, 0.5f, {{0, 0, 50, 50}, {0, 50, 50, 100}}, {}},
            {"radial 180 half", Image::FillMethod::Radial180, 0, true, 0.5f, {{0, 0, 50, 100}}, {}},
            {"radial 90 full when not inverted", Image::FillMethod::Radial90, 0, false, 0.9995f, {{0, 0, 100, 100}}, {{0, 0, 1, 1}}},
            {"radial 90 half about the lower-left corner", Image::FillMethod::Radial90, 0, true, 0.5f, {{0, 0, 100, 100}}, {}},
        };
        for (const Case& c : cases)
        {
            // The method has to be set before the origin, because changing the method resets the
            // origin to 0.
            image->set_fillMethod(c.method);
            image->set_fillOrigin(c.origin);
            image->set_fillClockwise(c.clockwise);
            image->set_fillAmount(c.amount);
            const Geometry g = Populate(image);
            // A wedge cut to a whole quarter has coinciding points: compare
            // the bounding boxes of the drawn quads.
            std::vector<Box> boxes;
            std::vector<Box> uvBoxes;
            for (size_t q = 0; q + 8 <= g.positions.size(); q += 8)
            {
                // Starts inside out, with huge minima and tiny maxima, so that the first vertex
                // replaces all four bounds.
                Box b{1e9f, 1e9f, -1e9f, -1e9f}, u{1e9f, 1e9f, -1e9f, -1e9f};
                for (size_t k = q; k < q + 8; k += 2)
                {
                    b = Box{std::min(b.x0, g.positions[k]), std::min(b.y0, g.positions[k + 1]), std::max(b.x1, g.positions[k]),
                            std::max(b.y1, g.positions[k + 1])};
                    u = Box{std::min(u.x0, g.uvs[k]), std::min(u.y0, g.uvs[k + 1]), std::max(u.x1, g.uvs[k]), std::max(u.y1, g.uvs[k + 1])};
                }
                boxes.push_back(b);
                uvBoxes.push_back(u);
            }
            EXPECT_EQ(boxes, c.quads) << c.what;
            // An empty uv list in a row means that its uvs are not compared, not that none are
            // expected.
            if (!c.uvs.empty())
            {
                EXPECT_EQ(uvBoxes, c.uvs) << c.what;
            }
        }

        // A radial origin outside 0..3 cuts as its non-negative remainder.
        struct Reduced
        {
            Image::FillMethod method;
            int32_t origin, same;
        };
        // The remainder is taken modulo 4: 6 becomes 2 and 7 becomes 3. For -3 the C++ operator %
        // gives -3, which must be raised by 4 to reach 1.
        for (const Reduced r : {Reduced{Image::FillMethod::Radial90, 6, 2}, Reduced{Image::FillMethod::Radial180, -3, 1},
                                Reduced{Image::FillMethod::Radial360, 7, 3}})
        {
            image->set_fillMethod(r.method);
            image->set_fillAmount(0.3f);
            // The equivalent valid origin is drawn first as the reference, and then only the
            // origin changes, so the two meshes differ in nothing else.
            image->set_fillOrigin(r.same);
            const Geometry expected = Populate(image);
            image->set_fillOrigin(r.origin);
            const Geometry g = Populate(image);
            EXPECT_EQ(g.positions, expected.positions) << r.origin;
            EXPECT_EQ(g.uvs, expected.uvs) << r.origin;
            // Two empty meshes would also compare equal, so the test insists that something was
            // drawn.
            EXPECT_FALSE(g.positions.empty());
        }
    }

    TEST_F(Images, WithoutASpriteTheDefaultQuadAndAnUnknownTypeDrawsNothing)
    {
        mrt::Ref<Image> image = NewImage(20, 10);
        // With no sprite the image still draws one quad that covers its rectangle, here 20 x 10.
        EXPECT_EQ(Populate(image).positions, (std::vector<float>{0, 0, 0, 10, 20, 10, 20, 0}));
        image->set_sprite(NewSprite(8, 8));
        // The cast produces a value that names none of the drawing types, as damaged data might.
        image->set_type(static_cast<Image::Type>(7));
        const mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
        // A vertex is put in beforehand, which is why this test does not use Populate: a count of
        // 0 then shows that the helper was cleared, where a fresh helper would be empty anyway.
        vh->AddVert(Vector3(1, 2, 0), VE::Color32(0, 0, 0, 0), Vector2(0, 0));
        image->OnPopulateMesh(*vh);
        EXPECT_EQ(vh->get_currentVertCount(), 0);
    }
}
