/*
 * Registers the office classes by calling their registration functions in turn; a new one takes
 * effect only once its call is added here.
 */
#include "game/foundation/office/FoundationOffice.h"

#include "game/foundation/office/AssetRegistry.h"
#include "game/foundation/office/SpriteAnimationAsset.h"
#include "game/foundation/office/SpriteDefinition.h"
#include "game/foundation/ui/CharacterViewBase.h"

namespace Game
{
    void RegisterFoundationOfficeClasses(mrt::Assembly& a)
    {
        RegisterSpriteAnimationAssetClasses(a);
        RegisterAssetRegistryClasses(a);
        RegisterCharacterViewBaseClasses(a);
        RegisterSpriteDefinitionClasses(a);
    }
}
