// Texts drawn for real: the OpenGL ES device on Mesa's software rasteriser
// (EGL surfaceless) as the engine's device, the font asset, atlas, material
// and distance-field shader as the data builder wrote them; a mesh text seen
// by an orthographic camera rendering into a 128 x 64 target, and canvas
// texts on a screen-space overlay canvas drawn into a 256 x 64 one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Camera/Tests/LoadedFileObjects.h"
#include "Runtime/serialize/PersistentManager.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/text-mesh/Tests/MeshTextTestSupport.h"
#include "managed/text-mesh/components/CanvasText.h"

namespace TextMeshOnMesaTestsFile
{
    using namespace TextMeshTest;
    using BlitTestSupport::Pixels;

    constexpr int kWidth = 128;
    constexpr int kHeight = 64;
    // The world point at the target's bottom-left corner, one unit a pixel.
    constexpr float kViewX = -8.0f;
    constexpr float kViewY = -4.0f;

    class TextMeshOnMesa : public MeshTextFixture, public BlitTestSupport::MesaEngine
    {
    protected:
        void SetUp() override
        {
            if (!context.Ok())
                GTEST_SKIP() << "no EGL surfaceless context on Mesa: " << context.Error();
            MeshTextFixture::SetUp();
            m_Started = true;
            // The built material names its shader by the player's path.
            builtinResourcePath = true;
            StartMesaEngine();
            GetPersistentManager().SetPathRemap(core::string(kExtraPath), core::string((std::string(VZ_PLAYER_DATA_DIR) + "/" + kExtraPath).c_str()));
        }
        void TearDown() override
        {
            if (!m_Started)
                return;
            // The meshes' buffers and the atlas live on the device: they go first.
            for (const mrt::Ref<VE::GameObject>& go : objects)
                if (VE::Object::op_Implicit(go))
                    DestroyNow(go);
            objects.clear();
            font = nullptr;
            // A loaded script host came with its game object and that
            // object's other components: they all go, so that the next test
            // loads them afresh rather than meeting leftovers of this one.
            for (auto it = fromData.rbegin(); it != fromData.rend(); ++it)
                if (::Object* object = FindObjectInRegistry(*it))
                {
                    if (Vezoz::Component* component = dynamic_cast<Vezoz::Component*>(object); component && component->GetGameObjectPtr())
                        DestroyObjectHighLevel(component->GetGameObjectPtr(), true);
                    else
                        DestroySingleObject(object);
                }
            fromData.clear();
            // What the loads brought in beside them (the hosts' parents and
            // the assets they name) goes too: a later test's loads must not
            // meet objects of this one.
            for (auto it = madeByLoads.rbegin(); it != madeByLoads.rend(); ++it)
                if (::Object* object = FindObjectInRegistry(*it))
                {
                    if (object->Is<::GameObject>())
                        DestroyObjectHighLevel(object, true);
                    else if (Vezoz::Component* component = dynamic_cast<Vezoz::Component*>(object); component && component->GetGameObjectPtr())
                        DestroyObjectHighLevel(component->GetGameObjectPtr(), true);
                    else
                        DestroySingleObject(object);
                }
            madeByLoads.clear();
            // What those objects brought in as they were read or drawn (the
            // text package's sprites and their atlases, its line-breaking
            // texts) comes from the same file and goes with them.
            const int32_t file = GetPersistentManager().IndexForPath(GlobalAssetsPath(), false);
            dynamic_array<::Object*> all(kMemTempAlloc);
            ::Object::FindObjectsOfType(::Object::GetTypeStatic(), all, false);
            std::vector<InstanceID> broughtIn;
            for (::Object* object : all)
                if (file >= 0 && object->IsPersistent() && GetPersistentManager().KeyForInstanceID(object->GetInstanceID()).fileIndex == file)
                    broughtIn.push_back(object->GetInstanceID());
            for (const InstanceID id : broughtIn)
                if (::Object* object = FindObjectInRegistry(id))
                    DestroySingleObject(object);
            GetPersistentManager().SetPathRemap(core::string(kExtraPath), core::string());
            StopMesaEngine();
            MeshTextFixture::TearDown();
        }

