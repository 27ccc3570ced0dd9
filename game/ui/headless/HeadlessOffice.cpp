#include "game/ui/headless/HeadlessOffice.h"

#include "game/ui/headless/HeadlessSprites.h"

namespace Game
{
    void RegisterHeadlessOfficeClasses(mrt::Assembly& a) { RegisterHeadlessSpriteClasses(a); }
}
