/*
 * Holds the list of quality levels, loads it from current or older data, and pushes the chosen
 * level into the engine. Loading runs Transfer and then AwakeAfterLoad, which makes sure a level
 * exists, lets a stored preference override the index, clamps it and calls ApplySettings. Code
 * that reads a level relies on two rules: the list is not empty and the index lies inside it.
 * EnsureOneLevel and ClampCurrentIndex restore them, in that order, while FindCurrent copes with a
 * manager for which they do not hold yet.
 */
#include "Runtime/Graphics/QualitySettings.h"

#include <algorithm>
#include <atomic>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(QualitySettings, &GlobalGameManager::s_TypeRecord, "QualitySettings", "", 47, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

namespace
{
    // Indexed by the level enum, so the order must follow it.
    const char* const kLevelNames[QualitySettings::kDefaultLevelCount] = {"Very Low", "Low", "Medium",
                                                                          "High", "Very High", "Ultra"};
    // The names older data stored its six levels under, in level order.
    const char* const kOldLevelFieldNames[QualitySettings::kDefaultLevelCount] = {"Fastest", "Fast", "Simple",
                                                                                  "Good", "Beautiful", "Fantastic"};

    // Stored with release and loaded with acquire: a thread that sees the function also sees
    // whatever was written before it was installed.
    std::atomic<IntPreferenceQuery> s_PreferenceQuery{nullptr};

