#pragma once

// The sprites of the sprite-swap transition. There is none for the normal
// state: the image's own sprite shows then.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Sprite.h"

namespace VezozEngine::UI
{
    struct SpriteState
    {
        mrt::Ref<Sprite> m_HighlightedSprite;
        mrt::Ref<Sprite> m_PressedSprite;
        mrt::Ref<Sprite> m_DisabledSprite;

        mrt::Ref<Sprite> get_highlightedSprite() const { return m_HighlightedSprite; }
        void set_highlightedSprite(const mrt::Ref<Sprite>& value) { m_HighlightedSprite = value; }
        mrt::Ref<Sprite> get_pressedSprite() const { return m_PressedSprite; }
        void set_pressedSprite(const mrt::Ref<Sprite>& value) { m_PressedSprite = value; }
        mrt::Ref<Sprite> get_disabledSprite() const { return m_DisabledSprite; }
        void set_disabledSprite(const mrt::Ref<Sprite>& value) { m_DisabledSprite = value; }

        // Engine-object equality: a destroyed sprite equals null.
        bool Equals(const SpriteState& other) const;
        friend bool operator==(const SpriteState& a, const SpriteState& b) { return a.Equals(b); }

        static void Bind(mrt::ClassBuilder<SpriteState>& c);
    };
}
