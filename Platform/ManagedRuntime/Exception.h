// Managed exceptions. Each class is an mrt::Object mirroring the class
// library's hierarchy; Thrown<E> is its C++ throwable, derived from the
// parent's throwable, so `catch (const Thrown<ArgumentException>&)` also
// catches an ArgumentNullException.
//
// Messages are plain text. Nothing here formats: format first (mrt::Format),
// then pass the result, so outside text can never act as a format.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/String.h"

namespace mrt {

class Exception;
template <class E> class Thrown;

template <> class Thrown<Exception> : public std::exception
{
public:
    // Fills the exception's stack trace when it has none yet.
    explicit Thrown(Ref<Exception> e);
    const char* what() const noexcept override { return m_What.c_str(); }
    const Ref<mrt::Exception>& Get() const noexcept { return m_Exception; }

private:
    Ref<mrt::Exception> m_Exception;
    std::string m_What;
};

template <class E> class Thrown : public Thrown<typename E::Super>
{
public:
    explicit Thrown(Ref<E> e) : Thrown<typename E::Super>(std::move(e)) {}
    Ref<E> Get() const noexcept { return Ref<E>(static_cast<E*>(Thrown<Exception>::Get().Get())); }
};

// For exception classes whose constructors are their own.
#define MRT_EXCEPTION_BODY(Name, Base)               \
    MRT_CLASS(Name, Base)                            \
    using Throwable = ::mrt::Thrown<Name>;           \
    [[noreturn]] void Raise() override { throw ::mrt::Thrown<Name>(::mrt::Ref<Name>(this)); }

// First line of an exception class: the body plus the parent's constructors.
#define MRT_EXCEPTION(Name, Base)      \
    MRT_EXCEPTION_BODY(Name, Base)     \
    using Base::Base;

class Exception : public Object
{
    MRT_CLASS(Exception, Object)
    using Throwable = Thrown<Exception>;

    Exception() = default;
    explicit Exception(Ref<String> message, Ref<Exception> inner = nullptr);
    explicit Exception(std::string_view message, Ref<Exception> inner = nullptr);

    // The message; the class's default text when none was given.
    virtual Ref<String> GetMessage() const;
    Ref<String> GetStackTrace() const { return m_StackTrace; }
    void SetStackTrace(Ref<String> trace) { m_StackTrace = std::move(trace); }
    Ref<Exception> GetInnerException() const { return m_InnerException; }
    void SetMessage(Ref<String> message) { m_Message = std::move(message); }
    int32_t GetHResult() const { return m_HResult; }
    void SetHResult(int32_t h) { m_HResult = h; }

    // "Namespace.Class: message", then the stack trace on the next lines.
    Ref<String> ToString() const override;
    // Throws this object as the throwable of its own class.
    [[noreturn]] virtual void Raise();

protected:
    Ref<String> m_Message;
    Ref<String> m_StackTrace;
    Ref<Exception> m_InnerException;
    int32_t m_HResult = static_cast<int32_t>(0x80131500);
};

class SystemException : public Exception { MRT_EXCEPTION(SystemException, Exception) };

class ArgumentException : public SystemException
{
    MRT_EXCEPTION_BODY(ArgumentException, SystemException)
    ArgumentException() = default;
    explicit ArgumentException(Ref<String> message, Ref<String> paramName = nullptr);
    explicit ArgumentException(std::string_view message, std::string_view paramName = {});
    Ref<String> GetParamName() const { return m_ParamName; }
    // The message, then "\nParameter name: " and the name when there is one.
    Ref<String> GetMessage() const override;

protected:
    Ref<String> m_ParamName;
};

class ArgumentNullException : public ArgumentException
{
    MRT_EXCEPTION_BODY(ArgumentNullException, ArgumentException)
    ArgumentNullException() = default;
    // As in the class library, the one-text form names the parameter.
    explicit ArgumentNullException(std::string_view paramName);
    ArgumentNullException(std::string_view paramName, std::string_view message);
};

class ArgumentOutOfRangeException : public ArgumentException
{
    MRT_EXCEPTION_BODY(ArgumentOutOfRangeException, ArgumentException)
    ArgumentOutOfRangeException() = default;
    explicit ArgumentOutOfRangeException(std::string_view paramName);
    ArgumentOutOfRangeException(std::string_view paramName, std::string_view message);
};

class ArithmeticException : public SystemException { MRT_EXCEPTION(ArithmeticException, SystemException) };
class OverflowException : public ArithmeticException { MRT_EXCEPTION(OverflowException, ArithmeticException) };
class DivideByZeroException : public ArithmeticException { MRT_EXCEPTION(DivideByZeroException, ArithmeticException) };
class FormatException : public SystemException { MRT_EXCEPTION(FormatException, SystemException) };
class IndexOutOfRangeException : public SystemException { MRT_EXCEPTION(IndexOutOfRangeException, SystemException) };
class InvalidCastException : public SystemException { MRT_EXCEPTION(InvalidCastException, SystemException) };
class InvalidOperationException : public SystemException { MRT_EXCEPTION(InvalidOperationException, SystemException) };
class ObjectDisposedException : public InvalidOperationException { MRT_EXCEPTION(ObjectDisposedException, InvalidOperationException) };
class KeyNotFoundException : public SystemException { MRT_EXCEPTION(KeyNotFoundException, SystemException) };
class MemberAccessException : public SystemException { MRT_EXCEPTION(MemberAccessException, SystemException) };
class MissingMemberException : public MemberAccessException { MRT_EXCEPTION(MissingMemberException, MemberAccessException) };
class MissingMethodException : public MissingMemberException { MRT_EXCEPTION(MissingMethodException, MissingMemberException) };
class MissingFieldException : public MissingMemberException { MRT_EXCEPTION(MissingFieldException, MissingMemberException) };
class NotImplementedException : public SystemException { MRT_EXCEPTION(NotImplementedException, SystemException) };
class NotSupportedException : public SystemException { MRT_EXCEPTION(NotSupportedException, SystemException) };
class NullReferenceException : public SystemException { MRT_EXCEPTION(NullReferenceException, SystemException) };
class OutOfMemoryException : public SystemException { MRT_EXCEPTION(OutOfMemoryException, SystemException) };

// Creates and throws an exception of class E with these constructor arguments.
template <class E, class... A> [[noreturn]] void Throw(A&&... args)
{
    throw Thrown<E>(New<E>(std::forward<A>(args)...));
}

// Throws an existing exception object as its own class.
[[noreturn]] inline void Throw(const Ref<Exception>& e)
{
    e->Raise();
    __builtin_unreachable(); // Raise always throws
}

// Creates an exception by its class with a plain-text message (for callers
// that know the class only by name). Null when the class is no exception.
Ref<Exception> CreateException(ClassInfo* klass, Ref<String> message);

} // namespace mrt
