#pragma once

// The colours of the colour-tint transition, one per selection state, with
// the factor applied to the picked colour and the time a tint takes.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Color.h"

namespace VezozEngine::UI
{
    struct ColorBlock
    {
        Color m_NormalColor{0.0f, 0.0f, 0.0f, 0.0f};
        Color m_HighlightedColor{0.0f, 0.0f, 0.0f, 0.0f};
        Color m_PressedColor{0.0f, 0.0f, 0.0f, 0.0f};
        Color m_DisabledColor{0.0f, 0.0f, 0.0f, 0.0f};
        float m_ColorMultiplier = 0.0f;
        float m_FadeDuration = 0.0f;

        Color get_normalColor() const { return m_NormalColor; }
        void set_normalColor(Color value) { m_NormalColor = value; }
        Color get_highlightedColor() const { return m_HighlightedColor; }
        void set_highlightedColor(Color value) { m_HighlightedColor = value; }
        Color get_pressedColor() const { return m_PressedColor; }
        void set_pressedColor(Color value) { m_PressedColor = value; }
        Color get_disabledColor() const { return m_DisabledColor; }
        void set_disabledColor(Color value) { m_DisabledColor = value; }
        // Used as stored: the editing range 1..5 does not clamp it.
        float get_colorMultiplier() const { return m_ColorMultiplier; }
        void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
        float get_fadeDuration() const { return m_FadeDuration; }
        void set_fadeDuration(float value) { m_FadeDuration = value; }

        // A new value on every read.
        static ColorBlock get_defaultColorBlock();

        // Colours approximately, multiplier and fade exactly.
        bool Equals(const ColorBlock& other) const;
        // Only a boxed colour block can be equal.
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        int32_t GetHashCode() const;

        friend bool operator==(const ColorBlock& a, const ColorBlock& b) { return a.Equals(b); }
        friend bool operator!=(const ColorBlock& a, const ColorBlock& b) { return !a.Equals(b); }

        static void Bind(mrt::ClassBuilder<ColorBlock>& c);
    };
}
