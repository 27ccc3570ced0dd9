// System.Nullable<T>: a value type that may hold no value. Laid out as the
// managed struct is (the flag first, then the value), registered on first
// use as an instance of "System.Nullable`1" with the fields hasValue and
// value, so reflection and the save-record JSON see it as that type.
#pragma once

#include <type_traits>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

namespace detail {
[[noreturn]] void ThrowNoNullableValue();
// True for an instance of System.Nullable`1.
bool IsNullableClass(const ClassInfo* type);
} // namespace detail

template <class T> struct Nullable
{
    static_assert(std::is_trivially_copyable_v<T> && !std::is_base_of_v<Object, T>, "a nullable holds a plain value type");

    bool hasValue = false;
    T value{};

    constexpr Nullable() = default;
    constexpr Nullable(T v) : hasValue(true), value(v) {}

    bool get_HasValue() const { return hasValue; }
    bool HasValue() const { return hasValue; }
    // InvalidOperationException without a value, as the class library does.
    T get_Value() const
    {
        if (!hasValue)
            detail::ThrowNoNullableValue();
        return value;
    }
    T Value() const { return get_Value(); }
    T GetValueOrDefault() const { return hasValue ? value : T{}; }
    T GetValueOrDefault(T fallback) const { return hasValue ? value : fallback; }
    void Reset()
    {
        hasValue = false;
        value = T{};
    }

    // Two empty values are equal; an empty one equals no value that is set.
    friend bool operator==(const Nullable& a, const Nullable& b)
    {
        return a.hasValue == b.hasValue && (!a.hasValue || a.value == b.value);
    }
    friend bool operator==(const Nullable& a, const T& b) { return a.hasValue && a.value == b; }

    static void Bind(ClassBuilder<Nullable>& c)
    {
        c.Field("hasValue", &Nullable::hasValue);
        c.Field("value", &Nullable::value);
    }
};

template <class T> struct TypeOf<Nullable<T>>
{
    static ClassInfo* Get()
    {
        ClassInfo* c = ClassSlot<Nullable<T>>::info.LoadAcquire();
        if (c)
            return c;
        // Once, on first need; a registration that throws is tried again.
        static const bool s_Registered = [] {
            ClassInfo* argument = TypeOf<T>::Get();
            (void)argument;
            Registry::Get().CoreLibrary().Register<Nullable<T>>("System", "Nullable`1").template GenericArguments<T>();
            return true;
        }();
        (void)s_Registered;
        return ClassSlot<Nullable<T>>::info.LoadAcquire();
    }
    static ClassInfo* Find() { return Get(); }
};

} // namespace mrt
