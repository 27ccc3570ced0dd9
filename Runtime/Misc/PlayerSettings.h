/*
 * Declares the player settings record with its nested blocks and defines, in the Transfer
 * templates, how they are stored. One Transfer per type serves every kind of visitor, so the order
 * of its calls, the names it passes and its Align calls together form the stored layout.
 * PlayerSettings::Transfer walks the whole record; it runs the splash block's Transfer directly
 * and hands the other blocks to the visitor under a name. Defaults come from Reset for the two
 * settings classes and from member initialisers for the small structs. A change to a field
 * therefore usually touches its declaration, its default and its Transfer line.
 */
#pragma once

// The build's player configuration: product identity, screen and orientation
// behaviour, rendering switches, the engine splash screen, values kept for
// other target platforms and the XR device settings. Loaded from the global
// managers file into manager slot 0; nothing changes it afterwards except
// its own consistency pass.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/serialize/SerializeGUID.h"
#include "Runtime/serialize/SerializeTraits.h"

// Classes that this build does not register but whose references the record
// stores: they only name the reference type.
struct Texture2DReferenceType
{
    // ApplyDefaultCursor looks up the same name in the type registry to find the real texture
    // type, if there is one.
    static const char* GetClassStringStatic() { return "Texture2D"; }
};
struct SpriteReferenceType
{
    // Serves only as the class name of a sprite reference; no sprite is resolved through it in the
    // settings code.
    static const char* GetClassStringStatic() { return "Sprite"; }
};
// A reference is handled through its instance ID, so the settings can be read and stored even when
// no texture class is registered. Resolving it is a separate step that may find nothing.
typedef PPtr<Texture2DReferenceType> Texture2DReference;
typedef PPtr<SpriteReferenceType> SpriteReference;

// One element of the splash screen's logo list. A default element has a default sprite reference
// and a duration of 0.
struct SplashScreenLogo
{
    SpriteReference logo;
    float duration = 0.0f;

    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(logo, "logo");
        transfer.Transfer(duration, "duration");
        // Ends each element on an alignment boundary, so the next element of the list starts at an
        // aligned position.
        transfer.Align();
    }
};

class PlayerSettings;

// The engine splash screen's settings, stored inline in the player settings.
class PlayerSplashSettings
{
public:
    // Stores the owner without using it and then calls Reset. The owner may still be under
    // construction at this point, so nothing here may read from it.
    explicit PlayerSplashSettings(PlayerSettings* owner);

    // Restores the stored fields and keeps the owner.
    void Reset();

    bool GetShowVezozSplashScreen() const { return m_ShowVezozSplashScreen; }
    float GetBackgroundLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetBackgroundPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    const Rectf& GetBackgroundLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const Rectf& GetBackgroundPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    // Hands out the ID instead of a texture, so the caller has to resolve it and deal with a
    // reference that leads nowhere.
    InstanceID GetBackgroundLandscapeInstanceID() const { return m_SplashScreenBackgroundLandscape.GetInstanceID(); }
    InstanceID GetBackgroundPortraitInstanceID() const { return m_SplashScreenBackgroundPortrait.GetInstanceID(); }
    // A negative stored opacity reads as 0.
    float GetOverlayOpacity() const;

    PlayerSettings* GetOwner() const { return m_Owner; }

    // Stored inline: the fields, with no node of their own.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The fields from here to m_VirtualRealitySplashScreen are the stored ones. Those of plain
    // number or bool type hold no defined value until Reset has run.
    ColorRGBAf m_SplashScreenBackgroundColor;
    bool m_ShowVezozSplashScreen;
    bool m_ShowVezozSplashLogo;
    // Kept exactly as stored, even when negative; GetOverlayOpacity applies the lower limit.
    float m_SplashScreenOverlayOpacity;
    int32_t m_SplashScreenAnimation;
    int32_t m_SplashScreenLogoStyle;
    int32_t m_SplashScreenDrawMode;
    float m_SplashScreenBackgroundAnimationZoom;
    float m_SplashScreenLogoAnimationZoom;
    float m_SplashScreenBackgroundLandscapeAspect;
    float m_SplashScreenBackgroundPortraitAspect;
    Rectf m_SplashScreenBackgroundLandscapeUvs;
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos;
    Texture2DReference m_SplashScreenBackgroundLandscape;
    Texture2DReference m_SplashScreenBackgroundPortrait;
    Texture2DReference m_VirtualRealitySplashScreen;

private:
    // A plain back pointer that is neither stored nor reset. It stays valid because the block is a
    // member of the object it points to; a copy of the block would still point to the first owner.
    PlayerSettings* m_Owner;
};

