/*
 * Tests how a PlayerSettings record is written, read back, brought into range and applied. Most
 * tests change fields of the fixture's record, turn it into bytes and read those into a fresh
 * record, through the binary reader, the type tree reader or both. The binary reader takes the
 * bytes by position, while the type tree reader goes by the names and version in a stored
 * description, so tests edit that description to imitate older data. The remaining tests cover
 * defaults, accessors, the manager slot and the stack trace modes, which live outside the record.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace PlayerSettingsTestsFile
{

using namespace SettingsTest;

namespace
{
    // Owns the record under test and every further record a test asks for. The raw pointers its
    // helpers return stay valid until TearDown, so tests must not destroy them.
    class PlayerSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { settings = Create<PlayerSettings>(); }
        void TearDown() override
        {
            DestroySingleObject(settings);
            for (PlayerSettings* other : others)
                DestroySingleObject(other);
            // AwakeAfterLoad copies modes out of the record into shared state, which destroying
            // the record does not undo; without this reset the next test would start with them.
            ResetStackTraceLogTypes();
        }
        PlayerSettings* Fresh()
        {
            // The vector holds pointers, so its growth does not move records handed out earlier.
            others.push_back(Create<PlayerSettings>());
            return others.back();
        }
        // Written through the binary visitor, read into a fresh record, checked.
        PlayerSettings* BinaryCopy(PlayerSettings& from)
        {
            PlayerSettings* to = Fresh();
            ReadObjectFromBuffer(*to, Bytes(from));
            // Run by hand after the read, so callers see corrected values: a stored
            // targetPixelDensity of 5 comes back as 30.
            to->CheckConsistency();
            return to;
        }
        // Read under the given stored layout (the record's own unless changed).
        PlayerSettings* TypeTreeCopy(PlayerSettings& from, const TypeTree& tree)
        {
            // The bytes are written in the current layout whatever the tree says. A caller may
            // therefore change names or the version in the tree, but a changed type or order would
            // no longer describe the bytes.
            PlayerSettings* to = Fresh();
            // EXPECT rather than ASSERT, because the fatal macros of GoogleTest work only in
            // functions returning void; after a failed read the copy is still returned.
            EXPECT_TRUE(ReadValueWithTypeTree(*to, "PlayerSettings", tree, Bytes(from)));
            to->CheckConsistency();
            return to;
        }
        // The tree describes names, types and flags, not values, so one tree fits the bytes of
        // records that differ only in simple field values.
        static TypeTree TreeOf(PlayerSettings& object)
        {
            TypeTree tree;
            GenerateTypeTree(object, tree);
            return tree;
        }

        PlayerSettings* settings = nullptr;
        std::vector<PlayerSettings*> others;
    };

    // The expected stored layout, in stored order: name, type and whether the stream is aligned
    // after the field. Bool runs usually end in an aligned row before a wider field follows, as
    // AndroidEnableSustainedPerformanceMode does before defaultScreenOrientation. Whoever adds,
    // moves or realigns a stored field in the record has to change the same row here, since both
    // readers depend on this order.
    const FieldRow kPlayerSettingsFields[] = {
        {"productGUID", "GUID", false},
        {"AndroidProfiler", "bool", false},
        {"AndroidFilterTouchesWhenObscured", "bool", false},
        {"AndroidEnableSustainedPerformanceMode", "bool", true},
        {"defaultScreenOrientation", "int", false},
        {"targetDevice", "int", false},
        {"useOnDemandResources", "bool", true},
        {"accelerometerFrequency", "int", true},
        {"companyName", "string", false},
        {"productName", "string", false},
        {"defaultCursor", "PPtr<Texture2D>", false},
        {"cursorHotspot", "Vector2f", false},
        {"m_SplashScreenBackgroundColor", "ColorRGBA", false},
        {"m_ShowVezozSplashScreen", "bool", false},
        {"m_ShowVezozSplashLogo", "bool", true},
        {"m_SplashScreenOverlayOpacity", "float", false},
        {"m_SplashScreenAnimation", "int", false},
        {"m_SplashScreenLogoStyle", "int", false},
        {"m_SplashScreenDrawMode", "int", true},
        {"m_SplashScreenBackgroundAnimationZoom", "float", false},
        {"m_SplashScreenLogoAnimationZoom", "float", false},
        {"m_SplashScreenBackgroundLandscapeAspect", "float", false},
        {"m_SplashScreenBackgroundPortraitAspect", "float", false},
        {"m_SplashScreenBackgroundLandscapeUvs", "Rectf", false},
        {"m_SplashScreenBackgroundPortraitUvs", "Rectf", false},
        {"m_SplashScreenLogos", "vector", true},
        {"m_SplashScreenBackgroundLandscape", "PPtr<Texture2D>", false},
        {"m_SplashScreenBackgroundPortrait", "PPtr<Texture2D>", false},
        {"m_VirtualRealitySplashScreen", "PPtr<Texture2D>", false},
        {"m_HolographicTrackingLossScreen", "PPtr<Texture2D>", false},
        {"defaultScreenWidth", "int", false},
        {"defaultScreenHeight", "int", false},
        {"defaultScreenWidthWeb", "int", false},
        {"defaultScreenHeightWeb", "int", false},
        {"m_StereoRenderingPath", "int", false},
        {"m_ActiveColorSpace", "int", false},
        // mobileMTRenderingBaked is read only: the align is on m_MTRendering.
        {"m_MTRendering", "bool", true},
        {"m_StackTraceTypes", "vector", true},
        {"iosShowActivityIndicatorOnLoading", "int", false},
        {"androidShowActivityIndicatorOnLoading", "int", false},
        {"displayResolutionDialog", "int", false},
        {"iosUseCustomAppBackgroundBehavior", "bool", false},
        {"iosAllowHTTPDownload", "bool", false},
        {"allowedAutorotateToPortrait", "bool", false},
        {"allowedAutorotateToPortraitUpsideDown", "bool", false},
        {"allowedAutorotateToLandscapeRight", "bool", false},
        {"allowedAutorotateToLandscapeLeft", "bool", false},
        {"useOSAutorotation", "bool", false},
        {"use32BitDisplayBuffer", "bool", false},
        {"preserveFramebufferAlpha", "bool", false},
        {"disableDepthAndStencilBuffers", "bool", false},
        {"androidStartInFullscreen", "bool", false},
        {"androidRenderOutsideSafeArea", "bool", true},
        {"androidBlitType", "int", true},
        {"defaultIsNativeResolution", "bool", false},
        {"macRetinaSupport", "bool", false},
        {"runInBackground", "bool", false},
        {"captureSingleScreen", "bool", false},
        {"muteOtherAudioSources", "bool", false},
        {"Prepare IOS For Recording", "bool", false},
        {"Force IOS Speakers When Recording", "bool", true},
        {"deferSystemGesturesMode", "int", false},
        {"hideHomeButton", "bool", false},
        {"submitAnalytics", "bool", false},
        {"usePlayerLog", "bool", false},
        {"bakeCollisionMeshes", "bool", false},
        {"forceSingleInstance", "bool", false},
        {"resizableWindow", "bool", false},
        {"reservedByte", "bool", true},
        {"macAppStoreCategory", "string", false},
        {"gpuSkinning", "bool", false},
        {"graphicsJobs", "bool", false},
        {"xboxPIXTextureCapture", "bool", false},
        {"xboxEnableAvatar", "bool", false},
        {"xboxEnableKinect", "bool", false},
        {"xboxEnableKinectAutoTracking", "bool", false},
        {"xboxEnableFitness", "bool", false},
        {"visibleInBackground", "bool", false},
        {"allowFullscreenSwitch", "bool", true},
        {"graphicsJobMode", "int", false},
        {"fullscreenMode", "int", true},
        {"xboxSpeechDB", "unsigned int", false},
        {"xboxEnableHeadOrientation", "bool", true},
        {"xboxEnableGuest", "bool", true},
        {"xboxEnablePIXSampling", "bool", true},
        {"metalFramebufferOnly", "bool", true},
        {"xboxOneResolution", "int", false},
        {"xboxOneSResolution", "int", false},
        {"xboxOneXResolution", "int", false},
        {"xboxOneMonoLoggingLevel", "int", false},
        {"xboxOneLoggingLevel", "int", false},
        {"xboxOneDisableEsram", "bool", true},
        {"xboxOneEnableTypeOptimization", "bool", true},
        {"xboxOnePresentImmediateThreshold", "unsigned int", false},
        {"switchQueueCommandMemory", "int", false},
        {"switchQueueControlMemory", "int", false},
        {"switchQueueComputeMemory", "int", false},
        {"switchNVNShaderPoolsGranularity", "int", false},
        {"switchNVNDefaultPoolsGranularity", "int", false},
        {"switchNVNOtherPoolsGranularity", "int", true},
        {"vulkanEnableSetSRGBWrite", "bool", true},
        {"m_SupportedAspectRatios", "AspectRatios", false},
        {"bundleVersion", "string", false},
        {"preloadedAssets", "vector", true},
        {"metroInputSource", "int", false},
        {"wsaTransparentSwapchain", "bool", true},
        {"m_HolographicPauseOnTrackingLoss", "bool", false},
        {"xboxOneDisableKinectGpuReservation", "bool", false},
        {"xboxOneEnable7thCore", "bool", true},
        {"isWsaHolographicRemotingEnabled", "bool", true},
        {"vrSettings", "VRSettings", true},
        {"protectGraphicsMemory", "bool", false},
        {"enableFrameTimingStats", "bool", true},
        {"useHDRDisplay", "bool", true},
        {"m_ColorGamuts", "vector", true},
        {"targetPixelDensity", "int", false},
        {"resolutionScalingMode", "int", false},
        {"androidSupportedAspectRatio", "int", false},
        {"androidMaxAspectRatio", "float", true},
        {"cloudProjectId", "string", false},
        {"framebufferDepthMemorylessMode", "int", false},
        {"projectName", "string", false},
        {"organizationId", "string", false},
        {"cloudEnabled", "bool", false},
        {"enableNativePlatformBackendsForNewInputSystem", "bool", false},
        {"disableOldInputManagerSupport", "bool", false},
        {"legacyClampBlendShapeWeights", "bool", false},
    };
}

TEST_F(PlayerSettingsTest, TypeTreeFollowsTheStoredFieldTable)
{
    const TypeTree tree = TreeOf(*settings);
    EXPECT_STREQ(tree.Root().Type(), "PlayerSettings");
    // The root carries the record's version; the splash colour test lowers this same number to
    // imitate data written earlier.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 18);
    ExpectFields(tree, kPlayerSettingsFields);

    // Value types bring their own versions and flags.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_SplashScreenBackgroundLandscapeUvs").GetNode().m_Version, 2);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_SplashScreenBackgroundPortraitUvs").GetNode().m_Version, 2);
    // Only the one bit is tested, since the flag word may hold other flags as well.
    EXPECT_NE(FindTypeTreeNodeByPath(tree.Root(), "m_SplashScreenBackgroundColor").GetNode().m_MetaFlag & kFieldMetaFlowStyle, 0u);
    EXPECT_NE(FindTypeTreeNodeByPath(tree.Root(), "cursorHotspot").GetNode().m_MetaFlag & kFieldMetaFlowStyle, 0u);
    EXPECT_EQ(ChildNames(FindTypeTreeNodeByPath(tree.Root(), "productGUID")),
              (std::vector<std::string>{"data[0]", "data[1]", "data[2]", "data[3]"}));
    // Stored names need not be C++ identifiers: the member ratio16x10 is stored as 16:10, so
    // renaming the member must not change the stored name.
    EXPECT_EQ(ChildNames(FindTypeTreeNodeByPath(tree.Root(), "m_SupportedAspectRatios")),
              (std::vector<std::string>{"4:3", "5:4", "16:10", "16:9", "Others"}));
    EXPECT_EQ(ChildNames(FindTypeTreeNodeByPath(tree.Root(), "vrSettings")),
              (std::vector<std::string>{"none", "cardboard", "daydream", "hololens", "oculus", "enable360StereoCapture"}));
    // cardboard and daydream share the type name Google, so only the field name tells the two
    // nodes apart.
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "vrSettings.cardboard").Type(), "Google");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "vrSettings.daydream").Type(), "Google");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "vrSettings.none").Type(), "DeviceNone");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "vrSettings.oculus").Type(), "Oculus");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_SplashScreenLogos.Array.data").Type(), "SplashScreenLogo");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_SplashScreenLogos.Array.data.logo").Type(), "PPtr<Sprite>");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "preloadedAssets.Array.data").Type(), "PPtr<Object>");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "companyName.Array.data").Type(), "char");
    // The lookup gives a null node, which shows that the flag is left out of the description
    // although the binary reader fills it.
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "mobileMTRenderingBaked").IsNull());
}

TEST_F(PlayerSettingsTest, ResetGivesTheTableDefaults)
{
    EXPECT_EQ(settings->defaultScreenOrientation, 4);
    EXPECT_EQ(settings->accelerometerFrequency, 60);
    EXPECT_EQ(settings->m_StackTraceTypes.size(), 6u);
    for (int32_t mode : settings->m_StackTraceTypes)
        EXPECT_EQ(mode, 1);
    // ASSERT, since the next line indexes the vector and must not run on an empty one.
    ASSERT_EQ(settings->m_ColorGamuts.size(), 1u);
    EXPECT_EQ(settings->m_ColorGamuts[0], 0);
    EXPECT_EQ(settings->macAppStoreCategory, core::string("public.app-category.games"));
    EXPECT_EQ(settings->bundleVersion, core::string("1.0"));
    EXPECT_EQ(settings->androidMaxAspectRatio, 2.1f);
    EXPECT_EQ(settings->switchNVNShaderPoolsGranularity, 33554432);
    EXPECT_EQ(settings->GetSplashScreenSettings().m_SplashScreenBackgroundColor,
              ColorRGBAf(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 255.0f / 255.0f));
    // The nested splash settings point back to the record that contains them, not to some other
    // instance.
    EXPECT_EQ(settings->GetSplashScreenSettings().GetOwner(), settings);
    EXPECT_EQ(settings->vrSettings.hololens.depthFormat, 1);
    EXPECT_EQ(settings->vrSettings.daydream.maximumSupportedHeadTracking, 1);
    EXPECT_TRUE(settings->m_SupportedAspectRatios.others);

    settings->companyName = "Tallowin";
    // A seventh entry makes the second Reset meaningful: it must replace the list, giving 6
    // entries again, where appending the defaults would give 13.
    settings->m_StackTraceTypes.push_back(2);
    settings->Reset();
    EXPECT_TRUE(settings->companyName.empty());
    EXPECT_EQ(settings->m_StackTraceTypes.size(), 6u);
}

TEST_F(PlayerSettingsTest, ChangedValuesSurviveBothVisitors)
{
    settings->productGUID = GUID(1, 2, 3, 4);
    settings->companyName = "Tallowin";
    settings->productName = "Office";
    settings->cursorHotspot = Vector2f(3.0f, 4.5f);
    settings->defaultScreenOrientation = 2;
    settings->m_MTRendering = false;
    // The list keeps its six entries and only one changes, so the consistency pass in the copy
    // helpers has nothing to pad or cut.
    settings->m_StackTraceTypes[4] = 2;
    settings->allowedAutorotateToLandscapeLeft = false;
    // All 32 bits set, so a read that narrowed the value would show.
    settings->xboxSpeechDB = 0xFFFFFFFFu;
    settings->m_SupportedAspectRatios.ratio16x10 = false;
    settings->vrSettings.oculus.v2Signing = true;
    settings->vrSettings.cardboard.enableTransitionView = true;
    settings->m_ColorGamuts.push_back(3);
    // 200 lies within the 30 to 1000 that the consistency pass allows. A value outside would be
    // altered in the copies, and the comparison of bytes below would fail.
    settings->targetPixelDensity = 200;
    settings->androidMaxAspectRatio = 1.5f;
    settings->organizationId = "org";
    settings->legacyClampBlendShapeWeights = true;
    PlayerSplashSettings& splash = settings->GetSplashScreenSettings();
    splash.m_SplashScreenBackgroundPortraitUvs = Rectf(0.25f, 0.5f, 0.5f, 0.25f);
    // The two logos differ in duration, so checking the second one for 3.0 shows that both the
    // order and the step from one element to the next survive.
    splash.m_SplashScreenLogos.push_back(SplashScreenLogo{SpriteReference(0), 1.5f});
    splash.m_SplashScreenLogos.push_back(SplashScreenLogo{SpriteReference(0), 3.0f});
    splash.m_SplashScreenDrawMode = 1;

    // Taken before any copy is made. Comparing whole buffers later also covers fields without an
    // assertion of their own, such as productName and organizationId.
    const dynamic_array<uint8_t> original = Bytes(*settings);
    const TypeTree tree = TreeOf(*settings);
    // Both copies are made before the loop body first runs, the binary one first, and both belong
    // to the fixture.
    for (PlayerSettings* copy : {BinaryCopy(*settings), TypeTreeCopy(*settings, tree)})
    {
        EXPECT_EQ(copy->productGUID, GUID(1, 2, 3, 4));
        EXPECT_EQ(copy->companyName, core::string("Tallowin"));
        EXPECT_EQ(copy->cursorHotspot.y, 4.5f);
        EXPECT_FALSE(copy->m_MTRendering);
        EXPECT_EQ(copy->m_StackTraceTypes[4], 2);
        EXPECT_EQ(copy->xboxSpeechDB, 0xFFFFFFFFu);
        EXPECT_FALSE(copy->m_SupportedAspectRatios.ratio16x10);
        EXPECT_TRUE(copy->vrSettings.oculus.v2Signing);
        ASSERT_EQ(copy->GetSplashScreenSettings().m_SplashScreenLogos.size(), 2u);
        EXPECT_EQ(copy->GetSplashScreenSettings().m_SplashScreenLogos[1].duration, 3.0f);
        EXPECT_EQ(copy->GetSplashScreenSettings().GetBackgroundPortraitUvs(), Rectf(0.25f, 0.5f, 0.5f, 0.25f));
        EXPECT_TRUE(copy->legacyClampBlendShapeWeights);
        const dynamic_array<uint8_t> again = Bytes(*copy);
        // The sizes are compared first, because std::equal with three iterators would read past
        // the end of a shorter original.
        EXPECT_TRUE(again.size() == original.size() && std::equal(again.begin(), again.end(), original.begin()))
            << "the copy writes the same bytes";
    }
}

TEST_F(PlayerSettingsTest, ConsistencyPassBringsStoredValuesIntoRange)
{
    // One row holds what is stored and what must come back after the read and the consistency
    // pass.
    struct Case
    {
        size_t stackTraceEntries;
        int32_t pixelDensity;
        int32_t colorSpace;
        uint32_t presentThreshold;
        size_t expectedEntries;
        int32_t expectedDensity;
        int32_t expectedColorSpace;
        uint32_t expectedThreshold;
    };
    // Row one is too short, too low or too high: 4 entries grow to 6, density 5 becomes 30, colour
    // space 5 becomes 1 and threshold 101 becomes 100. Row two goes the other way, with 8 entries
    // cut to 6, 5000 lowered to 1000 and -3 raised to 0. Its threshold 0x80000000 must be compared
    // as unsigned, since as a signed number it would be negative and slip under 100. Row three
    // sits on the limits and stays unchanged; row four starts from an empty list.
    const Case cases[] = {
        {4, 5, 5, 101, 6, 30, 1, 100},
        {8, 5000, -3, 0x80000000u, 6, 1000, 0, 100},
        {6, 30, 1, 100, 6, 30, 1, 100},
        {0, 1000, 0, 7, 6, 1000, 0, 7},
    };
    for (const Case& c : cases)
    {
        // The same record serves all rows, so each row sets every field it checks and empties the
        // list first.
        settings->m_StackTraceTypes.clear();
        // Entries past the sixth are 0, so a cut at the wrong end would show: 8 entries hold six
        // 2s and two 0s, and keeping the last six would leave 0s in the result.
        for (size_t i = 0; i < c.stackTraceEntries; ++i)
            settings->m_StackTraceTypes.push_back(i < 6 ? 2 : 0);
        settings->targetPixelDensity = c.pixelDensity;
        settings->m_ActiveColorSpace = c.colorSpace;
        settings->xboxOnePresentImmediateThreshold = c.presentThreshold;
        const PlayerSettings* read = BinaryCopy(*settings);
        // Fatal, because the loop below indexes six entries.
        ASSERT_EQ(read->m_StackTraceTypes.size(), c.expectedEntries) << c.stackTraceEntries;
        // Stored entries keep their 2 and the added ones get the default 1: with 4 stored, entries
        // 0 to 3 are 2 and entries 4 and 5 are 1.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(read->m_StackTraceTypes[i], i < c.stackTraceEntries ? 2 : 1) << c.stackTraceEntries << " entry " << i;
        EXPECT_EQ(read->targetPixelDensity, c.expectedDensity);
        EXPECT_EQ(read->m_ActiveColorSpace, c.expectedColorSpace);
        EXPECT_EQ(read->xboxOnePresentImmediateThreshold, c.expectedThreshold);
    }
    // The Reset value 0 is raised too.
    PlayerSettings* fresh = Fresh();
    // Nothing was read into this record, so the pass has to work on one straight from its defaults
    // too.
    fresh->CheckConsistency();
    EXPECT_EQ(fresh->targetPixelDensity, 30);
}

TEST_F(PlayerSettingsTest, OldDefaultSplashColourIsReplacedOnlyInDataOfVersion12OrLess)
{
    const ColorRGBAf oldColour(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 255.0f / 255.0f);
    const ColorRGBAf current(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 255.0f / 255.0f);
    const ColorRGBAf other(0.5f, 0.25f, 0.125f, 1.0f);
    struct Case
    {
        int16_t storedVersion;
        ColorRGBAf stored;
        ColorRGBAf expected;
    };
    // The replacement needs both conditions: a stored version of at most 12 and exactly the old
    // default colour. Versions 12 and 13 mark the boundary, 3 lies well below it, and the last row
    // shows that a different colour in old data is kept.
    const Case cases[] = {
        {12, oldColour, current},
        {3, oldColour, current},
        {13, oldColour, oldColour},
        {12, other, other},
    };
    for (const Case& c : cases)
    {
        settings->GetSplashScreenSettings().m_SplashScreenBackgroundColor = c.stored;
        TypeTree tree = TreeOf(*settings);
        // Node 0 is the root. The bytes stay in the current layout, so the version number alone
        // decides whether the colour is converted.
        tree.GetNode(0).m_Version = c.storedVersion;
        EXPECT_EQ(TypeTreeCopy(*settings, tree)->GetSplashScreenSettings().m_SplashScreenBackgroundColor, c.expected)
            << c.storedVersion;
    }
    // The binary reader reads current data only and converts nothing.
    settings->GetSplashScreenSettings().m_SplashScreenBackgroundColor = oldColour;
    // The bytes carry no version of their own, so without a tree the reader has nothing to tell
    // old data by, and the colour comes back as stored.
    EXPECT_EQ(BinaryCopy(*settings)->GetSplashScreenSettings().m_SplashScreenBackgroundColor, oldColour);
}

TEST_F(PlayerSettingsTest, BakedThreadedRenderingFlagIsReadFromThePaddingByteOnlyByTheBinaryReader)
{
    // The byte after m_MTRendering: where two records differing only there differ.
    settings->m_MTRendering = false;
    dynamic_array<uint8_t> bytes = Bytes(*settings);
    settings->m_MTRendering = true;
    const dynamic_array<uint8_t> other = Bytes(*settings);
    // The search below is bounded by the first buffer alone, so the second must be just as long.
    ASSERT_EQ(bytes.size(), other.size());
    size_t position = 0;
    while (position < bytes.size() && bytes[position] == other[position])
        ++position;
    // Covers two cases: no byte differed, which leaves position at the end, or the differing byte
    // is the last and has no successor.
    ASSERT_LT(position + 1, bytes.size());
    ASSERT_EQ(bytes[position + 1], 0) << "written as padding";
    // The writer leaves 0 here; 1 stands for data in which the baked flag was stored in this
    // place.
    bytes[position + 1] = 1;

    PlayerSettings* binary = Fresh();
    // The binary reader takes the two flags one after the other, so the 0 goes to m_MTRendering
    // and the 1 to mobileMTRenderingBaked, before the alignment skips the rest.
    ReadObjectFromBuffer(*binary, bytes);
    EXPECT_TRUE(binary->mobileMTRenderingBaked);
    EXPECT_FALSE(binary->m_MTRendering);

    PlayerSettings* typed = Fresh();
    // The record now has m_MTRendering set to true, unlike the buffer, but the tree holds no
    // values and so still fits. With no node for the baked flag, its byte counts as padding and
    // the field keeps its default.
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "PlayerSettings", TreeOf(*settings), bytes));
    EXPECT_FALSE(typed->mobileMTRenderingBaked) << "absent from the stored description";
}

TEST_F(PlayerSettingsTest, FieldsStoredUnderTheirOldNamesReadIntoTheNewOnes)
{
    settings->defaultScreenWidthWeb = 1280;
    settings->bundleVersion = "2.5";
    settings->submitAnalytics = false;
    settings->m_StereoRenderingPath = 2;
    settings->muteOtherAudioSources = true;
    TypeTree tree = TreeOf(*settings);
    // Each pair gives a name in the current tree and the name the same field had in older data.
    const struct
    {
        const char* current;
        const char* old;
    } renames[] = {{"defaultScreenWidthWeb", "defaultWebScreenWidth"},
                   {"bundleVersion", "iPhoneBundleVersion"},
                   {"submitAnalytics", "enableHWStatistics"},
                   {"m_StereoRenderingPath", "singlePassStereoRendering"},
                   {"muteOtherAudioSources", "Override IPod Music"},
                   // No field of this record takes the old shader switch.
                   {"resizableWindow", "preloadShaders"}};
    // Only node names change; the bytes keep their order and size. Each pass renames one node, so
    // the later lookups by current name still succeed.
    for (const auto& rename : renames)
        tree.SetName(FindTypeTreeNodeByPath(tree.Root(), rename.current).GetIndex(), rename.old);
    // Set after the tree is built but before TypeTreeCopy writes the bytes. Storing true matters:
    // the false expected below can then only be the copy's own default, not a value that was read.
    settings->resizableWindow = true;

    PlayerSettings* read = TypeTreeCopy(*settings, tree);
    EXPECT_EQ(read->defaultScreenWidthWeb, 1280);
    EXPECT_EQ(read->bundleVersion, core::string("2.5"));
    EXPECT_FALSE(read->submitAnalytics);
    EXPECT_EQ(read->m_StereoRenderingPath, 2);
    EXPECT_TRUE(read->muteOtherAudioSources);
    EXPECT_FALSE(read->resizableWindow) << "a stored preloadShaders is skipped";
}

TEST_F(PlayerSettingsTest, AccessorsAnswerAsTheScreenAndSplashCodeExpect)
{
    // Only this orientation is switched off, so the false for index 1 ties that index to
    // upside-down portrait, while 0 and 3 keep the default true.
    settings->allowedAutorotateToPortraitUpsideDown = false;
    EXPECT_TRUE(settings->GetAutorotateAllowed(0));
    EXPECT_FALSE(settings->GetAutorotateAllowed(1));
    EXPECT_TRUE(settings->GetAutorotateAllowed(3));
    {
        LogCapture log;
        EXPECT_FALSE(settings->GetAutorotateAllowed(4));
        EXPECT_FALSE(settings->GetAutorotateAllowed(-1));
        EXPECT_EQ(log.Count("orientation out of range"), 2);
    }

    PlayerSplashSettings& splash = settings->GetSplashScreenSettings();
    // A negative opacity reaches the caller as 0: -0.5 gives 0, while 0 and 0.75 pass unchanged.
    for (float stored : {-0.5f, 0.0f, 0.75f})
    {
        splash.m_SplashScreenOverlayOpacity = stored;
        EXPECT_EQ(BinaryCopy(*settings)->GetSplashScreenSettings().GetOverlayOpacity(), stored < 0.0f ? 0.0f : stored);
    }
    splash.m_SplashScreenBackgroundLandscapeAspect = 1.75f;
    EXPECT_EQ(splash.GetBackgroundLandscapeAspect(), 1.75f);
    // No texture was assigned, and an empty reference answers with instance ID 0.
    EXPECT_EQ(splash.GetBackgroundLandscapeInstanceID(), 0);
}

TEST_F(PlayerSettingsTest, ColourSpaceAndTheSlotAccessorsWaitForTheLoadedRecord)
{
    // Creating a record does not put it in the slot. The test stops here if the slot is taken, as
    // the checks below rely on starting without a loaded record.
    ASSERT_EQ(GetPlayerSettingsIfLoaded(), nullptr);
    // -1 means that no record is loaded, distinct from the 0 and 1 that the consistency pass
    // leaves in a record.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    settings->m_ActiveColorSpace = 1;
    SetManagerInSlot(kPlayerSettingsSlot, settings);
    EXPECT_EQ(GetPlayerSettingsIfLoaded(), settings);
    EXPECT_EQ(&GetPlayerSettings(), settings);
    EXPECT_EQ(GetActiveColorSpace(), 1);
    // Must come before TearDown destroys the record, or the slot would keep a pointer to a dead
    // object for later tests.
    SetManagerInSlot(kPlayerSettingsSlot, nullptr);
}

TEST_F(PlayerSettingsTest, AwakeAppliesTheStoredStackTraceModesUnlessTheCommandLineForcedOne)
{
    // The list is indexed by log type, and the two types get different modes so that a mix-up of
    // entries would show.
    settings->m_StackTraceTypes[kLogTypeError] = kStackTraceFull;
    settings->m_StackTraceTypes[kLogTypeLog] = kStackTraceScriptOnly;
    settings->AwakeAfterLoad(0);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceFull);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeLog), kStackTraceScriptOnly);

    // Clears what the first AwakeAfterLoad applied, so the second half starts from the defaults.
    ResetStackTraceLogTypes();
    // This call makes the difference between the halves: once all types have been forced,
    // AwakeAfterLoad leaves them alone, and the error type stays at none although the record still
    // stores full.
    SetStackTraceLogTypeAll(kStackTraceNone);
    settings->AwakeAfterLoad(0);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceNone);
}

}  // namespace PlayerSettingsTestsFile
