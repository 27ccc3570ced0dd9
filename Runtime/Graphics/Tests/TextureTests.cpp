/*
 * Drives 2D textures and cubemaps through creation, upload, setting changes and destruction, and
 * checks the result in what the recording device received, in log messages and in the texture's
 * own getters. A usual test sets the capabilities first, creates a texture, calls InitTexture,
 * then UploadToGPU, and reads the recorded uploads or the last sampler call for its id. Order
 * matters: creation and upload both look at the global capabilities, so a test sets them before
 * the step that depends on them. Textures are destroyed by the tests themselves, while the
 * recording device is still installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/TextureDecodeValues.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// This file's own names: its test program compiles as one unit.
namespace TextureTestsFile
{

namespace
{
template<class T = Texture2D>
T* NewTexture()
{
    return CreateObjectOfType<T>(kMemTexture);
}

// Walks the calls from the newest back and returns the latest one for this id, or null if there
// was none. The result points into the device's vector, so it may dangle once another sampler call
// is recorded; the tests fetch it afresh after each change.
const TextureRecordingDevice::Sampler* LastSampler(const TextureRecordingDevice& device, uint32_t id)
{
    for (auto it = device.samplers.rbegin(); it != device.samplers.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}
}

TEST_F(TextureTest, CreationChecksSizesFormatsAndMips)
{
    GfxLogCapture log;
    Texture2D* t = NewTexture();
    EXPECT_EQ(t->GetTextureFormat(), 5) << "unset format reads as ARGB32";
    // One texel beyond the maximum of 16384 that the fixture sets; the accepted size further down
    // is exactly that maximum.
    EXPECT_FALSE(t->InitTexture(16385, 1, 1, 0, 1, 1));
    EXPECT_TRUE(Logged(log, "Texture has out of range width / height"));
    EXPECT_FALSE(t->InitTexture(-1, 4, 1, 0, 1, 1));
    EXPECT_TRUE(t->InitTexture(16384, 1, 1, 0, 1, 1));
    EXPECT_FALSE(t->InitTexture(4, 4, 99, 0, 1, 1));
    EXPECT_TRUE(Logged(log, "Invalid texture format (99) for Texture2D"));
    // Clearing the lowest usage bit of this one format is enough for creation to refuse it. The
    // fixture restores the table afterwards.
    GetGraphicsCaps().formatUsage[GetGraphicsFormat(17, false)] &= ~1u;
    EXPECT_FALSE(t->InitTexture(4, 4, 17, 0, 1, 1));
    EXPECT_TRUE(Logged(log, "TextureFormat 17 is not supported on this platform"));

    // A 64 x 64 chain has the levels 64, 32, 16, 8, 4, 2 and 1. Asking for 12 does not clamp to
    // those 7 but falls back to a single level, while -1 asks for the full chain.
    ASSERT_TRUE(t->InitTexture(64, 64, 4, kTextureCreateMipChain, 1, 12));
    EXPECT_EQ(t->GetMipmapCount(), 1) << "beyond the full chain of 7";
    ASSERT_TRUE(t->InitTexture(64, 64, 4, kTextureCreateMipChain, 1, -1));
    EXPECT_EQ(t->GetMipmapCount(), 7);
    EXPECT_EQ(t->GetCompleteImageSize(), (int32_t)CalculateMipChainSize(64, 64, 4, 7));
    DestroySingleObject(t);
}

TEST_F(TextureTest, UnreadableTexturesDropTheirPixelsAfterUpload)
{
    GfxLogCapture log;
    Texture2D* t = NewTexture();
    ASSERT_TRUE(t->InitTexture(8, 8, 4, 0, 1, 1));
    // Has to come before the upload, since the upload is the step that frees the pixels of an
    // unreadable texture.
    t->SetIsReadable(false);
    t->UploadToGPU();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].upload.width, 8);
    EXPECT_TRUE(t->IsUploaded());
    EXPECT_EQ(t->GetTextureData(), nullptr);
    EXPECT_EQ(Texture::FindTextureByID(t->GetTextureID()), t);
    // With the pixels gone a second upload logs an error and sends nothing, so the count below
    // stays at one.
    t->UploadToGPU();
    EXPECT_TRUE(Logged(log, "No texture data available to upload"));
    EXPECT_EQ(device.uploads.size(), 1u);
    // The id is copied out because the texture cannot be asked for it once destroyed. Destruction
    // must both remove the id from the lookup and delete the texture on the device.
    const TextureID id = t->GetTextureID();
    DestroySingleObject(t);
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
    EXPECT_EQ(device.Count("DeleteTexture"), 1);
}

TEST_F(TextureTest, SizesTheDeviceCannotTakeAreScaledWithAPaddedCopy)
{
    // With support at 0 the sides go up to powers of two: 100 becomes 128 and 60 becomes 64. Two
    // textures are then sent, the scaled one first and the padded one second, and the padded id is
    // the one the texture reports. Its texel size still follows the original width of 100.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* t = NewTexture();
    ASSERT_TRUE(t->InitTexture(100, 60, 4, kTextureCreateMipChain, 1, 1));
    EXPECT_EQ(t->GetGPUWidth(), 128);
    EXPECT_EQ(t->GetGPUHeight(), 64);
    t->UploadToGPU();
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[0].id, t->GetUnpaddedTextureID().m_ID);
    EXPECT_EQ(device.uploads[0].upload.width, 128);
    EXPECT_EQ(device.uploads[0].upload.height, 64);
    EXPECT_EQ(device.uploads[1].id, t->GetPaddedTextureID().m_ID);
    EXPECT_EQ(device.uploads[1].upload.width, 128);
    EXPECT_TRUE(t->HasPaddedTexture());
    EXPECT_EQ(t->GetTextureID(), t->GetPaddedTextureID());
    EXPECT_FLOAT_EQ(t->GetTexelSize().x, 1.0f / 100.0f);
    DestroySingleObject(t);
}

// The record of a bound texture: the id it binds, or its own with the
// plain-id flag; a null texture clears the id alone.
TEST_F(TextureTest, APropertyRecordNamesTheBoundOrTheStoredId)
{
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* t = NewTexture();
    ASSERT_TRUE(t->InitTexture(100, 60, 4, kTextureCreateMipChain, 1, 1));
    // The usage mode comes back as classValue2 and also selects the decode values compared below,
    // so a value other than the default makes both checks mean something.
    t->SetUsageMode(5);
    t->UploadToGPU();
    ASSERT_TRUE(t->HasPaddedTexture());
    TexturePropertyInfo bound, plain;
    // The same texture gives two different records: the padded id with the original width of 100,
    // or the stored id with the device's width of 128.
    FillTexturePropertyInfo(bound, t, false);
    FillTexturePropertyInfo(plain, t, true);
    EXPECT_EQ(bound.textureID, (int32_t)t->GetPaddedTextureID().m_ID);
    EXPECT_EQ(plain.textureID, (int32_t)t->GetUnpaddedTextureID().m_ID);
    EXPECT_EQ(bound.width, 100);
    EXPECT_EQ(plain.width, 128) << "the stored texture at the device's size";
    EXPECT_FLOAT_EQ(bound.texelSizeX, 1.0f / 100.0f);
    EXPECT_EQ(bound.classValue0, 2);
    EXPECT_EQ(bound.classValue2, 5);
    const float decode[4] = {bound.hdrDecode[0], bound.hdrDecode[1], bound.hdrDecode[2], bound.hdrDecode[3]};
    const Vector4f expected = GetTextureDecodeValues(5, GetActiveColorSpace() == 1);
    EXPECT_EQ(Vector4f(decode[0], decode[1], decode[2], decode[3]), expected);
    FillTexturePropertyInfo(bound, nullptr, false);
    EXPECT_EQ(bound.textureID, 0);
    EXPECT_EQ(bound.width, 100) << "the rest stays";
    DestroySingleObject(t);
}

TEST_F(TextureTest, TheMasterLimitSkipsLevelsButKeepsEight)
{
    Texture2D* t = NewTexture();
    ASSERT_TRUE(t->InitTexture(16, 16, 4, kTextureCreateMipChain, 1, -1));
    // Skipping 3 levels of a 16 x 16 texture would leave 2 x 2, but skipping stops at 8 x 8, so
    // just one level is dropped. The levels 8, 4, 2 and 1 remain, and the size is 1364 - 1024 =
    // 340 bytes.
    Texture::SetMasterTextureLimit(3, false);
    t->UploadToGPU();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].upload.width, 8);
    EXPECT_EQ(device.uploads[0].upload.mipCount, 4);
    EXPECT_EQ(device.uploads[0].upload.size, CalculateMipChainSize(16, 16, 4, 5) - 16 * 16 * 4);

    // Changing the limit with re-upload sends the texture again.
    Texture::SetMasterTextureLimit(1, true);
    // One skipped level also gives a width of 8, so the size alone would not show the re-upload;
    // the number of uploads does.
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[1].upload.width, 8);
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(device.uploads.size(), 2u) << "an unchanged limit does nothing";
    DestroySingleObject(t);
}

TEST_F(TextureTest, SamplerSettingsFollowTheDeviceAndTheGlobalLimits)
{
    Texture2D* t = NewTexture();
    ASSERT_TRUE(t->InitTexture(8, 8, 4, 0, 1, 1));
    t->UploadToGPU();
    const uint32_t id = t->GetTextureID().m_ID;

    // Sets the mode without touching the texture, so the new sampler call shows that the mode
    // reaches textures already uploaded. Level 0 opts out of the raise and gives 1, and mode 0
    // gives 1 even for a level of 8.
    Texture::SetAnisotropicMode(2);
    EXPECT_EQ(LastSampler(device, id)->params.anisotropy, 9) << "mode 2 raises aniso 1 to 9";
    t->SetAnisoLevel(0);
    EXPECT_EQ(LastSampler(device, id)->params.anisotropy, 1);
    Texture::SetAnisotropicMode(0);
    t->SetAnisoLevel(8);
    EXPECT_EQ(LastSampler(device, id)->params.anisotropy, 1);

    // Filter 2 needs mip levels to blend between, and this texture has one, so the device is given
    // 1 instead.
    t->SetFilterMode(2);
    EXPECT_EQ(LastSampler(device, id)->params.filter, 1) << "trilinear without mips";
    // Compares the number of sampler calls, because a repeated call with equal values would look
    // the same in LastSampler.
    const size_t before = device.samplers.size();
    t->SetFilterMode(2);
    EXPECT_EQ(device.samplers.size(), before) << "the same value applies once";

    GfxLogCapture log;
    // Wrap mode 3 is replaced by 2 when the device lacks it, and a warning is logged.
    GetGraphicsCaps().hasMirrorOnce = false;
    t->SetWrapMode(3);
    EXPECT_EQ(LastSampler(device, id)->params.wrapU, 2);
    EXPECT_TRUE(Logged(log, "Using mirror once texture wrap mode which is not supported by the platform. Using mirror "
                            "wrap mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before using.\n"));

    // An out-of-range colour space is not stored as given: 5 reads back as 1.
    t->SetStoredColorSpace(5);
    EXPECT_EQ(t->GetStoredColorSpace(), 1);
    DestroySingleObject(t);

    // Limited NPOT support clamps a non-power-of-two 2D texture.
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* npot = NewTexture();
    ASSERT_TRUE(npot->InitTexture(6, 6, 4, 0, 1, 1));
    // Mode 0 is set before the upload, and the device still receives 1 because 6 is not a power of
    // two.
    npot->SetWrapMode(0);
    npot->UploadToGPU();
    const TextureRecordingDevice::Sampler* s = LastSampler(device, npot->GetTextureID().m_ID);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->params.wrapU, 1);
    DestroySingleObject(npot);
}

TEST_F(TextureTest, CubemapsAreSquareSixFacedAndClamped)
{
    GfxLogCapture log;
    Cubemap* cube = NewTexture<Cubemap>();
    EXPECT_FALSE(cube->InitTexture(64, 32, 4, 0, 6, 1));
    EXPECT_TRUE(Logged(log, "Cubemap faces must be square"));
    GetGraphicsCaps().npotSupport = 0;
    EXPECT_FALSE(cube->InitTexture(100, 100, 4, 0, 6, 1));
    EXPECT_TRUE(Logged(log, "NPOT Cubemaps are not supported"));
    // Level 1 accepts a 100 x 100 cube with a single mip but refuses the same cube with two.
    GetGraphicsCaps().npotSupport = 1;
    EXPECT_TRUE(cube->InitTexture(100, 100, 4, 0, 6, 1));
    EXPECT_FALSE(cube->InitTexture(100, 100, 4, kTextureCreateMipChain, 6, 2));
    GetGraphicsCaps().npotSupport = 2;

    ASSERT_TRUE(cube->InitTexture(8, 8, 4, 0, 6, 1));
    cube->SetWrapMode(0);
    cube->UploadToGPU();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].upload.dimension, 4);
    // One face is 8 x 8 texels of 4 bytes, 256 bytes, and the six faces travel in a single upload
    // of 1536.
    EXPECT_EQ(device.uploads[0].upload.size, 6u * 8 * 8 * 4);
    EXPECT_EQ(device.uploads[0].upload.faceSize, 8u * 8 * 4);
    EXPECT_EQ(LastSampler(device, cube->GetTextureID().m_ID)->params.wrapU, 1);
    EXPECT_EQ(cube->GetWrapMode(), 1);
    DestroySingleObject(cube);

    // A cube whose data holds fewer than six faces uploads nothing.
    Cubemap* partial = NewTexture<Cubemap>();
    // Calls the base class version by name to get round the cubemap's own checks and end up with
    // two images instead of six.
    ASSERT_TRUE(partial->Texture2D::InitTexture(8, 8, 4, 0, 2, 1));
    partial->UploadToGPU();
    EXPECT_TRUE(Logged(log, "GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6"));
    // The one upload counted here is that of the complete cube above.
    EXPECT_EQ(device.uploads.size(), 1u);
    DestroySingleObject(partial);
}

TEST_F(TextureTest, MipsRebuildFromTheFirstLevel)
{
    GfxLogCapture log;
    Texture2D* t = NewTexture();
    ASSERT_TRUE(t->InitTexture(4, 4, 4, kTextureCreateMipChain, 1, -1));
    ImageReference level0;
    ASSERT_TRUE(t->GetWriteImage(&level0, 0, 0));
    EXPECT_EQ(t->GetImageChangeCount(), 1);
    // 64 bytes are the 4 x 4 texels of the first level and nothing more. Averaging equal values
    // keeps them equal, so the 1 x 1 level must hold 60 if it was built from this one.
    std::memset(level0.GetImageData(), 60, 64);
    t->RebuildMipMaps();
    ImageReference level2;
    ASSERT_TRUE(t->GetWriteImage(&level2, 0, 2));
    EXPECT_EQ(level2.GetWidth(), 1);
    EXPECT_EQ(level2.GetImageData()[0], 60);

    ASSERT_TRUE(t->InitTexture(8, 8, 10, kTextureCreateMipChain, 1, -1));
    t->RebuildMipMaps();
    EXPECT_TRUE(Logged(log, "Rebuilding mipmaps of compressed textures is not supported"));
    DestroySingleObject(t);
}

TEST_F(TextureTest, DestroyedTexturesLeaveNoGlobalPropertyNamingThem)
{
    // The global state may already exist when this test runs, so it is destroyed at the end just
    // when this test created it.
    const bool created = GlobalShaderState::Get() == nullptr;
    GlobalShaderState* global = GlobalShaderState::Create();
    Texture2D* t = NewTexture();
    SheetTextureSource source;
    source.textureId = (int32_t)t->GetTextureID().m_ID;
    const ShaderTexturePropertyName name(GetPropertyNameId("_TextureTestGlobal"));
    global->properties.SetTexture(name, &source);
    // The offset is looked up once and used again after the texture is gone: the property keeps
    // its place in the sheet and its texture id alone turns to 0.
    const int32_t offset = global->properties.FindProperty(GetPropertyNameId("_TextureTestGlobal"));
    ASSERT_EQ(global->properties.GetTextureValue(offset).textureId, source.textureId);
    DestroySingleObject(t);
    EXPECT_EQ(global->properties.GetTextureValue(offset).textureId, 0);
    if (created)
        GlobalShaderState::Destroy();
}

// What the sprite batch asks before it treats a texture's rectangle as
// opaque: the alpha of the pixels the device last received, one bit a texel
// across the 64-texel words of a row.
TEST_F(TextureTest, UploadedOpacityFollowsTheLastUploadOnly)
{
    Texture2D* t = NewTexture();
    // At 130 texels a row spans two full 64-texel words and two bits of a third. The altered
    // texels sit at the first bit of the second word (column 64, row 1) and the last used bit of
    // the third (column 129, row 2).
    ASSERT_TRUE(t->InitTexture(130, 3, 4, 0, 1, 1));
    std::vector<ColorRGBA32> pixels(130 * 3, ColorRGBA32(10, 20, 30, 255));
    pixels[1 * 130 + 64] = ColorRGBA32(10, 20, 30, 254);
    pixels[2 * 130 + 129] = ColorRGBA32(0, 0, 0, 0);
    t->SetPixels32(0, pixels.data(), (int64_t)pixels.size());
    EXPECT_FALSE(t->AreUploadedTexelsOpaque(0, 0, 10, 2)) << "nothing uploaded yet";
    t->UploadToGPU();
    struct Case
    {
        // Corners are inclusive, so 0 to 63 covers exactly the first word. Rectangles that leave
        // the texture (x of -1 or 130, y of 3) or have x0 above x1 answer false, as do those that
        // include a texel below full alpha.
        int32_t x0, y0, x1, y1;
        bool opaque;
    } cases[] = {
        {0, 0, 63, 2, true},     {65, 0, 128, 2, true},   {60, 0, 70, 0, true},   {60, 0, 70, 1, false}, {64, 1, 64, 1, false},
        {129, 0, 129, 1, true},  {129, 2, 129, 2, false}, {0, 0, 129, 2, false},  {-1, 0, 5, 0, false},  {0, 0, 130, 0, false},
        {0, 0, 5, 3, false},     {5, 0, 4, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->AreUploadedTexelsOpaque(c.x0, c.y0, c.x1, c.y1), c.opaque) << c.x0 << "," << c.y0 << " .. " << c.x1 << "," << c.y1;
    // Alike: every texel of the same colour (alpha included).
    pixels[0 * 130 + 100] = ColorRGBA32(11, 20, 30, 255);
    // Both new texels keep full alpha and differ by one step in a colour channel, which the
    // opacity check would miss. They lie at column 100 of row 0 and column 3 of row 2.
    pixels[2 * 130 + 3] = ColorRGBA32(10, 20, 31, 255);
    t->SetPixels32(0, pixels.data(), (int64_t)pixels.size());
    t->UploadToGPU();
    struct Alike
    {
        // A rectangle of one texel is uniform whatever its colour, as at column 3 of row 2. The
        // same texel makes the taller rectangle from row 0 to row 2 fail.
        int32_t x0, y0, x1, y1;
        bool uniform;
    } alike[] = {
        {0, 0, 63, 1, true}, {0, 0, 64, 1, false}, {0, 0, 100, 0, false}, {99, 0, 101, 0, false}, {101, 0, 128, 2, true},
        {4, 0, 63, 2, true}, {3, 0, 3, 1, true},   {3, 0, 3, 2, false},   {3, 2, 3, 2, true},     {0, 0, 130, 0, false},
        {2, 1, 1, 1, false},
    };
    for (const Alike& c : alike)
        EXPECT_EQ(t->AreUploadedTexelsUniform(c.x0, c.y0, c.x1, c.y1), c.uniform) << c.x0 << "," << c.y0 << " .. " << c.x1 << "," << c.y1;
    pixels[0 * 130 + 100] = ColorRGBA32(10, 20, 30, 255);
    pixels[2 * 130 + 3] = ColorRGBA32(10, 20, 30, 255);

    // Pixels set but not applied are not what the device samples.
    pixels[1 * 130 + 64].a = 255;
    t->SetPixels32(0, pixels.data(), (int64_t)pixels.size());
    EXPECT_FALSE(t->AreUploadedTexelsOpaque(64, 1, 64, 1));
    t->UploadToGPU();
    EXPECT_TRUE(t->AreUploadedTexelsOpaque(64, 1, 64, 1));

    // Alpha is the first byte of ARGB32; a texture with a mip chain is not
    // looked at (its smaller levels mix texels from beyond any rectangle).
    ASSERT_TRUE(t->InitTexture(2, 1, 5, 0, 1, 1));
    // Two texels with alpha 255 and 128. Taking the last byte as alpha would read 3 for both, and
    // the first texel would wrongly count as not opaque.
    const uint8_t argb[8] = {255, 1, 2, 3, 128, 1, 2, 3};
    std::memcpy(t->GetWritableTextureData()->GetImage(0), argb, sizeof(argb));
    t->UploadToGPU();
    EXPECT_TRUE(t->AreUploadedTexelsOpaque(0, 0, 0, 0));
    EXPECT_FALSE(t->AreUploadedTexelsOpaque(1, 0, 1, 0));
    ASSERT_TRUE(t->InitTexture(4, 4, 4, kTextureCreateMipChain, 1, -1));
    // Every texel is opaque, so the false answer below can come from the mip chain alone.
    const std::vector<ColorRGBA32> opaque(16, ColorRGBA32(1, 2, 3, 255));
    t->SetPixels32(0, opaque.data(), (int64_t)opaque.size());
    t->UploadToGPU();
    EXPECT_FALSE(t->AreUploadedTexelsOpaque(0, 0, 0, 0));
    DestroySingleObject(t);
}

}  // namespace TextureTestsFile
