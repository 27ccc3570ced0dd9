/*
 * Checks how lightmap and light data turn into shader keywords, texture bindings and vectors. The
 * fixture fills the two shared records by hand with small, recognisable texture ids, then each
 * test calls a setup function and reads the result from the scoped device and the shader state.
 * Slots are preset to a marker and keywords are switched on beforehand, so that an untouched
 * binding and a keyword that was cleared can both be seen. Tables of cases cover the combinations
 * of index, mode and light type.
 */
#include "Runtime/Camera/LightmapShaderState.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "testing/EngineTestEnvironment.h"

namespace LightmapShaderStateTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    // The two highest 16-bit values mean that a renderer has no lightmap. An ordinary index beyond
    // the table, such as 5 here, is different: the renderer still counts as lightmapped.
    constexpr uint16_t kNone = 0xFFFF;
    constexpr uint16_t kReserved = 0xFFFE;

    class LightmapShaderStateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The built-in textures must exist before the white one is looked up, since its id is
            // the expected fallback in the shadowmask test.
            InitializeBuiltinTextures();
            const Texture2D* white = GetWhiteTexture();
            ASSERT_NE(white, nullptr);
            whiteId = (int32_t)white->GetTextureID().m_ID;
            // An id of 0 is also what a missing table entry gives, so white could not be told from
            // it.
            ASSERT_NE(whiteId, 0);
            lightmaps = NewSharedRecord<LightmapSettingsSharedData>(kMemDefault);
            // The tens digit tells the entry and the units digit the texture: 21 is the lightmap
            // of entry 1, 22 its directional texture. Entry 1 has no shadow mask, which is the
            // case that falls back to white.
            const LightmapTextureIds baked[2] = {{11, 12, 13}, {21, 22, 0}};
            lightmaps->SetBakedIds(baked, 2);
            const LightmapTextureIds realtime[1] = {{31, 32, 33}};
            lightmaps->SetRealtimeIds(realtime, 1);
            light = NewSharedRecord<LightSharedData>(kMemDefault);
            MarkTextureSlots();
        }
        // Every texture slot this state writes starts at a marker.
        void MarkTextureSlots()
        {
            for (const char* name : {"vezoz_Lightmap", "vezoz_LightmapInd", "vezoz_ShadowMask", "vezoz_DynamicLightmap",
                                     "vezoz_DynamicDirectionality"})
                SetBuiltinTexture(scoped.device, name, kUntouched, 0);
        }
        void TearDown() override
        {
            ReleaseSharedRecord(light);
            ReleaseSharedRecord(lightmaps);
            DestroyBuiltinTextures();
        }

        // Looks up the slot number by name and copies the start of the stored value out as
        // integers. The first of them is the bound texture's id.
        int32_t Bound(const char* name) const
        {
            int32_t number = -1;
            EXPECT_TRUE(FindBuiltinTextureParam(name, &number)) << name;
            int32_t head[2];
            std::memcpy(head, &scoped.device.GetBuiltinParamValues().textures[number], sizeof(head));
            return head[0];
        }
        bool On(int32_t keyword) const { return context.keywords.IsEnabled(keyword); }
        // Makes a baked point light of bake type 1, the combination in which the mixed mode
        // decides about the shadowmask: mode 2 uses it, modes 0 and 1 don't.
        void MakeMixed(int32_t mixedMode, int32_t channel)
        {
            light->m_Type = kLightPoint;
            light->m_BakingOutput.isBaked = true;
            light->m_BakingOutput.lightmapBakeMode.lightmapBakeType = 1;
            light->m_BakingOutput.lightmapBakeMode.mixedLightingMode = mixedMode;
            light->m_BakingOutput.occlusionMaskChannel = channel;
        }

        // Differs from every id in the tables, so finding it in a slot means that nothing was
        // bound there.
        static constexpr int32_t kUntouched = 777;
        LightingTest::ScopedDevice scoped;
        GlobalShaderState context;
        LightmapSettingsSharedData* lightmaps = nullptr;
        LightSharedData* light = nullptr;
        int32_t whiteId = 0;
    };
}

