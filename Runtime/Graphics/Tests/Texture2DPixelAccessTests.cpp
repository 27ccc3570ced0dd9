/*
 * Exercises CPU-side pixel access on Texture2D: wrapped and clamped coordinates, block-compressed
 * decoding, rejected arguments, clipping of render target reads, and creation through script
 * calls. The tests write or read pixels, then check raw image bytes, returned colors, or the exact
 * text gathered by a GfxLogCapture, which keeps accumulating until its scope ends. Script entry
 * points are reached through internal calls whose first argument is a managed peer; its class has
 * to be registered before a peer is made. Render target reads go to a substitute device that
 * records rectangles instead of copying pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "testing/TestClasses.h"

namespace Texture2DPixelAccessTestsFile
{

namespace
{
// Managed object passed as the first argument of the script calls. A native Texture2D is attached
// to it with ScriptingObjectSetCachedPtr, and the peer does not own that texture.
class TexturePeer final : public mrt::Object
{
    MRT_CLASS(TexturePeer, mrt::Object)
public:
    void* m_CachedPtr = nullptr;
};

// Both tests that make a peer call this first, so either can run without the other.
void RegisterPeer()
{
    TestClasses::Register("Texture2DPixelAccessTest.dll", [](mrt::Assembly& a) { a.Register<TexturePeer>("Tests", "TexturePeer"); });
}

// Matches whole messages, so a single differing character gives 0. Because the log accumulates, a
// result of 1 proves both that the message appeared and that later calls did not repeat it.
int Count(const GfxLogCapture& log, const std::string& text)
{
    return (int)std::count(log.messages.begin(), log.messages.end(), text);
}

// Keeps the source rectangle of each read of the render target.
class ReadbackDevice : public TextureRecordingDevice
{
public:
    bool ReadbackImage(ImageReference*, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override
    {
        reads.push_back({left, bottom, width, height, destX, destY});
        // Reports success without touching the image, so only the recorded rectangle is meaningful
        // after a read.
        return true;
    }
    std::vector<std::vector<int32_t>> reads;
};

// One 8-byte block covers 4 x 4 pixels.
const uint8_t kETCBlock[8] = {0xF0, 0x81, 0x0F, 0x1C, 0x10, 0x00, 0x10, 0x00};
}

TEST_F(TextureTest, SinglePixelsFollowTheWrapModes)
{
    Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(t->InitTexture(4, 2, 4, 0, 1, 1));
    t->SetWrapMode(0);
    // Taken before the write so the later check needs only an increase, not a particular step.
    const int32_t changes = t->GetImageChangeCount();
    t->SetPixel(0, -1, 0, ColorRGBAf(1, 0, 0, 1));
    // Column -1 wraps to 3 in a 4-wide row, and at 4 bytes per pixel its red byte is at offset 12.
    EXPECT_EQ(t->GetTextureData()->GetData()[3 * 4], 255) << "repeat: the last column";
    EXPECT_GT(t->GetImageChangeCount(), changes);
    t->SetWrapMode(1);
    t->SetPixel(0, -1, 1, ColorRGBAf(0, 1, 0, 1));
    // Row 1 starts after 4 pixels of 4 bytes, at offset 16; adding 1 selects green.
    EXPECT_EQ(t->GetTextureData()->GetData()[4 * 4 + 1], 255) << "clamp: column 0";
    EXPECT_EQ(t->GetPixel(0, -7, 1).g, 1.0f);
    EXPECT_EQ(t->GetPixelBilinear(0, 0.0f, 0.0f), t->GetPixel(0, 0, 0)) << "(0, 0) is texel (0, 0) exactly";

    // Capture starts after the valid accesses, so the size check below counts only what the
    // rejected calls log.
    GfxLogCapture log;
    t->SetPixel(1, 0, 0, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(Count(log, "SetPixel called on an undefined image (valid values are 0 - 0"), 1);
    const std::vector<ColorRGBAf> colors(4, ColorRGBAf(0, 0, 1, 1));
    // Width 0 with height 2 covers no pixels, even though four colors are supplied.
    t->SetPixels(0, 0, 0, 2, 4, colors.data(), 0, 0);
    EXPECT_TRUE(log.messages.size() == 1) << "a zero-width rectangle returns silently";
    t->SetPixels(0, 0, 2, 2, 4, colors.data(), 1, 0);
    EXPECT_EQ(Count(log, "Invalid mip level"), 1);
    std::vector<ColorRGBAf> out(8);
    EXPECT_FALSE(t->GetPixelsInRect(-2, 1, 2, 2, 0, out.data(), 0));
    // The row range is the one reported: y 1 plus height 2 gives 3, past the height of 2. In x, -2
    // + 2 is 0, which does not pass the right edge.
    EXPECT_EQ(Count(log, "Texture rectangle is out of bounds (1 + 2 > 2)"), 1);
    DestroySingleObject(t);

    // Without a CPU copy: white, and the message once per texture.
    Texture2D* unreadable = CreateObjectOfType<Texture2D>(kMemTexture);
    unreadable->SetIsReadable(false);
    unreadable->SetName("NoCopy");
    const std::string message = "Texture 'NoCopy' is not readable, the texture memory can not be accessed from scripts. "
                                "You can make the texture readable in the Texture Import Settings.";
    EXPECT_EQ(unreadable->GetPixel(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(unreadable->GetPixel(0, 1, 1), ColorRGBAf(1, 1, 1, 1));
    // Third access to the same texture; the count below stays at 1. The null color pointer goes
    // with a count and width of 0.
    unreadable->SetPixels(0, 0, 0, 1, 0, nullptr, 0, 0);
    EXPECT_EQ(Count(log, message), 1);
    DestroySingleObject(unreadable);
}

TEST_F(TextureTest, WholeLevelsOfCompressedAndPlainTextures)
{
    // 5 x 5 ETC: level 2 is 1 x 1, read as the whole 4 x 4 block.
    Texture2D* etc = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(etc->InitTexture(5, 5, 34, kTextureCreateMipChain, 1, 3));
    uint8_t* data = etc->GetTextureData()->GetData();
    // Fills every level with the same block, so any block decodes to the same 16 colors. The bound
    // i + 8 keeps the last copy inside the image.
    for (uint64_t i = 0; i + 8 <= etc->GetTextureData()->m_ImageSize; i += 8)
        std::memcpy(data + i, kETCBlock, 8);
    // Level 2 holds one pixel but is returned as a full block, hence 16 entries; 15 is refused
    // further down.
    std::vector<ColorRGBA32> pixels(16);
    ASSERT_TRUE(etc->GetPixels32(2, pixels.data(), 16));
    EXPECT_EQ(pixels[0], ColorRGBA32(255, 138, 2, 255));
    EXPECT_EQ(pixels[15], ColorRGBA32(47, 64, 255, 255));
    GfxLogCapture log;
    EXPECT_FALSE(etc->GetPixels32(2, pixels.data(), 15));
    EXPECT_EQ(Count(log, "GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"), 1);
    // Level 0 (5 x 5) through a rounded-up decode.
    std::vector<ColorRGBA32> top(25);
    ASSERT_TRUE(etc->GetPixels32(0, top.data(), 25));
    EXPECT_EQ(top[4], ColorRGBA32(255, 138, 2, 255)) << "column 4 is column 0 of the second block";
    // Columns 3 and 4 lie in different blocks, as do rows 3 and 4, so this small rectangle draws
    // on all four blocks of level 0.
    EXPECT_TRUE(etc->GetPixels32InRect(3, 3, 2, 2, 0, pixels.data(), 0)) << "ETC reads any rectangle";
    // Index 1 is the second pixel of the rectangle's first row, x 4 and y 3, which is entry 19 in
    // the 5-wide level.
    EXPECT_EQ(pixels[1], top[4 + 3 * 5]);

    // Through the script call: a level equal to the count logs the count.
    RegisterPeer();
    mrt::Ref<TexturePeer> peer = mrt::New<TexturePeer>();
    ScriptingObjectSetCachedPtr(peer.Get(), etc);
    static mrt::InternalCall<mrt::Ref<mrt::ArrayBase>(mrt::Object*, int32_t)> getPixels32("VezozEngine.Texture2D::GetPixels32");
    EXPECT_EQ(getPixels32(peer.Get(), 3).Get(), nullptr);
    EXPECT_EQ(Count(log, "GetPixels32 failed: invalid miplevel, must be between 0 and 3"), 1);
    // Detached before the texture is destroyed, so the peer never holds a pointer to a dead
    // object.
    ScriptingObjectSetCachedPtr(peer.Get(), nullptr);
    DestroySingleObject(etc);

    // SetPixels32 takes R8 and refuses RGBA4444.
    Texture2D* r8 = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(r8->InitTexture(2, 1, 63, 0, 1, 1));
    const ColorRGBA32 two[2] = {ColorRGBA32(7, 0, 0, 0), ColorRGBA32(9, 0, 0, 0)};
    r8->SetPixels32(0, two, 2);
    // R8 stores one byte per pixel, so byte 1 is the red value of the second color.
    EXPECT_EQ(r8->GetTextureData()->GetData()[1], 9);
    ASSERT_TRUE(r8->InitTexture(2, 1, 13, 0, 1, 1));
    r8->SetPixels32(0, two, 2);
    EXPECT_EQ(Count(log, "SetPixels32 can only be called on a RGBA32, BGRA32, ARGB32, RGB24, BGR24 or Alpha8 texture but is "
                         "being called on TextureFormat(13)"),
              1);
    DestroySingleObject(r8);
}

TEST_F(TextureTest, ReadPixelsClipsItsRectangle)
{
    ReadbackDevice readback;
    // The previous device is kept because readback lives on this test's stack and must be replaced
    // before it goes out of scope.
    GfxDevice* previous = SetGfxDevice(&readback);
    Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(t->InitTexture(128, 4, 4, 0, 1, 1));
    t->ReadPixels(0, -10, 0, 100, 4, 0, 0, false, false);
    ASSERT_EQ(readback.reads.size(), 1u);
    // Left -10 with width 100 loses the 10 columns below zero, leaving 90 from column 0. The
    // destination stays at 0 instead of moving right by 10.
    EXPECT_EQ(readback.reads[0], (std::vector<int32_t>{0, 0, 90, 4, 0, 0})) << "90 columns from 0";
    GfxLogCapture log;
    // Both arguments are bad: width is -1 and destination column 200 lies beyond the 128-wide
    // texture. Which message appears shows the order of the checks.
    t->ReadPixels(0, 0, 0, -1, 4, 200, 0, false, false);
    EXPECT_EQ(Count(log, "Trying to read pixels out of bounds"), 1) << "the destination is tested first";
    t->ReadPixels(0, 0, 0, -1, 4, 0, 0, false, false);
    EXPECT_EQ(Count(log, "Negative read pixels rectangle width|height"), 1);
    DestroySingleObject(t);
    SetGfxDevice(previous);

    // A script-created texture of width 0x4001 fails and leaves nothing.
    RegisterPeer();
    mrt::Ref<TexturePeer> peer = mrt::New<TexturePeer>();
    static mrt::InternalCall<bool(mrt::Object*, int32_t, int32_t, int32_t, int32_t, intptr_t)> create(
        "VezozEngine.Texture2D::Internal_CreateImpl");
    dynamic_array<Object*> before(kMemTempAlloc), after(kMemTempAlloc);
    // Counted before and after the failing call, so a texture left behind by the failure would
    // show as a size difference.
    Object::FindObjectsOfType(Texture2D::GetTypeStatic(), before, false);
    EXPECT_FALSE(create(peer.Get(), 0x4001, 4, GetGraphicsFormat(4, false), 0, 0));
    Object::FindObjectsOfType(Texture2D::GetTypeStatic(), after, false);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(peer.Get()), nullptr);

    // The engine's own: registered under its label, reset, without a peer.
    Texture2D* fromCode = CreateTexture2DFromCode(4, kMemTexture);
    ASSERT_NE(fromCode, nullptr);
    EXPECT_NE(fromCode->GetInstanceID(), 0);
    // Resolving the instance ID back to the same pointer shows that the object is registered, not
    // merely allocated.
    EXPECT_EQ(PPtr<Texture2D>(fromCode->GetInstanceID()).ResolveChecked(), fromCode);
    EXPECT_EQ(fromCode->GetMemoryLabel().identifier, MemLabelId(kMemTexture).identifier);
    EXPECT_FALSE(fromCode->GetScriptingHandle().HasTarget());
    DestroySingleObject(fromCode);
}

}
