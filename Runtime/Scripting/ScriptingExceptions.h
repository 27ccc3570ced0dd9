#pragma once

// Managed exceptions made and raised by native code (the native side of
// script functions reports bad arguments this way).
//
// Formats are compile-time text: a format must be a literal whose
// conversions match the arguments, so text from managed code or from outside
// can never act as a format. Pass such text as an argument of "%s".
// Messages are cut to 5,119 bytes.

#include <cstddef>
#include <string>
#include <type_traits>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace scripting_detail
{
    // Conversions in a printf format ("%%" is none; "*" widths count as one).
    consteval int CountFormatConversions(const char* f)
    {
        int n = 0;
        while (*f)
        {
            if (*f++ != '%')
                continue;
            if (*f == '%')
            {
                ++f;
                continue;
            }
            for (; *f && std::char_traits<char>::find("-+ #0123456789.*hlLqjzt", 23, *f); ++f)
                if (*f == '*')
                    ++n;
            // A format must not end inside a conversion nor write through an argument.
            if (*f == 0 || *f == 'n')
                return -1;
            ++f;
            ++n;
        }
        return n;
    }

    void FailFormatCheck(); // not defined: reached only in a constant-evaluation error

    template<class... A>
    struct ScriptingFormat
    {
        const char* text;
        template<size_t N>
        consteval ScriptingFormat(const char (&literal)[N]) : text(literal)
        {
            if (CountFormatConversions(literal) != static_cast<int>(sizeof...(A)))
                FailFormatCheck();
        }
    };

    template<class T>
    constexpr bool kFormatArgument = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>;
}

template<class... A>
using ScriptingFormatString = scripting_detail::ScriptingFormat<std::type_identity_t<std::decay_t<A>>...>;

// The formatting core; callers go through the checked forms below.
ScriptingExceptionPtr CreateManagedExceptionChecked(const char* ns, const char* className, const char* format, ...);
ScriptingExceptionPtr CreateVezozExceptionChecked(const char* format, ...);
// An exception of that class with a plain-text message (never formatted).
ScriptingExceptionPtr CreateManagedExceptionWithMessage(const char* ns, const char* className, const char* message);

template<class... A>
ScriptingExceptionPtr CreateManagedException(const char* ns, const char* className, ScriptingFormatString<A...> format, A... args)
{
    static_assert((scripting_detail::kFormatArgument<A> && ...), "format arguments are numbers or C strings");
    return CreateManagedExceptionChecked(ns, className, format.text, args...);
}
template<class... A>
ScriptingExceptionPtr CreateArgumentException(ScriptingFormatString<A...> format, A... args)
{
    return CreateManagedException<A...>("System", "ArgumentException", format, args...);
}
template<class... A>
ScriptingExceptionPtr CreateNullReferenceExceptionFormat(ScriptingFormatString<A...> format, A... args)
{
    return CreateManagedException<A...>("System", "NullReferenceException", format, args...);
}
template<class... A>
ScriptingExceptionPtr CreateInvalidOperationException(ScriptingFormatString<A...> format, A... args)
{
    return CreateManagedException<A...>("System", "InvalidOperationException", format, args...);
}
template<class... A>
ScriptingExceptionPtr CreateIndexOutOfRangeException(ScriptingFormatString<A...> format, A... args)
{
    return CreateManagedException<A...>("System", "IndexOutOfRangeException", format, args...);
}
// "VezozEngine" "VezozException" from the loaded "VezozEngine.CoreModule.dll";
// before that assembly is loaded, a System.Exception with the same message.
template<class... A>
ScriptingExceptionPtr CreateVezozException(ScriptingFormatString<A...> format, A... args)
{
    static_assert((scripting_detail::kFormatArgument<A> && ...), "format arguments are numbers or C strings");
    return CreateVezozExceptionChecked(format.text, args...);
}
ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName);
ScriptingExceptionPtr CreateNullReferenceException();

// Raises the exception into the managed caller; the native frames between
// are unwound. A null exception raises a NullReferenceException.
[[noreturn]] void RaiseScriptingException(const ScriptingExceptionPtr& exception);

template<class... A>
[[noreturn]] void RaiseManagedException(const char* ns, const char* className, ScriptingFormatString<A...> format, A... args)
{
    RaiseScriptingException(CreateManagedException<A...>(ns, className, format, args...));
}
template<class... A>
[[noreturn]] void RaiseSystemException(const char* className, ScriptingFormatString<A...> format, A... args)
{
    RaiseScriptingException(CreateManagedException<A...>("System", className, format, args...));
}
template<class... A>
[[noreturn]] void RaiseArgumentException(ScriptingFormatString<A...> format, A... args)
{
    RaiseScriptingException(CreateArgumentException<A...>(format, args...));
}
template<class... A>
[[noreturn]] void RaiseNullReferenceExceptionFormat(ScriptingFormatString<A...> format, A... args)
{
    RaiseScriptingException(CreateNullReferenceExceptionFormat<A...>(format, args...));
}
template<class... A>
[[noreturn]] void RaiseVezozException(ScriptingFormatString<A...> format, A... args)
{
    RaiseScriptingException(CreateVezozException<A...>(format, args...));
}
[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseNullReferenceWithNullMessage();

// A non-null pointer unchanged; null raises a System.NullReferenceException
// with the message "(null)".
template<class T>
T* RaiseIfNull(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullReferenceWithNullMessage();
    return pointer;
}
