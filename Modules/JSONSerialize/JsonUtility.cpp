/*
 * Turns managed objects into JSON text and back. Writing fills a JsonWriteVisitor and renders it;
 * reading parses a private copy of the text and hands the visitor to the managed-field transfer.
 * Failures travel as error text through the native functions, FromJson makes an exception object
 * of it, and the bindings at the end raise that object.
 */
#include "Modules/JSONSerialize/JsonUtility.h"

#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/JsonUtility.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

JsonReadVisitor* ParseJsonDocument(core::string& textCopy, core::string& error, int flags)
{
    // The visitor is built by placement new in labelled memory, so it must be ended by
    // DestroyJsonReadVisitor, which runs the destructor and frees under the same label; a plain
    // delete would not match.
    void* memory = AllocateWithLabel(sizeof(JsonReadVisitor), kMemTempAlloc, alignof(JsonReadVisitor), __FILE__, __LINE__);
    JsonReadVisitor* visitor =
        new (memory) JsonReadVisitor(textCopy.data(), (uint32_t)flags | kJsonUtilityTransfer, kMemDefault, true);
    // The code is held in a local because its text is looked up after the visitor is gone.
    if (const int code = visitor->GetParseError())
    {
        DestroyJsonReadVisitor(visitor);
        error = "JSON parse error: ";
        error += JsonParseErrorText(code);
        return nullptr;
    }
    // Well-formed text can still stop here: [1,2] parses, but its root is an array.
    if (!visitor->GetRoot().IsObject())
    {
        DestroyJsonReadVisitor(visitor);
        error = "JSON must represent an object type.";
        return nullptr;
    }
    return visitor;
}

void DestroyJsonReadVisitor(JsonReadVisitor* visitor)
{
    if (visitor == nullptr)
        return;
    visitor->~JsonReadVisitor();
    FreeWithLabel(visitor, kMemTempAlloc);
}

namespace JsonUtility
{
    core::string ToJsonString(mrt::Object* object, int pretty)
    {
        core::string output(kMemTempAlloc);
        ToJson(object, output, pretty, 0);
        return output;
    }

    // A null object leaves `output` as it was; otherwise the rendered text replaces its earlier
    // content.
    void ToJson(mrt::Object* object, core::string& output, int pretty, int flags)
    {
        if (object == nullptr)
            return;
        ScriptingClassPtr klass = ScriptingObjectGetClass(object);
        JsonWriteVisitor visitor((uint32_t)flags | kJsonUtilityTransfer);
        JsonWriteManagedObject(visitor, object, klass, nullptr);
        visitor.OutputToString(output, pretty);
    }

    ScriptingObjectPtr FromJson(const core::string& text, mrt::Object* objectToOverwrite, ScriptingClassPtr klass,
                                ScriptingExceptionPtr* exception)
    {
        core::string error(kMemTempAlloc);
        ScriptingObjectPtr result;
        if (objectToOverwrite != nullptr)
        {
            if (FromJsonOverwrite(text, objectToOverwrite, error, 0))
                result = ScriptingObjectPtr(objectToOverwrite);
        }
        else
            result = FromJsonNewObject(text, klass, error, 0);
        // The error text alone decides failure. With no object to overwrite, a null `klass` and
        // valid text give a null result and no exception, since nothing set the error.
        if (!error.empty())
        {
            // The text goes in as an argument of "%s", so a percent sign in it is not read as a
            // format.
            if (exception != nullptr)
                *exception = CreateArgumentException("%s", error.c_str());
            return nullptr;
        }
        return result;
    }

    bool FromJsonOverwrite(const core::string& text, mrt::Object* object, core::string& error, int flags)
    {
        ScriptingClassPtr klass = object != nullptr ? ScriptingObjectGetClass(object) : nullptr;
        // The parse rewrites its buffer; the caller's text stays as it was.
        core::string copy(text.c_str(), text.size(), kMemTempAlloc);
        JsonReadVisitor* visitor = ParseJsonDocument(copy, error, flags);
        if (visitor == nullptr)
            return false;
        JsonReadManagedObject(*visitor, object, klass, nullptr);
        // The visitor works on the buffer of `copy`, so it has to end before `copy` leaves scope.
        DestroyJsonReadVisitor(visitor);
        return true;
    }

    ScriptingObjectPtr FromJsonNewObject(const core::string& text, ScriptingClassPtr klass, core::string& error, int flags)
    {
        core::string copy(text.c_str(), text.size(), kMemTempAlloc);
        JsonReadVisitor* visitor = ParseJsonDocument(copy, error, flags);
        if (visitor == nullptr)
            return nullptr;
        // Made only after a successful parse, so bad text runs no constructor.
        ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
        if (object)
        {
            // The constructor comes first; run after the read, it could overwrite what the read
            // had stored.
            RunScriptingConstructor(object.Get());
            JsonReadManagedObject(*visitor, object.Get(), klass, nullptr);
        }
        DestroyJsonReadVisitor(visitor);
        return object;
    }
}

ScriptingStringPtr JsonUtilityBindings::ToJsonInternal(mrt::Object* object, bool prettyPrint)
{
    if (object == nullptr)
        RaiseScriptingException(CreateArgumentNullException("obj"));
    ScriptingStringPtr result;
    {
        core::string text = JsonUtility::ToJsonString(object, prettyPrint ? 1 : 0);
        result = ScriptingStringNew(text.c_str());
    }
    return result;
}

ScriptingObjectPtr JsonUtilityBindings::FromJsonInternal(mrt::String* json, mrt::Object* objectToOverwrite, mrt::Object* type)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result;
    {
        core::string text = ScriptingStringToUTF8(json);
        ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
        result = JsonUtility::FromJson(text, objectToOverwrite, klass, &exception);
    }
    // Raised only once the native temporaries are gone.
    if (exception)
        RaiseScriptingException(exception);
    return result;
}

void RegisterJsonUtilityBindings()
{
// Named again so that the registration include works from the same list as the bindings include
// above.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/JsonUtility.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
