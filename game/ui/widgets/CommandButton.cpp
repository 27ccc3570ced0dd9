/*
 * Finds the button at the first request and keeps it; a reference that no longer counts as a live
 * object is looked up again.
 */
#include "game/ui/widgets/CommandButton.h"

#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    mrt::Ref<ButtonWidget> CommandButton::get_Button()
    {
        if (!button || !VezozEngine::Object::op_Implicit(button))
            button = get_gameObject()->GetComponentInChildren<ButtonWidget>(true);
        return button;
    }

    void CommandButton::Bind(mrt::ClassBuilder<CommandButton>& c) { c.Method("get_Button", &CommandButton::get_Button); }
}