    int32_t ClampInt(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

    // 1, 2 or 4: below 1 is 1, 3 is 2, above 4 is 4.
    int32_t ClampToOneTwoFour(int32_t value)
    {
        if (value < 1)
            return 1;
        if (value == 3)
            return 2;
        return value > 4 ? 4 : value;
    }

    // Rounds down to 0, 2, 4 or 8 samples: 1 becomes 0, 3 becomes 2, 6 becomes 4 and 16 becomes 8.
    int32_t ClampAntiAliasing(int32_t samples)
    {
        if (samples >= 8)
            return 8;
        if (samples >= 4)
            return 4;
        if (samples >= 2)
            return 2;
        return 0;
    }
}

// These values match the first row of the table in MakeDefaultLevel. Fields that have no column
// there, such as the shadow splits and the streaming values, keep what is set here in all six
// default levels, so a change here reaches each of them.
QualitySetting::QualitySetting()
    : name(kLevelNames[QualitySettings::kVeryLow]),
      pixelLightCount(0),
      shadows(0),
      shadowResolution(0),
      shadowProjection(1),
      shadowCascades(1),
      shadowDistance(15.0f),
      shadowNearPlaneOffset(3.0f),
      shadowCascade2Split(1.0f / 3.0f),
      shadowCascade4Split(1.0f / 15.0f, 0.2f, 7.0f / 15.0f),
      shadowmaskMode(0),
      blendWeights(1),
      textureQuality(1),
      anisotropicTextures(0),
      antiAliasing(0),
      vSyncCount(0),
      softParticles(false),
      softVegetation(false),
      realtimeReflectionProbes(false),
      billboardsFaceCameraPosition(false),
      lodBias(0.3f),
      maximumLODLevel(0),
      particleRaycastBudget(4),
      streamingMipmapsActive(false),
      streamingMipmapsAddAllCameras(true),
      streamingMipmapsMemoryBudget(512.0f),
      streamingMipmapsRenderersPerFrame(512),
      streamingMipmapsMaxLevelReduction(2),
      streamingMipmapsMaxFileIORequests(1024),
      asyncUploadTimeSlice(2),
      asyncUploadBufferSize(16),
      asyncUploadPersistentBuffer(true),
      resolutionScalingFixedDPIFactor(1.0f)
{
}

// Works in place and gives the same result when run again, so CheckConsistency may call it after
// any edit.
void QualitySetting::Clamp()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = ClampInt(shadows, 0, 2);
    shadowResolution = ClampInt(shadowResolution, 0, 3);
    shadowProjection = ClampInt(shadowProjection, 0, 1);
    shadowCascades = ClampToOneTwoFour(shadowCascades);
    if (shadowDistance < 0.0f)
        shadowDistance = 0.0f;
    if (shadowNearPlaneOffset < 0.0f)
        shadowNearPlaneOffset = 0.0f;
    blendWeights = ClampToOneTwoFour(blendWeights);
    textureQuality = ClampInt(textureQuality, 0, 10);
    anisotropicTextures = ClampInt(anisotropicTextures, 0, 2);
    antiAliasing = ClampAntiAliasing(antiAliasing);
    vSyncCount = ClampInt(vSyncCount, 0, 4);
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // up as 0.01.
    if (!(lodBias > 0.01f))
        lodBias = 0.01f;
    maximumLODLevel = ClampInt(maximumLODLevel, 0, 7);
    streamingMipmapsRenderersPerFrame = std::max(streamingMipmapsRenderersPerFrame, 1);
    streamingMipmapsMaxLevelReduction = ClampInt(streamingMipmapsMaxLevelReduction, 1, 7);
    streamingMipmapsMaxFileIORequests = std::max(streamingMipmapsMaxFileIORequests, 1);
}

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // Comes before the version test further down. The order of the fields below is the stored
    // order, so moving one changes the format.
    transfer.SetVersion(2);
    TRANSFER(name);
    TRANSFER(pixelLightCount);
    TRANSFER(shadows);
    TRANSFER(shadowResolution);
    TRANSFER(shadowProjection);
    TRANSFER(shadowCascades);
    TRANSFER(shadowDistance);
    TRANSFER(shadowNearPlaneOffset);
    TRANSFER(shadowCascade2Split);
    TRANSFER(shadowCascade4Split);
    TRANSFER(shadowmaskMode);
    TRANSFER(blendWeights);
    TRANSFER(textureQuality);
    TRANSFER(anisotropicTextures);
    TRANSFER(antiAliasing);
    TRANSFER(softParticles);
    TRANSFER_WITH_FLAGS(softVegetation, kFieldMetaRecorded);
    TRANSFER(realtimeReflectionProbes);
    TRANSFER(billboardsFaceCameraPosition);
    // The four bools before this take a byte apiece; aligning here lets the integer that follows
    // start on a boundary. Readers and writers share this code, so the padding must stay at the
    // same places.
    transfer.Align();
    if (transfer.IsVersionAtMost(1))
    {
        // Starts as false, so data without the old field gives a count of 0; a stored true gives
        // 1.
        bool syncToVBL = false;
        transfer.Transfer(syncToVBL, "syncToVBL");
        vSyncCount = syncToVBL ? 1 : 0;
    }
    else
        TRANSFER(vSyncCount);
    TRANSFER(lodBias);
    TRANSFER(maximumLODLevel);
    TRANSFER(streamingMipmapsActive);
    TRANSFER(streamingMipmapsAddAllCameras);
    transfer.Align();
    TRANSFER(streamingMipmapsMemoryBudget);
    TRANSFER(streamingMipmapsRenderersPerFrame);
    TRANSFER(streamingMipmapsMaxLevelReduction);
    TRANSFER(streamingMipmapsMaxFileIORequests);
    TRANSFER(particleRaycastBudget);
    TRANSFER(asyncUploadTimeSlice);
    TRANSFER(asyncUploadBufferSize);
    TRANSFER(asyncUploadPersistentBuffer);
    transfer.Align();
    TRANSFER(resolutionScalingFixedDPIFactor);
    transfer.Align();
}

// The list starts empty with index 0, so FindCurrent returns null until loading, Reset or
// CheckConsistency has filled it.
QualitySettings::QualitySettings(MemLabelId label)
    : GlobalGameManager(label), m_QualitySettings(label), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

