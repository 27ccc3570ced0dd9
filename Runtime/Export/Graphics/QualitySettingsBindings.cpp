#include "Runtime/Export/Graphics/QualitySettingsBindings.h"

#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/ColorUtility.h"

int32_t QualitySettingsBindings::get_vSyncCount()
{
    const QualitySettings* settings = GetQualitySettingsOrNull();
    return settings != nullptr ? settings->GetVSyncCount() : 0;
}

void QualitySettingsBindings::set_vSyncCount(int32_t value)
{
    if (QualitySettings* settings = GetQualitySettingsOrNull())
        settings->SetVSyncCount(value);
}

int32_t QualitySettingsBindings::get_activeColorSpace()
{
    return GetActiveColorSpace();
}
