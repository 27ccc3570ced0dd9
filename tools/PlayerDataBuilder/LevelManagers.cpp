#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture2D.h"

namespace PlayerDataBuild
{
    void PlanLevelManagers(Build& build)
    {
        RenderSettings* render = build.Make<RenderSettings>();
        // The player finds the built-in spot cookie itself when none is stored.
        render->m_SpotCookie = PPtr<Texture2D>();
        build.sceneObjects.push_back(render);

        LightmapSettings* lightmaps = build.Make<LightmapSettings>();
        // No realtime GI work is ever asked for.
        lightmaps->GetGISettings().m_EnableRealtimeLightmaps = false;
        build.sceneObjects.push_back(lightmaps);
    }
}
