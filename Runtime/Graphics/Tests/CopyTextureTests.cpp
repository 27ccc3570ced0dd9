/*
 * Tests the texture copies, from whole textures down to rectangles, and ConvertTexture, which
 * draws into a temporary render texture and copies that into the destination. Copies are judged by
 * the device calls recorded and, for readable textures, by the CPU pixels that are moved or
 * converted alongside. Refusals are judged by their exact log message and by the absence of a copy
 * call. For the conversions a hook takes the place of the drawing and notes what it was asked to
 * draw, so no pixels are rendered.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"

// This file's own names: its test program compiles as one unit.
namespace CopyTextureTestsFile
{

class CopyTextureTest : public RenderTextureTest
{
protected:
    template<class T = Texture2D>
    T* NewTexture(int32_t size, int32_t format, int32_t mipCount = 1, int32_t images = 1)
    {
        // T chooses the texture class. The Cubemaps in these tests pass six images, one for each
        // face.
        T* t = CreateObjectOfType<T>(kMemTexture);
        EXPECT_TRUE(t->InitTexture(size, size, format, mipCount > 1 ? (uint32_t)kTextureCreateMipChain : 0u, images, mipCount));
        made.push_back(t);
        return t;
    }
};

TEST_F(CopyTextureTest, ArgumentChecksRefuseWithTheirMessages)
{
    Texture2D* a = NewTexture(8, 4);
    Texture2D* b = NewTexture(8, 4);
    Texture2D* small = NewTexture(4, 4);
    Texture2D* mipped = NewTexture(8, 4, 4);
    Cubemap* cube = NewTexture<Cubemap>(8, 4, 1, 6);
    struct Case
    {
        const char* message;
        // A plain function pointer: lambdas without captures convert to it, so calls with fixed
        // extra arguments fit in the same table as CopyTexture itself.
        bool (*copy)(Texture*, Texture*);
        Texture* source;
        Texture* destination;
    };
    // The numbers in the type message are dimensions, 2 for a 2D texture and 4 for a cube. The
    // regions miss by one texel: 7 + 2 = 9 against a width of 8, and 3 + 2 = 5 against 4.
    const Case cases[] = {
        {"Graphics.CopyTexture called with null source texture", &CopyTexture, nullptr, b},
        {"Graphics.CopyTexture called with null destination texture", &CopyTexture, a, nullptr},
        {"Graphics.CopyTexture called with mismatching texture types (src=2 dst=4)", &CopyTexture, a, cube},
        {"Graphics.CopyTexture called with mismatching texture sizes (src 8x8x1 dst 4x4x1)", &CopyTexture, a, small},
        {"Graphics.CopyTexture called with mismatching mip counts (src 1 dst 4)", &CopyTexture, a, mipped},
        {"Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.", &CopyTexture, a, a},
        {"Graphics.CopyTexture called with invalid source element index (got 1, have 1 elements/layers)",
         [](Texture* s, Texture* d) { return CopyTextureElement(s, 1, d, 0); }, a, b},
        {"Graphics.CopyTexture called with invalid destination mip level (got 1, have 1 mips)",
         [](Texture* s, Texture* d) { return CopyTextureElementMip(s, 0, 0, d, 0, 1); }, a, b},
        {"Graphics.CopyTexture called with identical source and destination element (srcElement 0, srcMip 0, dstElement 0, dstMip 0).",
         [](Texture* s, Texture* d) { return CopyTextureElementMip(s, 0, 0, d, 0, 0); }, a, a},
        {"Graphics.CopyTexture called with mismatching sizes (src 8x8 dst 4x4)",
         [](Texture* s, Texture* d) { return CopyTextureElementMip(s, 0, 0, d, 0, 0); }, a, small},
        {"Graphics.CopyTexture called with negative region coordinate or size (srcX -1, srcY 0, srcWidth 2, srcHeight 2, dstX 0, dstY 0)",
         [](Texture* s, Texture* d) { return CopyTextureRegion(s, 0, 0, -1, 0, 2, 2, d, 0, 0, 0, 0); }, a, b},
        {"Graphics.CopyTexture called with region not fitting in source element (srcX 7, srcY 0, srcWidth 2, srcHeight 2, srcMip 0)",
         [](Texture* s, Texture* d) { return CopyTextureRegion(s, 0, 0, 7, 0, 2, 2, d, 0, 0, 0, 0); }, a, b},
        {"Graphics.CopyTexture called with region not fitting in destination element (dstX 3, dstY 3, srcWidth 2, srcHeight 2, dstMip 0)",
         [](Texture* s, Texture* d) { return CopyTextureRegion(s, 0, 0, 0, 0, 2, 2, d, 0, 0, 3, 3); }, a, small},
    };
    for (const Case& c : cases)
    {
        GfxLogCapture log;
        // Drops the calls of earlier work, so the sum below covers this case alone.
        device.calls.clear();
        EXPECT_FALSE(c.copy(c.source, c.destination)) << c.message;
        ASSERT_EQ(log.messages.size(), 1u) << c.message;
        EXPECT_EQ(log.messages[0], c.message);
        EXPECT_EQ(device.Count("CopyTexture") + device.Count("CopyTextureRegion") + device.Count("CopyTextureSubRegion"), 0);
    }
}

TEST_F(CopyTextureTest, ElementsOfOneArrayCopyOntoEachOther)
{
    RenderTexture* array = NewRenderTexture(16, 16);
    // Dimension 5 with a volume depth of 2 makes an array of two layers, elements 0 and 1.
    array->SetDimension(5);
    array->SetVolumeDepth(2);
    array->SetMipMap(true);
    array->SetGenerateMips(false);
    GfxLogCapture log;
    // Source and destination may be the same texture as long as the element differs; the same
    // element and mip are refused in the test above.
    EXPECT_TRUE(CopyTextureElement(array, 0, array, 1)) << "the array is created on demand";
    EXPECT_TRUE(array->IsCreated());
    // 16 texels halve through 8, 4 and 2 down to 1, which makes five mips.
    EXPECT_EQ(device.Count("CopyTextureRegion"), 5) << "one per mip";
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(CopyTextureTest, AReadableCopyOfAnotherFormatConvertsTheCpuPixels)
{
    Texture2D* source = NewTexture(4, 4);   // RGBA32
    Texture2D* destination = NewTexture(4, 3);   // RGB24
    uint8_t* pixels = source->GetTextureData()->GetData();
    for (int i = 0; i < 16; ++i)
    {
        // The largest values are 150, 151 and 152, so nothing wraps in a byte and each texel can
        // be recognised by its red value.
        pixels[i * 4 + 0] = (uint8_t)(i * 10);
        pixels[i * 4 + 1] = (uint8_t)(i * 10 + 1);
        pixels[i * 4 + 2] = (uint8_t)(i * 10 + 2);
        pixels[i * 4 + 3] = 255;
    }
    EXPECT_TRUE(CopyTextureElementMip(source, 0, 0, destination, 0, 0));
    // The device copy is issued in addition to the conversion on the CPU.
    EXPECT_EQ(device.Count("CopyTextureRegion"), 1);
    const uint8_t* out = destination->GetTextureData()->GetData();
    for (int i = 0; i < 16; ++i)
    {
        // The destination has three bytes per texel and no alpha, so texel i starts at i * 3
        // instead of i * 4.
        EXPECT_EQ(out[i * 3 + 0], i * 10);
        EXPECT_EQ(out[i * 3 + 2], i * 10 + 2);
    }

    // A rectangle converts only its part.
    std::memset(destination->GetWritableTextureData()->GetData(), 0, 48);
    // After element and mip come x, y, width and height in the source; the last two arguments are
    // the position in the destination.
    EXPECT_TRUE(CopyTextureRegion(source, 0, 0, 1, 1, 2, 2, destination, 0, 0, 0, 0));
    EXPECT_EQ(device.Count("CopyTextureSubRegion"), 1);
    out = destination->GetTextureData()->GetData();
    // Texel (1, 1) of a row of four is number 1 * 4 + 1 = 5, whose red value is 50.
    EXPECT_EQ(out[0], 50) << "source texel (1, 1)";
    // Byte 9 starts texel 3 of the first row, past the two that were copied, so it keeps the zero
    // from the clearing.
    EXPECT_EQ(out[3 * 3], 0) << "outside the rectangle";

    // The width is 0. That counts as neither negative nor out of bounds, so the call still reaches
    // the device.
    EXPECT_TRUE(CopyTextureRegion(source, 0, 0, 0, 0, 0, 4, destination, 0, 0, 0, 0)) << "an empty region is issued";
    EXPECT_EQ(device.Count("CopyTextureSubRegion"), 2);
}

TEST_F(CopyTextureTest, WholeCopiesMoveTheCpuBytesOrRefuseOnSizes)
{
    Texture2D* source = NewTexture(4, 4);
    Texture2D* same = NewTexture(4, 4);
    Texture2D* other = NewTexture(4, 3);
    // One marked byte, the second of texel 1, shows whether the CPU data came along.
    source->GetTextureData()->GetData()[5] = 77;
    EXPECT_TRUE(CopyTexture(source, same));
    EXPECT_EQ(same->GetTextureData()->GetData()[5], 77);
    GfxLogCapture log;
    // A whole copy does not convert, unlike the element copy: 4 * 4 * 4 = 64 bytes do not match 4
    // * 4 * 3 = 48.
    EXPECT_FALSE(CopyTexture(source, other));
    ASSERT_EQ(log.messages.size(), 1u);
    // rfind with position 0 matches only at the start, so the rest of the message is left
    // unchecked.
    EXPECT_EQ(log.messages[0].rfind("Graphics.CopyTexture called with mismatching texture data sizes", 0), 0u);
    // The one call is from the first copy; the second was refused before the device.
    EXPECT_EQ(device.Count("CopyTexture"), 1);
}

TEST_F(CopyTextureTest, DepthRegionsMustCoverTheWholeMip)
{
    RenderTexture* source = NewRenderTexture(16, 16, kRTFormatDepth, 1);
    RenderTexture* destination = NewRenderTexture(16, 16, kRTFormatDepth, 1);
    GfxLogCapture log;
    // Half the width of a 16 texel mip. A colour copy could do this, but depth has to be copied
    // whole.
    EXPECT_FALSE(CopyTextureRegion(source, 0, 0, 0, 0, 8, 16, destination, 0, 0, 0, 0));
    EXPECT_EQ(CountLogged(log, "Graphics.CopyTexture called with depth resource with region not fitting whole subresource"), 1);
    EXPECT_TRUE(CopyTextureRegion(source, 0, 0, 0, 0, 16, 16, destination, 0, 0, 0, 0));
    EXPECT_EQ(device.Count("CopyTextureRegion"), 1) << "as a whole-element copy";
    EXPECT_EQ(device.Count("CopyTextureSubRegion"), 0);
}

// One call of the blit hook. The shader name is copied into a string, so the entry does not depend
// on the caller's pointer.
struct Blit
{
    Texture* source;
    RenderTexture* target;
    int32_t face;
    std::string shader;
    int32_t faceIndex;
};
// Global, because the hook below is a lambda without captures and could not reach a member of the
// fixture. SetUp empties it for each test.
std::vector<Blit> s_Blits;

class ConvertTextureTest : public CopyTextureTest
{
protected:
    void SetUp() override
    {
        CopyTextureTest::SetUp();
        GetGraphicsCaps().hasRenderToTexture = 1;
        s_Blits.clear();
        // Takes the place of the drawing. Returning true reports success, so the conversion goes
        // on to its copy.
        SetConvertTextureBlit([](Texture* source, RenderTexture* target, int32_t face, const char* shader, int32_t index) {
            s_Blits.push_back(Blit{source, target, face, shader != nullptr ? shader : "", index});
            return true;
        });
    }
    void TearDown() override
    {
        // The hook is global too, so it must be removed or later tests would still write into the
        // list.
        SetConvertTextureBlit(nullptr);
        CopyTextureTest::TearDown();
    }
    // The arguments of the recorded CopyTextureRegion calls in order, one entry for each image
    // copied out of a temporary.
    std::vector<std::string> Copies() const
    {
        std::vector<std::string> out;
        for (const auto& call : device.calls)
            if (std::string(call.name) == "CopyTextureRegion")
                out.push_back(call.arguments);
        return out;
    }
};

TEST_F(ConvertTextureTest, A2DSourceIsDrawnIntoA2DTemporaryAndCopiedIntoTheCubeFace)
{
    Texture2D* source = NewTexture(16, 4);
    Cubemap* cube = NewTexture<Cubemap>(16, 4, 1, 6);
    ASSERT_TRUE(ConvertTexture(source, 0, cube, 3));
    ASSERT_EQ(s_Blits.size(), 1u);
    EXPECT_EQ(s_Blits[0].source, source);
    // The temporary is a plain 2D texture, so no face is selected, even though the result goes to
    // face 3 of the cube.
    EXPECT_EQ(s_Blits[0].face, -1);
    EXPECT_EQ(s_Blits[0].shader, "") << "the default blit";
    // Already given back when the test looks at it. The pool keeps returned textures, which is why
    // its description can still be read.
    RenderTexture* temporary = s_Blits[0].target;
    EXPECT_EQ(temporary->GetDimension(), 2);
    EXPECT_EQ(temporary->GetDesc().width, 16);
    EXPECT_EQ(temporary->GetDesc().colorFormat, 0) << "RGBA32 converts through format 0";
    EXPECT_EQ(Copies().size(), 1u);
    EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), 0u) << "the temporary went back to the pool";
}

TEST_F(ConvertTextureTest, CubeSourcesDrawEveryFaceOrTheOneTheArrayTakes)
{
    Cubemap* source = NewTexture<Cubemap>(8, 4, 1, 6);
    Cubemap* cube = NewTexture<Cubemap>(8, 5, 1, 6);
    ASSERT_TRUE(ConvertTexture(source, 2, cube, 2));
    // Element 2 was asked for, yet a cube destination has all six faces drawn.
    ASSERT_EQ(s_Blits.size(), 6u);
    for (int32_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(s_Blits[(size_t)face].face, face);
        EXPECT_EQ(s_Blits[(size_t)face].faceIndex, face);
        EXPECT_EQ(s_Blits[(size_t)face].shader, "Hidden/ConvertTexture");
    }
    // The temporary is itself a cube here, so that each face can be drawn in its place.
    EXPECT_EQ(s_Blits[0].target->GetDimension(), 4);

    GfxLogCapture log;
    Texture2D* flat = NewTexture(8, 4);
    // A cube cannot be turned into a 2D texture, not even when one face is named.
    EXPECT_FALSE(ConvertTexture(source, 0, flat, 0));
    EXPECT_EQ(CountLogged(log, "Graphics.ConvertTexture called with unsupported source and destination texture types (src=4 dst=2)"), 1);
}

TEST_F(ConvertTextureTest, DestinationsAndDevicesThatCannotConvertAreRefused)
{
    Texture2D* source = NewTexture(8, 4);
    Texture2D* compressed = NewTexture(8, 10);
    // Three-byte pixels: the four-byte temporary could not be copied into them.
    Texture2D* rgb = NewTexture(8, 3);
    Cubemap* rgbCube = NewTexture<Cubemap>(8, 3, 1, 6);
    RenderTexture* target = NewRenderTexture(8, 8);
    // One capture for all five calls, so the comparison below checks the order of the messages as
    // well as their text.
    GfxLogCapture log;
    EXPECT_FALSE(ConvertTexture(source, 0, target, 0));
    EXPECT_FALSE(ConvertTexture(source, 0, compressed, 0));
    EXPECT_FALSE(ConvertTexture(source, 0, rgb, 0));
    EXPECT_FALSE(ConvertTexture(source, 0, rgbCube, 2));
    // Removed only for the last call, so the four refusals before it cannot be due to a missing
    // hook.
    SetConvertTextureBlit(nullptr);
    EXPECT_FALSE(ConvertTexture(source, 0, NewTexture(8, 4), 0));
    // Expected twice, once for the 2D texture and once for the cube of the same format.
    const std::string noCopy = "Unsupported destination format in Graphics.ConvertTexture (3). The rendered pixels cannot be copied into a texture of this format.";
    EXPECT_EQ(log.messages, (std::vector<std::string>{
                                "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead.",
                                "Unsupported destination format in Graphics.ConvertTexture (10). This is likely because the device does not support this format as a rendertarget format.",
                                noCopy, noCopy, "Graphics.ConvertTexture is not supported on the target device."}));
    EXPECT_TRUE(s_Blits.empty());
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), 0u);
    // No description was ever registered with the pool. A temporary borrowed and returned would
    // leave the lent count at 0 too, but would show up here.
    EXPECT_EQ(GetRenderBufferManager().textures.GetFreeDescriptionCount(), 0u) << "refused before a temporary was borrowed";
}

}
