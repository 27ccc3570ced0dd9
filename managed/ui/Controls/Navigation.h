#pragma once

// How move events leave a control: automatic search along one or both axes,
// none, or a stored target per direction.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::UI
{
    class Selectable;

    struct Navigation
    {
        // The low two bits are the axes that search automatically.
        enum class Mode : int32_t
        {
            None = 0,
            Horizontal = 1,
            Vertical = 2,
            Automatic = 3,
            Explicit = 4,
        };

        Navigation();
        ~Navigation();
        Navigation(const Navigation& other);
        Navigation& operator=(const Navigation& other);

        Mode m_Mode = Mode::None;
        mrt::Ref<Selectable> m_SelectOnUp;
        mrt::Ref<Selectable> m_SelectOnDown;
        mrt::Ref<Selectable> m_SelectOnLeft;
        mrt::Ref<Selectable> m_SelectOnRight;

        Mode get_mode() const { return m_Mode; }
        void set_mode(Mode value) { m_Mode = value; }
        mrt::Ref<Selectable> get_selectOnUp() const;
        void set_selectOnUp(const mrt::Ref<Selectable>& value);
        mrt::Ref<Selectable> get_selectOnDown() const;
        void set_selectOnDown(const mrt::Ref<Selectable>& value);
        mrt::Ref<Selectable> get_selectOnLeft() const;
        void set_selectOnLeft(const mrt::Ref<Selectable>& value);
        mrt::Ref<Selectable> get_selectOnRight() const;
        void set_selectOnRight(const mrt::Ref<Selectable>& value);

        // Automatic, no targets; a new value on every read.
        static Navigation get_defaultNavigation();

        // Modes as integers, then up, down, left, right by engine-object
        // equality (a destroyed target equals null).
        bool Equals(const Navigation& other) const;
        friend bool operator==(const Navigation& a, const Navigation& b) { return a.Equals(b); }

        static void Bind(mrt::ClassBuilder<Navigation>& c);
    };
}
