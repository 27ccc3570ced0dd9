#pragma once

// The autosave as the screens that end a step of the game ask for it (the
// creation's start, the release). The director's saving answers it.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class IGameSession;

    class IAutoSave : public mrt::Object
    {
        MRT_CLASS(IAutoSave, mrt::Object)
    public:
        // Once the screen's change has run (a few frames on).
        virtual void AutoSaveSoon() = 0;
    };

    // The autosave of a session; null without one or for a session that is
    // not the game's.
    mrt::Ref<IAutoSave> AutoSaveOf(IGameSession* session);
}
