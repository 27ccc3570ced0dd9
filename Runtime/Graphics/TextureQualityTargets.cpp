#include "Runtime/Graphics/TextureQualityTargets.h"

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Texture.h"

namespace
{
class TextureQualityTargets : public IQualitySettingsTargets
{
public:
    void SetAnisotropicMode(int32_t mode, bool forced) override { Texture::SetAnisotropicMode(mode, forced); }
    void SetMasterTextureLimit(int32_t limit, bool reupload) override { Texture::SetMasterTextureLimit(limit, reupload); }
};

TextureQualityTargets s_Targets;
}

void InstallTextureQualityTargets()
{
    SetQualitySettingsTargets(&s_Targets);
}

void RemoveTextureQualityTargets()
{
    if (GetQualitySettingsTargets() == &s_Targets)
        SetQualitySettingsTargets(nullptr);
}
