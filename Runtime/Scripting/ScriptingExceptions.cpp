/*
 * Builds managed exceptions and throws them. The formatting entry points render into a stack
 * buffer and pass on plain text; the class is looked up by name, and CreateInClass makes the
 * object, with the base exception as fallback. The raise functions end in RaiseScriptingException,
 * which does the throw.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"

namespace
{
    // Messages are cut to fit this buffer, terminator included.
    constexpr size_t kMessageBufferSize = 5120;

    // An unknown class falls back to the base exception type, and so does a creation attempt
    // inside Invoke that gives no object, so the message survives in both cases. A null message
    // becomes empty text.
    ScriptingExceptionPtr CreateInClass(ScriptingClassPtr klass, const char* message)
    {
        if (klass == nullptr)
            klass = mrt::TypeOf<mrt::Exception>::Get();
        ScriptingExceptionPtr result = mrt::Invoke(
            [&] { return mrt::CreateException(klass, mrt::String::FromUtf8(message ? message : "")); }, nullptr);
        if (!result)
            result = mrt::New<mrt::Exception>(mrt::String::FromUtf8(message ? message : ""));
        return result;
    }
}

ScriptingExceptionPtr CreateManagedExceptionWithMessage(const char* ns, const char* className, const char* message)
{
    return CreateInClass(mrt::CoreLibrary().FindClass(ns ? ns : "", className ? className : ""), message);
}

ScriptingExceptionPtr CreateManagedExceptionChecked(const char* ns, const char* className, const char* format, ...)
{
    char buffer[kMessageBufferSize];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(buffer, sizeof buffer, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    // The finished text is passed as a plain message, so percent signs that came in through
    // arguments are not interpreted again.
    return CreateManagedExceptionWithMessage(ns, className, buffer);
}

ScriptingExceptionPtr CreateVezozExceptionChecked(const char* format, ...)
{
    char buffer[kMessageBufferSize];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(buffer, sizeof buffer, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    ScriptingClassPtr klass = nullptr;
    if (ScriptingLoadedAssemblies* assemblies = GetScriptingLoadedAssemblies())
    {
        // The search ends at the first match; without loaded assemblies klass stays null and
        // CreateInClass uses the base exception.
        for (int32_t i = 0; i < assemblies->GetCount() && klass == nullptr; ++i)
        {
            ScriptingImagePtr image = assemblies->GetImage(i);
            if (image != nullptr && image->Name() == "VezozEngine.CoreModule.dll")
                klass = image->FindClass("VezozEngine", "VezozException");
        }
    }
    return CreateInClass(klass, buffer);
}

ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
{
    return mrt::New<mrt::ArgumentNullException>(std::string_view(parameterName ? parameterName : ""));
}

ScriptingExceptionPtr CreateNullReferenceException()
{
    return CreateManagedExceptionWithMessage("System", "NullReferenceException", "");
}

void RaiseScriptingException(const ScriptingExceptionPtr& exception)
{
    // Throwing needs an object, so an empty reference is replaced by a null-reference exception.
    if (!exception)
        mrt::Throw<mrt::NullReferenceException>();
    mrt::Throw(exception);
}

void RaiseNullReferenceException()
{
    RaiseScriptingException(CreateNullReferenceException());
}

void RaiseNullReferenceWithNullMessage()
{
    RaiseScriptingException(CreateManagedExceptionWithMessage("System", "NullReferenceException", "(null)"));
}
