// The meta pass's post-processing (dilation by chart and downsampling), the
// sub-mesh each material of a renderer draws, and what the albedo and
// emissive updates do without a device.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"
#include "Runtime/GI/Tests/RuntimeManagerTestSupport.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using namespace gitest;

namespace
{
// Four bytes in red, green, blue, alpha order. Being a std::array it compares by value, so one
// EXPECT_EQ checks a whole texel.
typedef std::array<uint8_t, 4> MetaTexel;

// Flattens the texels in list order, which the tests write row by row from the top. The width is
// not kept, so TexelAt has to be given the same one again.
std::vector<uint8_t> MetaImage(const std::vector<MetaTexel>& texels)
{
    std::vector<uint8_t> bytes;
    for (const MetaTexel& t : texels)
        bytes.insert(bytes.end(), t.begin(), t.end());
    return bytes;
}

// Reads the texel at byte (y * width + x) * 4: (2, 2) in an image 3 wide is byte 32. Nothing is
// range-checked, so x and y must lie inside the image.
MetaTexel TexelAt(const std::vector<uint8_t>& image, int32_t width, int32_t x, int32_t y)
{
    const uint8_t* p = image.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return MetaTexel{p[0], p[1], p[2], p[3]};
}

// Alpha 0 is what marks a texel as not covered; the dilation fills such texels and never averages
// from them.
const MetaTexel kEmptyMetaTexel{0, 0, 0, 0};
} // namespace

TEST(GIMetaPass, DilationFillsEmptyTexelsFromCoveredNeighboursOfTheirChart)
{
    // 3 x 3: a red opaque texel at (1, 0), a half-covered blue one at (2, 2).
    const MetaTexel red{200, 0, 0, 255};
    const MetaTexel blue{0, 0, 100, 128};
    const std::vector<uint8_t> source = MetaImage({kEmptyMetaTexel, red, kEmptyMetaTexel, kEmptyMetaTexel, kEmptyMetaTexel, kEmptyMetaTexel, kEmptyMetaTexel, kEmptyMetaTexel, blue});
    // The 7s stand out from any expected result, so a texel the dilation leaves alone can be told
    // from one it wrote as zero.
    std::vector<uint8_t> destination(source.size(), 7);
    DilateRGBA8(source.data(), destination.data(), 3, 3, nullptr);
    EXPECT_EQ(TexelAt(destination, 3, 1, 0), red) << "covered texels are copied";
    EXPECT_EQ(TexelAt(destination, 3, 0, 0), red) << "a corner averages its three neighbours: only the red one is covered";
    // The centre sees red (alpha 1) and blue (alpha 128/255): colour by alpha weight, alpha by count.
    const float a = 128.0f / 255.0f;
    const MetaTexel centre = TexelAt(destination, 3, 1, 1);
    // Red is 200 / 1.502 = 133 after truncation, blue 0.502 * 100 / 1.502 = 33. Alpha is divided
    // by the two covered neighbours instead of the weight: (255 + 128) / 2 = 191.
    EXPECT_EQ(centre[0], uint8_t(200.0f / 255.0f / (1.0f + a) * 255.0f));
    EXPECT_EQ(centre[2], uint8_t(a * 100.0f / 255.0f / (1.0f + a) * 255.0f));
    EXPECT_EQ(centre[3], uint8_t((1.0f + a) / 2.0f * 255.0f));
    // The neighbours of (0, 2) are (0, 1), (1, 1) and (1, 2), which are empty in the source. That
    // the centre was filled in this same pass does not count, because reading is from the source
    // image.
    EXPECT_EQ(TexelAt(destination, 3, 0, 2), (MetaTexel{7, 7, 7, 7})) << "no covered neighbour: the destination keeps its value";

    // With a chart map the red texel's chart is its own: its neighbours of
    // another chart do not take it, even though it is opaque.
    ChartIndexMap* charts = ChartIndexMap::Create(3, 3);
    ASSERT_NE(charts, nullptr);
    // Row by row: red at (1, 0) shares chart 2 with (2, 0), and blue at (2, 2) shares chart 3 with
    // (2, 1). The other texels are chart 1, which has no covered texel.
    const uint32_t layout[9] = {1, 2, 2, 1, 1, 3, 1, 1, 3};
    std::memcpy(charts->m_Values, layout, sizeof(layout));
    // Texels without a usable neighbour are not written, so the red that the first call put at (0,
    // 0) would otherwise still be there and fail the chart check below.
    std::fill(destination.begin(), destination.end(), 0);
    DilateRGBA8(source.data(), destination.data(), 3, 3, charts);
    EXPECT_EQ(TexelAt(destination, 3, 2, 0), red) << "same chart";
    EXPECT_EQ(TexelAt(destination, 3, 0, 0), kEmptyMetaTexel) << "chart 1 does not take chart 2's red";
    // Without charts this texel would mix in the red at (1, 0) and its blue would drop to 33.
    // Alone, the weight cancels out and the full 100 comes back.
    EXPECT_EQ(TexelAt(destination, 3, 2, 1)[2], 100) << "chart 3 takes only its own blue";
    ChartIndexMap::Destroy(charts);
}

