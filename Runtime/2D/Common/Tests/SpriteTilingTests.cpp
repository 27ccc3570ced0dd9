/*
 * Tests how a tiled sprite is cut into slices and filled with quads, from the slice arithmetic up
 * to finished vertex data. Two tests call the slice functions directly with plain numbers. The
 * others go through the fixture: Make builds a one-unit sprite, Build prepares the mesh and runs
 * the tiling job, and the vertices are then read back. Build hands over a referenced mesh whether
 * it answers true or false, so each caller releases it. The expected positions assume a centred
 * pivot, so a target of width w runs from -w/2 to w/2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/2D/Common/SpriteTiling.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Jobs/JobQueue.h"

namespace SpriteTilingTestsFile
{

namespace
{
// A 100 x 100 pixel sprite at 100 pixels per unit: one unit square.
class SpriteTilingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        texture = CreateObjectOfType<Texture2D>(kMemTexture);
        texture->InitTexture(100, 100, 4, 0);
    }
    void TearDown() override
    {
        // The sprites go first and the texture they were created from goes last.
        for (Sprite* s : sprites)
            DestroySingleObject(s);
        DestroySingleObject(texture);
    }
    Sprite* Make(const Vector4f& border)
    {
        sprites.push_back(Sprite::Create(texture, Rectf(0, 0, 100, 100), Vector2f(0.5f, 0.5f), 100, 0, 0, border, false));
        return sprites.back();
    }
    // Prepares and fills a mesh; false when the fallback quad was built.
    bool Build(Sprite& sprite, const Vector2f& size, int32_t mode, bool adaptive, SpriteMeshData*& mesh)
    {
        // The reference is taken before the prepare step can fail, so the caller owns one
        // reference on both return paths.
        mesh = SpriteMeshData::Create(kMemTempAlloc);
        mesh->AddRef();
        SpriteTilingJobData data;
        // On false no job is scheduled: the mesh already holds the fallback quad and data is not
        // used. The last argument, 0.5, is the threshold the adaptive cases below turn on.
        if (!PrepareSpriteTilingMesh(mesh, size, mode, adaptive, sprite, data, 0.5f))
            return false;
        JobFence fence;
        ScheduleSpriteTilingJob(fence, mode, data);
        // The wait must come before the return, because the callers read the vertices straight
        // away.
        SyncFence(fence);
        return true;
    }
    // The x positions of the lower-left corners of the tiles, in order.
    static std::vector<float> TileStarts(const SpriteMeshData& mesh)
    {
        std::vector<float> xs;
        const VertexData& vd = mesh.vertexData;
        const ChannelInfo& c = vd.GetChannel(kVertexChannelPosition);
        // A tile has four vertices of its own, so every fourth vertex starts a new tile.
        for (uint32_t v = 0; v < vd.GetVertexCount(); v += 4)
            xs.push_back(reinterpret_cast<const float*>(vd.GetDataPtr() + v * vd.GetStream(c.stream).stride + c.offset)[0]);
        return xs;
    }
    Texture2D* texture = nullptr;
    std::vector<Sprite*> sprites;
};
}

TEST_F(SpriteTilingTest, BordersZeroGiveOneSliceOverTheTarget)
{
    SpriteSlice slices[9];
    // Without borders only the middle cell of the 3 x 3 grid has any area. It is index 4, counted
    // from 0, and it takes the whole 2 x 1 target.
    const int32_t n = ComputeSpriteSlices(Vector4f(0, 0, 0, 0), Vector2f(-1, -0.5f), Vector2f(2, 1), Vector2f(1, 1), slices);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(slices[0].gridIndex, 4);
    EXPECT_EQ(slices[0].dstSize, Vector2f(2, 1));
    double indices, vertices;
    CountSpriteTilingGeometry(0.5f, 1, false, slices, n, indices, vertices);
    EXPECT_EQ(vertices, 4.0);
    EXPECT_EQ(indices, 6.0);
}

TEST_F(SpriteTilingTest, NarrowTargetsScaleTheBordersAndDropTheCentre)
{
    SpriteSlice slices[9];
    // The borders need 0.25 + 0.25 = 0.5 units but the target is 0.25 wide, so both shrink by half
    // to 0.125. Nothing is left for cell 4, and the zero top and bottom borders leave only the
    // middle row, cells 3 and 5.
    const int32_t n = ComputeSpriteSlices(Vector4f(0.25f, 0, 0.25f, 0), Vector2f(0, 0), Vector2f(0.25f, 1), Vector2f(1, 1), slices);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(slices[0].gridIndex, 3);
    EXPECT_EQ(slices[1].gridIndex, 5);
    EXPECT_FLOAT_EQ(slices[0].dstSize.x, 0.125f);
    EXPECT_FLOAT_EQ(slices[1].dstPos.x, 0.125f);
}

TEST_F(SpriteTilingTest, TileCountsOfAdaptiveAndContinuousModes)
{
    // Adaptive tiles stretch to fit a whole number: 2.4 has a remainder of 0.4, under the
    // threshold, and gives 2 tiles of 1.2, while 2.6 gives 3 tiles of about 0.867. Continuous
    // tiles keep their size of 1, so 2.5 gives two full tiles and one cut at half.
    struct Case
    {
        float target;
        bool adaptive;
        std::vector<float> starts;
    } cases[] = {
        {2.4f, true, {-1.2f, 0.0f}},
        {2.6f, true, {-1.3f, -1.3f + 2.6f / 3, -1.3f + 5.2f / 3}},
        {2.5f, false, {-1.25f, -0.25f, 0.75f}},
    };
    Sprite* sprite = Make(Vector4f(0, 0, 0, 0));
    for (const Case& c : cases)
    {
        SpriteMeshData* mesh = nullptr;
        ASSERT_TRUE(Build(*sprite, Vector2f(c.target, 1), 2, c.adaptive, mesh));
        const std::vector<float> starts = TileStarts(*mesh);
        ASSERT_EQ(starts.size(), c.starts.size()) << c.target;
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i], c.starts[i], 1e-5) << c.target << " tile " << i;
        if (!c.adaptive)
        {
            // The last tile is half wide and shows the left half of the cell.
            const VertexData& vd = mesh->vertexData;
            const ChannelInfo& p = vd.GetChannel(kVertexChannelPosition);
            const ChannelInfo& t = vd.GetChannel(kVertexChannelTexCoord0);
            const uint32_t stride = vd.GetStream(0).stride;
            // Vertex 9 is the second one of the third tile, which owns vertices 8 to 11, and lies
            // on its right edge: 0.75 + 0.5 = 1.25.
            const float* right = reinterpret_cast<const float*>(vd.GetDataPtr() + 9 * stride + p.offset);
            const float* uv = reinterpret_cast<const float*>(vd.GetDataPtr() + 9 * stride + t.offset);
            EXPECT_NEAR(right[0], 1.25f, 1e-5);
            EXPECT_NEAR(uv[0], 0.5f, 1e-5);
        }
        mesh->Release();
    }
}

TEST_F(SpriteTilingTest, TooManyTilesLogOnceAndShowTheStretchedQuad)
{
    RendererLogCapture log;
    Sprite* sprite = Make(Vector4f(0, 0, 0, 0));
    SpriteMeshData* mesh = nullptr;
    // One-unit tiles over 200 x 200 make 40000 quads, hence 40000 x 4 = 160000 vertices and 40000
    // x 6 = 240000 indices in the message.
    EXPECT_FALSE(Build(*sprite, Vector2f(200, 200), 2, false, mesh));
    EXPECT_EQ(log.Count("Cannot generate 9 slice most likely because the size is too big. Requires 160000 vertices and "
                        "240000 indices"),
              1);
    ASSERT_EQ(mesh->vertexData.GetVertexCount(), 4u);
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    EXPECT_EQ(mesh->subMeshes[0].indexCount, 6u);
    mesh->Release();
    // A tiny source cell would need more tiles than any integer holds.
    sprites.push_back(Sprite::Create(texture, Rectf(0, 0, 100, 100), Vector2f(0.5f, 0.5f), 1e9f, 0, 0, Vector4f(0, 0, 0, 0), false));
    // The cell is 100 / 1e9 = 1e-7 units wide, so each axis would need 1e13 tiles and the area
    // 1e26, beyond 64 bits. The counts therefore have to be compared as doubles before any
    // conversion to an integer.
    EXPECT_FALSE(Build(*sprites.back(), Vector2f(1e6f, 1e6f), 2, false, mesh));
    EXPECT_EQ(mesh->vertexData.GetVertexCount(), 4u);
    mesh->Release();
}
}
