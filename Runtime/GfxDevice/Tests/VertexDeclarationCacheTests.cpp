/*
 * Checks the two levels of vertex declaration caching and the test for the standard layout. The
 * test device counts the declarations it makes, so equal pointers together with that count tell a
 * hit from a second build. The device-cache tests cover the locked and the concurrent form, and
 * they end the device before running the end-of-frame callbacks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Misc/PlayerFacts.h"

namespace VertexDeclarationCacheTestsFile
{
// All four parameters are uint8_t, so swapped arguments compile without a warning; the order is
// stream, offset, format, dimension.
ChannelInfo Channel(uint8_t stream, uint8_t offset, uint8_t format, uint8_t dimension)
{
    ChannelInfo c;
    c.stream = stream;
    c.offset = offset;
    c.format = format;
    c.dimension = dimension;
    return c;
}

// Position, normal and tangent as floats, then a colour of four bytes.
VertexChannelsInfo StandardLayout()
{
    // The braces zero the unused channels. The cache compares raw bytes, so leftovers there would
    // make equal layouts differ.
    VertexChannelsInfo layout{};
    // The channels are packed without gaps: 12 bytes of position, 12 of normal, 16 of tangent and
    // 4 of colour give the offsets 12, 24, 40 and 44.
    layout.channels[kVertexChannelPosition] = Channel(0, 0, kVertexFormatFloat32, 3);
    layout.channels[kVertexChannelNormal] = Channel(0, 12, kVertexFormatFloat32, 3);
    layout.channels[kVertexChannelTangent] = Channel(0, 24, kVertexFormatFloat32, 4);
    layout.channels[kVertexChannelColor] = Channel(0, 40, kVertexFormatColorUNorm8, 4);
    layout.channels[kVertexChannelTexCoord0] = Channel(0, 44, kVertexFormatFloat32, 2);
    return layout;
}

// Gives a distinct key for each n by changing the texture coordinate's dimension and the colour's
// offset; n = 2 puts the colour at 12 + 8 = 20.
VertexChannelsInfo LayoutNumber(uint8_t n)
{
    VertexChannelsInfo layout{};
    layout.channels[kVertexChannelPosition] = Channel(0, 0, kVertexFormatFloat32, 3);
    layout.channels[kVertexChannelTexCoord0] = Channel(0, 12, kVertexFormatFloat32, n);
    layout.channels[kVertexChannelColor] = Channel(0, uint8_t(12 + 4 * n), kVertexFormatColorUNorm8, 4);
    return layout;
}

TEST(VertexDeclarationMRUCache, TheFifthLayoutEvictsTheFirstAndAHitMovesToTheFront)
{
    GeometryTestDevice device;
    VertexDeclarationMRUCache& mru = device.GetVertexDeclarationMRU(3);
    VertexDeclaration* made[5];
    for (uint8_t i = 0; i < 5; ++i)
        made[i] = mru.Find(device, LayoutNumber(uint8_t(i + 1)));
    // Slot numbers, most recent first: the fifth reused slot 0 of the first.
    EXPECT_EQ(mru.GetOrder(0), 0);
    EXPECT_EQ(mru.GetOrder(1), 3);
    EXPECT_EQ(mru.GetOrder(2), 2);
    EXPECT_EQ(mru.GetOrder(3), 1);
    // The second layout is in slot 1, the last position. The hit turns the order 0, 3, 2, 1 into
    // 1, 0, 3, 2.
    EXPECT_EQ(mru.Find(device, LayoutNumber(2)), made[1]);
    EXPECT_EQ(mru.GetOrder(0), 1) << "the second layout's slot is first again";
    EXPECT_EQ(mru.GetOrder(1), 0);
    EXPECT_EQ(device.declarationsMade, 5);
    // The evicted first layout comes from the device cache, not a new declaration.
    EXPECT_EQ(mru.Find(device, LayoutNumber(1)), made[0]);
    // The count stays at five because evicting from the small cache leaves the device cache's
    // entry alone.
    EXPECT_EQ(device.declarationsMade, 5);
    mru.Reset();
    EXPECT_EQ(mru.GetOrder(0), VertexDeclarationMRUCache::kFree);
}

TEST(VertexDeclarationCache, OneLayoutAskedTwiceMakesOneDeclarationInBothForms)
{
    for (bool concurrent : {false, true})
    {
        {
            // The inner braces end the device and its cache before the callbacks below run.
            GeometryTestDevice device;
            VertexDeclarationCache& cache = device.GetVertexDeclarationCache();
            // Set before the first request: each form has its own table, so entries made in one
            // are not found in the other.
            cache.SetConcurrentForTests(concurrent);
            VertexDeclaration* first = cache.GetVertexDecl(StandardLayout());
            EXPECT_EQ(cache.GetVertexDecl(StandardLayout()), first) << concurrent;
            EXPECT_NE(cache.GetVertexDecl(LayoutNumber(2)), first);
            EXPECT_EQ(device.declarationsMade, 2) << concurrent;
            cache.Clear();
            cache.GetVertexDecl(StandardLayout());
            EXPECT_EQ(device.declarationsMade, 3) << "a cleared cache makes it again";
        }
        TriggerEndOfFrameCallbacks();
        TriggerEndOfFrameCallbacks();
    }
}

TEST(VertexDeclarationCache, ConcurrentRequestsOfManyLayoutsMakeEachOnce)
{
    {
        GeometryTestDevice device;
        VertexDeclarationCache& cache = device.GetVertexDeclarationCache();
        cache.SetConcurrentForTests(true);
        const int kLayouts = 40;
        // One row per thread, sized up front. The threads write to separate elements, so they need
        // no lock as long as nothing resizes.
        std::vector<std::vector<VertexDeclaration*>> seen(4, std::vector<VertexDeclaration*>(kLayouts));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t]() {
                // All threads ask for the same layouts in the same order, so that they compete for
                // the same misses.
                for (int i = 0; i < kLayouts; ++i)
                {
                    VertexChannelsInfo layout = LayoutNumber(1);
                    // The offset i in stream 1 is the only difference between the 40 keys.
                    layout.channels[kVertexChannelTexCoord0 + 1] = Channel(1, uint8_t(i), kVertexFormatFloat32, 2);
                    seen[t][i] = cache.GetVertexDecl(layout);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        // 160 requests may make just 40 declarations; a race that built a layout twice would raise
        // the count.
        EXPECT_EQ(device.declarationsMade, kLayouts);
        for (int t = 1; t < 4; ++t)
            EXPECT_EQ(seen[t], seen[0]);
    }
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
}

TEST(VertexDeclarationCache, StandardLayouts)
{
    struct Case
    {
        const char* what;
        int channel;
        ChannelInfo replacement;
        bool standard;
    };
    // Each row changes one channel of the standard layout, and -1 changes none.
    const Case cases[] = {
        {"as built", -1, {}, true},
        {"a tangent of 3 components", kVertexChannelTangent, Channel(0, 24, kVertexFormatFloat32, 3), false},
        {"a position at offset 4", kVertexChannelPosition, Channel(0, 4, kVertexFormatFloat32, 3), false},
        {"a colour in stream 1", kVertexChannelColor, Channel(1, 40, kVertexFormatColorUNorm8, 4), false},
        {"a colour anywhere in stream 0", kVertexChannelColor, Channel(0, 36, kVertexFormatColorUNorm8, 4), false},
        {"a gap before the first texture coordinate", kVertexChannelTexCoord0, Channel(0, 48, kVertexFormatFloat32, 2), false},
        {"no normal", kVertexChannelNormal, ChannelInfo(), false},
        {"a half normal", kVertexChannelNormal, Channel(0, 12, kVertexFormatFloat16, 3), false},
    };
    // The mask names only colour and the first texture coordinate, yet altering position, normal
    // or tangent also fails: those three are checked regardless.
    const uint32_t mask = (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    for (const Case& c : cases)
    {
        // Starts from a fresh layout, so that replacements do not add up from row to row.
        VertexChannelsInfo layout = StandardLayout();
        if (c.channel >= 0)
            layout.channels[c.channel] = c.replacement;
        EXPECT_EQ(IsStandardVertexLayout(layout, mask), c.standard) << c.what;
    }
    // Channels past the highest one the mask names are not looked at; three
    // bytes of colour do not make whole words.
    VertexChannelsInfo layout = StandardLayout();
    layout.channels[kVertexChannelTexCoord0 + 3] = Channel(2, 0, kVertexFormatFloat32, 2);
    EXPECT_TRUE(IsStandardVertexLayout(layout, mask));
    // Removed along with its mask bit, which leaves the three-byte colour as the only reason to
    // fail.
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo();
    layout.channels[kVertexChannelColor] = Channel(0, 40, kVertexFormatColorUNorm8, 3);
    EXPECT_FALSE(IsStandardVertexLayout(layout, 1u << kVertexChannelColor));
}
}