// Starts from a constructed record and overwrites the fields that differ between levels. An index
// outside 0 to 5 returns that record unchanged, which is the "Very Low" level.
QualitySetting QualitySettings::MakeDefaultLevel(int index)
{
    struct LevelValues
    {
        int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
        float shadowDistance;
        int32_t shadowmaskMode, blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
        bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
        float lodBias;
        int32_t particleRaycastBudget;
    };
    // Rows are filled by position, in the order the fields of LevelValues are declared, so a new
    // field needs a value at the same place in each row. Row 3, "High", reads as 2 pixel lights,
    // shadows 2, shadow resolution 1, 2 cascades and a shadow distance of 40.
    static const LevelValues kLevels[kDefaultLevelCount] = {
        {0, 0, 0, 1, 15.0f, 0, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
        {0, 0, 0, 1, 20.0f, 0, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
        {1, 1, 0, 1, 20.0f, 0, 2, 0, 1, 0, 1, false, false, false, false, 0.7f, 64},
        {2, 2, 1, 2, 40.0f, 1, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
        {3, 2, 2, 2, 70.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
        {4, 2, 2, 4, 150.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
    };
    QualitySetting level;
    if (index < 0 || index >= kDefaultLevelCount)
        return level;
    const LevelValues& v = kLevels[index];
    level.name = kLevelNames[index];
    level.pixelLightCount = v.pixelLightCount;
    level.shadows = v.shadows;
    level.shadowResolution = v.shadowResolution;
    level.shadowCascades = v.shadowCascades;
    level.shadowDistance = v.shadowDistance;
    level.shadowmaskMode = v.shadowmaskMode;
    level.blendWeights = v.blendWeights;
    level.textureQuality = v.textureQuality;
    level.anisotropicTextures = v.anisotropicTextures;
    level.antiAliasing = v.antiAliasing;
    level.vSyncCount = v.vSyncCount;
    level.softParticles = v.softParticles;
    level.softVegetation = v.softVegetation;
    level.realtimeReflectionProbes = v.realtimeReflectionProbes;
    level.billboardsFaceCameraPosition = v.billboardsFaceCameraPosition;
    level.lodBias = v.lodBias;
    level.particleRaycastBudget = v.particleRaycastBudget;
    return level;
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    TRANSFER(m_CurrentQuality);
    // The conversions build on each other: data of version 2 passes through all three version
    // tests, version 4 through the last one alone.
    if (transfer.IsVersionAtMost(3))
    {
        // The six levels were fields of their own, read over the defaults.
        dynamic_array<QualitySetting> levels(kMemTempAlloc);
        for (int i = 0; i < kDefaultLevelCount; ++i)
            levels.push_back(MakeDefaultLevel(i));
        // The old field name at position i fills level i, so both name tables have to keep the
        // same order.
        for (int i = 0; i < kDefaultLevelCount; ++i)
            transfer.Transfer(levels[(size_t)i], kOldLevelFieldNames[i]);
        // Runs after the fields are read, since it replaces the projection of 1 that the default
        // levels start with.
        if (transfer.IsVersionAtMost(2))
            for (QualitySetting& level : levels)
                level.shadowProjection = 0;
        // Copied out because the local list uses the temporary allocator and ends with this block.
        m_QualitySettings.assign(levels.begin(), levels.end());
    }
    else
        TRANSFER(m_QualitySettings);
    if (transfer.IsVersionAtMost(4))
    {
        // For version 4 and older this index replaces the m_CurrentQuality read above; when the
        // field is absent the result is level 2, "Medium".
        int32_t defaultMobileQuality = 2;
        transfer.Transfer(defaultMobileQuality, "m_DefaultMobileQuality");
        m_CurrentQuality = defaultMobileQuality;
        // Names are given by position, which fits just a list of six; a list of another length
        // keeps its stored names.
        if (m_QualitySettings.size() == kDefaultLevelCount)
            for (int i = 0; i < kDefaultLevelCount; ++i)
                m_QualitySettings[(size_t)i].name = kLevelNames[i];
    }
    TRANSFER(m_StrippedMaximumLODLevel);
}

void QualitySettings::EnsureOneLevel()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevel(kHigh));
}

void QualitySettings::ClampCurrentIndex()
{
    // Needs a non-empty list, since an empty one makes the upper limit -1; the callers see to that
    // first. With three levels an index of 5 becomes 2.
    m_CurrentQuality = ClampInt(m_CurrentQuality, 0, (int32_t)m_QualitySettings.size() - 1);
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Has to come before the index is clamped, which needs at least one level to clamp to.
    EnsureOneLevel();
    for (QualitySetting& level : m_QualitySettings)
        level.Clamp();
    ClampCurrentIndex();
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings.clear();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(MakeDefaultLevel(i));
    m_CurrentQuality = kUltra;
}

void QualitySettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The load path does not run the consistency pass: a stored empty list
    // would leave the current level pointing at nothing.
    EnsureOneLevel();
    int32_t level = m_CurrentQuality;
    // Without a reader, or when the reader returns false, the loaded index stays in force.
    if (IntPreferenceQuery query = s_PreferenceQuery.load(std::memory_order_acquire))
    {
        int32_t stored = 0;
        if (query("VezozGraphicsQuality", &stored))
            level = stored;
    }
    m_CurrentQuality = level;
    // The preference can hold any integer, so it is clamped like a stored index: 9 with six levels
    // selects 5, "Ultra" in the default list.
    ClampCurrentIndex();
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    IQualitySettingsTargets* targets = GetQualitySettingsTargets();
    // Without targets or levels nothing is pushed; the settings themselves stay as they are.
    if (targets == nullptr || m_QualitySettings.empty())
        return;
    // SetCurrentIndexValue stores its argument unchecked and GetCurrent indexes without a test, so
    // the index is brought into range between the two.
    ClampCurrentIndex();
    const QualitySetting& level = GetCurrent();
    targets->SetAnisotropicMode(level.anisotropicTextures, false);
    targets->SetMasterTextureLimit(level.textureQuality, true);
    if (targets->HasLODGroupManager())
    {
        targets->SetLODBias(level.lodBias);
        // The larger of the two wins: a level asking for 0 while the stripped value is 2 sets 2.
        targets->SetMaximumLODLevel(std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel));
    }
    targets->SetStreamingActive(level.streamingMipmapsActive);
    targets->SetStreamingMemoryBudget(level.streamingMipmapsMemoryBudget);
    if (level.streamingMipmapsRenderersPerFrame != targets->GetStreamingRenderersPerFrame())
        targets->SetStreamingRenderersPerFrame(level.streamingMipmapsRenderersPerFrame);
}

const QualitySetting* QualitySettings::FindCurrent() const
{
    // With an empty list even index 0 fails the second test, so no element is touched.
    if (m_CurrentQuality < 0 || (size_t)m_CurrentQuality >= m_QualitySettings.size())
        return nullptr;
    return &m_QualitySettings[(size_t)m_CurrentQuality];
}

// Can be called before the manager exists; a missing manager or level reads as a distance of 0.
float QualitySettings::GetShadowDistance()
{
    const QualitySettings* settings = GetQualitySettingsOrNull();
    const QualitySetting* level = settings != nullptr ? settings->FindCurrent() : nullptr;
    return level != nullptr ? level->shadowDistance : 0.0f;
}

void QualitySettings::SetShadowDistance(float distance)
{
    QualitySettings* settings = GetQualitySettingsOrNull();
    QualitySetting* level = settings != nullptr ? settings->FindCurrent() : nullptr;
    // Writes into the current level's own record, so the other levels keep their distances.
    // ApplySettings does not push this value, so no call to it is needed.
    if (level != nullptr)
        level->shadowDistance = distance < 0.0f ? 0.0f : distance;
}

int32_t QualitySettings::GetVSyncCount() const
{
    const QualitySetting* level = FindCurrent();
    return level != nullptr ? level->vSyncCount : 0;
}

void QualitySettings::SetVSyncCount(int32_t count)
{
    QualitySetting* current = FindCurrent();
    if (current == nullptr)
    {
        // Nothing to store into until the list is complete.
        CheckConsistency();
        // Cannot be null now: the check has added a level if there was none and moved the index
        // into the list.
        current = FindCurrent();
    }
    // Compares the count as given, before clamping. Asking for 9 while 4 is stored therefore goes
    // on, is clamped back to 4 and still reapplies the resolution.
    if (current->vSyncCount == count)
        return;
    current->vSyncCount = count;
    // Brings the count into 0 to 4 before the screen is asked to reapply, so an out-of-range value
    // is gone by then.
    CheckConsistency();
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ReapplyResolution();
}

QualitySettings& GetQualitySettings()
{
    return *GetQualitySettingsOrNull();
}

QualitySettings* GetQualitySettingsOrNull()
{
    // The cast keeps null as null, which the callers above test for.
    return static_cast<QualitySettings*>(GetManagerFromSlotOrNull(kQualitySettingsSlot));
}

void SetQualityPreferenceQuery(IntPreferenceQuery query)
{
    s_PreferenceQuery.store(query, std::memory_order_release);
}

void RegisterQualitySettingsType()
{
    RegisterTypeWithModule(QualitySettings::s_TypeRecord, "Core", ProduceHelper<QualitySettings>);
}
