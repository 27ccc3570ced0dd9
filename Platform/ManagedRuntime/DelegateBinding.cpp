/*
 * Checks whether a reflected method may be bound to a delegate signature, and finds the reflected
 * method behind an existing delegate. The check returns normally only if target, parameter count,
 * parameter classes and result all fit; otherwise it throws. The lookup works from the delegate's
 * last entry alone.
 */
#include "Platform/ManagedRuntime/DelegateBinding.h"

namespace mrt {
namespace detail {

namespace {
    [[noreturn]] void ThrowCannotBind()
    {
        Throw<ArgumentException>("Cannot bind to the target method because its signature is not compatible with "
                                 "that of the delegate type.");
    }

    // A value must be of the very class; a reference may be passed where its
    // base is expected, and returned where a base is expected.
    bool Fits(const DelegateSlot& slot, ClassInfo* methodClass, bool passedIn)
    {
        // A null class on one side matches only a null class on the other.
        if (slot.klass == nullptr || methodClass == nullptr)
            return slot.klass == methodClass;
        if (!slot.reference || methodClass->IsValueType())
            return slot.klass == methodClass;
        // The direction flips: the delegate's argument goes into the method, so its class must
        // derive from the parameter's, while the method's result comes out and must derive from
        // the delegate's result class.
        return passedIn ? slot.klass->IsSubclassOf(methodClass) : methodClass->IsSubclassOf(slot.klass);
    }
}

void CheckDelegateBinding(const MethodInfo* method, const Object* target, const DelegateSlot* parameters,
                          size_t count, const DelegateSlot& result)
{
    if (method == nullptr)
        Throw<ArgumentNullException>("method");
    // A static method must come without a target; an instance method needs one that is an instance
    // of its declaring class.
    if (method->IsStatic() ? target != nullptr : !(target && method->DeclaringType()->IsInstance(target)))
        ThrowCannotBind();
    if (static_cast<size_t>(method->ParameterCount()) != count)
        ThrowCannotBind();
    for (size_t i = 0; i < count; ++i)
    {
        const ParameterInfo& parameter = method->Parameter(static_cast<int32_t>(i));
        if (parameter.isByRef || !Fits(parameters[i], parameter.GetType(), true))
            ThrowCannotBind();
    }
    if (!Fits(result, method->ReturnType(), false))
        ThrowCannotBind();
}

} // namespace detail

const MethodInfo* GetMethodInfo(const Ref<MulticastDelegate>& d)
{
    if (!d)
        ThrowNullReference();
    const MulticastDelegate::EntryView entry = d->LastEntry();
    if (entry.kind == nullptr)
        return nullptr;
    if (*entry.kind == typeid(detail::ReflectedMethodEntry))
    {
        const MethodInfo* method;
        std::memcpy(&method, entry.method, sizeof method);
        return method;
    }
    // A member function bound to a target: its registration stored the same
    // function pointer bytes.
    if (entry.target == nullptr)
        return nullptr;
    // The search starts at the target's runtime class and moves up through its parents, so the
    // most derived match wins. All 16 bytes are compared, including those a shorter function
    // pointer leaves unused.
    for (const ClassInfo* klass = entry.target->GetClass(); klass != nullptr; klass = klass->Parent())
        for (const MethodInfo* method : klass->Methods())
            if (!method->IsStatic() && std::memcmp(method->Storage(), entry.method, 16) == 0)
                return method;
    return nullptr;
}

} // namespace mrt
