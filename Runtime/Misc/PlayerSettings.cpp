/*
 * Gives the player settings object its defaults, brings loaded values into range and passes some
 * of them on to other engine services. Construction ends in Reset, so an object is complete before
 * anything is read into it. Once data has been read, CheckConsistency limits the values and
 * AwakeAfterLoad hands out the default cursor and the stack trace modes. The rest of the engine
 * finds the object through its manager slot. Type registration supplies the callbacks that add the
 * field renames, install the colour space query and apply the cursor when the settings are already
 * there.
 */
#include "Runtime/Misc/PlayerSettings.h"

// The shared float-vector transfer indexes Vector2f as (&x)[i]; inlined into
// the binary reader here the compiler takes the second float for a write past
// x. The two floats are adjacent members. (Clang has no such warning.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeConversions.h"

RUNTIME_TYPE_RECORD(PlayerSettings, &GlobalGameManager::s_TypeRecord, "PlayerSettings", "", 129, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSplashSettings::PlayerSplashSettings(PlayerSettings* owner)
    : m_SplashScreenLogos(kMemDynamicArray), m_Owner(owner)
{
    // The scalar members have no initialisers, so this call is what gives them defined values.
    Reset();
}

// Restores every stored field and leaves m_Owner alone. PlayerSettings::Reset calls it again, so
// it runs twice while a PlayerSettings is being constructed; it has to stay repeatable.
void PlayerSplashSettings::Reset()
{
    m_SplashScreenBackgroundColor = kDefaultSplashScreenBackgroundColor;
    m_ShowVezozSplashScreen = true;
    m_ShowVezozSplashLogo = true;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenAnimation = 1;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    // Both UV rectangles start as the full unit square.
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenLogos.clear();
    m_SplashScreenBackgroundLandscape = Texture2DReference();
    m_SplashScreenBackgroundPortrait = Texture2DReference();
    m_VirtualRealitySplashScreen = Texture2DReference();
}

// Limits the value on reading only: a stored -0.25 is returned as 0, a stored 1.5 comes back as
// 1.5, and the member itself is not changed.
float PlayerSplashSettings::GetOverlayOpacity() const
{
    return m_SplashScreenOverlayOpacity < 0.0f ? 0.0f : m_SplashScreenOverlayOpacity;
}

// The splash block receives this while the object is still under construction. That works because
// its constructor stores the pointer without using it.
PlayerSettings::PlayerSettings(MemLabelId label)
    : GlobalGameManager(label), m_SplashScreen(this), m_StackTraceTypes(kMemDynamicArray),
      preloadedAssets(kMemDynamicArray), m_ColorGamuts(kMemDynamicArray)
{
    Reset();
}

PlayerSettings::~PlayerSettings() = default;

// Holds the default for every field that Transfer handles. The scalar fields have no initialiser
// in the class, so a new one needs a line here or it starts with an indeterminate value.
void PlayerSettings::Reset()
{
    Super::Reset();
    productGUID = GUID();
    AndroidProfiler = false;
    AndroidFilterTouchesWhenObscured = false;
    AndroidEnableSustainedPerformanceMode = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    companyName.clear();
    productName.clear();
    defaultCursor = Texture2DReference();
    cursorHotspot = Vector2f(0.0f, 0.0f);
    m_SplashScreen.Reset();
    m_HolographicTrackingLossScreen = Texture2DReference();
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    mobileMTRenderingBaked = false;
    // One entry per stack trace slot, with 1 as the fill value; CheckConsistency uses the same
    // size and fill value.
    m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, 1);
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    displayResolutionDialog = 1;
    iosUseCustomAppBackgroundBehavior = false;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    preserveFramebufferAlpha = false;
    disableDepthAndStencilBuffers = false;
    androidStartInFullscreen = true;
    androidRenderOutsideSafeArea = false;
    androidBlitType = 0;
    defaultIsNativeResolution = true;
    macRetinaSupport = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    deferSystemGesturesMode = 0;
    hideHomeButton = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    m_UnusedByte = false;
    macAppStoreCategory = "public.app-category.games";
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = true;
    allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    fullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    metalFramebufferOnly = false;
    xboxOneResolution = 0;
    xboxOneSResolution = 0;
    xboxOneXResolution = 3;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    xboxOneEnableTypeOptimization = false;
    xboxOnePresentImmediateThreshold = 0;
    // In multiples of 1024 the three queue sizes are 1024, 16 and 256, and the three granularities
    // below are 32768, 16384 and 16384.
    switchQueueCommandMemory = 1048576;
    switchQueueControlMemory = 16384;
    switchQueueComputeMemory = 262144;
    switchNVNShaderPoolsGranularity = 33554432;
    switchNVNDefaultPoolsGranularity = 16777216;
    switchNVNOtherPoolsGranularity = 16777216;
    vulkanEnableSetSRGBWrite = false;
    m_SupportedAspectRatios = AspectRatios();
    bundleVersion = "1.0";
    preloadedAssets.clear();
    metroInputSource = 0;
    wsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = false;
    xboxOneEnable7thCore = true;
    isWsaHolographicRemotingEnabled = false;
    vrSettings = VRSettings();
    protectGraphicsMemory = false;
    enableFrameTimingStats = false;
    useHDRDisplay = false;
    // Cleared before the push so that a repeated Reset still ends with exactly one entry, 0.
    m_ColorGamuts.clear();
    m_ColorGamuts.push_back(0);
    // Zero lies below the lower limit in CheckConsistency, so an object with this default comes
    // out of that pass with 30.
    targetPixelDensity = 0;
    resolutionScalingMode = 0;
    androidSupportedAspectRatio = 1;
    androidMaxAspectRatio = 2.1f;
    cloudProjectId.clear();
    framebufferDepthMemorylessMode = 0;
    projectName.clear();
    organizationId.clear();
    cloudEnabled = false;
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
    legacyClampBlendShapeWeights = false;
}

