/*
 * Registers the abstract figure base by name, marked abstract through the builder.
 */
#include "game/foundation/ui/CharacterViewBase.h"

namespace Game
{
    void RegisterCharacterViewBaseClasses(mrt::Assembly& a) { a.Register<CharacterViewBase>("Game", "CharacterViewBase").Abstract(); }
}
