/*
 * Passes the enabled state between managed behaviours and their native components; self is
 * resolved on every call and nothing is kept here, so the component's answer is the current one.
 */
#include "Runtime/Export/BaseClasses/BehaviourBindings.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Through the component's slots, so that subclasses answer for themselves.
bool BehaviourBindings::get_enabled(mrt::Object* self)
{
    return ScriptingBindingSelf<Behaviour>(self)->GetEnabled();
}

void BehaviourBindings::set_enabled(mrt::Object* self, bool value)
{
    ScriptingBindingSelf<Behaviour>(self)->SetEnabled(value ? true : false);
}

bool BehaviourBindings::get_isActiveAndEnabled(mrt::Object* self)
{
    return ScriptingBindingSelf<Behaviour>(self)->IsActiveAndEnabled();
}
