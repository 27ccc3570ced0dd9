#pragma once

// VezozEngine.PropertyName: a property identifier the engine interns from a
// text; two names are equal when their ids are.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    struct PropertyName
    {
        int32_t id = 0;

        PropertyName() = default;
        explicit PropertyName(const mrt::Ref<mrt::String>& name);
        explicit PropertyName(int32_t id) : id(id) {}
        PropertyName(const PropertyName& other) = default;
        PropertyName& operator=(const PropertyName& other) = default;

        // The conversions from a text and from an integer.
        static PropertyName op_Implicit(const mrt::Ref<mrt::String>& name) { return PropertyName(name); }
        static PropertyName op_Implicit(int32_t id) { return PropertyName(id); }

        friend bool operator==(const PropertyName& a, const PropertyName& b) { return a.id == b.id; }
        friend bool operator!=(const PropertyName& a, const PropertyName& b) { return a.id != b.id; }
        int32_t GetHashCode() const { return id; }
        // False for anything but a boxed property name.
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const PropertyName& other) const { return id == other.id; }
        mrt::Ref<mrt::String> ToString() const;

        static void Bind(mrt::ClassBuilder<PropertyName>& c);
    };
    static_assert(sizeof(PropertyName) == 4, "the engine fills it by address");

    class PropertyNameUtils final : public mrt::Object
    {
        MRT_CLASS(PropertyNameUtils, mrt::Object)
    public:
        PropertyNameUtils() = delete;
        static PropertyName PropertyNameFromString(const mrt::Ref<mrt::String>& name);
    };

    void RegisterPropertyNameClasses(mrt::Assembly& coreModule);
}
