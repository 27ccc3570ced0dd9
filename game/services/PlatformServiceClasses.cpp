#include "game/services/PlatformServiceClasses.h"

#include "game/services/save/CloudSaveAdapter.h"
#include "game/services/social/AchievementManager.h"
#include "game/services/social/SocialService.h"

namespace Game
{
    void RegisterPlatformServiceClasses(mrt::Assembly& assembly)
    {
        RegisterCloudSaveClasses(assembly);
        RegisterSocialServiceClasses(assembly);
        RegisterAchievementManagerClasses(assembly);
    }
}
