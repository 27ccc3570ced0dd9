#include "game/foundation/office/FoundationOffice.h"

#include "game/foundation/office/ActivityFigure.h"
#include "game/foundation/office/AssetRegistry.h"
#include "game/foundation/office/FigureFactory.h"
#include "game/foundation/office/SpriteAnimationAsset.h"
#include "game/foundation/ui/CharacterViewBase.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/staff/CharacterViewGroup.h"

namespace Game
{
    void RegisterFoundationOfficeClasses(mrt::Assembly& a)
    {
        RegisterSpriteAnimationAssetClasses(a);
        RegisterAssetRegistryClasses(a);
        RegisterCharacterViewBaseClasses(a);
        RegisterActivityFigureClasses(a);
        RegisterCharacterViewGroupClasses(a);
        RegisterFigureFactoryClasses(a);
        RegisterCharacterViewClasses(a);
    }
}