// Corrects values in place instead of rejecting the data. The base class runs first, and each
// check below stands on its own.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Only 0 and 1 remain possible: -3 becomes 0 and 7 becomes 1. A negative value must not get
    // through, because -1 is the colour space answer for settings that are not loaded.
    if (m_ActiveColorSpace < 0)
        m_ActiveColorSpace = 0;
    else if (m_ActiveColorSpace > 1)
        m_ActiveColorSpace = 1;
    // Keeps the density within 30 to 1000, both included: 0 becomes 30 and 2400 becomes 1000.
    if (targetPixelDensity < 30)
        targetPixelDensity = 30;
    else if (targetPixelDensity > 1000)
        targetPixelDensity = 1000;
    // Stored data may carry an array of another length; it is brought back to six entries, with 1
    // for those that are added.
    if (m_StackTraceTypes.size() != (size_t)kStackTraceTypeCount)
        m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, 1);
    // The field is unsigned, so an upper limit is enough.
    if (xboxOnePresentImmediateThreshold > 100u)
        xboxOnePresentImmediateThreshold = 100u;
}

// Gives up quietly at each missing piece: no cursor service, no texture type, or a reference that
// does not resolve. In those cases the cursor in use stays as it was.
void PlayerSettings::ApplyDefaultCursor() const
{
    ICursor* cursor = GetICursor();
    if (cursor == nullptr)
        return;
    // No texture class in the build: the reference cannot name a texture.
    const RuntimeTypeRecord* textureType = GetTypeRegistry().FindTypeByName("Texture2D");
    // The type is looked up by name at run time because Texture2DReferenceType is only a tag and
    // has no type record to pass.
    if (textureType == nullptr)
        return;
    if (Object* texture = PPtrResolveChecked(defaultCursor.GetInstanceID(), textureType))
        cursor->SetDefaultCursor(*texture, cursorHotspot.x, cursorHotspot.y);
}

