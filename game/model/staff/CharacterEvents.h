#pragma once

// What a staff member's view reports, handed to the member itself: clip
// ends of its figures, landed points and applied skill gains.

#include "game/services/OfficeViews.h"

namespace Game
{
    class CharacterEvents final : public ICharacterViewEvents
    {
        MRT_CLASS(CharacterEvents, ICharacterViewEvents)
    public:
        void ChooseNextActivity(Character* character) override;
        void OnActivityEnded(Character* character, const mrt::Ref<mrt::String>& activityKey) override;
        void RemovePendingPoint(Character* character, int32_t id) override;
        void ApplySkillGain(Character* character, SkillGain* gain) override;
    };
}
