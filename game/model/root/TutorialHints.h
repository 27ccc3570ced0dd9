#pragma once

// The tutorial's hints, as the model asks for them through the root.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/LocalText.h"

namespace Game
{
    class ITutorialHints : public mrt::Object
    {
        MRT_CLASS(ITutorialHints, mrt::Object)
    public:
        virtual void ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks) = 0;
        // Research points of a staff member landed on the display while a
        // game's development stage (not its bug fixing) runs. The hints
        // themselves need nothing of it.
        virtual void OnResearchPointsLanded() {}

        // The name of the studio menu that hints and messages point to.
        static constexpr const char16_t* kSharedTermKey = u"HintSharedTerm";
        static constexpr const char16_t* kSharedNote = u"tutorial hint";
        static mrt::Ref<mrt::String> GetSharedTerm();
        static LocalText SharedTermText() { return LocalText::Lookup(mrt::Str(kSharedTermKey), mrt::Str(kSharedNote)); }
    };
}
