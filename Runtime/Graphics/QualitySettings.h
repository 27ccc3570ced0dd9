#pragma once

// The project's graphics quality levels and the index of the level in force.
// A global game manager (slot 11), loaded from "globalgamemanagers". Most
// readers take the current level's values when they need them; a few values
// are pushed into texture, LOD and streaming globals when the level is
// applied, through the quality module slot (ModuleInterfaceSlots.h).
// Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// One quality level, a plain value record. A record made on its own carries
// the "Very Low" values.
struct QualitySetting
{
    QualitySetting();

    core::string name;
    int32_t pixelLightCount;
    int32_t shadows;
    int32_t shadowResolution;
    int32_t shadowProjection;
    int32_t shadowCascades;
    float shadowDistance;
    float shadowNearPlaneOffset;
    float shadowCascade2Split;
    Vector3f shadowCascade4Split;
    int32_t shadowmaskMode;
    int32_t blendWeights;
    int32_t textureQuality;
    int32_t anisotropicTextures;
    int32_t antiAliasing;
    int32_t vSyncCount;
    bool softParticles;
    bool softVegetation;
    bool realtimeReflectionProbes;
    bool billboardsFaceCameraPosition;
    float lodBias;
    int32_t maximumLODLevel;
    int32_t particleRaycastBudget;
    bool streamingMipmapsActive;
    bool streamingMipmapsAddAllCameras;
    float streamingMipmapsMemoryBudget;
    int32_t streamingMipmapsRenderersPerFrame;
    int32_t streamingMipmapsMaxLevelReduction;
    int32_t streamingMipmapsMaxFileIORequests;
    int32_t asyncUploadTimeSlice;
    int32_t asyncUploadBufferSize;
    bool asyncUploadPersistentBuffer;
    float resolutionScalingFixedDPIFactor;

    // Every field into the range its consumers accept.
    void Clamp();

    static const char* GetTypeString() { return "QualitySetting"; }
    // Version 2; version 1 stored the bool "syncToVBL" in place of vSyncCount.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kVeryLow = 0,
        kLow,
        kMedium,
        kHigh,
        kVeryHigh,
        kUltra,
        kDefaultLevelCount
    };

    explicit QualitySettings(MemLabelId label);

    // The preference "VezozGraphicsQuality" picks the level, then it is applied.
    void AwakeAfterLoad(int mode) override;
    // An empty list gains the default "High" level; every field and the
    // current index into range.
    void CheckConsistency() override;
    // The six default levels, "Ultra" current.
    void Reset() override;

    // Pushes the current level into the texture, LOD and streaming globals.
    void ApplySettings();

    // The current level; the list is never empty once loaded or checked.
    const QualitySetting& GetCurrent() const { return m_QualitySettings[(size_t)m_CurrentQuality]; }
    // The current level, or null while the index names none (a manager
    // neither loaded nor checked yet).
    const QualitySetting* FindCurrent() const;
    QualitySetting* FindCurrent() { return const_cast<QualitySetting*>(static_cast<const QualitySettings*>(this)->FindCurrent()); }
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    void SetCurrentIndexValue(int32_t index) { m_CurrentQuality = index; }
    dynamic_array<QualitySetting>& GetQualitySettingsList() { return m_QualitySettings; }
    const dynamic_array<QualitySetting>& GetQualitySettingsList() const { return m_QualitySettings; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

    static float GetShadowDistance();
    // A negative distance is stored as 0.
    static void SetShadowDistance(float distance);

    // 0 while there is no current level.
    int32_t GetVSyncCount() const;
    // An equal count changes nothing; else stores it, clamps and asks the
    // screen for its resolution again so the surface picks it up.
    void SetVSyncCount(int32_t count);

    // The default level of that index (0 "Very Low" .. 5 "Ultra").
    static QualitySetting MakeDefaultLevel(int index);

    // Version 5; older type-tree data is converted on read.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // An empty list would leave every reader without a level.
    void EnsureOneLevel();
    void ClampCurrentIndex();

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
};

// The manager of slot 11; GetQualitySettings expects it to be loaded.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsOrNull();

// The integer preference reader that AwakeAfterLoad asks; installed by the
// preference store. True with the value when the key holds an integer
// number; without a reader nothing is stored.
typedef bool (*IntPreferenceQuery)(const char* key, int32_t* value);
void SetQualityPreferenceQuery(IntPreferenceQuery query);

void RegisterQualitySettingsType();
