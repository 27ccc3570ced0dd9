/*
 * Hands each view report on to the member it names, and drops a report whose member is null.
 */
#include "game/model/staff/CharacterEvents.h"

#include "game/model/staff/Character.h"

namespace Game
{
    void CharacterEvents::ChooseNextActivity(Character* character)
    {
        if (character)
            character->ChooseNextActivity();
    }

    void CharacterEvents::OnActivityEnded(Character* character, const mrt::Ref<mrt::String>& activityKey)
    {
        if (character)
            character->OnActivityEnded(activityKey);
    }

    void CharacterEvents::RemovePendingPoint(Character* character, int32_t id)
    {
        if (character)
            character->RemovePendingPoint(id);
    }

    void CharacterEvents::ApplySkillGain(Character* character, SkillGain* gain)
    {
        // The raw pointer is wrapped in a Ref because the member's method takes one; a null gain
        // is dropped.
        if (character && gain)
            character->ApplySkillGain(mrt::Ref<SkillGain>(gain));
    }
}
