#pragma once

// A value with a name: the empty name and the type's default value until set.

#include <utility>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    template <class T> class NamedValue
    {
    public:
        NamedValue() : m_Name(mrt::String::Empty()) {}
        explicit NamedValue(mrt::Ref<mrt::String> name) : m_Name(std::move(name)) {}

        const mrt::Ref<mrt::String>& get_Name() const { return m_Name; }
        const T& get_Value() const { return m_Value; }
        void set_Value(T value) { m_Value = std::move(value); }

    private:
        mrt::Ref<mrt::String> m_Name;
        T m_Value{};
    };
}
