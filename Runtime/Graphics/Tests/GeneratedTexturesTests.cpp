/*
 * Checks the built-in textures that are generated in code: their pixels, settings, lifetime and
 * use as shader defaults. InitializeBuiltinTextures makes one set for the current device according
 * to its capabilities, and lookups by name or by dimension then read that set. A change of
 * capabilities therefore shows only after the set has been destroyed and made again. The later
 * tests follow the texture IDs into the device's built-in parameters and from there into a
 * property sheet. Pixel checks work on the CPU copy of mip 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/Graphics/CubemapArrayTexture.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderValueResolution.h"

namespace GeneratedTexturesTestsFile
{

namespace
{
// Must list the whole set: the device test gathers the textures through these names and destroys
// them itself, so a name left out would leave its texture alive.
const char* const kAllNames[] = {
    "VezozNormalMap",    "VezozWhite",          "VezozBlack",         "VezozRandomRotation", "VezozRed",
    "VezozGrey",         "VezozLinearGrey",     "VezozGrayscaleRamp", "VezozHalo",           "VezozAttenuation",
    "VezozBlackCube",    "VezozDefault2D",      "VezozDefault3D",     "VezozDefault2DArray", "VezozDefaultCubeArray",
    "VezozDefaultCube",  "VezozDitherMask2D",   "VezozDitherMask3D",  "VezozNHxRoughness",
};

class BuiltinTexturesTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Capabilities are set before anything is initialised, because they decide which textures
        // get made. Without 3D support, for example, the two volumes are missing.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has3DTexture = caps.has2DArrayTexture = caps.hasCubeArrayTexture = true;
        caps.maxTextureArraySlices = 256;
    }
    void TearDown() override
    {
        // The built-ins go first, before the base class takes down what it set up.
        DestroyBuiltins();
        TextureTest::TearDown();
    }
    void DestroyBuiltins() { DestroyBuiltinTextures(); }
    // The bytes of mip 0 of image 0, whatever the class.
    static const uint8_t* Pixels(Texture& t)
    {
        // The texture classes share no accessor for their bytes, so the casts pick the right one.
        // A null result is caught by the caller's assertion.
        if (Texture2D* t2 = dynamic_cast<Texture2D*>(&t))
            return t2->GetTextureData() != nullptr ? t2->GetTextureData()->GetData() : nullptr;
        if (Texture3D* t3 = dynamic_cast<Texture3D*>(&t))
            return t3->GetPixelData();
        if (Texture2DArray* ta = dynamic_cast<Texture2DArray*>(&t))
            return ta->GetPixelData();
        if (CubemapArray* tc = dynamic_cast<CubemapArray*>(&t))
            return tc->GetPixelData();
        return nullptr;
    }
    int32_t BoundTexture(const char* property) const
    {
        int32_t head[2];
        // The first 32 bits of a slot hold the texture ID, which is what this returns; 0 means
        // that nothing is bound. The index comes from the property name, so the name must be a
        // built-in one.
        std::memcpy(head, &device.GetBuiltinParamValues().textures[FastPropertyName::BuiltinIndex(GetPropertyNameId(property))],
                    sizeof(head));
        return head[0];
    }
};

// A probe: the pixel at (x, y) of mip 0 (a volume's slices stacked in y)
// holds the bytes.
struct Probe
{
    int32_t x, y;
    // The comparison covers as many bytes as the format has per pixel, so for single-channel rows
    // only the first one counts.
    uint8_t bytes[4];
};

// Expected state of one texture, filled by position in the table below, so the field order must
// match the rows.
struct Row
{
    const char* name;
    int32_t dimension;
    // Height counts stacked images as well: the cube array is 1 x 6 for its six faces, and the
    // dither volume is 4 x 64 for sixteen 4 x 4 slices. A probe at (1, 4) in that volume is
    // therefore pixel (1, 0) of slice 1.
    int32_t width, height;
    int32_t format;
    int32_t colorSpace;
    uint32_t hideFlags;
    int32_t mipCount;
    int32_t wrap;
    int32_t filter;
    // Every pixel is the first probe when set.
    bool solid;
    std::vector<Probe> probes;
};
}

TEST_F(BuiltinTexturesTest, EveryBuiltinHasTheBytesOfItsRow)
{
    // Without the 16-bit single-channel format the lookups are 8-bit.
    GetGraphicsCaps().formatUsage[GetGraphicsFormat(9, false)] = 0;
    InitializeBuiltinTextures();
    // Solid textures need one probe. The others have probes where a mistake would show: the ramp
    // at x = 200 in its second row must hold 200, the halo is full at its centre, 8 in the middle
    // of an edge and 0 in the corner, and the attenuation curve must reach 0 at its end.
    const Row rows[] = {
        {"VezozNormalMap", 2, 4, 4, 4, 0, 125, 1, 0, 1, true, {{0, 0, {127, 127, 255, 255}}}},
        {"VezozWhite", 2, 4, 4, 4, 1, 125, 1, 0, 1, true, {{0, 0, {255, 255, 255, 255}}}},
        {"VezozBlack", 2, 4, 4, 4, 1, 125, 1, 0, 1, true, {{0, 0, {0, 0, 0, 0}}}},
        {"VezozRandomRotation", 2, 16, 16, 4, 0, 125, 1, 0, 1, false,
         {{0, 0, {17, 192, 63, 17}}, {1, 0, {17, 192, 63, 17}}, {2, 0, {69, 241, 14, 69}}}},
        {"VezozRed", 2, 4, 4, 4, 1, 125, 3, 0, 1, true, {{0, 0, {255, 0, 0, 0}}}},
        {"VezozGrey", 2, 4, 4, 4, 1, 125, 1, 0, 1, true, {{0, 0, {127, 127, 127, 127}}}},
        {"VezozLinearGrey", 2, 4, 4, 4, 0, 125, 1, 0, 1, true, {{0, 0, {127, 127, 127, 127}}}},
        {"VezozGrayscaleRamp", 2, 256, 2, 4, 0, 125, 1, 1, 1, false,
         {{0, 0, {0, 0, 0, 0}}, {200, 1, {200, 200, 200, 200}}, {255, 0, {255, 255, 255, 255}}}},
        {"VezozHalo", 2, 64, 64, 1, 0, 125, 1, 1, 1, false, {{32, 32, {255}}, {0, 0, {0}}, {32, 0, {8}}}},
        {"VezozAttenuation", 2, 1024, 1, 63, 0, 125, 1, 1, 1, false,
         {{0, 0, {255}}, {512, 0, {19}}, {700, 0, {12}}, {1022, 0, {0}}, {1023, 0, {0}}}},
        {"VezozBlackCube", 4, 1, 1, 4, 1, 61, 1, 1, 1, true, {{0, 0, {0, 0, 0, 0}}}},
        {"VezozDefault2D", 2, 16, 16, 4, 1, 125, 1, 0, 1, true, {{0, 0, {128, 128, 128, 128}}}},
        {"VezozDefault3D", 3, 1, 1, 4, 1, 61, 1, 0, 1, true, {{0, 0, {128, 128, 128, 128}}}},
        {"VezozDefault2DArray", 5, 1, 1, 4, 1, 61, 1, 0, 1, true, {{0, 0, {128, 128, 128, 128}}}},
        {"VezozDefaultCubeArray", 6, 1, 6, 4, 1, 61, 1, 0, 1, true, {{0, 0, {128, 128, 128, 128}}}},
        {"VezozDefaultCube", 4, 1, 1, 4, 1, 61, 1, 1, 1, true, {{0, 0, {128, 128, 128, 128}}}},
        {"VezozDitherMask2D", 2, 4, 64, 1, 0, 61, 1, 0, 0, false,
         {{0, 0, {0}}, {3, 3, {0}}, {0, 4, {255}}, {1, 4, {0}}, {0, 56, {0}}, {1, 56, {255}}, {2, 63, {255}}}},
        {"VezozDitherMask3D", 3, 4, 64, 1, 0, 61, 1, 0, 0, false, {{0, 4, {255}}, {1, 4, {0}}, {2, 63, {255}}}},
        {"VezozNHxRoughness", 2, 256, 64, 63, 0, 125, 1, 1, 1, false,
         {{0, 10, {0}}, {255, 63, {4}}, {255, 1, {80}}, {255, 0, {0}}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Texture* t = GetBuiltinTextureByName(row.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetDimension(), row.dimension);
        EXPECT_EQ(t->GetHideFlags(), row.hideFlags);
        EXPECT_EQ(t->GetStoredColorSpace(), row.colorSpace);
        EXPECT_EQ(t->GetMipmapCount(), row.mipCount);
        EXPECT_EQ(t->GetSettings().m_Aniso, 0);
        EXPECT_EQ(t->GetSettings().m_WrapU, row.wrap);
        EXPECT_EQ(t->GetSettings().m_WrapW, row.wrap);
        EXPECT_EQ(t->GetSettings().m_FilterMode, row.filter);
        // The pixels are read below after the upload, so the CPU copy has to outlive it.
        EXPECT_TRUE(t->IsUploaded());
        const int32_t bpp = GetBytesFromTextureFormat(row.format);
        const uint8_t* pixels = Pixels(*t);
        ASSERT_NE(pixels, nullptr);
        // Zero for textures with varying pixels, which skips the loop and leaves them to the
        // probes.
        const int32_t count = row.solid ? row.width * row.height : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            // An assertion, so a wrong fill stops at its first bad pixel instead of reporting
            // thousands.
            ASSERT_EQ(std::memcmp(pixels + i * bpp, row.probes[0].bytes, (size_t)bpp), 0) << "pixel " << i;
        }
        for (const Probe& p : row.probes)
        {
            // Rows are tightly packed. For (200, 1) in the ramp, 256 wide with 4 bytes a pixel,
            // the pixel index is 456 and the byte offset 1824.
            EXPECT_EQ(std::memcmp(pixels + (p.y * row.width + p.x) * bpp, p.bytes, (size_t)bpp), 0)
                << "at " << p.x << ", " << p.y << ": " << (int)pixels[(p.y * row.width + p.x) * bpp];
        }
    }
    // 16-bit storage where the device has the format.
    DestroyBuiltins();
    // The old set had to be destroyed first, since initialising again while one exists makes
    // nothing and the 8-bit textures would stay.
    GetGraphicsCaps().formatUsage[GetGraphicsFormat(9, false)] = 0xFFFFFFFFu;
    InitializeBuiltinTextures();
    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_EQ(attenuation->GetTextureFormat(), 9);
    // The same curve at 16 bits, finer than the bytes above: 4854 / 65535 * 255 is about 18.9,
    // stored as 19 in 8 bits, and the 14 near the end rounds to 0 there.
    const uint16_t* curve = reinterpret_cast<const uint16_t*>(attenuation->GetTextureData()->GetData());
    EXPECT_EQ(curve[0], 65535);
    EXPECT_EQ(curve[512], 4854);
    EXPECT_EQ(curve[1022], 14);
    Texture2D* nhx = static_cast<Texture2D*>(GetBuiltinTextureByName("VezozNHxRoughness"));
    ASSERT_EQ(nhx->GetTextureFormat(), 9);
    // Row 63, column 255, the pixel probed as (255, 63) above: 942 / 65535 * 255 is about 3.7,
    // which rounds to the 4 in the table.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(nhx->GetTextureData()->GetData())[63 * 256 + 255], 942);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(nhx->GetTextureData()->GetData())[32 * 256 + 128], 89);
}

TEST_F(BuiltinTexturesTest, CreationHappensOnceAndOnlyRedHasMips)
{
    InitializeBuiltinTextures();
    Texture2D* white = GetWhiteTexture();
    // Counting uploads catches a second set that is made and thrown away, which comparing the
    // white texture alone would miss.
    const size_t uploads = device.uploads.size();
    InitializeBuiltinTextures();
    EXPECT_EQ(GetWhiteTexture(), white);
    EXPECT_EQ(device.uploads.size(), uploads) << "the second call makes nothing";
    for (const char* name : kAllNames)
    {
        Texture* t = GetBuiltinTextureByName(name);
        ASSERT_NE(t, nullptr) << name;
        // Compares two truths, so it fails both when red has no mips and when another texture has
        // some.
        EXPECT_EQ(t->GetMipmapCount() > 1, std::string(name) == "VezozRed") << name;
    }
    EXPECT_EQ(GetBlackTextureID(), GetBlackTexture()->GetTextureID());
    EXPECT_EQ(GetBlackCubeTextureID(), GetBlackCubeTexture()->GetTextureID());
    EXPECT_STREQ(GetHaloTexture()->GetName(), "VezozHalo");
}

TEST_F(BuiltinTexturesTest, EachDeviceHasBuiltinsOfItsOwnThatEndWithIt)
{
    InitializeBuiltinTextures();
    Texture2D* first = GetWhiteTexture();
    ASSERT_NE(first, nullptr);
    // Collected while the set can still be looked up by name. After ReleaseBuiltinTextures these
    // pointers are the test's only way to reach the textures.
    std::vector<Texture*> firstSet;
    for (const char* name : kAllNames)
        firstSet.push_back(GetBuiltinTextureByName(name));

    TextureRecordingDevice second;
    // The lookups depend on the current device, so after the switch they come back empty although
    // the first set still exists.
    SetGfxDevice(&second);
    EXPECT_FALSE(AreBuiltinTexturesInitialized()) << "nothing of the first device is handed to the second";
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetDefaultTextureIDForDimension(2).m_ID, 0u);
    InitializeBuiltinTextures();
    Texture2D* secondWhite = GetWhiteTexture();
    ASSERT_NE(secondWhite, nullptr);
    EXPECT_NE(secondWhite, first);
    EXPECT_FALSE(second.uploads.empty()) << "uploaded to the second device";
    // Taken before the texture goes, so the registry can be asked about it afterwards without
    // touching the pointer.
    const InstanceID secondID = secondWhite->GetInstanceID();

    // The second device ends while the first is current again.
    SetGfxDevice(&device);
    // Ends a device that is not the current one. Its own set must go, and the set of the current
    // device must stay.
    EndRenderContextOf(second);
    EXPECT_EQ(FindObjectInRegistry(secondID), nullptr) << "went with its device";
    EXPECT_EQ(GetWhiteTexture(), first) << "the first device keeps its own";

    // Before every object goes they are forgotten, not destroyed: the
    // clean-up destroys them (here, the test).
    ReleaseBuiltinTextures();
    EXPECT_FALSE(AreBuiltinTexturesInitialized());
    EXPECT_EQ(GetDefaultTextureIDForDimension(2).m_ID, 0u);
    for (Texture* texture : firstSet)
        if (texture != nullptr)
        {
            // Still registered after the release, which shows that the set was forgotten and not
            // destroyed. The test then has to destroy the textures itself, because the tear-down
            // no longer knows them.
            EXPECT_EQ(FindObjectInRegistry(texture->GetInstanceID()), texture);
            DestroySingleObject(texture);
        }
}

TEST_F(BuiltinTexturesTest, DefaultsPerDimensionAndTheirEnvironments)
{
    InitializeBuiltinTextures();
    struct Case
    {
        int32_t dimension;
        const char* texture;
    };
    // Dimension 0 has no default and must give ID 0. Dimension 1 shares the 2D texture.
    const Case cases[] = {{0, nullptr},
                          {1, "VezozDefault2D"},
                          {2, "VezozDefault2D"},
                          {3, "VezozDefault3D"},
                          {4, "VezozDefaultCube"},
                          {5, "VezozDefault2DArray"},
                          {6, "VezozDefaultCubeArray"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dimension);
        const uint32_t expected = c.texture != nullptr ? GetBuiltinTextureByName(c.texture)->GetTextureID().m_ID : 0u;
        EXPECT_EQ(GetDefaultTextureIDForDimension(c.dimension).m_ID, expected);
        // The environment is a second record of the same default, with its own dimension and
        // texture ID, so it is checked apart from the ID lookup.
        const SheetTextureValue& env = GetDefaultTexEnv(c.dimension, false);
        EXPECT_EQ(env.dimension, c.dimension);
        // Dimension 1's environment was set before it was given the 2D default.
        EXPECT_EQ((uint32_t)env.textureId, c.dimension == 1 ? 0u : expected);
    }
    // With the flag set, the requested dimension 3 is overridden: the result is a 2D environment
    // marked as multisampled that holds the 2D default.
    const SheetTextureValue& flagged = GetDefaultTexEnv(3, true);
    EXPECT_EQ(flagged.dimension, 2);
    EXPECT_EQ(flagged.multisampled, 1);
    EXPECT_EQ((uint32_t)flagged.textureId, GetBuiltinTextureByName("VezozDefault2D")->GetTextureID().m_ID);

    // Without volume support neither volume is made and "_DitherMaskLOD" binds nothing.
    DestroyBuiltins();
    // The capability is cleared between destroying and making the set, the only point at which it
    // can change what gets made.
    GetGraphicsCaps().has3DTexture = false;
    InitializeBuiltinTextures();
    EXPECT_EQ(GetBuiltinTextureByName("VezozDefault3D"), nullptr);
    EXPECT_EQ(GetBuiltinTextureByName("VezozDitherMask3D"), nullptr);
    EXPECT_EQ(GetDefaultTextureIDForDimension(3).m_ID, 0u);
    EXPECT_EQ(BoundTexture("_DitherMaskLOD"), 0);
    // The 2D mask does not depend on volume support, so it is still bound.
    EXPECT_NE(BoundTexture("_DitherMaskLOD2D"), 0);
}

TEST_F(BuiltinTexturesTest, BuiltinPropertiesResolveToTheirTexturesInASheet)
{
    InitializeBuiltinTextures();
    const struct
    {
        const char* property;
        const char* texture;
        int32_t dimension;
    } bindings[] = {
        {"white", "VezozWhite", 2},           {"black", "VezozBlack", 2},
        {"red", "VezozRed", 2},               {"gray", "VezozGrey", 2},
        {"grey", "VezozGrey", 2},             {"linearGray", "VezozLinearGrey", 2},
        {"linearGrey", "VezozLinearGrey", 2}, {"grayscaleRamp", "VezozGrayscaleRamp", 2},
        {"greyscaleRamp", "VezozGrayscaleRamp", 2}, {"bump", "VezozNormalMap", 2},
        {"blackCube", "VezozBlackCube", 4},   {"lightmap", "VezozBlack", 2},
        {"vezoz_Lightmap", "VezozBlack", 2},  {"vezoz_LightmapInd", "VezozBlack", 2},
        {"vezoz_ShadowMask", "VezozWhite", 2}, {"vezoz_DynamicLightmap", "VezozBlack", 2},
        {"vezoz_DynamicDirectionality", "VezozBlack", 2}, {"vezoz_DynamicNormal", "VezozBlack", 2},
        {"_DitherMaskLOD", "VezozDitherMask3D", 3}, {"_DitherMaskLOD2D", "VezozDitherMask2D", 2},
        {"vezoz_RandomRotation16", "VezozRandomRotation", 2}, {"vezoz_NHxRoughness", "VezozNHxRoughness", 2},
        {"vezoz_SpecCube0", "VezozBlackCube", 4},
    };
    ShaderPropertySheet sheet;
    for (const auto& b : bindings)
    {
        SCOPED_TRACE(b.property);
        // The property gets a name of its own for each binding and is never given a value, so the
        // lookup has to fall back to the default named in its declaration.
        const std::string unset = std::string("_Unset") + b.property;
        SheetTextureDeclaration declaration{b.dimension, GetPropertyNameId(b.property)};
        sheet.AddTextureProperty(ShaderTexturePropertyName(GetPropertyNameId(unset.c_str())), &declaration);
        // The path under test: the sheet holds the declaration but no texture, its default name
        // leads to a slot in the device's built-in parameters, and the address returned is that of
        // the texture value.
        const void* value = FindSheetTextureValue(device.GetBuiltinParamValues(), sheet, GetPropertyNameId(unset.c_str()),
                                                  b.dimension);
        ASSERT_NE(value, nullptr);
        int32_t id = 0;
        // The value starts with the texture ID, so copying its first four bytes is enough to
        // compare it.
        std::memcpy(&id, value, sizeof(id));
        EXPECT_EQ((uint32_t)id, GetBuiltinTextureByName(b.texture)->GetTextureID().m_ID);
    }
    EXPECT_EQ(BoundTexture("vezoz_SpecCube1"), 0) << "left for the reflection probes";
}

}
