/*
 * Drives a text mesh component from its text and layout settings to the geometry it builds, and
 * checks vertices, bounds, submeshes, renderer hookup and serialized form. The fixture puts the
 * component on a fresh game object with a layout font at a pixel scale of 1, so expected positions
 * are small whole numbers. Generated layouts land in a cache shared by the whole process; its
 * entry count serves as the probe for whether a layout ran, so it is emptied around each test.
 * Tests write the component's fields directly and then call SetText, which does the rebuild.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Modules/TextRendering/Tests/TextLayoutSupport.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace TextMeshTestsFile
{
using TextRenderingPrivate::TextMesh;

class TextMeshTest : public TextLayoutTest
{
protected:
    // The cache is cleared before the component exists, so the first SetText of a test brings the
    // generator count from 0 to 1.
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        font = MakeLayoutFont();
        font->GetImpl().m_PixelScale = 1.0f;
        ClearTextGenerators();
        go = CreateGameObject("text", true, 0, "Transform", nullptr);
        text = static_cast<TextMesh*>(AddComponent(*go, TextMesh::GetTypeStatic(), nullptr, nullptr));
        text->m_Font = font;
    }
    // Undoes SetUp in reverse: the object whose component refers to the font goes first, then the
    // cached layouts, and the base fixture last.
    void TearDown() override
    {
        DestroyObjectHighLevel(go, true);
        ClearTextGenerators();
        TextLayoutTest::TearDown();
    }
    // The mesh's bounds as (left, top, right, bottom).
    Rectf Edges()
    {
        const AABB& b = text->GetMesh()->GetBounds();
        // Rectf serves here as four plain numbers: its width and height fields hold the right and
        // bottom edges, not sizes. A box centred on (5, -11) with extents (5, 11) gives (0, 0, 10,
        // -22).
        return Rectf(b.m_Center.x - b.m_Extent.x, b.m_Center.y + b.m_Extent.y,
                     b.m_Center.x + b.m_Extent.x, b.m_Center.y - b.m_Extent.y);
    }
    TextRendering::Font* font = nullptr;
    GameObject* go = nullptr;
    TextMesh* text = nullptr;
};

TEST_F(TextMeshTest, EqualTextDoesNotRebuild)
{
    text->SetText("ab");
    EXPECT_EQ(GetCachedTextGeneratorCount(), 1);
    // With the cache emptied, a repeated layout would show up as a count of 1; staying at 0 proves
    // that equal text returned early.
    ClearTextGenerators();
    text->SetText("ab");
    EXPECT_EQ(GetCachedTextGeneratorCount(), 0) << "no second layout";
    text->SetText("abc");
    EXPECT_EQ(GetCachedTextGeneratorCount(), 1);
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 12u);
}

TEST_F(TextMeshTest, OverlongTextIsCutAt16383Bytes)
{
    // Both lengths end with 4 * 16383 = 65532 vertices. The first is the longest text that passes
    // whole; the second loses one character in the mesh, while GetText still returns all 16384.
    for (size_t length : {16383u, 16384u})
    {
        GfxLogCapture log;
        text->SetText(core::string(std::string(length, 'a').c_str()));
        EXPECT_EQ(text->GetText().size(), length) << "the stored text is kept";
        EXPECT_EQ(text->GetMesh()->GetVertexCount(), 4u * 16383u);
        const bool cut = length == 16384u;
        EXPECT_EQ(Logged(log, "String too long for TextMesh (length 16384). Cutting off characters."), cut);
        // The total count also rules out additional messages: none at the limit, exactly one past
        // it.
        EXPECT_EQ(log.messages.size(), cut ? 1u : 0u);
    }
}

TEST_F(TextMeshTest, AnchorAndAlignmentPlaceThePivot)
{
    // The expected edges show how anchors run, three to a row: 0 puts the pivot at the top left, 2
    // at the top right, 4 in the centre and 8 at the bottom right. Cases two and three differ only
    // in alignment and share the same box, so the anchor alone places it there.
    struct Case
    {
        int16_t anchor, alignment;
        Rectf edges;
    };
    // "ab\ncd": 10 wide, 22 tall; y is flipped to grow upward.
    const Case cases[] = {{0, 0, Rectf(0, 0, 10, -22)},
                          {2, 2, Rectf(-10, 0, 0, -22)},
                          {2, 0, Rectf(-10, 0, 0, -22)},
                          {4, 1, Rectf(-5, 11, 5, -11)},
                          {8, 0, Rectf(-10, 22, 0, 0)}};
    for (const Case& c : cases)
    {
        text->m_Anchor = c.anchor;
        text->m_Alignment = c.alignment;
        // Writing the fields does not rebuild, and setting equal text is skipped, so without this
        // detour through the empty string the later cases would still measure the first case's
        // mesh.
        text->SetText("");
        text->SetText("ab\ncd");
        const Rectf e = Edges();
        EXPECT_EQ(e.x, c.edges.x) << c.anchor << "/" << c.alignment;
        EXPECT_EQ(e.y, c.edges.y) << c.anchor << "/" << c.alignment;
        EXPECT_EQ(e.width, c.edges.width) << c.anchor << "/" << c.alignment;
        EXPECT_EQ(e.height, c.edges.height) << c.anchor << "/" << c.alignment;
    }
    text->m_Anchor = 0;
    text->m_Alignment = 0;
    text->m_CharacterSize = 2.0f;
    text->m_OffsetZ = 3.0f;
    text->SetText("a");
    dynamic_array<Vector3f> positions(text->GetMesh()->GetVertexCount(), kMemTempAlloc);
    text->GetMesh()->GetPositions(positions.data());
    ASSERT_EQ(positions.size(), 4u);
    // Vertex 0 is the quad's top left corner and vertex 2 the opposite one. Unscaled, the glyph
    // spans x 0 to 5 and y -1 to -8; a character size of 2 doubles that to 10, -2 and -16. The z
    // offset is not scaled and stays 3.
    EXPECT_EQ(positions[0].x, 0.0f);
    EXPECT_EQ(positions[0].y, -2.0f) << "the glyph's top, one unit under the line's top, scaled by 2";
    EXPECT_EQ(positions[2].x, 10.0f);
    EXPECT_EQ(positions[2].y, -16.0f);
    EXPECT_EQ(positions[0].z, 3.0f);
}

TEST_F(TextMeshTest, EachMaterialIsASubMeshOfTwoTrianglesPerQuad)
{
    text->SetText("a<material=1>b</material>c");
    Mesh* mesh = text->GetMesh();
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
    // Quads are grouped by material, not by text order: "a" and "c" fill vertices 0 to 7 with 2 *
    // 6 = 12 indices, and "b" follows at vertex 8. Its indices start at byte 24, that is 12
    // indices of two bytes.
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 12u);
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 24u);
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 8u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 4u);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh->GetAllTriangles(indices);
    // Quad q uses 4q+1, 4q+2, 4q and 4q+2, 4q+3, 4q. The indices count from the start of the whole
    // mesh, so the second submesh begins with 9, 10, 8 rather than 1, 2, 0.
    const std::vector<uint32_t> expected = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4, 9, 10, 8, 10, 11, 8};
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), expected);
    EXPECT_TRUE(mesh->AreSubMeshesSound());
}

TEST_F(TextMeshTest, ALaterMeshRendererGetsTheHiddenMeshAndTheFontMaterial)
{
    Material* material = CreateObjectOfType<Material>();
    material->Reset();
    made.push_back(material);
    font->m_DefaultMaterial = material;
    text->SetText("ab");
    // The renderer is added only after the mesh was built, so the link to it must be made without
    // another SetText.
    AddComponent(*go, MeshRenderer::GetTypeStatic(), nullptr, nullptr);
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMesh(), text->GetMesh()->GetInstanceID());
    EXPECT_EQ(text->GetMesh()->GetHideFlags(), 61u);
    renderer->SetMaterialCount(1);
    text->ApplyToRenderer();
    EXPECT_EQ(renderer->GetMaterial(0), material->GetInstanceID()) << "an empty first slot takes the font's material";

    Material* own = CreateObjectOfType<Material>();
    own->Reset();
    made.push_back(own);
    // A filled slot must survive ApplyToRenderer; the font's material is only a fallback.
    renderer->SetMaterial(own->GetInstanceID(), 0);
    text->ApplyToRenderer();
    EXPECT_EQ(renderer->GetMaterial(0), own->GetInstanceID());
}

TEST_F(TextMeshTest, RoundTripsAtVersion3)
{
    // Standalone components: the read references no game object.
    const auto make = [this]() {
        TextMesh* mesh = CreateObjectOfType<TextMesh>();
        mesh->Reset();
        made.push_back(mesh);
        return mesh;
    };
    // From here text points to a standalone component; TearDown still destroys the fixture's own
    // through go. The fractions chosen are exact in binary, so the comparisons below need no
    // tolerance.
    text = make();
    text->m_Font = font;
    text->m_Text = "hello";
    text->m_OffsetZ = 1.5f;
    text->m_CharacterSize = 2.5f;
    text->m_LineSpacing = 1.25f;
    text->m_Anchor = 7;
    text->m_Alignment = 2;
    text->m_TabSize = 8.0f;
    text->m_FontSize = 24;
    text->m_FontStyle = 3;
    text->m_RichText = false;
    text->m_Color = ColorRGBA32(1, 2, 3, 4);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*text, bytes);
    TypeTree tree;
    BuildTypeTreeForValue(*text, "TextMesh", tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);

    // The same bytes are read twice, once by the plain binary reader and once guided by the type
    // tree, and both results must agree with the source.
    TextMesh* binary = make();
    TextMesh* typed = make();
    ASSERT_TRUE(ReadObjectFromVector(*binary, bytes));
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "TextMesh", tree, bytes));
    for (TextMesh* back : {binary, typed})
    {
        EXPECT_STREQ(back->m_Text.c_str(), "hello");
        EXPECT_EQ(back->m_OffsetZ, 1.5f);
        EXPECT_EQ(back->m_CharacterSize, 2.5f);
        EXPECT_EQ(back->m_LineSpacing, 1.25f);
        EXPECT_EQ(back->m_Anchor, 7);
        EXPECT_EQ(back->m_Alignment, 2);
        EXPECT_EQ(back->m_TabSize, 8.0f);
        EXPECT_EQ(back->m_FontSize, 24);
        EXPECT_EQ(back->m_FontStyle, 3);
        EXPECT_FALSE(back->m_RichText);
        EXPECT_EQ(back->m_Font.GetInstanceID(), font->GetInstanceID());
        EXPECT_EQ(back->m_Color, ColorRGBA32(1, 2, 3, 4));
    }

    // The order matters: the loop walks the tree's siblings in step with this list, and the final
    // null check proves that no further field follows m_Color.
    const char* names[] = {"m_GameObject", "m_Text",     "m_OffsetZ",   "m_CharacterSize", "m_LineSpacing",
                           "m_Anchor",     "m_Alignment", "m_TabSize",  "m_FontSize",      "m_FontStyle",
                           "m_RichText",   "m_Font",      "m_Color"};
    TypeTreeIterator field = tree.Root().FirstChild();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        // The alignment bit is masked out, so the comparison covers the remaining flags only.
        const uint32_t meta = field.GetNode().m_MetaFlag & ~static_cast<uint32_t>(kFieldMetaAlignBytes);
        // The references and the colour carry the flags of their kinds.
        const std::string n = name;
        if (n != "m_GameObject" && n != "m_Text" && n != "m_Font" && n != "m_Color")
        {
            EXPECT_EQ(meta, n == "m_FontStyle" ? 0x800000u : 0u) << name;
        }
        if (std::string(name) == "m_Anchor")
        {
            EXPECT_STREQ(field.Type(), "SInt16");
        }
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
}

TEST_F(TextMeshTest, FontTextureRebuildDropsTheCacheAndReappliesEveryTextMesh)
{
    text->SetText("ab");
    const uint16_t other[] = {'x'};
    // A layout requested directly, with no component behind it, makes the second cache entry.
    // After the rebuild nobody asks for it again, so only the text mesh's entry returns.
    GetCachedTextGenerator(other, 1, &font->GetImpl(), 0, 0, false, false, ColorRGBA32(), 0, 0.0f, 4.0f, 1.0f, 1.0f, 0, 5);
    EXPECT_EQ(GetCachedTextGeneratorCount(), 2);
    TextRendering::RebuildAllFontTextures();
    EXPECT_EQ(GetCachedTextGeneratorCount(), 1) << "only the text mesh asked again";
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 8u);
}
}
