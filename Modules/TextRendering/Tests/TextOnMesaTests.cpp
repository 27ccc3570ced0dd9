// The font texture and a text mesh drawn for real: the OpenGL ES device on
// Mesa's software rasteriser (EGL surfaceless) with the build's own shaders,
// over the generated rectangle font, whose glyphs render to exact bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

namespace TextOnMesaTestsFile
{
using BlitTestSupport::Pixels;
using TextRendering::Font;

class TextOnMesa : public FontTest, public BlitTestSupport::MesaEngine
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        if (!context.Ok())
            GTEST_SKIP() << "no EGL surfaceless context on Mesa: " << context.Error();
        StartMesaEngine();
        m_Started = true;
        ClearTextGenerators();
    }
    void TearDown() override
    {
        if (m_Started)
        {
            for (GameObject* go : objects)
                DestroyObjectHighLevel(go, true);
            ClearTextGenerators();
            // The font's texture lives on this device: it goes first.
            for (auto it = FontTest::made.rbegin(); it != FontTest::made.rend(); ++it)
                DestroySingleObject(*it);
            FontTest::made.clear();
            StopMesaEngine();
        }
        FontTest::TearDown();
    }

    Font* RectangleFont() { return MakeDynamicFont(TtfWriter::WriteFont(TtfWriter::StandardFace()), {"Test Sans"}); }

    Material* TextMaterial(Font& font)
    {
        const std::string resources = std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources";
        Shader* shader = PPtr<Shader>(GetPersistentManager().InstanceIDForPathAndLocalID(core::string(resources.c_str()), 10101))
                             .ResolveChecked();
        EXPECT_NE(shader, nullptr) << "the text shader of the default resources";
        if (shader == nullptr)
            return nullptr;
        Material* material = Keep(Material::CreateMaterial(shader, 0));
        material->SetTexture(GetPropertyNameId("_MainTex"), font.m_Texture.GetInstanceID());
        material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(1, 1, 1, 1));
        return material;
    }

    // Compares within the tolerance; VZ_KEEP_TEST_IMAGES keeps both pictures.
    static int Compare(const std::string& name, const Pixels& got, const Pixels& wanted, int width, int height,
                       int tolerance)
    {
        if (std::getenv("VZ_KEEP_TEST_IMAGES") != nullptr)
        {
            GlesPictureSupport::WritePNG(name + "-actual.png", got, width, height);
            GlesPictureSupport::WritePNG(name + "-expected.png", wanted, width, height);
        }
        return GlesPictureSupport::CompareImages(name, got, wanted, width, height, tolerance);
    }

    std::vector<GameObject*> objects;
    bool m_Started = false;
};

// Three glyphs placed by the packer: read back through a copy into a colour
// target, the texture holds each bitmap (solid rectangles) inside its padded
// rectangle and zeros everywhere else.
TEST_F(TextOnMesa, TheFontTextureHoldsThePlacedGlyphsAndZerosElsewhere)
{
    Font* font = RectangleFont();
    ASSERT_TRUE(Request(*font, u"ABC"));
    Texture2D* texture = static_cast<Texture2D*>(font->m_Texture.ResolveChecked());
    ASSERT_NE(texture, nullptr);
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    const std::vector<RectInt>& placed = font->GetImpl().GetPlacedRects();
    ASSERT_EQ(placed.size(), 3u);
    const int p = font->GetImpl().m_CharacterPadding;

    RenderTexture* target = NewTarget(width, height);
    BlitWithDefaultMaterial(*GlobalShaderState::Get(), texture, target, 0, Vector2f(1, 1), Vector2f(0, 0),
                            kBlitSetRenderTarget);
    const Pixels got = Read(target, width, height);
    Pixels wanted(got.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            bool covered = false;
            for (const RectInt& r : placed)
                covered = covered || (x >= r.x + p && x < r.x + r.width - p && y >= r.y + p && y < r.y + r.height - p);
            unsigned char* out = &wanted[(size_t(y) * width + x) * 4];
            std::copy_n(&got[(size_t(y) * width + x) * 4], 3, out);  // only the coverage is compared
            out[3] = covered ? 255 : 0;
        }
    EXPECT_EQ(Compare("font-texture-three-glyphs", got, wanted, width, height, 0), 0);
}

