#pragma once

// The exception a native binding leaves for the scripting layer, which raises
// it after the native call returns. Bindings never throw themselves.
enum ScriptingBindingExceptionKind
{
    kNoBindingException = 0,
    kIndexOutOfRangeBindingException,
};

struct ScriptingBindingException
{
    ScriptingBindingExceptionKind kind = kNoBindingException;
    // A static text.
    const char* message = "";

    bool IsSet() const { return kind != kNoBindingException; }
    void Set(ScriptingBindingExceptionKind k, const char* text)
    {
        kind = k;
        message = text;
    }
};
