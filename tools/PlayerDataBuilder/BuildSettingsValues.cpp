#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/Misc/BuildSettings.h"

namespace PlayerDataBuild
{
    // The first scene alone, the engine version of this build, OpenGL ES 3
    // before OpenGL ES 2 (the device the player picks on Linux). A release
    // build: the development flag is off.
    void SetBuildSettings(BuildSettings& settings)
    {
        dynamic_array<core::string> scenes(kMemTempAlloc);
        scenes.push_back(kFirstScenePath);
        settings.SetScenes(scenes);
        settings.m_Version = "6.4.24f1";
        settings.m_GraphicsAPIs.clear();
        settings.m_GraphicsAPIs.push_back(11);
        settings.m_GraphicsAPIs.push_back(8);
        settings.SetIsDebugBuild(false);
    }
}