// In memory "Others" comes first; stored as the four ratios, then "Others".
struct AspectRatios
{
    // This flag comes first in memory but last in the stored data, so the struct cannot be copied
    // to or from the stored form as one piece of memory.
    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The stored names are the ratio texts, not the member names. With only others set to
        // false, memory holds 0 1 1 1 1 while the stored order gives 1 1 1 1 0.
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        // Five single bytes come before this, so padding is needed before the next field of the
        // player settings; PlayerSettings::Transfer adds none of its own after this block.
        transfer.Align();
    }
};

// XR device settings; carried only.
struct VRDeviceNoneSettings
{
    static const char* GetTypeString() { return "DeviceNone"; }
    // Stores no fields. VRSettings still passes the block on under the name "none", so it keeps
    // its place in the sequence.
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}
};

// VRSettings passes this block on under the name "cardboard".
struct VRCardboardSettings
{
    int32_t depthFormat = 0;
    bool enableTransitionView = false;

    // VRDaydreamSettings returns the same string although its fields differ, so the string alone
    // does not tell the two layouts apart; the field names in VRSettings do.
    static const char* GetTypeString() { return "Google"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Align();
        // The block ends on a single byte without padding. The Align that VRSettings calls after
        // it is what brings the next block back to a boundary.
        transfer.Transfer(enableTransitionView, "enableTransitionView");
    }
};

// Has more fields than the Cardboard block and a different place for the padding, so the two
// Transfer functions cannot be exchanged.
struct VRDaydreamSettings
{
    int32_t depthFormat = 0;
    bool useSustainedPerformanceMode = false;
    bool enableVideoLayer = false;
    bool useProtectedVideoMemory = false;
    // The default range runs from 0 to 1. Neither this struct nor the consistency pass of the
    // player settings checks that the minimum stays below the maximum.
    int32_t minimumSupportedHeadTracking = 0;
    int32_t maximumSupportedHeadTracking = 1;

    static const char* GetTypeString() { return "Google"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
        transfer.Transfer(enableVideoLayer, "enableVideoLayer");
        transfer.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
        // Pads after the three bools so that the two integers that follow start on a boundary.
        transfer.Align();
        transfer.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
        transfer.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
    }
};

struct VRHoloLensSettings
{
    // The default is 1 here, while the Cardboard and Daydream blocks start with 0.
    int32_t depthFormat = 1;
    bool depthBufferSharingEnabled = true;

    static const char* GetTypeString() { return "HoloLens"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
        // As in the Cardboard block, the padding after this last bool is left to VRSettings.
        transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
    }
};

// Consists of flags only; the first two start out true and the other three false.
struct VROculusSettings
{
    bool sharedDepthBuffer = true;
    bool dashSupport = true;
    bool lowOverheadMode = false;
    bool protectedContext = false;
    bool v2Signing = false;

    static const char* GetTypeString() { return "Oculus"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
        transfer.Transfer(dashSupport, "dashSupport");
        transfer.Transfer(lowOverheadMode, "lowOverheadMode");
        transfer.Transfer(protectedContext, "protectedContext");
        transfer.Transfer(v2Signing, "v2Signing");
        // VRSettings aligns once more after this block. At a position that is already aligned the
        // second call adds nothing.
        transfer.Align();
    }
};

// PlayerSettings::Reset assigns a freshly made VRSettings, so the member initialisers of this
// struct and its blocks are the defaults. A new field needs its initialiser here and no line in
// Reset.
struct VRSettings
{
    VRDeviceNoneSettings none;
    VRCardboardSettings cardboard;
    VRDaydreamSettings daydream;
    VRHoloLensSettings hololens;
    VROculusSettings oculus;
    bool enable360StereoCapture = false;

    static const char* GetTypeString() { return "VRSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(none, "none");
        // Each block is followed by an Align, because some of them end on a bool without padding.
        // Removing one would shift every block after it in the binary data.
        transfer.Align();
        transfer.Transfer(cardboard, "cardboard");
        transfer.Align();
        transfer.Transfer(daydream, "daydream");
        transfer.Align();
        transfer.Transfer(hololens, "hololens");
        transfer.Align();
        transfer.Transfer(oculus, "oculus");
        transfer.Align();
        // Comes last, after all device blocks, and is padded so that the enclosing record
        // continues on a boundary.
        transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
        transfer.Align();
    }
};

