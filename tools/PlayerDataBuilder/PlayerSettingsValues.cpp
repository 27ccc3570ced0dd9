#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/Misc/PlayerSettings.h"

namespace PlayerDataBuild
{
    // The office view and the panels are laid out wide, so the game runs in
    // landscape: automatic rotation (4) between the two landscape sides only.
    // The bundle version keeps its Reset value "1.0", the first release. The
    // engine splash is off: the game shows its own start screen. The screens
    // are laid out for a 16:9 screen of 1280 x 720.
    void SetPlayerSettings(PlayerSettings& settings)
    {
        settings.defaultScreenWidth = kGameScreenWidth;
        settings.defaultScreenHeight = kGameScreenHeight;
        settings.GetSplashScreenSettings().m_ShowVezozSplashScreen = false;
        settings.defaultScreenOrientation = 4;
        settings.allowedAutorotateToPortrait = false;
        settings.allowedAutorotateToPortraitUpsideDown = false;
        settings.allowedAutorotateToLandscapeRight = true;
        settings.allowedAutorotateToLandscapeLeft = true;
        settings.bundleVersion = "1.0";
    }
}