TEST_F(LightmapShaderStateTest, BakingModeOfALight)
{
    const struct
    {
        // The first four columns go into the light, the last two are the answers. A light needs
        // both a resulting bake type of 1 and mixed mode 2 to use the shadowmask; the third case
        // fails on the type, the second on the mode.
        int32_t type;
        bool baked;
        int32_t bakeType, mixedMode;
        int32_t expectedType;
        bool shadowMask;
    } cases[] = {
        {kLightPoint, true, 1, 2, 1, true},
        {kLightPoint, true, 1, 1, 1, false},
        {kLightPoint, true, 2, 2, 2, false},
        // Not baked yet: realtime whatever the settings say.
        {kLightPoint, false, 1, 2, 4, false},
        // Area lights are always baked and never use the shadowmask.
        {kLightRectangle, true, 1, 2, 2, false},
        {kLightDisc, false, 4, 0, 2, false},
    };
    for (const auto& c : cases)
    {
        light->m_Type = c.type;
        light->m_BakingOutput.isBaked = c.baked;
        light->m_BakingOutput.lightmapBakeMode.lightmapBakeType = c.bakeType;
        light->m_BakingOutput.lightmapBakeMode.mixedLightingMode = c.mixedMode;
        const LightBakingMode mode = GetLightBakingMode(*light);
        EXPECT_EQ(mode.bakeType, c.expectedType) << c.type << " " << c.bakeType;
        // The mixed mode is passed through as stored, even where the bake type is overruled.
        EXPECT_EQ(mode.mixedLightingMode, c.mixedMode);
        EXPECT_EQ(LightUsesShadowMask(*light), c.shadowMask) << c.type << " " << c.bakeType;
    }
}

TEST_F(LightmapShaderStateTest, RendererLightmapKeywordsAndTextures)
{
    const struct
    {
        // The last four columns are texture ids, with the marker for a slot that must stay as it
        // was. GI mode 2 with both indices set leaves the combined directional keyword off, yet
        // the directional textures 12 and 32 are still bound. With keywordsOnly the keywords
        // change and no texture does.
        uint16_t staticIndex, dynamicIndex;
        int32_t lightmapsMode, giMode;
        bool keywordsOnly;
        bool lightmapOn, dirCombined, dynamicOn;
        int32_t lightmap, lightmapInd, dynamic, directionality;
    } cases[] = {
        // Reserved and none both mean no lightmap.
        {kReserved, kNone, 1, 1, false, false, false, false, kUntouched, kUntouched, kUntouched, kUntouched},
        {1, kNone, 1, 1, false, true, true, false, 21, 22, kUntouched, kUntouched},
        // Beyond the table: the zero triple, but still lightmapped.
        {5, kNone, 1, 1, false, true, true, false, 0, 0, kUntouched, kUntouched},
        {0, 0, 1, 2, false, true, false, true, 11, 12, 31, 32},
        // Non-directional lightmaps bind no realtime directionality.
        {kNone, 0, 0, 1, false, false, false, true, kUntouched, kUntouched, 31, kUntouched},
        {0, 0, 1, 1, true, true, true, true, kUntouched, kUntouched, kUntouched, kUntouched},
    };
    for (const auto& c : cases)
    {
        // The previous case has bound textures, so the markers have to be put back before each
        // call.
        MarkTextureSlots();
        lightmaps->m_LightmapsMode = c.lightmapsMode;
        lightmaps->m_GIMode = c.giMode;
        // All three start switched on, so a false expectation shows that the call itself turns the
        // keyword off.
        context.keywords.Enable(kKeywordLightmapOn);
        context.keywords.Enable(kKeywordDirLightmapCombined);
        context.keywords.Enable(kKeywordDynamicLightmapOn);
        SetupRendererLightmaps(*lightmaps, c.staticIndex, c.dynamicIndex, context, scoped.device, c.keywordsOnly);
        SCOPED_TRACE(testing::Message() << c.staticIndex << " " << c.dynamicIndex << " mode " << c.lightmapsMode);
        EXPECT_EQ(On(kKeywordLightmapOn), c.lightmapOn);
        EXPECT_EQ(On(kKeywordDirLightmapCombined), c.dirCombined);
        EXPECT_EQ(On(kKeywordDynamicLightmapOn), c.dynamicOn);
        EXPECT_EQ(Bound("vezoz_Lightmap"), c.lightmap);
        EXPECT_EQ(Bound("vezoz_LightmapInd"), c.lightmapInd);
        EXPECT_EQ(Bound("vezoz_DynamicLightmap"), c.dynamic);
        EXPECT_EQ(Bound("vezoz_DynamicDirectionality"), c.directionality);
    }
}

