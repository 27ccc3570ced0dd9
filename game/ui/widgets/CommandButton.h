#pragma once

// One button of the command menu: a fading widget that holds one game
// button, so the menu fades its buttons in one after another.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/FadingWidget.h"

namespace Game
{
    class CommandButton final : public FadingWidget
    {
        MRT_CLASS(CommandButton, FadingWidget)
    public:
        // The button on this object or below it, found on first use.
        mrt::Ref<ButtonWidget> get_Button();
        static void Bind(mrt::ClassBuilder<CommandButton>& c);

    private:
        mrt::Ref<ButtonWidget> button;
    };
}
