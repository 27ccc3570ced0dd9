/*
 * Forwards quality settings to the texture code and hands the streaming settings back the other
 * way. Installing registers one static target object, whose calls go to the Texture globals or the
 * streaming manager, and a function that the manager calls when it needs the current level's
 * values. Removing undoes both registrations.
 */
#include "Runtime/Graphics/TextureQualityTargets.h"

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureStreamingManager.h"

namespace
{
class TextureQualityTargets : public IQualitySettingsTargets
{
public:
    void SetAnisotropicMode(int32_t mode, bool forced) override { Texture::SetAnisotropicMode(mode, forced); }
    void SetMasterTextureLimit(int32_t limit, bool reupload) override { Texture::SetMasterTextureLimit(limit, reupload); }
    void SetStreamingActive(bool active) override { GetTextureStreamingManager().SetActive(active); }
    void SetStreamingMemoryBudget(float megabytes) override { GetTextureStreamingManager().SetMemoryBudget(megabytes); }
    int32_t GetStreamingRenderersPerFrame() override { return GetTextureStreamingManager().GetRenderersPerFrame(); }
    void SetStreamingRenderersPerFrame(int32_t count) override { GetTextureStreamingManager().SetRenderersPerFrame(count); }
};

// The streaming reads the current level's other three settings each frame.
TextureStreamingSettings CurrentStreamingSettings()
{
    TextureStreamingSettings settings;
    // Without quality settings, or with an empty level list, the defaults of
    // TextureStreamingSettings are returned, as GetCurrent needs a level to refer to.
    if (QualitySettings* quality = GetQualitySettingsOrNull())
        if (!quality->GetQualitySettingsList().empty())
        {
            const QualitySetting& level = quality->GetCurrent();
            settings.addAllCameras = level.streamingMipmapsAddAllCameras;
            settings.maxLevelReduction = level.streamingMipmapsMaxLevelReduction;
            settings.maxFileIORequests = level.streamingMipmapsMaxFileIORequests;
        }
    return settings;
}

TextureQualityTargets s_Targets;
}

void InstallTextureQualityTargets()
{
    SetQualitySettingsTargets(&s_Targets);
    SetTextureStreamingSettingsSource(&CurrentStreamingSettings);
}

// The target slot is cleared just when it still holds this object, so a target installed later by
// other code stays in place.
void RemoveTextureQualityTargets()
{
    SetTextureStreamingSettingsSource(nullptr);
    if (GetQualitySettingsTargets() == &s_Targets)
        SetQualitySettingsTargets(nullptr);
}