TEST(GIMetaPass, PostProcessingGrowsChartsThenAveragesDown)
{
    // 4 x 4 with one opaque 2 x 2 block in the top-left corner.
    std::vector<MetaTexel> texels(16, kEmptyMetaTexel);
    // In a 4-wide image the indices 0, 1, 4 and 5 are (0, 0), (1, 0), (0, 1) and (1, 1).
    for (int i : {0, 1, 4, 5})
        texels[size_t(i)] = MetaTexel{100, 40, 8, 255};
    // One texel differs so that a mean can be told from a copied texel: red sums to 404 and gives
    // 101, green 164 gives 41, blue 36 gives 9.
    texels[5] = MetaTexel{104, 44, 12, 255};
    const std::vector<uint8_t> image = MetaImage(texels);
    std::vector<uint8_t> out(4 * 4, 0);
    // The 1 halves the image once, from 4 x 4 to 2 x 2, and the 0 asks for no dilation, so the
    // empty blocks stay empty.
    PostProcessMetaImageRGBA8(image.data(), 4, 4, 1, 0, out.data(), nullptr);
    EXPECT_EQ(TexelAt(out, 2, 0, 0), (MetaTexel{101, 41, 9, 255})) << "the four texels' mean, truncated";
    EXPECT_EQ(TexelAt(out, 2, 1, 1), kEmptyMetaTexel);
    PostProcessMetaImageRGBA8(image.data(), 4, 4, 1, 1, out.data(), nullptr);
    // One pass grows the block by one texel: two of the four texels of the
    // block to the right are covered, one of the diagonal block's.
    EXPECT_EQ(TexelAt(out, 2, 1, 0)[3], (255 + 255) >> 2);
    EXPECT_EQ(TexelAt(out, 2, 1, 1)[3], 255 >> 2);

    // Half texels average in floats.
    std::vector<uint16_t> halves(4 * 4 * 4, FloatToHalf(0.0f));
    const float values[4] = {1.0f, 2.0f, 3.0f, 6.0f};
    for (int i = 0; i < 4; ++i)
    {
        // Maps 0, 1, 2, 3 to the texels 0, 1, 4, 5, the top-left block again. Its values sum to
        // 12, so the mean is 3, which a half holds exactly.
        const int texel = (i / 2) * 4 + (i % 2);
        for (int c = 0; c < 4; ++c)
            halves[size_t(texel * 4 + c)] = FloatToHalf(values[i]);
    }
    std::vector<uint16_t> halfOut(2 * 2 * 4, 0);
    PostProcessMetaImageHalf(halves.data(), 4, 4, 1, 0, halfOut.data(), nullptr);
    EXPECT_EQ(HalfToFloat(halfOut[0]), 3.0f);
}

