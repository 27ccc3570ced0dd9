/*
 * Turns managed exceptions into C++ throwables and produces their texts. Raising one builds its
 * Thrown class, whose constructors lead down to Thrown<Exception>, where the stack trace and the
 * what() text are set. Both that text and ToString go through the virtual GetMessage, which falls
 * back to a default chosen by class name and to which ArgumentException adds the parameter's name.
 * CreateException only makes an object; its trace is filled in once it is thrown.
 */
#include "Platform/ManagedRuntime/Exception.h"

#include "Platform/ManagedRuntime/Invoke.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

Thrown<Exception>::Thrown(Ref<mrt::Exception> e) : m_Exception(std::move(e))
{
    // A null reference is replaced, so the code below can rely on having an exception.
    if (!m_Exception)
        m_Exception = New<NullReferenceException>();
    // An exception that already has a trace keeps it, so throwing it again still shows where it
    // was first raised.
    if (!m_Exception->GetStackTrace())
        m_Exception->SetStackTrace(String::FromUtf8(CurrentStackTrace()));
    ClassInfo* c = m_Exception->GetClass();
    // The text is fixed here, as what() must return a stable pointer without throwing; a later
    // SetMessage does not change it.
    m_What = (c ? c->FullName() : std::string("System.Exception")) + ": " + ToUtf8(m_Exception->GetMessage());
}

Exception::Exception(Ref<String> message, Ref<Exception> inner) : m_Message(std::move(message)), m_InnerException(std::move(inner)) {}

Exception::Exception(std::string_view message, Ref<Exception> inner)
    : m_Message(String::FromUtf8(message)), m_InnerException(std::move(inner))
{
}

static const char* DefaultMessage(const std::string& fullName)
{
    static const std::pair<const char*, const char*> table[] = {
        {"System.NullReferenceException", "Object reference not set to an instance of an object."},
        {"System.InvalidCastException", "Specified cast is not valid."},
        {"System.IndexOutOfRangeException", "Index was outside the bounds of the array."},
        {"System.Collections.Generic.KeyNotFoundException", "The given key was not present in the dictionary."},
        {"System.FormatException", "One of the identified items was in an invalid format."},
        {"System.InvalidOperationException", "Operation is not valid due to the current state of the object."},
        {"System.NotImplementedException", "The method or operation is not implemented."},
        {"System.NotSupportedException", "Specified method is not supported."},
        {"System.ArgumentException", "Value does not fall within the expected range."},
        {"System.ArgumentNullException", "Value cannot be null."},
        {"System.ArgumentOutOfRangeException", "Specified argument was out of the range of valid values."},
        {"System.OverflowException", "Arithmetic operation resulted in an overflow."},
        {"System.DivideByZeroException", "Attempted to divide by zero."},
        {"System.MissingMethodException", "Attempted to access a missing method."},
        {"System.OutOfMemoryException", "Insufficient memory to continue the execution of the program."},
    };
    // Only the exact full name matches, so a subclass without a row gets null rather than its
    // parent's text.
    for (const auto& [name, text] : table)
        if (fullName == name)
            return text;
    return nullptr;
}

Ref<String> Exception::GetMessage() const
{
    // Only a missing message falls through to the defaults; an empty one that was given is
    // returned as it is.
    if (m_Message)
        return m_Message;
    std::string name = GetClass() ? GetClass()->FullName() : std::string("System.Exception");
    if (const char* d = DefaultMessage(name))
        return String::FromUtf8(d);
    return String::FromUtf8("Exception of type '" + name + "' was thrown.");
}

Ref<String> Exception::ToString() const
{
    std::string s = (GetClass() ? GetClass()->FullName() : std::string("System.Exception")) + ": " + ToUtf8(GetMessage());
    // The inner exception writes its own trace and any inner ones first, so the outer trace comes
    // last, after the end marker.
    if (m_InnerException)
        s += " ---> " + ToUtf8(m_InnerException->ToString()) + "\n  --- End of inner exception stack trace ---";
    if (m_StackTrace && m_StackTrace->Length() > 0)
        s += "\n" + m_StackTrace->ToUtf8();
    return String::FromUtf8(s);
}

// The throwable shares ownership of this object while it travels. Subclasses override this to
// throw their own Thrown type; without that, a handler for the subclass would not catch it.
void Exception::Raise() { throw Thrown<Exception>(Ref<Exception>(this)); }

ArgumentException::ArgumentException(Ref<String> message, Ref<String> paramName)
    : SystemException(std::move(message)), m_ParamName(std::move(paramName))
{
}

ArgumentException::ArgumentException(std::string_view message, std::string_view paramName)
    : SystemException(message), m_ParamName(paramName.empty() ? nullptr : String::FromUtf8(paramName))
{
}

Ref<String> ArgumentException::GetMessage() const
{
    // The suffix is added on each call and not stored, so repeated calls do not pile it up. A null
    // or empty name leaves the message alone.
    Ref<String> m = Exception::GetMessage();
    if (String::IsNullOrEmpty(m_ParamName))
        return m;
    return m + String::FromUtf8("\nParameter name: ") + m_ParamName;
}

ArgumentNullException::ArgumentNullException(std::string_view paramName)
    : ArgumentException(Ref<String>(), paramName.empty() ? nullptr : String::FromUtf8(paramName))
{
}

ArgumentNullException::ArgumentNullException(std::string_view paramName, std::string_view message)
    : ArgumentException(message, paramName)
{
}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(std::string_view paramName)
    : ArgumentException(Ref<String>(), paramName.empty() ? nullptr : String::FromUtf8(paramName))
{
}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(std::string_view paramName, std::string_view message)
    : ArgumentException(message, paramName)
{
}

Ref<Exception> CreateException(ClassInfo* klass, Ref<String> message)
{
    // A null class, one not derived from Exception and one that cannot be instantiated all give
    // null, which callers must check for.
    if (!klass || !klass->IsSubclassOf(TypeOf<Exception>::Get(), false) || !klass->CanCreateInstance())
        return nullptr;
    Ref<Exception> e = As<Exception>(klass->CreateInstance());
    // The class is known only at run time, so the object is created without arguments and given
    // its message afterwards. A null message leaves the default text in force.
    if (e)
        e->SetMessage(std::move(message));
    return e;
}

} // namespace mrt
