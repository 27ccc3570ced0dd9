// Delegates made from reflection: a MethodInfo bound into a typed delegate
// (the class library's Delegate.CreateDelegate), and the method behind a
// delegate (its Method property). A delegate made this way calls its method
// through MethodInfo::Invoke; an exception of the method reaches the caller.
#pragma once

#include <cstring>
#include <type_traits>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

namespace detail {
// The entry kind of a delegate made from a MethodInfo: its method bytes hold the pointer.
struct ReflectedMethodEntry
{
};

// What a delegate's parameter or return type asks of the method.
struct DelegateSlot
{
    ClassInfo* klass = nullptr; // null: void (returns only)
    bool reference = false;     // a reference may be passed to a base class
};

template <class P> DelegateSlot DelegateSlotOf()
{
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_void_v<D>)
        return {};
    else if constexpr (IsRef<D>::value)
        return {TypeOf<typename D::element_type>::Get(), true};
    else
        return {TypeOf<D>::Get(), false};
}

// Raises ArgumentNullException for a null method and ArgumentException when
// the method, the target and the delegate's signature do not fit.
void CheckDelegateBinding(const MethodInfo* method, const Object* target, const DelegateSlot* parameters,
                          size_t count, const DelegateSlot& result);

template <class P> void* DelegateArgument(P& argument)
{
    using D = std::remove_cvref_t<P>;
    if constexpr (IsRef<D>::value)
    {
        using T = typename D::element_type;
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<Object*>(argument.Get());
        else
            return dynamic_cast<Object*>(argument.Get());
    }
    else
        return const_cast<void*>(static_cast<const void*>(&argument));
}

template <class R> R DelegateResult(const Ref<Object>& result)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (IsRef<D>::value)
    {
        using T = typename D::element_type;
        if constexpr (std::is_base_of_v<Object, T>)
            return D(static_cast<T*>(result.Get()));
        else
            return D(dynamic_cast<T*>(result.Get()));
    }
    else
        return Unbox<D>(result);
}
} // namespace detail

template <class R, class... A>
Ref<Delegate<R(A...)>> Delegate<R(A...)>::FromMethod(const MethodInfo* method, const Ref<Object>& target)
{
    const detail::DelegateSlot parameters[sizeof...(A) + 1] = {detail::DelegateSlotOf<A>()..., {}};
    detail::CheckDelegateBinding(method, target.Get(), parameters, sizeof...(A), detail::DelegateSlotOf<R>());
    Entry e;
    e.target = target;
    std::memcpy(e.method.data(), &method, sizeof method);
    e.kind = &typeid(detail::ReflectedMethodEntry);
    e.call = [](const Entry& self, detail::DelegateParam<A>... args) -> R {
        const MethodInfo* m;
        std::memcpy(&m, self.method.data(), sizeof m);
        void* argv[sizeof...(A) + 1] = {detail::DelegateArgument<const A>(args)..., nullptr};
        Ref<Exception> exception;
        Ref<Object> result = m->Invoke(self.target.Get(), argv, &exception);
        if (exception)
            Throw(exception);
        if constexpr (!std::is_void_v<R>)
            return detail::DelegateResult<R>(result);
    };
    return Make({std::move(e)});
}

// A delegate of type D for a method bound to a target (null for a static method).
template <class D> Ref<D> CreateDelegate(const MethodInfo* method, const Ref<Object>& target = nullptr)
{
    return D::FromMethod(method, target);
}

// The method of the delegate's last entry: the method it was made from, or,
// for a member function bound to a target, the target class's registered
// method of that function; null when no registered method matches. A null
// delegate raises NullReferenceException.
const MethodInfo* GetMethodInfo(const Ref<MulticastDelegate>& d);

} // namespace mrt
