/*
 * Registers the director's four service interfaces for reflection, each as abstract because it has
 * methods left to an implementing class.
 */
#include "game/flow/DirectorSeams.h"

namespace Game
{
    void RegisterDirectorSeamClasses(mrt::Assembly& a)
    {
        a.Register<IGameUiController>("Game", "IGameUiController").Abstract();
        a.Register<IPlayerOptions>("Game", "IPlayerOptions").Abstract();
        a.Register<IAchievementManager>("Game", "IAchievementManager").Abstract();
        a.Register<IClipboard>("Game", "IClipboard").Abstract();
    }
}
