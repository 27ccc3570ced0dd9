/*
 * Registers the sprite, widget and view registry classes of the headless office with the given
 * assembly in one call.
 */
#include "game/ui/headless/HeadlessOffice.h"

#include "game/ui/headless/HeadlessSprites.h"
#include "game/ui/headless/HeadlessViewRegistry.h"
#include "game/ui/headless/HeadlessWidgets.h"

namespace Game
{
    void RegisterHeadlessOfficeClasses(mrt::Assembly& a)
    {
        RegisterHeadlessSpriteClasses(a);
        RegisterHeadlessWidgetClasses(a);
        RegisterHeadlessViewRegistryClasses(a);
    }
}
