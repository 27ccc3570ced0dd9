/*
 * Gives two ICharacterView methods their null defaults; the header only forward-declares the types
 * they refer to.
 */
#include "game/model/staff/StaffViews.h"

#include "game/model/staff/Character.h"
#include "managed/engine/Physics2D/Collider2D.h"

namespace Game
{
    mrt::Ref<CharacterViewState> ICharacterView::GetSavedViewState() { return nullptr; }
    mrt::Ref<VezozEngine::Collider2D> ICharacterView::GetFigureCollider() { return nullptr; }
}