        // The default font asset of the built global assets; its atlas and
        // material come with it.
        static core::string GlobalAssetsPath() { return core::string((std::string(VZ_PLAYER_DATA_DIR) + "/globalgamemanagers.assets").c_str()); }

        bool LoadBuiltFont()
        {
            const core::string path = GlobalAssetsPath();
            dynamic_array<int64_t> ids;
            dynamic_array<const RuntimeTypeRecord*> types;
            GetPersistentManager().ListLoadableObjects(path, ids, &types);
            // The scripts first (a host reads its fields by its script's
            // class), then the script hosts, the text package's last of all.
            for (size_t i = 0; i < ids.size(); ++i)
                if (types[i] == MonoScript::GetTypeStatic())
                    LoadFromData(path, ids[i]);
            for (size_t i = ids.size(); i-- > 0 && !font;)
            {
                if (types[i] != MonoBehaviour::GetTypeStatic())
                    continue;
                ::Object* object = LoadFromData(path, ids[i]);
                if (object != nullptr && std::string(object->GetName()) == "DejaVu Sans SDF")
                    font = mrt::As<TM::MTX_FontAssetData>(mrt::Ref<mrt::Object>(static_cast<MonoBehaviour*>(object)->GetInstance()));
            }
            if (!font || !font->atlasTexture || !font->material)
                return false;
            for (const mrt::Ref<VE::Object>& o : {mrt::Ref<VE::Object>(font->atlasTexture), mrt::Ref<VE::Object>(font->material)})
                fromData.insert(fromData.begin(), o->GetInstanceID());
            // The shader's programs are made on this test's device: it goes
            // with the device, after the material, and the next test reads
            // it again.
            if (::Material* material = UiTest::NativeOf<::Material>(font->material); material != nullptr && material->GetShader() != nullptr)
                fromData.insert(fromData.begin(), material->GetShader()->GetInstanceID());
            return true;
        }

        ::Object* LoadFromData(const core::string& path, int64_t id)
        {
            const InstanceID instance = GetPersistentManager().InstanceIDForPathAndLocalID(path, id);
            ::Object* object = nullptr;
            LoadedFileObjects::Record([&] { object = PPtr<::Object>(instance).Resolve(); }, madeByLoads);
            if (object != nullptr)
                fromData.push_back(instance);
            return object;
        }

        // The data's materials name the extra shaders' file by its path in the data folder.
        static constexpr const char* kExtraPath = "Resources/vezoz_builtin_extra";
        mrt::Ref<TM::MTX_FontAssetData> font;
        std::vector<InstanceID> fromData;
        std::vector<InstanceID> madeByLoads;
        std::vector<mrt::Ref<VE::GameObject>> objects;
        bool m_Started = false;
    };

    struct Quad
    {
        float x0, y0, x1, y1;  // world, the quad's extent
        float u0, v0, u1, v1;  // the atlas coordinates at its corners
        VE::Color32 color;
        bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    };

    // The quads of a mesh, four vertices each, as axis-aligned rectangles
    // (no italic or tag transform here).
    std::vector<Quad> QuadsOf(const mrt::Ref<VE::Mesh>& mesh, const VE::Vector3& offset)
    {
        const mrt::Ref<mrt::Array<VE::Vector3>> positions = mesh->get_vertices();
        const mrt::Ref<mrt::Array<VE::Vector2>> uvs = mesh->get_uv();
        const mrt::Ref<mrt::Array<VE::Color32>> colors = mesh->get_colors32();
        std::vector<Quad> quads;
        for (int32_t first = 0; first + 3 < positions->Length(); first += 4)
        {
            Quad q{1e9f, 1e9f, -1e9f, -1e9f, 0, 0, 0, 0, (*colors)[first]};
            for (int32_t v = first; v < first + 4; ++v)
            {
                const VE::Vector3 p = (*positions)[v];
                const VE::Vector2 uv = (*uvs)[v];
                if (p.x + offset.x < q.x0)
                    q.x0 = p.x + offset.x, q.u0 = uv.x;
                if (p.x + offset.x > q.x1)
                    q.x1 = p.x + offset.x, q.u1 = uv.x;
                if (p.y + offset.y < q.y0)
                    q.y0 = p.y + offset.y, q.v0 = uv.y;
                if (p.y + offset.y > q.y1)
                    q.y1 = p.y + offset.y, q.v1 = uv.y;
            }
            // Degenerate quads (zeroed, unused) draw nothing.
            if (q.x1 > q.x0 && q.y1 > q.y0)
                quads.push_back(q);
        }
        return quads;
    }