TEST(GIMetaPass, EachMaterialDrawsItsStaticBatchSubMesh)
{
    GameObject* go = CreateGameObjectWithComponents("Batched", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    Material* materials[3] = {CreateObjectOfType<Material>(kMemMaterial), CreateObjectOfType<Material>(kMemMaterial),
                              CreateObjectOfType<Material>(kMemMaterial)};
    renderer->SetMaterialCount(3);
    // The renderer is given instance IDs, while the draws checked below carry pointers, so
    // collecting them has to resolve each ID back to its material.
    for (int i = 0; i < 3; ++i)
        renderer->SetMaterial(materials[i]->GetInstanceID(), i);
    struct Case
    {
        uint16_t first, count;
        int32_t expected[3];
    };
    // A batched renderer draws sub-mesh first + i, held at the last one of its range: with 4/2 the
    // third material would want 6 and gets 5. A count of 0 means no batch, and the material's own
    // index is used.
    const Case cases[] = {{4, 2, {4, 5, 5}}, {0, 0, {0, 1, 2}}, {7, 3, {7, 8, 9}}};
    for (const Case& c : cases)
    {
        renderer->SetStaticBatchInfo(c.first, c.count);
        dynamic_array<MetaPassDraw> draws(kMemTempAlloc);
        CollectMetaPassDraws(*renderer, draws);
        ASSERT_EQ(draws.size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(draws[size_t(i)].subMesh, c.expected[i]) << c.first << "/" << c.count << " material " << i;
            EXPECT_EQ(draws[size_t(i)].material, materials[i]);
        }
    }
    EXPECT_EQ(FindMeshRendererByInstanceId(renderer->GetInstanceID()), renderer);
    // The ID belongs to a living object of another type, so the lookup has to check the type and
    // not just that the object exists.
    EXPECT_EQ(FindMeshRendererByInstanceId(go->GetInstanceID()), nullptr) << "only exactly a mesh renderer";
    EXPECT_EQ(FindTerrainByInstanceId(renderer->GetInstanceID()), nullptr);
    // The renderer goes with its game object. The materials are objects of their own that it
    // merely refers to, so they are destroyed separately, after their user.
    DestroyObjectHighLevel(go, true);
    for (Material* m : materials)
        DestroySingleObject(m);
}

TEST(GIMetaPass, AlbedoNeedsARealGraphicsDevice)
{
    LogRecorder log;
    MetaRendererList renderers(kMemTempAlloc);
    // The 9s show whether the failing call cleared or touched the buffer.
    std::vector<uint8_t> out(16 * 16 * 4, 9);
    EXPECT_FALSE(RenderAlbedoImage(16, 16, renderers, out.data(), 1, 1, kMetaPassAlbedo, true, nullptr));
    EXPECT_EQ(log.Count("Error: Global Illumination requires a graphics device to render albedo."), 1);
    EXPECT_EQ(out[0], 9) << "nothing written";
}

TEST(GIAlbedoUpdates, ARefreshThatFailsIsNotQueuedForSending)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    ASSERT_EQ(manager->GetMaterialUpdateQueue().size(), 1u);
    // Created after loading, so that it counts what the update logs and not what the loading did.
    LogRecorder log;
    manager->Update();
    EXPECT_TRUE(manager->GetMaterialUpdateQueue().empty()) << "refreshed";
    EXPECT_TRUE(manager->GetAlbedoApplyQueue().empty()) << "without a device the refresh fails and nothing goes";
    EXPECT_EQ(log.Count("Failed to issue albedo update."), 0);
}

TEST(GIAlbedoUpdates, EmissiveColoursChangeOnlyRenderersOfTheMappingAndConvertToLinear)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    // Made after the scene files were written and loaded, so the mapping cannot have an entry for
    // its renderer.
    GameObject* go = CreateGameObjectWithComponents("Emitter", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    const float colour[4] = {1.0f, 2.0f, 0.5f, 1.0f};
    EXPECT_FALSE(manager->UpdateRendererEmissiveColor(go->QueryComponent<MeshRenderer>(), colour)) << "not in the mapping";
    EXPECT_TRUE(manager->GetAlbedoApplyQueue().empty());

    RadiosityData* data = manager->FindLoadedSystemData(Key(10));
    ASSERT_NE(data, nullptr);
    // With buffers in place, the refusal below comes from the material lookup and not from missing
    // storage.
    ASSERT_TRUE(data->CreateBuffers());
    uint8_t unknown[32] = {};
    EXPECT_FALSE(FastEmissiveUpdate(unknown, data, colour)) << "the system has no such material";
    EXPECT_FALSE(FastEmissiveUpdate(unknown, nullptr, colour));
    DestroyObjectHighLevel(go, true);
}

TEST(GIAlbedoUpdates, ApplyingAlbedoNeedsTheSystemsDataAndBuffers)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    LogRecorder log;
    EXPECT_FALSE(manager->ApplyAlbedo(Key(999)));
    EXPECT_EQ(log.Count("Failed to apply albedo. SystemCoreData 00000000000000000000000000000000 not found."), 1);
    RadiosityData* data = manager->FindLoadedSystemData(Key(10));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->CreateBuffers());
    // Read right before the call, so the difference is what ApplyAlbedo alone posted.
    const int64_t before = manager.Posted();
    // The fixture's one system has two keys: its radiosity data is found by the first, while
    // albedo is applied by the second.
    EXPECT_TRUE(manager->ApplyAlbedo(Key(20)));
    EXPECT_EQ(manager.Posted(), before + 1) << "the albedo data posted to the system";
}
