/*
 * Tests the cache of laid-out text records behind GetCachedTextGenerator: which settings share a
 * record, how long an idle one stays, where cursors fall and which buffers a draw uses.
 * BufferDevice takes the place of the graphics device, keeps buffer contents in memory and logs
 * draws, so tests can compare bytes and handles. The cache, the current device and the frame count
 * are shared by the whole process, so the fixture sets them up before each test. Get asks for a
 * record with default settings, and a test changes only those it is about.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Modules/TextRendering/Tests/TextLayoutSupport.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/Input/TimeManager.h"

namespace CachedTextGeneratorTestsFile
{
// Buffers are plain byte blocks; the device hands them out as opaque handles.
class BufferDevice : public FontTextureDevice
{
public:
    struct Draw
    {
        GfxBuffer* vertexBuffer;
        GfxDrawRange range;
    };
    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
    {
        if (refuseBuffers)
            return nullptr;
        // The handle is the address of a separately allocated vector, so it stays valid when
        // blocks itself grows. Blocks are kept as long as the device, so two buffers never share a
        // handle.
        blocks.push_back(std::make_unique<std::vector<uint8_t> >(desc->size));
        return reinterpret_cast<GfxBuffer*>(blocks.back().get());
    }
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        std::vector<uint8_t>& bytes = *reinterpret_cast<std::vector<uint8_t>*>(buffer);
        // A range that runs past the block gives null, not a pointer beyond its end.
        return offset + size <= bytes.size() ? bytes.data() + offset : nullptr;
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t) override
    {
        std::vector<uint8_t>& bytes = *reinterpret_cast<std::vector<uint8_t>*>(buffer);
        // The block's size decides how much is copied, so data must hold at least that many bytes.
        // Null leaves the contents as they are.
        if (data != nullptr)
            std::memcpy(bytes.data(), data, bytes.size());
    }
    void DrawBuffers(GfxBuffer*, int32_t, const GfxVertexStream* streams, int32_t, const GfxDrawRange* ranges, int32_t,
                     VertexDeclaration*) override
    {
        // Only the first stream and the first range are logged; a call must bring at least one of
        // each.
        draws.push_back(Draw{streams[0].buffer, ranges[0]});
    }
    std::vector<std::unique_ptr<std::vector<uint8_t> > > blocks;
    std::vector<Draw> draws;
    bool refuseBuffers = false;
};

class TextGeneratorCache : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        previous = SetGfxDevice(&buffers);
        font = MakeLayoutFont();
        ClearTextGenerators();
        GetTimeManager().SetFrameCount(100);
    }
    void TearDown() override
    {
        // Records and dynamic buffers are released while this device is still current, because the
        // blocks behind their handles belong to it. Only then does the previous device come back.
        ClearTextGenerators();
        buffers.GetDynamicVBO().ReleaseThreadBuffers();
        SetGfxDevice(previous);
        TextLayoutTest::TearDown();
    }
    CachedTextGenerator* Get(const std::u16string& text, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255),
                             int32_t anchor = 0, int32_t alignment = 0, int32_t size = 0, int32_t style = 0,
                             int32_t keepAlive = 5)
    {
        // The units live only until this call returns, so a record that is used later cannot rely
        // on this array.
        const std::vector<uint16_t> units = Utf16(text);
        return GetCachedTextGenerator(units.data(), static_cast<int32_t>(units.size()), &font->GetImpl(), anchor,
                                      alignment, false, true, color, size, 0.0f, 4.0f, 1.0f, 1.0f, style, keepAlive);
    }
    BufferDevice buffers;
    GfxDevice* previous = nullptr;
    TextRendering::Font* font = nullptr;
};

TEST_F(TextGeneratorCache, RecordsAreKeyedByEverySetting)
{
    CachedTextGenerator* white = Get(u"ab");
    EXPECT_EQ(Get(u"ab"), white);
    CachedTextGenerator* red = Get(u"ab", ColorRGBA32(255, 0, 0, 255));
    EXPECT_NE(red, white) << "another colour is another record";
    EXPECT_EQ(GetCachedTextGeneratorCount(), 2);

    // Anchor 5 is in column 2 when anchors are counted in rows of three (5 = 3 + 2). Asking with
    // alignment 2 outright must find the same record, so the key holds the resolved alignment.
    CachedTextGenerator* right = Get(u"ab", ColorRGBA32(255, 255, 255, 255), 5, 3);
    EXPECT_EQ(right->GetAlignment(), 2) << "alignment 3 follows the anchor's column";
    EXPECT_EQ(Get(u"ab", ColorRGBA32(255, 255, 255, 255), 5, 2), right);
    EXPECT_EQ(Get(u"ab", ColorRGBA32(255, 255, 255, 255), 9, 1), white) << "anchor 9 matches any record";
    // No record has this text, so anchor 9 has nothing to match and a new record is made with
    // anchor 0. Its two glyphs are two quads of one material, hence 8 vertices.
    CachedTextGenerator* fresh = Get(u"cd", ColorRGBA32(255, 255, 255, 255), 9, 1);
    EXPECT_EQ(fresh->GetAnchor(), 0);
    EXPECT_EQ(fresh->GetQuadsPerMaterial().size(), 1u);
    EXPECT_EQ(fresh->GetQuadsPerMaterial()[0], 2);
    EXPECT_EQ(fresh->GetVertices().size(), 8u) << "only glyph quads are kept";
}

TEST_F(TextGeneratorCache, SweepKeepsRecordsForTheirKeepAliveFrames)
{
    CachedTextGenerator* asked = Get(u"asked");
    Get(u"idle");
    // Both records date from frame 100. In frame 105 the idle one is 5 frames old, which its
    // keep-alive of 5 still allows; in frame 106 it is 6 and goes. The other is asked for before
    // each sweep, which renews it.
    for (int frame = 1; frame <= 5; ++frame)
    {
        GetTimeManager().SetFrameCount(100 + frame);
        EXPECT_EQ(Get(u"asked"), asked);
        EvictUnusedTextGenerators();
        EXPECT_EQ(GetCachedTextGeneratorCount(), 2) << "frame " << frame;
    }
    GetTimeManager().SetFrameCount(106);
    EXPECT_EQ(Get(u"asked"), asked);
    EvictUnusedTextGenerators();
    EXPECT_EQ(GetCachedTextGeneratorCount(), 1) << "the idle record goes in the sixth frame";
}

TEST_F(TextGeneratorCache, FixedFontOverridesWarnOncePerRecord)
{
    GfxLogCapture log;
    Get(u"ab", ColorRGBA32(255, 255, 255, 255), 0, 0, 20, 0);
    Get(u"ab", ColorRGBA32(255, 255, 255, 255), 0, 0, 20, 0);
    Get(u"ab", ColorRGBA32(255, 255, 255, 255), 0, 0, 0, 1);
    // A new text makes a second record, and with it comes the second warning.
    Get(u"cd", ColorRGBA32(255, 255, 255, 255), 0, 0, 0, 1);
    int warnings = 0;
    for (const std::string& m : log.messages)
        warnings += m == "Font size and style overrides are only supported for dynamic fonts." ? 1 : 0;
    EXPECT_EQ(warnings, 2) << "size and style are keyed as 0, so the third asks the first record";
    EXPECT_EQ(GetCachedTextGeneratorCount(), 2);
}

TEST_F(TextGeneratorCache, CursorPositionsAndCharacterIndicesAnswerAroundTheAnchor)
{
    CachedTextGenerator* g = Get(u"ab\ncd");
    const Rectf rect(10.0f, 20.0f, 100.0f, 50.0f);
    struct Cursor
    {
        int32_t index;
        Vector2f at;
    };
    // The text has indices 0 to 5, the last behind "d". Letters are 5 wide, so index 5 is at 10 +
    // 2 x 5 = 20 on the second line, 12 below the first. -3 is held to 0 and 99 to 5.
    const Cursor cursors[] = {{-3, {10, 20}}, {1, {15, 20}}, {3, {10, 32}}, {5, {20, 32}}, {99, {20, 32}}};
    for (const Cursor& c : cursors)
    {
        const Vector2f p = g->GetCursorPosition(rect, c.index);
        EXPECT_EQ(p.x, c.at.x) << c.index;
        EXPECT_EQ(p.y, c.at.y) << c.index;
    }
    struct Point
    {
        Vector2f point;
        int32_t index;
    };
    // Lines are 12 units apart; the cursors stand at the lines' tops.
    const Point points[] = {{{0, 25}, 0}, {{0, 37}, 3}, {{16, 25}, 1}, {{19, 26}, 2}, {{14, 38}, 4}, {{0, 400}, 5}};
    // The line is chosen by y, then the nearest cursor by x: 16 is closer to 15 than to 20 and
    // gives 1, while 19 gives 2. A point below the last line gives the end of the text, even at x
    // 0.
    for (const Point& p : points)
        EXPECT_EQ(g->GetCharacterIndexAtPosition(rect, p.point), p.index) << p.point.x << ", " << p.point.y;
}

TEST_F(TextGeneratorCache, FirstDrawGoesThroughTheDynamicBufferAndLaterOnesThroughOwnBuffers)
{
    CachedTextGenerator* g = Get(u"abc");
    g->RenderSubMesh(buffers, 0x19, 0);
    ASSERT_EQ(buffers.draws.size(), 1u);
    EXPECT_FALSE(g->HasStaticBuffers());
    EXPECT_EQ(buffers.draws[0].range.vertexCount, 12u) << "a chunk of four vertices per quad";
    const GfxBuffer* dynamicBuffer = buffers.draws[0].vertexBuffer;
    // The second draw is the one that builds the record's own buffers: 3 quads make 12 vertices
    // and 18 indices.
    g->RenderSubMesh(buffers, 0x19, 0);
    ASSERT_TRUE(g->HasStaticBuffers());
    ASSERT_EQ(buffers.draws.size(), 2u);
    EXPECT_NE(buffers.draws[1].vertexBuffer, dynamicBuffer);
    EXPECT_EQ(buffers.draws[1].range.indexCount, 18u);
    EXPECT_EQ(buffers.draws[1].range.vertexCount, 12u);
    // Turns the handle back into the vector that CreateBuffer made, to compare the uploaded bytes
    // with the record's vertices.
    const std::vector<uint8_t>& vertexBytes = *reinterpret_cast<std::vector<uint8_t>*>(buffers.draws[1].vertexBuffer);
    ASSERT_EQ(vertexBytes.size(), 12u * sizeof(TextVertex));
    EXPECT_EQ(std::memcmp(vertexBytes.data(), g->GetVertices().data(), vertexBytes.size()), 0);
    g->RenderSubMesh(buffers, 0x19, 1);
    EXPECT_EQ(buffers.draws.size(), 2u) << "no such sub-mesh";

    // A record that cannot get buffers keeps drawing through the dynamic buffer.
    buffers.refuseBuffers = true;
    // The flag turns away only new buffers; blocks handed out earlier stay usable. Both draws must
    // still arrive, which takes the count from 2 to 4.
    CachedTextGenerator* refused = Get(u"de");
    refused->RenderSubMesh(buffers, 0x19, 0);
    refused->RenderSubMesh(buffers, 0x19, 0);
    EXPECT_FALSE(refused->HasStaticBuffers());
    EXPECT_EQ(buffers.draws.size(), 4u);
}

TEST_F(TextGeneratorCache, LargeRecordsNeverGetStaticBuffers)
{
    // 16385 quads make 65540 vertices, one quad more than 16-bit indices can address. The second
    // draw is the one that would otherwise create the buffers.
    const std::u16string text(16385, u'a');
    CachedTextGenerator* g = Get(text);
    ASSERT_EQ(g->GetVertices().size(), 65540u);
    g->RenderSubMesh(buffers, 0x19, 0);
    g->RenderSubMesh(buffers, 0x19, 0);
    EXPECT_FALSE(g->HasStaticBuffers());
}

TEST_F(TextGeneratorCache, FillTextIndicesMakesTwoTrianglesPerQuadUpTo64K)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    dynamic_array<int32_t> quads(kMemTempAlloc);
    quads.push_back(1);
    quads.push_back(1);
    ASSERT_TRUE(FillTextIndices(bytes, quads, 4));
    // This points into bytes, so it is read before the later calls, which may resize the array.
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(bytes.data());
    ASSERT_EQ(bytes.size(), 24u);
    // A quad that starts at vertex v gives v+1, v+2, v and v+2, v+3, v. The first starts at 4, the
    // offset passed in, and the second material's quad follows on at 8.
    const uint16_t expected[12] = {5, 6, 4, 6, 7, 4, 9, 10, 8, 10, 11, 8};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;

    GfxLogCapture log;
    // 16384 + 1 quads need 65540 vertices, so the call fails and leaves the earlier 24 bytes
    // alone. With the second count at 0 the highest index is 65535, which still fits.
    quads[0] = 16384;
    EXPECT_FALSE(FillTextIndices(bytes, quads, 0));
    EXPECT_EQ(bytes.size(), 24u);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Text mesh generation is limited to 64K vertices!");
    quads[1] = 0;
    EXPECT_TRUE(FillTextIndices(bytes, quads, 0)) << "exactly 65536 vertices";
}
}
