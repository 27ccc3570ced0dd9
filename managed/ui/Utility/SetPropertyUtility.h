#pragma once

// The setters behind the UI components' properties: each stores only a real
// change and says whether it stored, so a property marks its component dirty
// only then.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Object.h"

namespace VezozEngine::UI
{
    class SetPropertyUtility final
    {
    public:
        // Exact per-component equality: a NaN component never matches.
        static bool SetColor(Color& currentValue, Color newValue)
        {
            if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
                currentValue.a == newValue.a)
                return false;
            currentValue = newValue;
            return true;
        }
        // The default equality of T: floats compare numerically, with NaN
        // equal to NaN as the runtime's comparer has it.
        template <class T> static bool SetStruct(T& currentValue, T newValue)
        {
            if (Same(currentValue, newValue))
                return false;
            currentValue = newValue;
            return true;
        }
        // The field's own equality: an engine object that is destroyed equals
        // null, so null over a destroyed one keeps the stale reference.
        template <class T> static bool SetClass(mrt::Ref<T>& currentValue, const mrt::Ref<T>& newValue)
        {
            if (!currentValue && !newValue)
                return false;
            if (currentValue && mrt::detail::ObjectOf(currentValue.Get())->Equals(mrt::detail::ObjectOf(newValue.Get())))
                return false;
            currentValue = newValue;
            return true;
        }

    private:
        template <class T> static bool Same(const T& a, const T& b)
        {
            if constexpr (std::is_floating_point_v<T>)
                return a == b || (a != a && b != b);
            else
                return a == b;
        }
    };
}
