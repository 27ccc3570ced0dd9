/*
 * Drives canvas renderers through their setters and checks three results: the dirty bits a
 * renderer gathers, the entry its canvas holds for it, and the canvas's vertex, index and batch
 * data. A setter by itself touches only the renderer; the entry and the totals follow when
 * UpdateCanvas or SyncDirtyRenderers runs, so the order in most tests is set, update, then read.
 * Tests that look only at the renderer's own state create one without a canvas. Expected totals
 * come from the small meshes built by MakeMesh, whose sub-meshes have three indices each.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Tests/CanvasFixture.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

namespace CanvasRendererTestsFile
{
namespace
{
    using ::CanvasTest::Log;
    using ::CanvasTest::LogRecorder;
    using UI::Canvas;
    using UI::CanvasRenderer;

    class CanvasRendererTest : public ::CanvasTest::CanvasFixture
    {
    protected:
        // A quad of four vertices drawn by each of subMeshes one-triangle sub-meshes.
        Mesh* MakeMesh(uint32_t subMeshes, const char* name = "Quad")
        {
            Mesh* mesh = CreateObjectOfType<Mesh>();
            Track(mesh);
            mesh->SetName(name);
            const Vector3f positions[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
            mesh->SetVertices(positions, 4);
            mesh->SetSubMeshCount(subMeshes, false);
            // The same triangle serves each sub-mesh. Its corners (0,0), (0,10) and (10,10)
            // already span the full 10 by 10 square, and vertex 3 is used by no triangle, so a
            // sub-mesh counts three vertices towards the totals, not four.
            const uint16_t triangle[3] = {0, 1, 2};
            for (uint32_t i = 0; i < subMeshes; ++i)
                mesh->SetIndices(triangle, 3, i, kMeshTopologyTriangles, kMeshIndicesSource16, 0);
            mesh->RecalculateBounds();
            return mesh;
        }
        // A renderer registered with a fresh overlay canvas, its changes applied.
        CanvasRenderer* Registered(Canvas*& canvas)
        {
            canvas = MakeCanvas("Canvas", UI::kRenderModeOverlay);
            CanvasRenderer* renderer = MakeRenderer("Image", &canvas->GetGameObject());
            // This update applies what creating the renderer left pending, so the dirty bits and
            // entry changes a test sees afterwards come from its own calls.
            canvas->UpdateCanvas(false);
            return renderer;
        }
        static const CanvasElementEntry& Entry(Canvas& canvas, CanvasRenderer& renderer, bool pop = false)
        {
            // Finds the entry through the index kept in the renderer's registration; pop selects
            // which registration is asked. Tests call this again after an update instead of
            // keeping the reference, as the entries belong to the canvas.
            return canvas.GetRenderData().entries[renderer.GetRegistration(pop).entryIndex];
        }
    };
}

// Pins the exact mask of each setter. Colour and mesh mark their bits even when the value stays
// the same, while cull, clip removal, material count and texture mark nothing when there is no
// change.
TEST_F(CanvasRendererTest, SettersMarkTheirDirtyBits)
{
    struct Case
    {
        const char* what;
        std::function<void(CanvasRenderer&)> act;
        uint16_t bits;
    };
    // Each non-zero mask includes 0x800. Clear's 0xC6D is the union of the colour, mesh and
    // material count masks (0x840 | 0x825 | 0x808 = 0x86D) plus 0x400, which no other row has. It
    // lacks 0x10 from the clip row and 0x200 from the cull row, as Clear leaves both states alone.
    const Case cases[] = {
        {"equal colour", [](CanvasRenderer& r) { r.SetColor(r.GetColor()); }, 0x840},
        {"mesh", [](CanvasRenderer& r) { r.SetMesh(nullptr); }, 0x825},
        {"clear", [](CanvasRenderer& r) { r.Clear(); }, 0xC6D},
        {"cull", [](CanvasRenderer& r) { r.SetCull(true); }, 0xA00},
        {"same cull", [](CanvasRenderer& r) { r.SetCull(false); }, 0},
        {"clip", [](CanvasRenderer& r) { r.EnableRectClipping(1, 2, 3, 4); }, 0x810},
        {"no clip to remove", [](CanvasRenderer& r) { r.DisableRectClipping(); }, 0},
        {"material count", [](CanvasRenderer& r) { r.SetMaterialCount(2); }, 0x808},
        {"same material count", [](CanvasRenderer& r) { r.SetMaterialCount(0); }, 0},
        {"no texture again", [](CanvasRenderer& r) { r.SetTexture(nullptr); }, 0},
    };
    for (const Case& c : cases)
    {
        // A new renderer for each case, because bits accumulate on a renderer until an update
        // takes them; the rows expecting 0 also rely on a new one starting with none.
        CanvasRenderer* renderer = CreateObjectOfType<CanvasRenderer>(kMemBaseObject);
        c.act(*renderer);
        EXPECT_EQ(renderer->GetDirtyBits(), c.bits) << c.what;
        DestroySingleObject(renderer);
    }
}

TEST_F(CanvasRendererTest, MaterialIndexBeyondTheCountIsRefused)
{
    CanvasRenderer* renderer = CreateObjectOfType<CanvasRenderer>(kMemBaseObject);
    Track(renderer);
    Material* material = CreateObjectOfType<Material>();
    Track(material);
    renderer->SetMaterialCount(1);
    renderer->SetPopMaterialCount(1);
    LogRecorder log;
    // With a count of 1 only index 0 is valid, so 1 is the first index refused. Both setters log
    // the same text, hence two equal messages, and slot 0 must still read 0 afterwards.
    renderer->SetMaterial(material, 1);
    renderer->SetPopMaterial(material, 1);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Failed setting material. Index is out of bounds.",
                                                      "Failed setting material. Index is out of bounds."}));
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(0), 0);
    EXPECT_EQ(renderer->GetPopMaterialID(0), 0);
    renderer->SetMaterial(material, 0);
    EXPECT_EQ(renderer->GetMaterialID(0), material->GetInstanceID());
}

TEST_F(CanvasRendererTest, MeshBeyondEightSubMeshesIsCutWithAWarning)
{
    Canvas* canvas = nullptr;
    CanvasRenderer* renderer = Registered(canvas);
    // Asks for nine materials, one per sub-mesh, so that a short material count is not what holds
    // drawCount at 8.
    renderer->SetMaterialCount(9);
    Mesh* mesh = MakeMesh(9, "Many");
    // Recording starts once the mesh is complete, so the list compared below holds just what
    // SetMesh logs.
    LogRecorder log;
    renderer->SetMesh(mesh);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Mesh 'Many' has more than the 8 submeshes. Extra submeshes will be ignored."}));
    // Masked, because SetMaterialCount above has already left 0x808 pending and an exact
    // comparison with 0x825 would fail.
    EXPECT_EQ(renderer->GetDirtyBits() & 0x825, 0x825);
    canvas->UpdateCanvas(false);
    const CanvasElementEntry& entry = Entry(*canvas, *renderer);
    EXPECT_EQ(entry.renderer, renderer->GetInstanceID()) << "the entry names its renderer";
    EXPECT_EQ(entry.drawCount, 8);
    EXPECT_EQ(entry.subMeshes[7].indexCount, 3u);
    // Eight kept sub-meshes of three indices make 24; the ninth would have made it 27.
    EXPECT_EQ(canvas->GetRenderData().indexTotal, 24);
}

// The z component follows the texture's width, which makes a stale entry easy to tell from an
// updated one: 16 before the texture is initialised again, 32 after.
TEST_F(CanvasRendererTest, TextureParametersTravelOnlyWithAMaterialChange)
{
    Canvas* canvas = nullptr;
    CanvasRenderer* renderer = Registered(canvas);
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    Track(texture);
    ASSERT_TRUE(texture->InitTexture(16, 8, 4, 0, 1, -1));
    renderer->SetTexture(texture);
    canvas->UpdateCanvas(false);
    EXPECT_EQ(Entry(*canvas, *renderer).textureParameters.z, 16.0f);

    ASSERT_TRUE(texture->InitTexture(32, 8, 4, 0, 1, -1));
    renderer->SetTexture(texture);
    // Setting the texture it already has marks nothing, even though its size changed. The renderer
    // reports 32 at once, but the update below has no reason to touch the entry, which stays at
    // 16.
    EXPECT_EQ(renderer->GetDirtyBits(), 0);
    EXPECT_EQ(renderer->GetTextureParameters().z, 32.0f);
    canvas->UpdateCanvas(false);
    EXPECT_EQ(Entry(*canvas, *renderer).textureParameters.z, 16.0f);
    // Going from 0 to 1 materials marks the material bits, and the update that handles them also
    // copies the current texture parameters into the entry.
    renderer->SetMaterialCount(1);
    canvas->UpdateCanvas(false);
    EXPECT_EQ(Entry(*canvas, *renderer).textureParameters.z, 32.0f);
}

// Gives each property a value other than its default first, so that what Clear resets (colour to
// white, material count to 0) can be told from what it keeps.
TEST_F(CanvasRendererTest, ClearKeepsClippingCullingAndPopMaterials)
{
    CanvasRenderer* renderer = CreateObjectOfType<CanvasRenderer>(kMemBaseObject);
    Track(renderer);
    Material* material = CreateObjectOfType<Material>();
    Track(material);
    renderer->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    renderer->SetMaterialCount(1);
    renderer->SetPopMaterialCount(1);
    renderer->SetPopMaterial(material, 0);
    renderer->EnableRectClipping(1, 2, 3, 4);
    renderer->SetCull(true);
    renderer->SetMesh(MakeMesh(1));
    renderer->Clear();
    EXPECT_EQ(renderer->GetColor().r, 1.0f);
    EXPECT_EQ(renderer->GetMaterialCount(), 0);
    EXPECT_EQ(renderer->GetPopMaterialID(0), material->GetInstanceID());
    EXPECT_TRUE(renderer->GetRectClipping());
    EXPECT_TRUE(renderer->GetCull());
}

TEST_F(CanvasRendererTest, ContributionsDoubleForPopsVanishWhenCulledAndStopAtZero)
{
    Canvas* canvas = nullptr;
    CanvasRenderer* renderer = Registered(canvas);
    renderer->SetMesh(MakeMesh(2));
    canvas->UpdateCanvas(false);
    UI::CanvasRenderData& data = canvas->GetRenderData();
    // Each one-triangle sub-mesh covers three vertices.
    EXPECT_EQ(data.vertexTotal, 6);
    // Two sub-meshes of three indices each: 2 * 3 = 6.
    EXPECT_EQ(data.indexTotal, 6);

    renderer->SetHasPopInstruction(true);
    canvas->UpdateCanvas(false);
    // The pop instruction draws the same geometry a second time, so the renderer's share goes from
    // 6 to 12.
    EXPECT_EQ(data.vertexTotal, 12);
    EXPECT_EQ(data.indexTotal, 12);

    renderer->SetCull(true);
    canvas->UpdateCanvas(false);
    EXPECT_EQ(data.vertexTotal, 0);

    // A total already below the contribution is not driven negative.
    renderer->SetCull(false);
    canvas->UpdateCanvas(false);
    // The renderer's recorded share is 12 at this point, two sub-meshes doubled by the pop.
    // Replacing the mesh takes 12 from 3, which stops at 0, then adds the new share of 3 * 2 = 6.
    // Without the stop the total would end at 3 - 12 + 6 = -3.
    data.vertexTotal = 3;
    renderer->SetMesh(MakeMesh(1));
    canvas->UpdateCanvas(false);
    EXPECT_EQ(data.vertexTotal, 6);
    EXPECT_EQ(renderer->GetVertexContribution(), 6);
}

TEST_F(CanvasRendererTest, MovesUpdateTheEntryWithoutABatchRebuildUnlessStructural)
{
    Canvas* canvas = nullptr;
    CanvasRenderer* renderer = Registered(canvas);
    renderer->SetMesh(MakeMesh(1));
    canvas->UpdateCanvas(false);
    const Vector3f canvasPosition = Rect(*canvas).GetPosition();
    Rect(*renderer).SetLocalPositionNotify(Vector3f(5.0f, 0.0f, 0.0f));
    // Cleared by hand so that the check further down sees only flags raised by the sync.
    canvas->GetRenderData().flags = 0;
    renderer->MarkDirty(UI::kDirtyTransform | UI::kDirtyCanvasBounds);
    // Syncs without a full update, since UpdateCanvas would also build the batches and clear the
    // very flag being tested.
    UI::GetCanvasManager().SyncDirtyRenderers(canvas);
    const CanvasElementEntry& entry = Entry(*canvas, *renderer);
    // The matrix goes first, so the bounds use the moved one.
    EXPECT_NEAR(entry.canvasBounds.m_Min.x, 5.0f, 1e-4f);
    EXPECT_NEAR(entry.canvasBounds.m_Max.y, 10.0f, 1e-4f);
    // This slot stores the maximum x negated: the quad runs from 5 to 15 after the move, so it
    // holds -15.
    EXPECT_EQ(entry.rectangle[2], -entry.canvasBounds.m_Max.x);
    EXPECT_TRUE(entry.inPlane);
    EXPECT_EQ(canvas->GetRenderData().flags & UI::kCanvasRebuildBatches, 0);
    (void)canvasPosition;

    // Tilted out of the plane, with the structural bit: a rebuild.
    Rect(*renderer).SetLocalRotationNotify(Quaternionf(0.0f, std::sin(0.05f), 0.0f, std::cos(0.05f)));
    renderer->MarkDirty(UI::kDirtyStructural | UI::kDirtyTransform | UI::kDirtyCanvasBounds);
    UI::GetCanvasManager().SyncDirtyRenderers(canvas);
    EXPECT_FALSE(Entry(*canvas, *renderer).inPlane);
    EXPECT_NE(canvas->GetRenderData().flags & UI::kCanvasRebuildBatches, 0);
}

// The listener must hear of new dimensions only when both conditions hold, a screen mode and pixel
// perfection; the other two cases each drop one of them.
TEST_F(CanvasRendererTest, MovesOnPixelPerfectScreenCanvasesAnnounceTheNewDimensions)
{
    struct Case
    {
        int32_t mode;
        bool pixelPerfect;
        bool announced;
    };
    const Case cases[] = {{UI::kRenderModeOverlay, true, true}, {UI::kRenderModeOverlay, false, false},
                          {UI::kRenderModeWorld, true, false}};
    for (const Case& c : cases)
    {
        Canvas* canvas = MakeCanvas("Canvas", c.mode);
        canvas->SetPixelPerfect(c.pixelPerfect);
        GameObject* image = Make("Image", &canvas->GetGameObject(), "CanvasRenderer", "CanvasMessageListener");
        canvas->UpdateCanvas(false);
        // The first update may announce dimensions too; emptying the log leaves only what the move
        // causes.
        Log().clear();
        image->QueryTransform()->SetLocalPositionNotify(Vector3f(3.0f, 0.0f, 0.0f));
        canvas->UpdateCanvas(false);
        const bool heard = std::find(Log().begin(), Log().end(), "size Image") != Log().end();
        EXPECT_EQ(heard, c.announced) << c.mode << " " << c.pixelPerfect;
        // Ends each round with its canvas gone, so the next case does not update beside an older
        // canvas.
        DestroyObjectHighLevel(&canvas->GetGameObject(), true);
    }
}

TEST_F(CanvasRendererTest, StoredFormHoldsTheCullTransparentFlag)
{
    CanvasRenderer* renderer = CreateObjectOfType<CanvasRenderer>(kMemBaseObject);
    Track(renderer);
    renderer->SetCullTransparentMesh(true);
    TypeTree tree;
    BuildTypeTreeForValue(*renderer, "CanvasRenderer", tree);
    // Checks position as well as name: a field stored after this one would become the last child
    // and fail the test.
    TypeTreeIterator last = tree.Root().LastChild();
    EXPECT_STREQ(last.Name(), "m_CullTransparentMesh");
    EXPECT_EQ(last.GetNode().m_MetaFlag & 0x800000u, 0x800000u);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*renderer, bytes, kIgnoreObjectLinks);
    CanvasRenderer* copy = CreateObjectOfType<CanvasRenderer>(kMemBaseObject);
    Track(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, kIgnoreObjectLinks));
    EXPECT_TRUE(copy->GetCullTransparentMesh());
}

// Under "-nographics" nothing draws, so an update leaves the batches flagged
// and the first caller that needs them (the bounds, a draw) builds them: the
// same batches and bounds as an update with graphics builds at once.
TEST_F(CanvasRendererTest, WithoutGraphicsTheBatchesAreBuiltWhenFirstAskedFor)
{
    // Applies the command line for the life of the object and parses a bare one on destruction, so
    // the switch cannot reach later tests even when the scope is left early.
    struct Switches
    {
        explicit Switches(bool noGraphics)
        {
            // Both strings are always present; the count of 1 or 2 passed on decides whether the
            // switch is seen.
            const char* withSwitch[] = {"player", "-nographics"};
            ParseCommandLine(noGraphics ? 2 : 1, withSwitch);
        }
        ~Switches()
        {
            const char* none[] = {"player"};
            ParseCommandLine(1, none);
        }
    };
    struct Built
    {
        size_t batches = 0;
        MinMaxAABB bounds;
    };
    const auto build = [this](bool noGraphics) {
        Switches switches(noGraphics);
        // A world canvas: its elements are drawn whatever their rectangles.
        Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        CanvasRenderer* renderer = MakeRenderer("Image", &canvas->GetGameObject());
        Material* material = CreateObjectOfType<Material>();
        Track(material);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        renderer->SetMesh(MakeMesh(2));
        canvas->UpdateCanvas(false);
        const bool waiting = (canvas->GetRenderData().flags & UI::kCanvasRebuildBatches) != 0;
        // EXPECT and not ASSERT inside this lambda: a failing ASSERT returns without a value,
        // which does not compile in a function returning Built.
        EXPECT_EQ(waiting, noGraphics);
        if (noGraphics)
        {
            EXPECT_TRUE(canvas->GetBatchData().batches.empty());
        }
        Built built;
        // The bounds are asked for before the batches are counted, because without graphics this
        // call is what builds them; the other order would count zero.
        built.bounds = canvas->GetCanvasBounds();
        built.batches = canvas->GetBatchData().batches.size();
        EXPECT_EQ(canvas->GetRenderData().flags & UI::kCanvasRebuildBatches, 0);
        // Nothing changed: the next update has nothing to build.
        canvas->UpdateCanvas(false);
        EXPECT_EQ(canvas->GetBatchData().batches.size(), built.batches);
        return built;
    };
    const Built drawn = build(false);
    const Built waited = build(true);
    // Two empty builds would compare equal below, so the test stops here unless something was
    // really drawn.
    ASSERT_GT(drawn.batches, 0u);
    EXPECT_EQ(waited.batches, drawn.batches);
    EXPECT_EQ(waited.bounds.m_Min, drawn.bounds.m_Min);
    EXPECT_EQ(waited.bounds.m_Max, drawn.bounds.m_Max);
    EXPECT_FLOAT_EQ(waited.bounds.m_Max.x - waited.bounds.m_Min.x, 10.0f);
}
}
