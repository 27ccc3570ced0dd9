/*
 * Runs managed methods behind a catch-all guard and keeps the thread's chain of frames for stack
 * traces. Each guarded call links a StackFrame, calls the method's invoker and turns whatever is
 * thrown into a managed exception for the caller's slot.
 */
#include "Platform/ManagedRuntime/Invoke.h"

#include <new>

namespace mrt {

namespace detail {
__thread const StackFrame* t_InnermostFrame = nullptr;
} // namespace detail

std::string CurrentStackTrace()
{
    std::string out;
    for (const StackFrame* frame = detail::t_InnermostFrame; frame != nullptr; frame = frame->Outer())
    {
        const MethodInfo* m = frame->Method();
        // The loop still steps to the outer frame, so a frame without a method is left out of the
        // trace.
        if (!m)
            continue;
        if (!out.empty())
            out += "\n";
        out += (m->DeclaringType() ? m->DeclaringType()->FullName() : std::string()) + ":" + m->Signature();
    }
    return out;
}

Ref<Exception> CurrentExceptionAsManaged()
{
    try
    {
        // Rethrows the exception in flight so that the clauses below sort it by type; with none in
        // flight this ends in std::terminate. bad_alloc must stand before its base std::exception.
        throw;
    }
    catch (const Thrown<Exception>& t)
    {
        return t.Get();
    }
    catch (const std::bad_alloc&)
    {
        return New<OutOfMemoryException>();
    }
    catch (const std::exception& e)
    {
        return New<Exception>(std::string_view(e.what()));
    }
    catch (...)
    {
        return New<Exception>(std::string_view("an unknown native exception was thrown"));
    }
}

Ref<Object> Invoke(const MethodInfo* method, void* target, void* const* args, Ref<Exception>* exception)
{
    if (exception)
        *exception = nullptr;
    try
    {
        if (!method)
            Throw<NullReferenceException>("the method to invoke is null");
        // Unlinked by its destructor during unwinding too, so the chain is back at the caller's
        // frame when the catch block runs.
        const StackFrame frame(method);
        Ref<Object> result;
        method->Invoker()(*method, target, args, result);
        return result;
    }
    catch (...)
    {
        // Building the managed exception may itself fail; the slot then
        // holds nothing better than null, and still nothing escapes.
        try
        {
            Ref<Exception> e = CurrentExceptionAsManaged();
            if (exception)
                *exception = std::move(e);
        }
        catch (...)
        {
        }
        return nullptr;
    }
}

Ref<Object> Invoke(const MethodInfo* method, void* target, void* const* args, int32_t argCount, Ref<Exception>* exception)
{
    if (method && argCount != method->ParameterCount())
    {
        // Thrown inside the callable overload's guard, which clears the slot and then fills it. A
        // null method skips this check and is reported by the call below.
        Invoke([] { Throw<ArgumentException>("Parameter count mismatch."); }, exception);
        return nullptr;
    }
    return Invoke(method, target, args, exception);
}

} // namespace mrt
