#pragma once

// The game's input module: the UI package's module with the look-up of the
// primary pointer's record, which the panels read to tell a tap on a
// button from a tap on empty space.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"

namespace Game
{
    class GameInputModule final : public VezozEngine::UI::StandaloneInputModule
    {
        MRT_CLASS(GameInputModule, VezozEngine::UI::StandaloneInputModule)
    public:
        // The mouse's in the editor, the first finger's elsewhere.
        static int32_t PrimaryPointerId();

        // The stored record of the primary pointer. A touch's record leaves
        // the map in the frame its finger lifts, before the panels look,
        // so the module's last pressed or released record stands in for it
        // while it is that pointer's; otherwise a new record for the
        // module's event system, not stored.
        mrt::Ref<VezozEngine::UI::PointerEventData> GetPointerData();

        static void Bind(mrt::ClassBuilder<GameInputModule>& c);

    protected:
        using PointerInputModule::GetPointerData;
        // A finger that shares the screen with another is part of a gesture
        // (the menu's three-finger hold), not a tap: lifted, it clicks nothing.
        void ProcessTouchPress(const mrt::Ref<VezozEngine::UI::PointerEventData>& pointerEvent, bool pressed, bool released) override;
    };
}