// Scalar fields have no initialisers, so the constructor relies on Reset for all of them. A new
// stored field needs a declaration, a line in Reset and a line in Transfer at its exact place in
// the stored order.
class PlayerSettings : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Transfer announces this number before the first field of this class. The splash block
    // depends on it: data stored with version 12 or lower may have its background colour replaced
    // on reading.
    static constexpr int kVersion = 18;
    // Required length of m_StackTraceTypes. CheckConsistency restores it when stored data brings
    // another length.
    static constexpr int kStackTraceTypeCount = 6;

    explicit PlayerSettings(MemLabelId label);
    ~PlayerSettings() override;

    // Also called from the constructor, where the version of this class runs even if a class were
    // derived from it.
    void Reset() override;
    // Overridden as empty, so a call changes no setting.
    void ResetFromContext() override {}
    // Limits the colour space, the pixel density, the present threshold and the number of stack
    // trace modes. Other fields keep what was read.
    void CheckConsistency() override;
    // Modes 1 and 2 also apply the default cursor; any other mode only passes on the stack trace
    // modes.
    void AwakeAfterLoad(int mode) override;

    // Orientation 0 portrait, 1 portrait upside down, 2 landscape right, 3
    // landscape left; any other logs "orientation out of range" and is false.
    bool GetAutorotateAllowed(int orientation) const;
    // The value is 0 or 1 once CheckConsistency has run; before that it is whatever was read.
    int GetActiveColorSpaceSetting() const { return m_ActiveColorSpace; }
    PlayerSplashSettings& GetSplashScreenSettings() { return m_SplashScreen; }
    const PlayerSplashSettings& GetSplashScreenSettings() const { return m_SplashScreen; }

    // Makes the stored default cursor the engine's, when it resolves to a
    // texture and the cursor service can take it.
    void ApplyDefaultCursor() const;

    // Its body stands at the end of this header because a template must be visible where it is
    // instantiated.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    GUID productGUID;
    bool AndroidProfiler;
    bool AndroidFilterTouchesWhenObscured;
    bool AndroidEnableSustainedPerformanceMode;
    int32_t defaultScreenOrientation;
    int32_t targetDevice;
    bool useOnDemandResources;
    int32_t accelerometerFrequency;
    core::string companyName;
    core::string productName;
    Texture2DReference defaultCursor;
    // Handed to the cursor service together with the resolved defaultCursor texture, without
    // conversion.
    Vector2f cursorHotspot;
    // Held by value and constructed with a pointer to this object, so it lives exactly as long as
    // the settings do.
    PlayerSplashSettings m_SplashScreen;
    Texture2DReference m_HolographicTrackingLossScreen;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t m_StereoRenderingPath;
    // Limited to 0 or 1 by CheckConsistency. The colour space query reads it through
    // GetActiveColorSpaceSetting.
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    // Read but not written by Transfer, so a value set here is lost when the settings are stored
    // and read again.
    bool mobileMTRenderingBaked;
    // The index is the log type and the value its stack trace mode. AwakeAfterLoad passes the
    // entries on to the log system.
    dynamic_array<int32_t> m_StackTraceTypes;
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t displayResolutionDialog;
    bool iosUseCustomAppBackgroundBehavior;
    bool iosAllowHTTPDownload;
    // GetAutorotateAllowed returns this flag and the next three for orientations 0 to 3, in the
    // order they are declared.
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool preserveFramebufferAlpha;
    bool disableDepthAndStencilBuffers;
    bool androidStartInFullscreen;
    bool androidRenderOutsideSafeArea;
    int32_t androidBlitType;
    bool defaultIsNativeResolution;
    bool macRetinaSupport;
    bool runInBackground;
    bool captureSingleScreen;
    bool muteOtherAudioSources;
    bool prepareIOSForRecording;
    bool forceIOSSpeakersWhenRecording;
    int32_t deferSystemGesturesMode;
    bool hideHomeButton;
    bool submitAnalytics;
    bool usePlayerLog;
    bool bakeCollisionMeshes;
    bool forceSingleInstance;
    bool resizableWindow;
    // A stored byte without behaviour.
    bool m_UnusedByte;
    core::string macAppStoreCategory;
    bool gpuSkinning;
    bool graphicsJobs;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    bool allowFullscreenSwitch;
    int32_t graphicsJobMode;
    int32_t fullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    bool xboxEnablePIXSampling;
    bool metalFramebufferOnly;
    int32_t xboxOneResolution;
    int32_t xboxOneSResolution;
    int32_t xboxOneXResolution;
    int32_t xboxOneMonoLoggingLevel;
    int32_t xboxOneLoggingLevel;
    bool xboxOneDisableEsram;
    bool xboxOneEnableTypeOptimization;
    // Unsigned, and limited to at most 100 by CheckConsistency: 250 becomes 100.
    uint32_t xboxOnePresentImmediateThreshold;
    int32_t switchQueueCommandMemory;
    int32_t switchQueueControlMemory;
    int32_t switchQueueComputeMemory;
    int32_t switchNVNShaderPoolsGranularity;
    int32_t switchNVNDefaultPoolsGranularity;
    int32_t switchNVNOtherPoolsGranularity;
    bool vulkanEnableSetSRGBWrite;
    AspectRatios m_SupportedAspectRatios;
    core::string bundleVersion;
    // References to the general Object type, so one list can name assets of different classes.
    dynamic_array<PPtr<Object> > preloadedAssets;
    int32_t metroInputSource;
    bool wsaTransparentSwapchain;
    bool m_HolographicPauseOnTrackingLoss;
    bool xboxOneDisableKinectGpuReservation;
    bool xboxOneEnable7thCore;
    bool isWsaHolographicRemotingEnabled;
    VRSettings vrSettings;
    bool protectGraphicsMemory;
    bool enableFrameTimingStats;
    bool useHDRDisplay;
    // Holds the single entry 0 after Reset. Its length is not checked after loading, so a reader
    // must allow for an empty list.
    dynamic_array<int32_t> m_ColorGamuts;
    // Between 30 and 1000 after CheckConsistency. The 0 from Reset is outside that range and turns
    // into 30.
    int32_t targetPixelDensity;
    int32_t resolutionScalingMode;
    int32_t androidSupportedAspectRatio;
    float androidMaxAspectRatio;
    core::string cloudProjectId;
    int32_t framebufferDepthMemorylessMode;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled;
    bool enableNativePlatformBackendsForNewInputSystem;
    bool disableOldInputManagerSupport;
    bool legacyClampBlendShapeWeights;
};

