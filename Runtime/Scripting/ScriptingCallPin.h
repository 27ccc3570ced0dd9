#pragma once

// A managed call in progress on this thread whose target is reached through
// its host's strong handle alone, with no counted reference of its own: the
// per-frame messages go this way, so that a call costs no reference-count
// traffic. Should the call free that handle (the method destroys its own
// object), the handle's reference passes to the outermost pin of the object
// and is let go once that call has returned.

#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingCallPin;
extern __thread ScriptingCallPin* g_InnermostScriptingCallPin __attribute__((tls_model("initial-exec")));

class ScriptingCallPin
{
public:
    explicit ScriptingCallPin(mrt::Object* target) noexcept : m_Target(target), m_Outer(g_InnermostScriptingCallPin)
    {
        g_InnermostScriptingCallPin = this;
    }
    // The kept reference, if any, goes after the pin has left the chain.
    ~ScriptingCallPin() { g_InnermostScriptingCallPin = m_Outer; }
    ScriptingCallPin(const ScriptingCallPin&) = delete;
    ScriptingCallPin& operator=(const ScriptingCallPin&) = delete;

    // Before a strong handle of the object is freed on this thread.
    static void KeepIfPinned(mrt::Object* object);

private:
    mrt::Object* m_Target;
    ScriptingCallPin* m_Outer;
    ScriptingObjectPtr m_Kept;
};
