/*
 * Checks the textures that show one system's realtime GI data: their names, sizes, formats and
 * texels, and the status returned when something they need is absent. A request carries a type
 * number and a system hash; creating it settles the size and the texture, and filling it then
 * copies or converts the data. The fixtures give a system two keys: the first finds its loaded
 * RadiosityData, the second goes into requests. Albedo and emission come from buffers that
 * CreateBuffers must have made, while irradiance and directionality are read from the atlas
 * textures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/CreateEnlightenRuntimeTextureJob/CreateEnlightenRuntimeTextureJob.h"
#include "Runtime/GI/Tests/RuntimeManagerTestSupport.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatToHalf.h"

using namespace gitest;

namespace
{
// Owns the texture and destroys it at the end of the scope, also when an ASSERT leaves the test
// early. Null is accepted, so a result can be wrapped first and checked afterwards. Do not copy a
// holder, or two of them would destroy the same texture.
struct TextureHolder
{
    explicit TextureHolder(Texture2D* t) : texture(t) {}
    ~TextureHolder()
    {
        if (texture != nullptr)
            DestroySingleObject(texture);
    }
    Texture2D* texture;
};
} // namespace

TEST(GIRuntimeTextures, TexturesAreNamedBySizeAndTypeAndUnknownTypesTakeTheFallbackRow)
{
    TextureHolder albedo(BuildSystemTexture(64, 32, 1));
    ASSERT_NE(albedo.texture, nullptr);
    EXPECT_STREQ(albedo.texture->GetName(), "Vezoz GI (64x32) Albedo");
    EXPECT_EQ(albedo.texture->GetHideFlags(), 61u);
    EXPECT_EQ(albedo.texture->GetFilterMode(), 0) << "point filtered";
    EXPECT_EQ(albedo.texture->GetWrapMode(), 1) << "clamped";
    EXPECT_EQ(albedo.texture->GetTextureFormat(), 4);

    // An unknown type is reported but still yields a usable texture. The recorder is made anew in
    // each pass, so the count of one holds per type.
    for (int32_t type : {8, 15, -1})
    {
        LogRecorder log;
        TextureHolder texture(BuildSystemTexture(4, 4, type));
        EXPECT_EQ(log.Count("Explicitly handle all the GI texture types in BuildSystemTexture."), 1) << type;
        ASSERT_NE(texture.texture, nullptr);
        EXPECT_STREQ(texture.texture->GetName(), "Vezoz GI (4x4)") << "no suffix";
    }
    TextureHolder directionality(BuildSystemTexture(8, 8, 4));
    ASSERT_NE(directionality.texture, nullptr);
    EXPECT_STREQ(directionality.texture->GetName(), "Vezoz GI (8x8) Realtime Directionality");
    EXPECT_EQ(directionality.texture->GetStoredColorSpace(), 0);
}

TEST(GIRuntimeTextures, InputWorkspacePointsFillARoughlySquareTexture)
{
    SystemFixture system{Key(10), Key(20)};
    system.clusters = 10;
    GISceneFixture scene({system});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    manager->Update();

    int32_t width = 0, height = 0;
    // Ten points give a width of 3, the square root rounded down, and a height of 4, the rows
    // needed to hold them. That makes 12 texels, two more than there are points.
    ASSERT_TRUE(GetRuntimeTextureSize(Key(20), 7, width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 4);
    RuntimeTextureRequest request;
    request.m_Type = 7;
    request.m_SystemHash = Key(20);
    TextureHolder texture(CreateAndFillRuntimeTexture(request));
    ASSERT_NE(texture.texture, nullptr);
    EXPECT_STREQ(texture.texture->GetName(), "Vezoz GI (3x4) Input Workspace");
    std::vector<ColorRGBA32> texels(12);
    ASSERT_TRUE(texture.texture->GetPixels32(0, texels.data(), 12));
    // Points are written opaque, so alpha tells a used texel from the zeroed ones that pad the
    // last row.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(texels[size_t(i)].a, 255) << i;
    for (int i = 10; i < 12; ++i)
        EXPECT_EQ(texels[size_t(i)].GetUInt32(), 0u) << "past the last point: " << i;
}

TEST(GIRuntimeTextures, TerrainChunksShareTheirIrradianceBordersButNotTheirAlbedo)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20), 9, 9}});
    scene.WriteFiles();
    EnlightenTerrainChunksInformation chunks;
    // The mapping holds one system although four chunks are declared, so the size follows from the
    // chunk counts and that first system's size.
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    scene.Mapping().m_TerrainChunks.push_back(chunks);
    ManagerFixture manager;
    manager.LoadScene(scene);

    struct Case
    {
        int32_t type;
        int32_t size;
    };
    // Neighbouring chunks share a border texel here: two chunks of 9 make 9 + 9 - 1 = 17. Albedo
    // chunks, tested further down, lie side by side, so two of 8 make 16.
    for (const Case& c : {Case{3, 17}, Case{4, 17}})
    {
        RuntimeTextureRequest request;
        request.m_Type = c.type;
        request.m_SystemHash = Key(20);
        ASSERT_TRUE(CreateRuntimeTexture(request)) << c.type;
        EXPECT_EQ(request.GetResult()->GetDataWidth(), c.size);
        EXPECT_EQ(request.GetResult()->GetDataHeight(), c.size);
        EXPECT_NE(request.m_SourceTexture, nullptr) << "the atlas texture of the output";
    }

    GISceneFixture albedoScene({SystemFixture{Key(11), Key(21), 8, 8}});
    albedoScene.WriteFiles();
    albedoScene.Mapping().m_TerrainChunks.push_back(chunks);
    ManagerFixture albedoManager;
    albedoManager.LoadScene(albedoScene);
    RadiosityData* data = albedoManager->FindLoadedSystemData(Key(11));
    ASSERT_NE(data, nullptr);
    // The albedo size is taken from these buffers; without them the request fails for want of a
    // size.
    ASSERT_TRUE(data->CreateBuffers());
    RuntimeTextureRequest request;
    request.m_Type = 1;
    request.m_SystemHash = Key(21);
    ASSERT_TRUE(CreateRuntimeTexture(request));
    EXPECT_EQ(request.GetResult()->GetDataWidth(), 16);
    EXPECT_EQ(request.GetResult()->GetDataHeight(), 16);
}

TEST(GIRuntimeTextures, EmissionOnASharedExponentDeviceIsAFloatTexture)
{
    ScopedFormatSupport formats({73, GetGraphicsFormat(17, false), GetGraphicsFormat(22, false)});
    // Must follow the change of supported formats and precede the manager, so that the emission
    // format is chosen for this device.
    EnlightenRuntimeManager::OnGraphicsCapsInitialized();
    GISceneFixture scene({SystemFixture{Key(10), Key(20), 4, 2}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    RadiosityData* data = manager->FindLoadedSystemData(Key(10));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->CreateBuffers());
    uint16_t* halves = reinterpret_cast<uint16_t*>(data->GetEmissiveTextureData());
    // Eight texels of four half floats each. The channels get 0.5, 0.75, 1.0 and 1.25, so swapped
    // channels would show, and so would clamping to 1.
    for (int i = 0; i < 8 * 4; ++i)
        halves[i] = FloatToHalf(0.5f + 0.25f * float(i % 4));

    ASSERT_TRUE(manager->IsRGB9e5Output());
    RuntimeTextureRequest request;
    request.m_Type = 2;
    request.m_SystemHash = Key(20);
    TextureHolder texture(CreateAndFillRuntimeTexture(request));
    ASSERT_NE(texture.texture, nullptr);
    EXPECT_EQ(texture.texture->GetTextureFormat(), 17);
    // The last texel of the 4x2 texture, which shows that the fill reached the end.
    const ColorRGBAf texel = texture.texture->GetPixel(0, 3, 1);
    EXPECT_FLOAT_EQ(texel.r, 0.5f);
    EXPECT_FLOAT_EQ(texel.g, 0.75f);
    EXPECT_FLOAT_EQ(texel.b, 1.0f);
    EXPECT_FLOAT_EQ(texel.a, 1.25f);
}

TEST(GIRuntimeTextures, MissingDataGivesItsStatusAndNoTexture)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    LogRecorder log;
    {
        RuntimeTextureRequest request;
        request.m_Type = 1; // no albedo rendered yet
        request.m_SystemHash = Key(20);
        EXPECT_EQ(CreateAndFillRuntimeTexture(request), nullptr);
        EXPECT_EQ(FillRuntimeTexture8Bit(request, Key(20), 1), kRuntimeTextureNoSize);
        request.m_SystemHash = Key(999);
        EXPECT_EQ(CreateAndFillRuntimeTexture(request), nullptr);
    }
    {
        RuntimeTextureRequest request;
        request.m_Type = 4;
        request.m_SystemHash = Key(20);
        // The same call is repeated while its needs are met one by one: first no source, then a
        // source but no texture to fill, and finally both.
        EXPECT_EQ(FillRuntimeTexture8Bit(request, Key(20), 4), kRuntimeTextureNoSource);
        request.m_SourceTexture = manager->GetSystemOutputTexture(Key(10), 1);
        ASSERT_NE(request.m_SourceTexture, nullptr);
        EXPECT_EQ(FillRuntimeTexture8Bit(request, Key(20), 4), kRuntimeTextureNoTexture) << "no texture to fill";
        ASSERT_TRUE(CreateRuntimeTexture(request));
        EXPECT_EQ(FillRuntimeTexture8Bit(request, Key(20), 4), kRuntimeTextureFilled);
    }
    {
        // In the store but not in the scene mapping.
        EnlightenSceneMapping& mapping = scene.Mapping();
        const EnlightenSystemInformation kept = mapping.m_Systems[0];
        // The data of Key(20) stays loaded, but its mapping entry now names another input system,
        // so the lookup through the mapping fails. The entry is restored afterwards because the
        // scene is still in use.
        mapping.m_Systems[0].inputSystemHash = Key(555);
        RuntimeTextureRequest request;
        EXPECT_EQ(FillRuntimeTexture8Bit(request, Key(20), 3), kRuntimeTextureNotInMapping);
        mapping.m_Systems[0] = kept;
    }
    // These statuses are ordinary results and log nothing. The streamed front() is evaluated just
    // when the check fails, so it is not reached with an empty list.
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}

TEST(GIRuntimeTextures, TheEightBitEmissionViewConvertsEachHalfFloatTexel)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20), 4, 2}});
    scene.WriteFiles();
    ManagerFixture manager;
    ASSERT_FALSE(manager->IsRGB9e5Output()) << "the test device has no shared-exponent textures";
    manager.LoadScene(scene);
    RadiosityData* data = manager->FindLoadedSystemData(Key(10));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->CreateBuffers());
    uint16_t* halves = reinterpret_cast<uint16_t*>(data->GetEmissiveTextureData());
    // Values are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 1.25
    // gives 255, -1 gives 0, and 0.25 gives 63.75 and so 64.
    const float values[4] = {0.5f, 1.25f, -1.0f, 0.25f};
    for (int i = 0; i < 8 * 4; ++i)
        halves[i] = FloatToHalf(values[i % 4]);
    // One texel past the system's eight stays as it was.
    std::vector<ColorRGBA32> texels(9, ColorRGBA32(1, 2, 3, 4));
    // The count passed is 8 although the vector holds 9, so a write beyond the count would alter
    // the last texel.
    ASSERT_TRUE(FillRuntimeTexturePixels(Key(20), 2, texels.data(), 8));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(texels[size_t(i)], ColorRGBA32(128, 255, 0, 64)) << i;
    EXPECT_EQ(texels[8], ColorRGBA32(1, 2, 3, 4));
}
