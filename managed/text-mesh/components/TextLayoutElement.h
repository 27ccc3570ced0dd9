#pragma once

// The layout element of both text components: the sizes the layout system
// reads are the text base's layout accessors and measured preferred sizes.
// Each component gives its own two layout callbacks.

#include <cstdint>

#include "managed/ui/Layout/ILayoutElement.h"

namespace VezozEngine::TextMesh
{
    template <class Text> class MTX_TextLayoutElement : public UI::ILayoutElement
    {
    public:
        float get_minWidth() override { return Self().get_LayoutMinWidth(); }
        float get_preferredWidth() override { return Self().get_PreferredWidth(); }
        float get_flexibleWidth() override { return Self().get_LayoutFlexibleWidth(); }
        float get_minHeight() override { return Self().get_LayoutMinHeight(); }
        float get_preferredHeight() override { return Self().get_PreferredHeight(); }
        float get_flexibleHeight() override { return Self().get_LayoutFlexibleHeight(); }
        int32_t get_layoutPriority() override { return Self().get_LayoutPriority(); }

    private:
        Text& Self() { return static_cast<Text&>(*this); }
    };
}