TEST_F(LightmapShaderStateTest, ShadowMaskTextureAndKeywords)
{
    const struct
    {
        // A texture of -1 stands for the white texture, whose id is known only once the fixture is
        // set up.
        int32_t mixedMode;
        uint16_t staticIndex;
        bool shadowMixing;
        int32_t texture;
        bool shadowMask, mixing;
    } cases[] = {
        // A shadowmask light on a renderer without a lightmap: white, off.
        {2, kNone, true, -1, false, true},
        {2, 0, true, 13, true, true},
        {2, 0, false, 13, true, false},
        // The renderer's triple has no shadowmask: white, but still on.
        {2, 1, false, -1, true, false},
        // Subtractive: no shadowmask, mixing from the bake class.
        {1, 0, false, -1, false, true},
        // Indirect only: neither.
        {0, 0, true, -1, false, false},
    };
    for (const auto& c : cases)
    {
        MakeMixed(c.mixedMode, 0);
        // The reset drops the mixing keyword left by the previous case. The shadowmask keyword is
        // then set on purpose, so that the cases without a shadowmask have something to clear.
        context.keywords.Reset();
        context.keywords.Enable(kKeywordShadowsShadowmask);
        SetupLightShadowMask(c.shadowMixing, *light, *lightmaps, c.staticIndex, context, scoped.device);
        SCOPED_TRACE(testing::Message() << "mode " << c.mixedMode << " index " << c.staticIndex);
        EXPECT_EQ(Bound("vezoz_ShadowMask"), c.texture < 0 ? whiteId : c.texture);
        EXPECT_EQ(On(kKeywordShadowsShadowmask), c.shadowMask);
        EXPECT_EQ(On(kKeywordLightmapShadowMixing), c.mixing);
    }

    // Binding alone leaves the keyword as it is unless asked.
    context.keywords.Enable(kKeywordShadowsShadowmask);
    // Entry 0 does have shadow mask 13, but the first argument says not to use it, so white is
    // bound. The last argument decides whether the keyword follows.
    BindShadowMaskTexture(false, *lightmaps, 0, context, scoped.device, false);
    EXPECT_EQ(Bound("vezoz_ShadowMask"), whiteId);
    EXPECT_TRUE(On(kKeywordShadowsShadowmask));
}

TEST_F(LightmapShaderStateTest, OcclusionMaskSelectorAndDecodeValues)
{
    const struct
    {
        // Channel n sets component n of the selector. A light without a channel, -1, gets the
        // selector of channel 0.
        int32_t channel;
        Vector4f selector;
    } cases[] = {
        {-1, Vector4f(1, 0, 0, 0)},
        {0, Vector4f(1, 0, 0, 0)},
        {2, Vector4f(0, 0, 1, 0)},
        {3, Vector4f(0, 0, 0, 1)},
    };
    for (const auto& c : cases)
    {
        MakeMixed(2, c.channel);
        SetupLightOcclusionMask(false, *light, context, scoped.device);
        const Vector4f v = GetBuiltinVector(scoped.device, "vezoz_OcclusionMaskSelector");
        EXPECT_TRUE(v.x == c.selector.x && v.y == c.selector.y && v.z == c.selector.z && v.w == c.selector.w) << c.channel;
    }

    // The first vector belongs to baked lightmaps, the second to realtime ones. The different x
    // values would reveal a swap.
    SetLightmapDecodeValues(Vector4f(2, 2.2f, 0, 0), Vector4f(34.5f, 2.2f, 0, 0), context);
    const int32_t s = context.properties.FindVectorIndex(GetPropertyNameId("vezoz_Lightmap_HDR"));
    const int32_t d = context.properties.FindVectorIndex(GetPropertyNameId("vezoz_DynamicLightmap_HDR"));
    // A name that isn't in the sheet has no valid index, so this has to stop the test before the
    // values are fetched.
    ASSERT_GE(s, 0);
    ASSERT_GE(d, 0);
    EXPECT_EQ(context.properties.GetVector(s).x, 2.0f);
    EXPECT_EQ(context.properties.GetVector(d).x, 34.5f);
}
}
