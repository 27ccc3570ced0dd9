#pragma once

// The one shape that every native binding of the core scripting API shares:
// the receiver unwrapped through its cached pointer (or raising), string
// arguments converted at most once, results wrapped, and exceptions raised
// only after the binding's temporaries are gone.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/CoreString.h"

// The native object of an engine-object receiver, cast without a type test;
// a null receiver or a destroyed object raises NullReferenceException with an
// empty message before anything else happens.
template<class T>
T* ScriptingBindingSelf(mrt::Object* self)
{
    void* native = self ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (native == nullptr)
        RaiseScriptingException(CreateNullReferenceException());
    return static_cast<T*>(static_cast<Object*>(native));
}

// The native record of a handle-class receiver (its first field); null raises
// ArgumentNullException for "_vezoz_self".
template<class T>
T* ScriptingBindingHandleSelf(mrt::Object* self)
{
    void* record = self ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (record == nullptr)
        RaiseScriptingException(CreateArgumentNullException("_vezoz_self"));
    return static_cast<T*>(record);
}

// An engine-object argument: its native object or null.
template<class T>
T* ScriptingBindingArgument(mrt::Object* argument)
{
    void* native = argument ? ScriptingObjectGetCachedPtr(argument) : nullptr;
    return static_cast<T*>(static_cast<Object*>(native));
}

// An engine-object argument the binding requires: null or destroyed raises
// ArgumentNullException for the parameter name.
template<class T>
T* ScriptingBindingRequiredArgument(mrt::Object* argument, const char* parameterName)
{
    T* native = ScriptingBindingArgument<T>(argument);
    if (native == nullptr)
        RaiseScriptingException(CreateArgumentNullException(parameterName));
    return native;
}

// A managed string argument, converted to UTF-8 on first use only.
class IcallStringArgument
{
public:
    explicit IcallStringArgument(mrt::String* managed) : m_Converted(false), m_Text(kMemString), m_Managed(managed) {}
    IcallStringArgument(const IcallStringArgument&) = delete;
    IcallStringArgument& operator=(const IcallStringArgument&) = delete;

    bool IsNull() const { return m_Managed == nullptr; }
    // The text; empty for a null string (copy-style arguments).
    const core::string& ToString()
    {
        Convert();
        return m_Text;
    }
    // The text's address, or null for a null string (address-style arguments).
    const char* ToUTF8OrNull()
    {
        Convert();
        return m_Managed ? m_Text.c_str() : nullptr;
    }
    bool IsConverted() const { return m_Converted; }

private:
    void Convert()
    {
        if (m_Converted || m_Managed == nullptr)
            return;
        m_Text = ScriptingStringToUTF8(m_Managed);
        m_Converted = true;
    }

    bool m_Converted;
    core::string m_Text;
    mrt::String* m_Managed;
};

// A native result as a managed value.
inline ScriptingStringPtr ScriptingBindingStringResult(const core::string& text)
{
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}
inline ScriptingStringPtr ScriptingBindingStringResult(const char* text)
{
    return text ? ScriptingStringNew(text) : ScriptingStringPtr();
}
ScriptingObjectPtr ScriptingBindingObjectResult(Object* object);

// Raises an exception that an engine operation left in its slot, once the
// caller's temporaries are gone (call it last).
inline void ScriptingBindingRaiseIfSet(const ScriptingExceptionPtr& exception)
{
    if (exception)
        RaiseScriptingException(exception);
}
