/*
 * Registers the tutorial record and the two store interfaces for reflection, the interfaces marked
 * as abstract.
 */
#include "game/model/data/SaveStore.h"

namespace Game
{
    void RegisterSaveStoreClasses(mrt::Assembly& a)
    {
        a.Register<TutorialRecord>("Game", "TutorialRecord");
        a.Register<ITutorialModeStore>("Game", "ITutorialModeStore").Abstract();
        a.Register<ISaveStore>("Game", "ISaveStore").Abstract();
    }
}
