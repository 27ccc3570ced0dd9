#include "game/model/staff/StaffViews.h"

#include "game/model/staff/Character.h"

namespace Game
{
    mrt::Ref<CharacterViewState> ICharacterView::GetSavedViewState() { return nullptr; }
}