// "II" at one world unit per glyph pixel, seen by an orthographic camera
// whose 128 x 64 view spans x 0..128 and y -64..0: white text over black
// covers exactly the glyphs' own rectangles (the padding texels are empty).
TEST_F(TextOnMesa, ATextMeshOfTwoBarsCoversTheirRectanglesAndNothingElse)
{
    Font* font = RectangleFont();
    font->m_DefaultMaterial = TextMaterial(*font);
    ASSERT_NE(font->m_DefaultMaterial.ResolveChecked(), nullptr);

    RenderTexture* target = NewTarget(128, 64);
    GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    objects.push_back(cameraObject);
    cameraObject->QueryTransform()->SetPosition(Vector3f(64, -32, -10));
    Camera* camera = cameraObject->QueryComponent<Camera>();
    camera->SetTargetTexture(target->GetInstanceID());
    camera->SetNear(0.3f);
    camera->SetFar(100.0f);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(32.0f);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));

    GameObject* go = CreateGameObjectWithComponents("Text", "Transform", "MeshRenderer", nullptr);
    objects.push_back(go);
    go->QueryTransform()->SetPosition(Vector3f(8, -8, 0));
    auto* text = static_cast<TextRenderingPrivate::TextMesh*>(
        AddComponent(*go, TextRenderingPrivate::TextMesh::GetTypeStatic(), nullptr, nullptr));
    ASSERT_NE(text, nullptr);
    text->m_Font = font;
    // Dynamic fonts lay out at a tenth of a unit per pixel.
    text->m_CharacterSize = 1.0f / font->GetImpl().m_PixelScale;
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    renderer->SetMaterialCount(1);
    text->SetText("II");
    text->ApplyToRenderer();

    // The covered rectangles, from the quads as laid out: each quad is the
    // glyph grown by the padding on every side, one texel per world unit.
    Mesh* mesh = text->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), 8u);
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->GetPositions(positions.data());
    const int p = font->GetImpl().m_CharacterPadding;
    struct Box
    {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (int q = 0; q < 2; ++q)
    {
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (int v = 0; v < 4; ++v)
        {
            const Vector3f w = positions[q * 4 + v] + Vector3f(8, -8, 0);
            b.x0 = std::min(b.x0, w.x), b.x1 = std::max(b.x1, w.x);
            b.y0 = std::min(b.y0, w.y), b.y1 = std::max(b.y1, w.y);
        }
        boxes.push_back(Box{b.x0 + p, b.y0 + p, b.x1 - p, b.y1 - p});
    }
    ASSERT_LT(boxes[0].x1, boxes[1].x0) << "two separate bars";

    GetRenderManager().RenderTextureCameras();
    const Pixels got = Read(target, 128, 64);
    Pixels wanted(got.size());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float wx = x + 0.5f, wy = -64.0f + y + 0.5f;
            bool covered = false;
            for (const Box& b : boxes)
                covered = covered || (wx > b.x0 && wx < b.x1 && wy > b.y0 && wy < b.y1);
            const unsigned char v = covered ? 255 : 0;
            unsigned char* out = &wanted[(size_t(y) * 128 + x) * 4];
            out[0] = out[1] = out[2] = v;
            out[3] = got[(size_t(y) * 128 + x) * 4 + 3];  // the blend leaves the target's alpha its own
        }
    EXPECT_LE(Compare("text-mesh-two-bars", got, wanted, 128, 64, 2), 2);
    camera->SetTargetTexture(0);
}
}