// Runs after the fields have been read. Only the cursor depends on the mode; the stack trace modes
// are applied for any value.
void PlayerSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (mode == 1 || mode == 2)
    {
        ICursor* cursor = GetICursor();
        // ApplyDefaultCursor checks only that the service exists, so the question whether a cursor
        // can be set is asked here.
        if (cursor != nullptr && cursor->CanSetCursor())
            ApplyDefaultCursor();
    }
    // The stored mode per log type; a mode forced for all types on the
    // command line stays in force over it.
    const size_t count = m_StackTraceTypes.size() < (size_t)kLogTypeCount ? m_StackTraceTypes.size() : (size_t)kLogTypeCount;
    // The bound is the smaller of the two sizes. Entries beyond the known log types are skipped,
    // and a log type without an entry keeps the mode it has.
    for (size_t i = 0; i < count; ++i)
        SetStackTraceLogTypeDefault((LogType)i, m_StackTraceTypes[i]);
}

bool PlayerSettings::GetAutorotateAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        // Passing defaultScreenOrientation straight in would end here while it has its default of
        // 4.
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

// For callers that run after loading: the cast makes no null or type check of its own. Code that
// may run earlier uses GetPlayerSettingsIfLoaded.
PlayerSettings& GetPlayerSettings()
{
    return *static_cast<PlayerSettings*>(GetManagerFromSlot(kPlayerSettingsSlot));
}

PlayerSettings* GetPlayerSettingsIfLoaded()
{
    Object* manager = GetManagerFromSlotOrNull(kPlayerSettingsSlot);
    // The null test has to come first, since Is is called through the pointer. An object of
    // another type in the slot counts as not loaded.
    return manager != nullptr && manager->Is<PlayerSettings>() ? static_cast<PlayerSettings*>(manager) : nullptr;
}

namespace
{
    // Leaves the output untouched when it returns false, so the caller must look at the result
    // before using the value.
    bool QueryActiveColorSpace(int* colorSpace)
    {
        const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
        if (settings == nullptr)
            return false;
        *colorSpace = settings->GetActiveColorSpaceSetting();
        return true;
    }

    void InitializePlayerSettingsClass()
    {
        // Older stored name first, then the newer one: a value stored as "Override IPod Music" is
        // read into muteOtherAudioSources. The renames must be registered before data that uses
        // the old names is read.
        static const char* const kRenames[][2] = {
            {"defaultWebScreenWidth", "defaultScreenWidthWeb"},
            {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
            {"iPhoneBundleVersion", "bundleVersion"},
            {"enableHWStatistics", "submitAnalytics"},
            {"preloadShaders", "keepLoadedShadersAlive"},
            {"Override IPod Music", "muteOtherAudioSources"},
            {"singlePassStereoRendering", "m_StereoRenderingPath"},
        };
        for (const auto& rename : kRenames)
            RegisterFieldRename("PlayerSettings", rename[0], rename[1]);
        // Lets the colour code ask for the setting through a function pointer, without knowing
        // this class.
        SetActiveColorSpaceQuery(&QueryActiveColorSpace);
    }

    // Withdraws the pointer so that the colour code no longer calls into this class after cleanup.
    void CleanupPlayerSettingsClass() { SetActiveColorSpaceQuery(nullptr); }

    // Covers settings that are already in their slot at this point. If they are loaded later,
    // AwakeAfterLoad applies the cursor instead.
    void PostInitializePlayerSettingsClass()
    {
        if (const PlayerSettings* settings = GetPlayerSettingsIfLoaded())
            settings->ApplyDefaultCursor();
    }
}

// The callbacks are passed in the order initialise, post-initialise, clean up. The first and last
// belong together, as one installs the colour space query and the other removes it.
void RegisterPlayerSettingsType()
{
    RegisterTypeWithModule(PlayerSettings::s_TypeRecord, "Core", ProduceHelper<PlayerSettings>,
                           &InitializePlayerSettingsClass, &PostInitializePlayerSettingsClass, &CleanupPlayerSettingsClass);
}