    // "Hi <color=#FF0000>A</color><u>b</u>" at one world unit per pixel:
    // where the red glyph's distance field lies well inside its outline the
    // picture is red, outside every character and underline quad it is the
    // clear colour exactly, and the underline's quads are drawn along their
    // middle row.
    TEST_F(TextMeshOnMesa, ARichTextShowsItsColouredGlyphAndUnderlineOnTheClearColour)
    {
        ASSERT_TRUE(LoadBuiltFont()) << "the builder's default font asset with its atlas and material";
        ::Texture2D* atlas = UiTest::NativeOf<::Texture2D>(font->atlasTexture);
        ::Material* material = UiTest::NativeOf<::Material>(font->material);
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(std::string(material->GetShader()->GetName()), "Text/Distance Field");
        const float spread = material->GetFloat(GetPropertyNameId("_DistanceSpread"));
        ASSERT_GT(spread, 0.0f);

        RenderTexture* target = NewTarget(kWidth, kHeight);
        // The camera's aspect follows the screen: the target's.
        screen.width = kWidth;
        screen.height = kHeight;
        const mrt::Ref<VE::GameObject> cameraObject = NewGameObject("Camera");
        objects.push_back(cameraObject);
        // The view spans x -8..120 and y -4..60; the text's rect is 0..120 x 0..56.
        cameraObject->get_transform()->set_position(VE::Vector3(kViewX + kWidth / 2.0f, kViewY + kHeight / 2.0f, -10.0f));
        const mrt::Ref<VE::Camera> camera = cameraObject->AddComponent<VE::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(32.0f);
        camera->set_clearFlags(VE::CameraClearFlags::SolidColor);
        // 0.2, 0.4, 0.6 are exact in eight bits: 51, 102, 153.
        camera->set_backgroundColor(VE::Color(0.2f, 0.4f, 0.6f, 1.0f));
        camera->set_targetTexture(mrt::Cast<VE::RenderTexture>(ScriptingWrapperForObject(target)));
        const unsigned char clear[4] = {51, 102, 153, 255};

        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(font, "Rich Text");
        objects.push_back(text->get_gameObject());
        mrt::Cast<VE::RectTransform>(text->get_transform())->set_sizeDelta(VE::Vector2(120.0f, 56.0f));
        text->set_FontSize(300.0f);
        text->set_Text(mrt::Str("Hi <color=#FF0000>A</color><u>b</u>"));
        text->RebuildNow();
        ASSERT_FALSE(text->builds.empty()) << "laid out";

        const VE::Vector3 origin = text->get_transform()->get_position();
        const std::vector<Quad> quads = QuadsOf(text->mesh, origin);
        // H, i, A and b, then the underline's pieces (a middle piece of no
        // width under one short glyph is left out).
        ASSERT_GE(quads.size(), 6u);
        const Quad& red = quads[2];
        ASSERT_EQ(red.color.r, 255);
        ASSERT_EQ(red.color.g, 0);
        ASSERT_EQ(red.color.b, 0);
        const std::vector<Quad> underline(quads.begin() + 4, quads.end());

        camera->Render();
        const Pixels got = Read(target, kWidth, kHeight);
        if (std::getenv("VZ_KEEP_TEST_IMAGES") != nullptr)
            GlesPictureSupport::WritePNG("text-mesh-rich-text.png", got, kWidth, kHeight);

        // The expected picture: the clear colour outside every quad, red
        // deep inside the red glyph, the picture itself where neither rule
        // speaks (the other glyphs and every outline's soft band).
        Pixels wanted(got);
        const float atlasWidth = float(atlas->GetDataWidth()), atlasHeight = float(atlas->GetDataHeight());
        int redInside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const float wx = kViewX + x + 0.5f, wy = kViewY + y + 0.5f;
                unsigned char* e = &wanted[(size_t(y) * kWidth + x) * 4];
                bool covered = false;
                for (const Quad& q : quads)
                    covered = covered || (wx > q.x0 - 1.0f && wx < q.x1 + 1.0f && wy > q.y0 - 1.0f && wy < q.y1 + 1.0f);
                if (!covered)
                {
                    std::copy_n(clear, 4, e);
                    continue;
                }
                if (!red.Contains(wx, wy))
                    continue;
                // The distance in atlas texels at the pixel's centre (the
                // CPU's bilinear reads place texel i at i, the device's at i + 0.5).
                const float u = red.u0 + (wx - red.x0) / (red.x1 - red.x0) * (red.u1 - red.u0);
                const float v = red.v0 + (wy - red.y0) / (red.y1 - red.y0) * (red.v1 - red.v0);
                const float alpha = atlas->GetPixelBilinear(0, u - 0.5f / atlasWidth, v - 0.5f / atlasHeight).a;
                if ((alpha - 0.5f) * 2.0f * spread < 1.0f)
                    continue;
                e[0] = 255, e[1] = 0, e[2] = 0;
                ++redInside;
            }
        EXPECT_GT(redInside, 20) << "the red glyph's strokes are inside the distance field";
        EXPECT_LE(GlesPictureSupport::CompareImages("text-mesh-rich-text", got, wanted, kWidth, kHeight, 2), 2);

