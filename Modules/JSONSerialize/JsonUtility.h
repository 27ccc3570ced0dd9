#pragma once

// The native side of the managed JsonUtility: an object's serialized fields
// to JSON text and back, through the JSON write and read visitors. Managed
// objects go through the managed-field transfer (JsonManagedFields.h); plain
// native values and engine classes with a Transfer function go through their
// own transfer (ToJsonNative / FromJsonNative).
//
// Every pass carries kJsonUtilityTransfer, reading and writing alike.

#include <cstdint>
#include <new>

#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

// Parses a copy of the text that the caller owns, in place (the copy is
// rewritten and must outlive the visitor). On a parse error or a root that is
// not an object the error text is set and null returned; otherwise the caller
// frees the visitor with DestroyJsonReadVisitor.
JsonReadVisitor* ParseJsonDocument(core::string& textCopy, core::string& error, int flags);
void DestroyJsonReadVisitor(JsonReadVisitor* visitor);

namespace JsonUtility
{
    // Managed objects.
    core::string ToJsonString(mrt::Object* object, int pretty);
    // Nothing for null.
    void ToJson(mrt::Object* object, core::string& output, int pretty, int flags);
    // With an object the text overwrites its fields, else a new object of the
    // class is made and filled. A failure stores an ArgumentException with the
    // error text in `exception` and answers null; the object is left untouched.
    ScriptingObjectPtr FromJson(const core::string& text, mrt::Object* objectToOverwrite, ScriptingClassPtr klass,
                                ScriptingExceptionPtr* exception);
    bool FromJsonOverwrite(const core::string& text, mrt::Object* object, core::string& error, int flags);
    ScriptingObjectPtr FromJsonNewObject(const core::string& text, ScriptingClassPtr klass, core::string& error, int flags);

    // Native values and engine classes with a Transfer function.
    template<class T>
    void ToJsonNative(T& value, core::string& output, int pretty, int flags = 0)
    {
        JsonWriteVisitor visitor((uint32_t)flags | kJsonUtilityTransfer);
        SerializeTraits<T>::Transfer(value, visitor);
        visitor.OutputToString(output, pretty);
    }

    // The value is left untouched when the text fails to parse.
    template<class T>
    bool FromJsonNative(const core::string& text, T& value, core::string& error, int flags = 0)
    {
        core::string copy(text.c_str(), text.size(), kMemTempAlloc);
        JsonReadVisitor* visitor = ParseJsonDocument(copy, error, flags);
        if (visitor == nullptr)
            return false;
        SerializeTraits<T>::Transfer(value, *visitor);
        DestroyJsonReadVisitor(visitor);
        return true;
    }
}

// The managed internal calls "VezozEngine.JsonUtility::ToJsonInternal" and
// "VezozEngine.JsonUtility::FromJsonInternal".
void RegisterJsonUtilityBindings();
