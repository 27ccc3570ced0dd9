// Boxing: a value as a managed object of the value's own class.
#pragma once

#include <concepts>
#include <cstring>
// std::hash of arithmetic types: every header that declares the template
// provides them, and <string_view> is far lighter than <functional>.
#include <string_view>

#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/Object.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt {

namespace detail {
// Names of enum values, "A, B" for flag sets, else the number.
Ref<String> EnumToString(ClassInfo* klass, int64_t value, std::u16string_view format);
Ref<String> ClassFullName(const ClassInfo* klass);
} // namespace detail

template <class T> Ref<Object> BoxValue(const T& v)
{
    return detail::NewWithExtra<Box<T>>(TypeOf<T>::Get(), 0, v);
}

// A value type with its own ToString, Equals (object) or GetHashCode answers
// through them when boxed, as the runtime's virtual calls on a box do.
template <class T> Ref<String> Box<T>::ToString() const { return ToString(Ref<String>()); }

template <class T> Ref<String> Box<T>::ToString(const Ref<String>& format) const
{
    if constexpr (requires(const T& v) { { v.ToString() } -> std::convertible_to<Ref<String>>; })
        return value.ToString();
    else if constexpr (std::is_arithmetic_v<T>)
    {
        if constexpr (std::is_same_v<T, char16_t>)
            return String::New(std::u16string_view(&value, 1));
        else
            return String::New(FormatNumber(value, ViewOf(format)));
    }
    else if constexpr (std::is_enum_v<T>)
        return detail::EnumToString(GetClass(), static_cast<int64_t>(value), ViewOf(format));
    else
        return detail::ClassFullName(GetClass());
}

template <class T> bool Box<T>::Equals(const Object* other) const
{
    if constexpr (requires(const T& v, const Ref<Object>& o) { { v.Equals(o) } -> std::same_as<bool>; })
        return value.Equals(Ref<Object>(const_cast<Object*>(other)));
    if (!other || other->GetClass() != GetClass())
        return false;
    const T& o = static_cast<const Box<T>*>(other)->value;
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return o == value;
    else
        return std::memcmp(&o, &value, sizeof(T)) == 0;
}

template <class T> int32_t Box<T>::GetHashCode() const
{
    if constexpr (requires(const T& v) { { v.GetHashCode() } -> std::same_as<int32_t>; })
        return value.GetHashCode();
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
    {
        if constexpr (std::is_enum_v<T>)
            return static_cast<int32_t>(std::hash<std::underlying_type_t<T>>()(static_cast<std::underlying_type_t<T>>(value)));
        else
            return static_cast<int32_t>(std::hash<T>()(value));
    }
    else
    {
        uint32_t h = 2166136261u;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            h = (h ^ p[i]) * 16777619u;
        return static_cast<int32_t>(h);
    }
}

} // namespace mrt
