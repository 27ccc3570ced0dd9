// mrt::Invoke: the only way from engine code into managed code. It catches
// everything: a managed exception lands in the caller's exception slot, a
// C++ exception of another kind is turned into a managed one first, and
// nothing crosses into the engine.
#pragma once

#include <string>
#include <type_traits>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

// Calls a method with argument pointers (see MethodInfo::Invoke). The
// result is the return value (boxed for values, null for void) or null
// after an exception; the slot is cleared first and holds the exception
// after one. A null slot discards the exception.
Ref<Object> Invoke(const MethodInfo* method, void* target, void* const* args, Ref<Exception>* exception);
// As above; an argument count other than the method's raises (into the
// slot) a parameter-count ArgumentException without calling.
Ref<Object> Invoke(const MethodInfo* method, void* target, void* const* args, int32_t argCount, Ref<Exception>* exception);

// The exception being handled, as a managed exception (for catch blocks).
Ref<Exception> CurrentExceptionAsManaged();

// Runs managed code given as a callable under the same guard; returns its
// result, or a value-initialised one after an exception.
template <class F> auto Invoke(F&& fn, Ref<Exception>* exception) -> std::invoke_result_t<F>
{
    using R = std::invoke_result_t<F>;
    if (exception)
        *exception = nullptr;
    try
    {
        return fn();
    }
    catch (...)
    {
        Ref<Exception> e = CurrentExceptionAsManaged();
        if (exception)
            *exception = e;
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
}

// Managed frames of the calling thread, innermost first, one line each as
// "Namespace.Class:Method(Type,Type)".
std::string CurrentStackTrace();

class StackFrame;
namespace detail {
// The innermost frame of the thread.
extern __thread const StackFrame* t_InnermostFrame __attribute__((tls_model("initial-exec")));
} // namespace detail

// A frame of the managed stack for code entered without mrt::Invoke. The
// frames of a thread link to their outer frame: entering one stores no more
// than the frame itself, in line (every managed call enters one).
class StackFrame
{
public:
    explicit StackFrame(const MethodInfo* method) noexcept : m_Method(method), m_Outer(detail::t_InnermostFrame)
    {
        detail::t_InnermostFrame = this;
    }
    ~StackFrame() { detail::t_InnermostFrame = m_Outer; }
    StackFrame(const StackFrame&) = delete;
    StackFrame& operator=(const StackFrame&) = delete;

    const MethodInfo* Method() const { return m_Method; }
    const StackFrame* Outer() const { return m_Outer; }

private:
    const MethodInfo* m_Method;
    const StackFrame* m_Outer;
};

} // namespace mrt
