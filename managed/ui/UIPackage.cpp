/*
 * Registers the event system classes and then the tween classes with the given assembly.
 */
#include "managed/ui/UIPackage.h"

#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Utility/Tweens.h"

namespace VezozEngine::UI
{
    void RegisterUIPackageClasses(mrt::Assembly& ui)
    {
        RegisterEventSystemClasses(ui);
        RegisterTweenClasses(ui);
    }
}