        // The underline's middle row is drawn from the middle of its start
        // piece to the middle of its end piece (the pieces' outer ends are
        // the glyph's empty padding).
        const Quad& start = underline.front();
        const Quad& end = underline.back();
        const int row = int(std::floor((start.y0 + start.y1) / 2.0f - kViewY));
        int drawn = 0, across = 0;
        for (int x = int(std::ceil((start.x0 + start.x1) / 2.0f - kViewX)); x < int(std::floor((end.x0 + end.x1) / 2.0f - kViewX)); ++x)
        {
            const unsigned char* p = &got[(size_t(row) * kWidth + x) * 4];
            ++across;
            drawn += std::equal(p, p + 3, clear) ? 0 : 1;
        }
        EXPECT_GT(across, 4);
        EXPECT_EQ(drawn, across) << "row " << row;
        camera->set_targetTexture(nullptr);
    }

    // Two canvas texts on an overlay canvas the size of a 256 x 64 screen
    // (one canvas unit a pixel, from the bottom-left corner): a left-aligned
    // rich text, and a centred one sized to fit a rectangle too narrow for
    // its size. Outside every character quad the picture is the clear colour
    // exactly; every drawn pixel lies inside its own text's rectangle; the
    // size the search settled on is the size its records were laid out at.
    TEST_F(TextMeshOnMesa, CanvasTextsDrawInsideTheirRectanglesOnTheClearColour)
    {
        constexpr int kCanvasWidth = 256;
        ASSERT_TRUE(LoadBuiltFont()) << "the builder's default font asset with its atlas and material";
        RenderTexture* target = NewTarget(kCanvasWidth, kHeight);
        screen.width = kCanvasWidth;
        screen.height = kHeight;
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, kCanvasWidth, kHeight);
        objects.push_back(canvas->get_gameObject());

        struct Placed
        {
            const char* text;
            float x, y, width, height;
            int32_t alignment;
            bool autoSize;
            mrt::Ref<TM::MTX_CanvasText> component;
        };
        Placed placed[] = {
            {"Week 3 <b>$1,200</b>", 4, 18, 142, 28, TM::AlignMiddle + TM::AlignLeft, false, nullptr},
            {"Release day", 150, 8, 96, 48, TM::AlignMiddle + TM::AlignCenter, true, nullptr},
        };
        for (Placed& p : placed)
        {
            const mrt::Ref<VE::RectTransform> rect = NewRect(p.text, canvas->get_transform(), p.width, p.height);
            rect->set_anchoredPosition(VE::Vector2(p.x, p.y));
            const mrt::Ref<VE::GameObject> go = rect->get_gameObject();
            go->SetActive(false);
            p.component = go->AddComponent<TM::MTX_CanvasText>();
            p.component->fontAsset = font;
            go->SetActive(true);
            rect->set_sizeDelta(VE::Vector2(p.width, p.height));
            p.component->set_Alignment(p.alignment);
            p.component->set_Wrap(false);
            p.component->set_FontSize(p.autoSize ? 40.0f : 18.0f);
            if (p.autoSize)
            {
                p.component->set_AutoFitMin(8.0f);
                p.component->set_AutoFitMax(40.0f);
                p.component->set_AutoFit(true);
            }
            p.component->set_Text(mrt::Str(p.text));
        }

        ::UI::UpdateCanvasRectTransformsHook();
        PumpFrame(0.1f);
        ::UI::UpdateCanvasRectTransformsHook();
        ::UI::UpdateCanvasesHook();
        RenderTexture::SetActive(target);
        device->SetViewport(RectInt(0, 0, kCanvasWidth, kHeight));
        device->Clear(1 | 2 | 4, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        ::UI::DrawOverlaysHook(0);
        const Pixels got = Read(target, kCanvasWidth, kHeight);
        if (std::getenv("VZ_KEEP_TEST_IMAGES") != nullptr)
            GlesPictureSupport::WritePNG("text-mesh-canvas-texts.png", got, kCanvasWidth, kHeight);
        const unsigned char clear[4] = {51, 102, 153, 255};

        // The character quads in canvas units, one text's after the other's.
        std::vector<std::vector<Quad>> quads;
        for (const Placed& p : placed)
        {
            const TM::TextLayoutInfo& info = *p.component->layoutInfo;
            ASSERT_GT(info.numChars, 0) << p.text;
            quads.push_back(QuadsOf(p.component->mesh, p.component->get_transform()->get_position()));
            EXPECT_FALSE(quads.back().empty()) << p.text;
            for (int32_t i = 0; i < info.numChars; ++i)
                EXPECT_EQ(info.characters[static_cast<size_t>(i)].size, p.component->fontSize) << p.text << " element " << i;
        }
        const Placed& fitted = placed[1];
        EXPECT_LT(fitted.component->fontSize, 40.0f) << "the search shrank the text";
        EXPECT_GT(fitted.component->fontSize, 8.0f);

        Pixels wanted(got);
        int drawn[2] = {0, 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kCanvasWidth; ++x)
            {
                const float wx = x + 0.5f, wy = y + 0.5f;
                unsigned char* e = &wanted[(size_t(y) * kCanvasWidth + x) * 4];
                const unsigned char* g = &got[(size_t(y) * kCanvasWidth + x) * 4];
                bool covered = false;
                for (const std::vector<Quad>& text : quads)
                    for (const Quad& q : text)
                        covered = covered || (wx > q.x0 - 1.0f && wx < q.x1 + 1.0f && wy > q.y0 - 1.0f && wy < q.y1 + 1.0f);
                if (!covered)
                {
                    std::copy_n(clear, 4, e);
                    continue;
                }
                if (std::equal(g, g + 3, clear))
                    continue;
                // A drawn pixel: inside the rectangle of the text it belongs to.
                bool inside = false;
                for (int k = 0; k < 2; ++k)
                {
                    const Placed& p = placed[k];
                    if (wx > p.x && wx < p.x + p.width && wy > p.y && wy < p.y + p.height)
                    {
                        inside = true;
                        ++drawn[k];
                    }
                }
                if (!inside)
                    std::copy_n(clear, 4, e);
            }
        EXPECT_GT(drawn[0], 100) << placed[0].text;
        EXPECT_GT(drawn[1], 100) << placed[1].text;
        EXPECT_EQ(GlesPictureSupport::CompareImages("text-mesh-canvas-texts", got, wanted, kCanvasWidth, kHeight, 0), 0);
    }
}