// The player settings of manager slot 0, once loading has finished.
PlayerSettings& GetPlayerSettings();
// Null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsIfLoaded();
// GetActiveColorSpace (Runtime/Math/ColorUtility.h) answers -1 while the
// player settings are not loaded and their colour space otherwise.

void RegisterPlayerSettingsType();

// The splash block's background colour before version 13 defaulted to this.
inline const ColorRGBAf kOldSplashScreenBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
inline const ColorRGBAf kDefaultSplashScreenBackgroundColor(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);

// Called directly from PlayerSettings::Transfer, so it sets no version of its own. The version
// test below relies on the one that the settings have announced before the call.
template<class TransferFunction>
void PlayerSplashSettings::Transfer(TransferFunction& transfer)
{
    // Must come before the test, which looks at the value just read. With version 12 data, a
    // colour of 34, 44, 54 over 255 becomes 35, 31, 32 over 255, while any other colour is taken
    // as a deliberate choice and kept.
    transfer.Transfer(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    // Older data stored another default colour; the binary reader only reads
    // the current version and answers false here.
    if (transfer.IsReading() && transfer.IsVersionAtMost(12) &&
        m_SplashScreenBackgroundColor == kOldSplashScreenBackgroundColor)
        m_SplashScreenBackgroundColor = kDefaultSplashScreenBackgroundColor;
    transfer.Transfer(m_ShowVezozSplashScreen, "m_ShowVezozSplashScreen");
    transfer.Transfer(m_ShowVezozSplashLogo, "m_ShowVezozSplashLogo");
    // Pads after the two bools so that the opacity starts on a boundary.
    transfer.Align();
    // Transferred without a limit, so a negative value survives storing and reading; only the
    // getter hides it.
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    // Each logo pads itself through its own Transfer; the Align after the list brings the texture
    // references to a boundary whatever the list holds.
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
    transfer.Transfer(m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
    transfer.Transfer(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
}

// Reading and writing go through the same sequence, so a field that is moved, added or dropped
// changes the layout for both. Groups of bools are packed as single bytes up to the next Align,
// which makes the place of each Align as important as the order of the fields.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Has to come before the splash block, whose handling of old data asks for the stored version.
    transfer.SetVersion(kVersion);

    transfer.Transfer(productGUID, "productGUID");
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Transfer(AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured");
    transfer.Transfer(AndroidEnableSustainedPerformanceMode, "AndroidEnableSustainedPerformanceMode");
    // Closes a run of three bools before the integer that follows.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    // Runs the block's own Transfer instead of handing the block to the visitor under a name, so
    // its fields appear as direct fields of the player settings. Passing it by name would add a
    // level that stored data does not have.
    m_SplashScreen.Transfer(transfer);
    transfer.Transfer(m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    // Data that still uses the name "singlePassStereoRendering" arrives here through the rename
    // registered in PlayerSettings.cpp.
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    // Read from the padding byte after m_MTRendering (or by name from a
    // stored description that has it); never described or written.
    if (transfer.IsReading())
        transfer.Transfer(mobileMTRenderingBaked, "mobileMTRenderingBaked");
    // Makes reading and writing meet again: the writer has put out one byte and the reader has
    // taken two, and both continue at the same boundary. The extra read works only directly before
    // this call.
    transfer.Align();
    // Its stored length may differ from six; CheckConsistency corrects that afterwards.
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    // Starts a run of twelve bools without padding in between. One more or one less moves the
    // others in the run, so a new flag cannot simply be slipped in.
    transfer.Transfer(iosUseCustomAppBackgroundBehavior, "iosUseCustomAppBackgroundBehavior");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(preserveFramebufferAlpha, "preserveFramebufferAlpha");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Transfer(androidStartInFullscreen, "androidStartInFullscreen");
    transfer.Transfer(androidRenderOutsideSafeArea, "androidRenderOutsideSafeArea");
    transfer.Align();
    transfer.Transfer(androidBlitType, "androidBlitType");
    transfer.Align();
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(macRetinaSupport, "macRetinaSupport");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // Data stored under "Override IPod Music" also reaches this field, through the registered
    // rename.
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    // The stored names of this flag and the next contain spaces and differ from the member names.
    // Changing the text would break reading by name unless a rename is registered.
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Align();
    transfer.Transfer(deferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(hideHomeButton, "hideHomeButton");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    // The seventh and last bool of its run; the stored name differs from the member name.
    transfer.Transfer(m_UnusedByte, "reservedByte");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(fullscreenMode, "fullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    // This flag and the next three each have an Align of their own, so they take four aligned
    // units instead of sharing one. Joining them into one run would shift everything behind them.
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(metalFramebufferOnly, "metalFramebufferOnly");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(xboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    // Padded separately from the flag before it, so the two do not share an aligned unit.
    transfer.Transfer(xboxOneEnableTypeOptimization, "xboxOneEnableTypeOptimization");
    transfer.Align();
    transfer.Transfer(xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold");
    transfer.Transfer(switchQueueCommandMemory, "switchQueueCommandMemory");
    transfer.Transfer(switchQueueControlMemory, "switchQueueControlMemory");
    transfer.Transfer(switchQueueComputeMemory, "switchQueueComputeMemory");
    transfer.Transfer(switchNVNShaderPoolsGranularity, "switchNVNShaderPoolsGranularity");
    transfer.Transfer(switchNVNDefaultPoolsGranularity, "switchNVNDefaultPoolsGranularity");
    transfer.Transfer(switchNVNOtherPoolsGranularity, "switchNVNOtherPoolsGranularity");
    transfer.Align();
    transfer.Transfer(vulkanEnableSetSRGBWrite, "vulkanEnableSetSRGBWrite");
    transfer.Align();
    // No Align follows here because the block ends with one of its own.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Align();
    transfer.Transfer(metroInputSource, "metroInputSource");
    transfer.Transfer(wsaTransparentSwapchain, "wsaTransparentSwapchain");
    // Separates this flag from the three behind it, which form a run of their own.
    transfer.Align();
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    transfer.Transfer(isWsaHolographicRemotingEnabled, "isWsaHolographicRemotingEnabled");
    transfer.Align();
    // Handed over under a name, unlike the splash block, so it forms a nested entry with its own
    // fields.
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Transfer(enableFrameTimingStats, "enableFrameTimingStats");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    // Replaces the single default entry with the stored list.
    transfer.Transfer(m_ColorGamuts, "m_ColorGamuts");
    transfer.Align();
    // Read as stored; the limits of 30 and 1000 are applied later, in CheckConsistency.
    transfer.Transfer(targetPixelDensity, "targetPixelDensity");
    transfer.Transfer(resolutionScalingMode, "resolutionScalingMode");
    transfer.Transfer(androidSupportedAspectRatio, "androidSupportedAspectRatio");
    transfer.Transfer(androidMaxAspectRatio, "androidMaxAspectRatio");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(framebufferDepthMemorylessMode, "framebufferDepthMemorylessMode");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    // The record ends with four bools and no Align, so it stops directly after the last one. A
    // field added behind them that needs a boundary has to be preceded by an Align.
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    transfer.Transfer(disableOldInputManagerSupport, "disableOldInputManagerSupport");
    transfer.Transfer(legacyClampBlendShapeWeights, "legacyClampBlendShapeWeights");
}
