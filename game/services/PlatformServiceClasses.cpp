#include "game/services/PlatformServiceClasses.h"

#include "game/services/save/CloudSaveAdapter.h"

namespace Game
{
    void RegisterPlatformServiceClasses(mrt::Assembly& assembly)
    {
        RegisterCloudSaveClasses(assembly);
    }
}
