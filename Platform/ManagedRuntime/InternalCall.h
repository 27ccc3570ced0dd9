// Internal calls: native functions that managed code reaches by name.
//
// The engine registers each function once at start under its name:
//     mrt::RegisterInternalCall("VezozEngine.Object::GetName", &ObjectBindings::GetName);
// A managed wrapper resolves it on first use and keeps it in an atomic slot:
//     static mrt::InternalCall<Ref<String>(Object*)> s_GetName("VezozEngine.Object::GetName(VezozEngine.Object)");
//     return s_GetName(this);
// Lookup takes the full name, then the part before "(". A name that is not
// registered, or registered with another function type, raises
// MissingMethodException naming the full name; the slot stays empty so the
// next call tries again.
#pragma once

#include <string_view>
#include <typeinfo>

#include "Platform/ManagedRuntime/Atomic.h"

namespace mrt {

using AnyFunction = void (*)();

// Registering a name again replaces its function.
void RegisterInternalCallRaw(std::string_view name, AnyFunction fn, const std::type_info& type);
template <class R, class... A> void RegisterInternalCall(std::string_view name, R (*fn)(A...))
{
    RegisterInternalCallRaw(name, reinterpret_cast<AnyFunction>(fn), typeid(R (*)(A...)));
}

// The function for a name (full name, then bare name) or null; `type`
// receives its type tag.
AnyFunction FindInternalCall(std::string_view name, const std::type_info** type = nullptr);
// As FindInternalCall, checking the type; MissingMethodException otherwise.
AnyFunction ResolveInternalCallRaw(std::string_view name, const std::type_info& type);
template <class F> F ResolveInternalCall(std::string_view name)
{
    return reinterpret_cast<F>(ResolveInternalCallRaw(name, typeid(F)));
}

template <class Sig> class InternalCall;
template <class R, class... A> class InternalCall<R(A...)>
{
public:
    using Function = R (*)(A...);
    constexpr explicit InternalCall(const char* name) noexcept : m_Name(name) {}

    R operator()(A... args) const { return Get()(args...); }
    Function Get() const
    {
        Function fn = m_Slot.LoadAcquire();
        if (!fn)
        {
            fn = ResolveInternalCall<Function>(m_Name);
            m_Slot.StoreRelease(fn);
        }
        return fn;
    }
    bool IsResolved() const noexcept { return m_Slot.LoadAcquire() != nullptr; }
    const char* Name() const noexcept { return m_Name; }

private:
    const char* m_Name;
    mutable detail::Atomic<Function> m_Slot{nullptr};
};

} // namespace mrt
