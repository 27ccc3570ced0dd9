/*
 * Checks how GraphicsSettings is stored, read, reset and queried, with fakes in place of the
 * lighting module and the shader hooks. The base fixture creates a settings object per test and
 * installs a light recorder, so refreshes made while reading land in a list that tests compare
 * whole. Serialization tests write to bytes and read back directly or through a type tree, or feed
 * in hand-made records to reach an older version and odd counts. A second fixture adds fake hooks
 * that find their state through one global pointer, which has to be set before a hook runs.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    // Keeps the argument of each refresh in call order, so a test can compare both how often the
    // lights were refreshed and with which value.
    class RecordingLights : public ILightColors
    {
    public:
        void RecalculateAllLightColors(bool linearIntensity) override { refreshes.push_back(linearIntensity); }
        std::vector<bool> refreshes;
    };

    // The test framework builds a new fixture object for each test, so the settings start from
    // their defaults and the list of refreshes starts empty.
    class GraphicsSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
            // Saved before the fake goes in. The other way round, the fake itself would be saved
            // and put back by TearDown, leaving the module pointing into a fixture that is about
            // to die.
            previousLights = GetLightColorsModule();
            SetLightColorsModule(&lights);
        }
        void TearDown() override
        {
            SetLightColorsModule(previousLights);
            DestroySingleObject(settings);
        }

        GraphicsSettings* settings = nullptr;
        RecordingLights lights;
        ILightColors* previousLights = nullptr;
    };

    // A stored record that sets its own version and the two light switches.
    struct StoredLightSwitches
    {
        // The same version the type tree test expects of the real object, so a default record
        // reads as current. A test lowers it to go through the handling of older data.
        int version = 12;
        bool m_LightsUseLinearIntensity = false;
        bool m_LightsUseColorTemperature = false;
        // Matches the root name that ReadStored gives to both the tree and the reader, so the
        // record passes for the real type.
        static const char* GetTypeString() { return "GraphicsSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            TRANSFER(m_LightsUseLinearIntensity);
            TRANSFER(m_LightsUseColorTemperature);
            transfer.Align();
        }
    };

    // Tree and bytes come from the same record, so the version and the two fields described by the
    // tree are the ones in the bytes. The reader then matches that small layout against the full
    // settings object. Returns whether the read succeeded.
    bool ReadStored(GraphicsSettings& settings, StoredLightSwitches& stored)
    {
        TypeTree tree;
        BuildTypeTreeForValue(stored, "GraphicsSettings", tree);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        return ReadValueWithTypeTree(settings, "GraphicsSettings", tree, bytes);
    }

    // Lists only the direct children, as "name:type" in sibling order, so one comparison covers
    // names, types, order and count. A node without children gives an empty list.
    std::vector<std::string> ChildNames(const TypeTreeIterator& node)
    {
        std::vector<std::string> names;
        for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
            names.push_back(std::string(child.Name()) + ":" + child.Type());
        return names;
    }

    // Gives a spread of fields values that differ from their defaults, each reference with its own
    // id, so a field that is lost or swapped with another shows. The ids need no objects behind
    // them as long as a test only compares ids. Fields left alone matter too: they show that
    // defaults survive.
    void Fill(GraphicsSettings& s)
    {
        // The default mode is 1, so 0 is the value that proves the mode was stored, and later that
        // Reset restored it.
        s.GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Mode = 0;
        s.GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader = ShaderPPtr(40);
        s.GetAlwaysIncludedShaders().push_back(ShaderPPtr(42));
        s.GetAlwaysIncludedShaders().push_back(ShaderPPtr(44));
        s.GetPreloadedShaders().push_back(ShaderVariantCollectionPPtr(46));
        s.SetSpritesDefaultMaterial(MaterialPPtr(48));
        s.SetCustomRenderPipeline(MonoBehaviourPPtr(50));
        s.SetTransparencySortMode(3);
        s.SetTransparencySortAxis(Vector3f(0.0f, 1.0f, 0.0f));
        s.GetTierSettings(1).renderingPath = 3;
        s.GetTierSettings(2).useHDR = true;
        s.GetTierSettings(2).realtimeGICPUUsage = 75;
        PlatformShaderDefines defines;
        defines.shaderPlatform = 9;
        // Tier 1 stays empty on purpose, so the round trip covers a zero word as well. Bit 31 in
        // tier 3 is the highest of the 32-bit word and would suffer first from a signed or
        // narrowed copy.
        defines.defines_Tier2.set(5);
        defines.defines_Tier3.set(31);
        s.GetShaderDefinesPerShaderCompiler().push_back(defines);
        // Sets the value without refreshing the lights: the round trip test calls Fill once and
        // still counts just the two refreshes made by its two reads.
        s.SetLightsUseLinearIntensityValue(true);
        s.SetLogWhenShaderIsCompiled(true);
    }
}

TEST_F(GraphicsSettingsTest, TypeTreeFollowsTheStoredLayout)
{
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "GraphicsSettings");
    EXPECT_EQ(root.GetNode().m_Version, 12);
    // The order is part of the format. The bytes hold values without names, so moving a field here
    // means that data written earlier no longer lines up with a direct binary read.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::string>{
                  "m_Deferred:BuiltinShaderSettings", "m_DeferredReflections:BuiltinShaderSettings",
                  "m_ScreenSpaceShadows:BuiltinShaderSettings", "m_LegacyDeferred:BuiltinShaderSettings",
                  "m_DepthNormals:BuiltinShaderSettings", "m_MotionVectors:BuiltinShaderSettings",
                  "m_LightHalo:BuiltinShaderSettings", "m_LensFlare:BuiltinShaderSettings",
                  "m_AlwaysIncludedShaders:vector", "m_PreloadedShaders:vector",
                  "m_SpritesDefaultMaterial:PPtr<Material>", "m_CustomRenderPipeline:PPtr<MonoBehaviour>",
                  "m_TransparencySortMode:int", "m_TransparencySortAxis:Vector3f",
                  "m_TierSettings_Tier1:TierGraphicsSettings", "m_TierSettings_Tier2:TierGraphicsSettings",
                  "m_TierSettings_Tier3:TierGraphicsSettings", "m_ShaderDefinesPerShaderCompiler:vector",
                  "m_LightsUseLinearIntensity:bool", "m_LightsUseColorTemperature:bool",
                  "m_LogWhenShaderIsCompiled:bool"}));

    EXPECT_EQ(ChildNames(FindTypeTreeNodeByPath(root, "m_LensFlare")),
              (std::vector<std::string>{"m_Mode:int", "m_Shader:PPtr<Shader>"}));
    EXPECT_STREQ(FindTypeTreeNodeByPath(root, "m_AlwaysIncludedShaders.Array.data").Type(), "PPtr<Shader>");
    EXPECT_STREQ(FindTypeTreeNodeByPath(root, "m_PreloadedShaders.Array.data").Type(),
                 "PPtr<ShaderVariantCollection>");
    // Elements may end off a four-byte boundary, so the flag on the array tells a reader to skip
    // padding before the next field.
    for (const char* array : {"m_AlwaysIncludedShaders.Array", "m_PreloadedShaders.Array",
                              "m_ShaderDefinesPerShaderCompiler.Array"})
        EXPECT_NE(FindTypeTreeNodeByPath(root, array).GetNode().m_MetaFlag & kFieldMetaAlignBytes, 0u) << array;
    // Compared for equality, not as a bit test: the axis carries the flow style flag and no other.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_TransparencySortAxis").GetNode().m_MetaFlag, kFieldMetaFlowStyle);
    EXPECT_EQ(ChildNames(FindTypeTreeNodeByPath(root, "m_TransparencySortAxis")),
              (std::vector<std::string>{"x:float", "y:float", "z:float"}));

    const TypeTreeIterator tier = FindTypeTreeNodeByPath(root, "m_TierSettings_Tier2");
    EXPECT_EQ(ChildNames(tier),
              (std::vector<std::string>{"renderingPath:int", "hdrMode:int", "realtimeGICPUUsage:int",
                                        "useCascadedShadowMaps:bool", "prefer32BitShadowMaps:bool", "enableLPPV:bool",
                                        "useHDR:bool"}));
    // The flag sits on the last of the four bools, so the alignment comes after the whole group.
    EXPECT_NE(FindTypeTreeNodeByPath(tier, "useHDR").GetNode().m_MetaFlag & kFieldMetaAlignBytes, 0u);

    const TypeTreeIterator defines = FindTypeTreeNodeByPath(root, "m_ShaderDefinesPerShaderCompiler.Array.data");
    EXPECT_STREQ(defines.Type(), "PlatformShaderDefines");
    EXPECT_EQ(ChildNames(defines),
              (std::vector<std::string>{"shaderPlatform:int", "defines_Tier1:fixed_bitset", "defines_Tier2:fixed_bitset",
                                        "defines_Tier3:fixed_bitset"}));
    // Each bit set is stored as an array of words and so has a count in front of it, although only
    // one word is kept in memory. That is why a read has to cope with a count other than one.
    for (const char* bits : {"defines_Tier1", "defines_Tier2", "defines_Tier3"})
    {
        const TypeTreeIterator bitset = FindTypeTreeNodeByPath(defines, bits);
        EXPECT_NE(bitset.GetNode().m_MetaFlag & kFieldMetaAlignBytes, 0u) << bits;
        EXPECT_STREQ(FindTypeTreeNodeByPath(bitset, "Array.data").Type(), "unsigned int") << bits;
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_LogWhenShaderIsCompiled").GetNode().m_MetaFlag & kFieldMetaAlignBytes, 0u)
        << "no alignment after the last switch";
}

TEST_F(GraphicsSettingsTest, RecordRoundTripsThroughTheBinaryAndTypeTreeVisitors)
{
    Fill(*settings);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*settings, bytes);
    TypeTree tree;
    GenerateTypeTree(*settings, tree);

    // Both passes read the same bytes: pass 0 by position alone, pass 1 guided by the tree.
    // Anything they disagree on points at one of the two visitors.
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        SCOPED_TRACE(throughTree ? "type tree" : "binary");
        // A new object for each pass, so a value read by the first cannot hide a field the second
        // missed. Its linear switch starts off, which makes each read a change and so causes a
        // refresh.
        GraphicsSettings* copy = CreateObjectOfType<GraphicsSettings>(kMemManager);
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "GraphicsSettings", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_EQ(copy->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Mode, 0);
        // Fill never touches this entry, so 1 is the default making the trip next to a changed
        // neighbour.
        EXPECT_EQ(copy->GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Mode, 1);
        EXPECT_EQ(copy->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader.GetInstanceID(), 40);
        // A fatal check, because the next line indexes the array and would run past its end if an
        // element were missing.
        ASSERT_EQ(copy->GetAlwaysIncludedShaders().size(), 2u);
        EXPECT_EQ(copy->GetAlwaysIncludedShaders()[1].GetInstanceID(), 44);
        ASSERT_EQ(copy->GetPreloadedShaders().size(), 1u);
        EXPECT_EQ(copy->GetPreloadedShaders()[0].GetInstanceID(), 46);
        EXPECT_EQ(copy->GetSpritesDefaultMaterial().GetInstanceID(), 48);
        EXPECT_EQ(copy->GetCustomRenderPipelineID(), 50);
        EXPECT_EQ(copy->GetTransparencySortMode(), 3);
        EXPECT_EQ(copy->GetTransparencySortAxis().y, 1.0f);
        EXPECT_EQ(copy->GetTierSettings(1).renderingPath, 3);
        EXPECT_TRUE(copy->GetTierSettings(2).useHDR);
        EXPECT_EQ(copy->GetTierSettings(2).realtimeGICPUUsage, 75);
        ASSERT_EQ(copy->GetShaderDefinesPerShaderCompiler().size(), 1u);
        const PlatformShaderDefines& defines = copy->GetShaderDefinesPerShaderCompiler()[0];
        EXPECT_EQ(defines.shaderPlatform, 9);
        EXPECT_TRUE(defines.defines_Tier2.test(5));
        // The whole word is compared: 1 << 31 is 0x80000000, so a stray extra bit fails here,
        // where a test of bit 31 alone would pass.
        EXPECT_EQ(defines.defines_Tier3.word, 0x80000000u);
        EXPECT_EQ(defines.defines_Tier1.word, 0u);
        EXPECT_TRUE(copy->GetLightsUseLinearIntensity());
        EXPECT_TRUE(copy->GetLogWhenShaderIsCompiled());
        DestroySingleObject(copy);
    }
    // The read of a changed linear switch refreshed the lights with it, once per read.
    EXPECT_EQ(lights.refreshes, (std::vector<bool>{true, true}));
}

TEST_F(GraphicsSettingsTest, ABitSetStoredWithAnotherCountKeepsItsFirstWordOnly)
{
    // A damaged count: two words where one is kept, and none.
    PlatformShaderDefines defines;
    // With a count of 2 each tier is stored as 2, 0x10, 0x20, which makes 4 + 3 * 12 = 40 bytes.
    // The reader has to keep 0x10 and still step over 0x20, or the next tier would take 0x20 as
    // its count. With a count of 0 each tier is the count alone, 16 bytes in all, and the word has
    // to become 0.
    for (uint32_t count : {2u, 0u})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Appends the value lowest byte first, so 14 becomes 0E 00 00 00.
        auto put = [&bytes](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)(v >> (8 * i)));
        };
        put(14);  // shaderPlatform
        for (int tier = 0; tier < 3; ++tier)
        {
            put(count);
            for (uint32_t w = 0; w < count; ++w)
                put(0x10u << w);
        }
        // Filled with other bits before the read, so an empty stored set has to clear the word and
        // not just leave it. The object outlives the pass, so tier 3 likewise enters the second
        // pass still holding 0x10.
        defines.defines_Tier1.word = 0xFFu;
        ASSERT_TRUE(ReadObjectFromVector(defines, bytes)) << count;
        EXPECT_EQ(defines.shaderPlatform, 14);
        EXPECT_EQ(defines.defines_Tier1.word, count == 2 ? 0x10u : 0u) << count;
        // Tier 3 is stored last, so it comes out right only if the reader stayed in step through
        // both earlier tiers.
        EXPECT_EQ(defines.defines_Tier3.word, count == 2 ? 0x10u : 0u) << count;
    }
}

TEST_F(GraphicsSettingsTest, ResetKeepsReferencesAndIncludedShadersAndEmptiesPreloads)
{
    Fill(*settings);
    // Fill leaves this switch off, so without this line the check for it after Reset would prove
    // nothing.
    settings->SetLightsUseColorTemperatureValue(true);
    settings->Reset();
    // Reset treats the two halves of an entry differently: the mode goes back to 1, while the
    // shader reference checked next stays.
    EXPECT_EQ(settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Mode, 1);
    EXPECT_EQ(settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader.GetInstanceID(), 40);
    EXPECT_EQ(settings->GetAlwaysIncludedShaders().size(), 2u);
    EXPECT_TRUE(settings->GetPreloadedShaders().empty());
    EXPECT_EQ(settings->GetSpritesDefaultMaterial().GetInstanceID(), 48);
    EXPECT_EQ(settings->GetCustomRenderPipelineID(), 50);
    EXPECT_EQ(settings->GetShaderDefinesPerShaderCompiler().size(), 1u);
    EXPECT_EQ(settings->GetTierSettings(1).renderingPath, 0);
    EXPECT_FALSE(settings->GetTierSettings(2).useHDR);
    EXPECT_EQ(settings->GetTransparencySortMode(), 0);
    // The default axis is +z. Fill set it to +y, so both components have to change back.
    EXPECT_EQ(settings->GetTransparencySortAxis().z, 1.0f);
    EXPECT_EQ(settings->GetTransparencySortAxis().y, 0.0f);
    EXPECT_FALSE(settings->GetLightsUseLinearIntensity());
    EXPECT_FALSE(settings->GetLightsUseColorTemperature());
    EXPECT_FALSE(settings->GetLogWhenShaderIsCompiled());
}

TEST_F(GraphicsSettingsTest, BuiltinEntriesByTypeAndPastTheLastOneTheDeferredEntry)
{
    const int32_t modes[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    // All eight modes are written before the first is read back. If two types shared an entry, the
    // later write would overwrite the earlier and the second loop would show it.
    for (int32_t type = 0; type < 8; ++type)
        settings->GetBuiltinShaderSettings(type).m_Mode = modes[type];
    for (int32_t type = 0; type < 8; ++type)
        EXPECT_EQ(settings->GetBuiltinShaderSettings(type).m_Mode, modes[type]) << type;
    // Addresses are compared, not values: a type out of range, negative ones included, yields the
    // deferred entry itself, so writing through the returned reference changes the deferred
    // settings.
    for (int32_t type : {8, 9, 1000, -1})
        EXPECT_EQ(&settings->GetBuiltinShaderSettings(type), &settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred))
            << type;
    // The index order is not the stored one: screen-space shadows are stored third, asked for as 3.
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*settings, bytes);
    int32_t thirdStoredMode = 0;
    // Each stored entry takes 16 bytes and starts with its mode, so the third begins at byte 32.
    // With type 3 asked for, the value there is modes[3], which is 13. The copy avoids reading an
    // int through a byte pointer.
    std::memcpy(&thirdStoredMode, bytes.data() + 2 * 16, 4);
    EXPECT_EQ(thirdStoredMode, modes[kBuiltinShaderScreenSpaceShadows]);
}

TEST_F(GraphicsSettingsTest, LightSwitchesRefreshLightsOnlyWhenTheyChange)
{
    struct Case
    {
        const char* name;
        int version;
        bool linear, temperature;
        std::vector<bool> refreshes;
        bool linearAfter, temperatureAfter;
    };
    // Each switch that changes causes one refresh, and the argument is the linear value even when
    // the temperature changed. So "both" gives two refreshes with true. In the version 10 case the
    // stored true is applied and refreshed first; both switches are then off without a further
    // refresh.
    const Case cases[] = {
        {"nothing changes", 12, false, false, {}, false, false},
        {"only the colour temperature: the unchanged linear value", 12, false, true, {false}, false, true},
        {"both", 12, true, true, {true, true}, true, true},
        {"version 10 ends with both off", 10, true, false, {true}, false, false},
    };
    for (const Case& c : cases)
    {
        settings->Reset();
        // Cleared after Reset, so a refresh caused by the reset itself would not count towards the
        // case.
        lights.refreshes.clear();
        StoredLightSwitches stored;
        stored.version = c.version;
        stored.m_LightsUseLinearIntensity = c.linear;
        stored.m_LightsUseColorTemperature = c.temperature;
        ASSERT_TRUE(ReadStored(*settings, stored)) << c.name;
        EXPECT_EQ(lights.refreshes, c.refreshes) << c.name;
        EXPECT_EQ(settings->GetLightsUseLinearIntensity(), c.linearAfter) << c.name;
        EXPECT_EQ(settings->GetLightsUseColorTemperature(), c.temperatureAfter) << c.name;
    }
    // Without a lighting module the switches still read.
    SetLightColorsModule(nullptr);
    settings->Reset();
    StoredLightSwitches stored;
    // Differs from the value after Reset, so the read takes the path that would refresh the lights
    // and has to cope with there being none. TearDown puts the earlier module back.
    stored.m_LightsUseColorTemperature = true;
    ASSERT_TRUE(ReadStored(*settings, stored));
    EXPECT_TRUE(settings->GetLightsUseColorTemperature());
}

TEST_F(GraphicsSettingsTest, PlatformDefinesOfTheRendererTakeTheFirstMatchingEntry)
{
    EXPECT_EQ(GraphicsSettings::GetShaderPlatformForRenderer(8), 5);
    EXPECT_EQ(GraphicsSettings::GetShaderPlatformForRenderer(11), 9);
    EXPECT_EQ(GraphicsSettings::GetShaderPlatformForRenderer(16), 14);
    // Renderers without a mapping of their own share one fallback, negative and very large numbers
    // included.
    for (int32_t other : {0, 4, 17, 23, 24, -1, 1000})
        EXPECT_EQ(GraphicsSettings::GetShaderPlatformForRenderer(other), 21) << other;

    // Two entries share platform 9 and differ in one bit, and an entry for another platform is
    // stored ahead of them. Selecting for renderer 11 has to pass over bit 3 and stop at bit 1. A
    // result of 1 << 2 would mean the last match won, and 6 that the two were merged.
    PlatformShaderDefines first, second, other;
    first.shaderPlatform = second.shaderPlatform = 9;
    first.defines_Tier1.set(1);
    second.defines_Tier1.set(2);
    other.shaderPlatform = 5;
    other.defines_Tier1.set(3);
    settings->GetShaderDefinesPerShaderCompiler().push_back(other);
    settings->GetShaderDefinesPerShaderCompiler().push_back(first);
    settings->GetShaderDefinesPerShaderCompiler().push_back(second);
    EXPECT_EQ(settings->SelectPlatformShaderDefines(11), 9);
    EXPECT_EQ(settings->GetCurrentPlatformShaderDefines().defines_Tier1.word, 1u << 1);
    // No entry for the platform: the current defines stay.
    EXPECT_EQ(settings->SelectPlatformShaderDefines(16), 14);
    // The call above still returned 14, so the return value names the renderer's platform and does
    // not tell whether an entry was found.
    EXPECT_EQ(settings->GetCurrentPlatformShaderDefines().shaderPlatform, 9);
    EXPECT_EQ(settings->GetCurrentPlatformShaderDefines().defines_Tier1.word, 1u << 1);
}

TEST_F(GraphicsSettingsTest, RemapVisitsEveryReferenceAndWritesBackOnlyWhenAsked)
{
    Fill(*settings);
    // Notes each id it is asked about and answers with its double, so a written-back reference can
    // be told from an untouched one. Null references are visited too and stay 0.
    class Doubler : public GenerateIDFunctor
    {
    public:
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            return id * 2;
        }
        std::vector<int32_t> seen;
    };
    // The pass without write-back comes first. The second pass expecting the same ids shows that
    // the first changed nothing; in the opposite order it would see the doubled ones.
    for (bool writeBack : {false, true})
    {
        Doubler doubler;
        PPtrRemapVisitor remap(0, writeBack);
        remap.SetFunctor(&doubler);
        settings->TransferRemapPPtrs(remap);
        // The eight built-in shaders in stored order, the two arrays, the material, the pipeline.
        EXPECT_EQ(doubler.seen, (std::vector<int32_t>{0, 0, 40, 0, 0, 0, 0, 0, 42, 44, 46, 48, 50})) << writeBack;
    }
    // The second pass wrote back: 42 became 84, and 50 became 100.
    EXPECT_EQ(settings->GetAlwaysIncludedShaders()[0].GetInstanceID(), 84);
    EXPECT_EQ(settings->GetCustomRenderPipelineID(), 100);
}

namespace
{
    // Shaders, materials and collections as the hooks see them: any objects,
    // with what the fakes know about them on the side.
    struct FakeShaderWorld
    {
        std::map<int32_t, int32_t> passCounts;
        // Material id to shader id. The hooks that create, query and switch materials share this
        // map, so a test reads from it what the code under test assigned.
        std::map<int32_t, int32_t> materialShader;
        std::vector<int32_t> created;
        std::vector<uint32_t> hideFlags;
        std::vector<int32_t> warmed;
        // 0 stands for a pipeline that supplies no material.
        int32_t pipelineMaterial = 0;
    };
    // The hooks capture nothing and reach the current test's data through this pointer. It is set
    // only while a BuiltinMaterialTest runs.
    FakeShaderWorld* s_World = nullptr;

    GraphicsSettingsHooks FakeHooks()
    {
        GraphicsSettingsHooks hooks;
        // A shader the test did not register answers -1, below any minimum a test asks for. The
        // lookup uses find, so asking does not add an entry.
        hooks.activeSubShaderPassCount = [](Object& shader) {
            auto it = s_World->passCounts.find(shader.GetInstanceID());
            return it != s_World->passCounts.end() ? it->second : -1;
        };
        // A plain text asset stands in for the material, since the caller needs just an object
        // with an id. The id is recorded so that TearDown can destroy it.
        hooks.createMaterial = [](Object& shader, uint32_t flags) -> Object* {
            Object* material = CreateObjectOfType<TextAsset>();
            s_World->created.push_back(material->GetInstanceID());
            s_World->hideFlags.push_back(flags);
            s_World->materialShader[material->GetInstanceID()] = shader.GetInstanceID();
            return material;
        };
        hooks.getMaterialShader = [](Object& material) {
            return PPtrResolve(s_World->materialShader[material.GetInstanceID()]);
        };
        hooks.setMaterialShader = [](Object& material, Object& shader) {
            s_World->materialShader[material.GetInstanceID()] = shader.GetInstanceID();
        };
        hooks.warmUpVariants = [](Object& collection) { s_World->warmed.push_back(collection.GetInstanceID()); };
        hooks.pipelineDefault2DMaterial = [](int32_t) { return s_World->pipelineMaterial; };
        return hooks;
    }

    // Builds on the settings fixture and puts in the fake hooks. It owns the objects made by
    // NewObject and those the hooks create.
    class BuiltinMaterialTest : public GraphicsSettingsTest
    {
    protected:
        void SetUp() override
        {
            GraphicsSettingsTest::SetUp();
            // Set before the hooks are installed, because each of them dereferences the pointer
            // when called.
            s_World = &world;
            saved = GetGraphicsSettingsHooks();
            SetGraphicsSettingsHooks(FakeHooks());
        }
        void TearDown() override
        {
            // Undone in reverse: the real hooks return first, so destroying the objects below
            // cannot reach a fake, and the pointer is cleared once the world is no longer needed.
            SetGraphicsSettingsHooks(saved);
            for (Object* object : objects)
                DestroySingleObject(object);
            // Materials are kept as ids and resolved again here, so one that has already been
            // destroyed is passed over and not deleted twice.
            for (int32_t id : world.created)
                if (Object* material = PPtrResolve(id))
                    DestroySingleObject(material);
            s_World = nullptr;
            GraphicsSettingsTest::TearDown();
        }
        Object* NewObject()
        {
            objects.push_back(CreateObjectOfType<TextAsset>());
            return objects.back();
        }

        FakeShaderWorld world;
        GraphicsSettingsHooks saved;
        std::vector<Object*> objects;
    };

    // Counts entries that match in both text and context id, so the same message about another
    // object, or other log output, does not disturb a test.
    int CountLogged(const std::vector<std::pair<std::string, int32_t>>& log, const std::string& text, int32_t context)
    {
        int n = 0;
        for (const auto& entry : log)
            n += entry.first == text && entry.second == context ? 1 : 0;
        return n;
    }
    void RecordLog(void* userData, const LogEntry& entry, LogType, bool)
    {
        // A null message is stored as an empty string, because building a std::string from a null
        // pointer is undefined.
        static_cast<std::vector<std::pair<std::string, int32_t>>*>(userData)->emplace_back(
            entry.message != nullptr ? entry.message : "", entry.instanceID);
    }
}

TEST_F(BuiltinMaterialTest, BuiltinMaterialsNeedTheirShaderAndItsPasses)
{
    std::vector<std::pair<std::string, int32_t>> log;
    RegisterLogCallback(&RecordLog, &log);
    Object* onePass = NewObject();
    world.passCounts[onePass->GetInstanceID()] = 1;
    BuiltinShaderSettings& deferred = settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred);
    deferred.m_Shader = ShaderPPtr(onePass->GetInstanceID());
    // The caller holds the material slot and passes it in each time. What is already in it decides
    // whether a material is created or reused.
    Object* slot = nullptr;
    const char* kTooFew = "This custom render path shader needs to have at least 2 passes.";
    for (int ask = 1; ask <= 2; ++ask)
    {
        // One pass against a minimum of 2: the slot stays empty, and the message is logged with
        // the shader as its context. Nothing remembers the failure, so the count is 1 after the
        // first ask and 2 after the second.
        PrepareBuiltinShaderMaterial(deferred, slot, 2);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(CountLogged(log, kTooFew, onePass->GetInstanceID()), ask) << "logged again on every ask";
    }

    // An unresolved shader: nothing happens, nothing is said.
    const size_t logged = log.size();
    // No object has this id. The total log size is compared below, so a message of any wording
    // would fail the check.
    deferred.m_Shader = ShaderPPtr(987654);
    PrepareBuiltinShaderMaterial(deferred, slot, 1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(log.size(), logged);

    // An empty slot gets a new material; another shader switches it.
    Object* first = NewObject();
    Object* second = NewObject();
    world.passCounts[first->GetInstanceID()] = 2;
    world.passCounts[second->GetInstanceID()] = 3;
    deferred.m_Shader = ShaderPPtr(first->GetInstanceID());
    // Exactly 2 passes for a minimum of 2, so the limit itself is accepted.
    PrepareBuiltinShaderMaterial(deferred, slot, 2);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(world.hideFlags, (std::vector<uint32_t>{61}));
    Object* material = slot;
    deferred.m_Shader = ShaderPPtr(second->GetInstanceID());
    PrepareBuiltinShaderMaterial(deferred, slot, 2);
    EXPECT_EQ(slot, material) << "the material is kept";
    // Still one creation: the second call changed the shader of the existing material through the
    // hook, so pointers to that material held elsewhere stay valid.
    EXPECT_EQ(world.created.size(), 1u);
    EXPECT_EQ(world.materialShader[material->GetInstanceID()], second->GetInstanceID());
    UnregisterLogCallback(&RecordLog, &log);
}

TEST_F(BuiltinMaterialTest, DefaultSpriteMaterialAndPreloadWarmUp)
{
    settings->SetSpritesDefaultMaterial(MaterialPPtr(48));
    EXPECT_EQ(settings->GetDefaultSpriteMaterialID(0), 48);
    // Only index 0 has a default material; other indices give 0, and the last check of this group
    // shows that a pipeline does not alter that.
    EXPECT_EQ(settings->GetDefaultSpriteMaterialID(1), 0);
    settings->SetCustomRenderPipeline(MonoBehaviourPPtr(50));
    EXPECT_EQ(settings->GetDefaultSpriteMaterialID(0), 48) << "a pipeline that gives no material";
    // A material from the pipeline now wins over the stored one. The 0 before it fell back to 48.
    world.pipelineMaterial = 77;
    EXPECT_EQ(settings->GetDefaultSpriteMaterialID(0), 77);
    EXPECT_EQ(settings->GetDefaultSpriteMaterialID(2), 0);

    Object* a = NewObject();
    Object* b = NewObject();
    // Added with the later object first and an id without an object in between. The result has to
    // follow the list, not the order of creation, and the gap must not stop the walk.
    settings->GetPreloadedShaders().push_back(ShaderVariantCollectionPPtr(b->GetInstanceID()));
    settings->GetPreloadedShaders().push_back(ShaderVariantCollectionPPtr(424242));
    settings->GetPreloadedShaders().push_back(ShaderVariantCollectionPPtr(a->GetInstanceID()));
    settings->WarmUpPreloadedShaders();
    EXPECT_EQ(world.warmed, (std::vector<int32_t>{b->GetInstanceID(), a->GetInstanceID()}));

    // The start-up registers the warm-up once, however often it runs.
    Object* previous = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
    SetManagerInSlot(kGraphicsSettingsSlot, settings);
    GraphicsSettingsStartup(11);
    GraphicsSettingsStartup(11);
    // Drops the two entries of the direct call above. The callback then warms the two collections
    // that resolve, once each; a second registration would make it 4.
    world.warmed.clear();
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeFirstSceneLoad>().Invoke();
    EXPECT_EQ(world.warmed.size(), 2u);
    // Put back before TearDown destroys the settings, which the slot would otherwise still point
    // to.
    SetManagerInSlot(kGraphicsSettingsSlot, previous);
}
