/*
 * Stateless helpers that change or question an interface object handed in by the caller. A missing
 * target raises a null reference error in the colour, sprite and canvas helpers, while
 * SetChildTextLocalized returns quietly and IsPrimaryPointer counts missing data as primary. Bind
 * names only ShowIfSpriteSet and IsPrimaryPointer; the other helpers are plain C++ calls.
 */
#include "game/foundation/ui/UiHelpers.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/engine/Math/Color.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventData.h"

namespace Game
{
    void UiHelpers::SetSpriteColor(const mrt::Ref<VezozEngine::SpriteRenderer>& renderer, const VezozEngine::Color& color)
    {
        if (!renderer)
            mrt::ThrowNullReference();
        renderer->set_color(color);
    }

    void UiHelpers::SetNormalColor(const mrt::Ref<VezozEngine::UI::Selectable>& control, float r, float g, float b, float a)
    {
        if (!control)
            mrt::ThrowNullReference();
        // This is a local copy of the colour block, so the new colour reaches the control only
        // when the whole block is handed back below.
        VezozEngine::UI::ColorBlock colors = control->get_colors();
        colors.set_normalColor(VezozEngine::Color(r, g, b, a));
        control->set_colors(colors);
    }

    void UiHelpers::ShowIfSpriteSet(const mrt::Ref<VezozEngine::UI::Image>& image)
    {
        if (!image)
            mrt::ThrowNullReference();
        // The flag is set both ways, so an image hidden for lack of a sprite shows again when this
        // is called after it got one.
        image->set_enabled(static_cast<bool>(image->get_sprite()));
    }

    bool UiHelpers::IsPrimaryPointer(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData)
    {
        return !eventData || eventData->pointerId <= 0;
    }

    void UiHelpers::KeepInsideCanvas(const mrt::Ref<VezozEngine::RectTransform>& rect)
    {
        if (!rect)
            mrt::ThrowNullReference();
        const VezozEngine::Vector2 canvas = CanvasScalerFit::GetReferenceResolution(false);
        const VezozEngine::Vector2 size = rect->get_sizeDelta();
        // The bounds are for the anchored position, with 0 at the canvas centre: on a canvas 1000
        // wide, a rectangle 200 wide may have x from -400 to 400.
        const VezozEngine::Vector2 lo(-(canvas.x - size.x) / 2.0f, -(canvas.y - size.y) / 2.0f);
        const VezozEngine::Vector2 hi(-lo.x, -lo.y);
        // Each test reads the position as the one before left it.
        const auto clamp = [&rect](bool outside, bool isX, float to) {
            if (!outside)
                return;
            VezozEngine::Vector2 at = rect->get_anchoredPosition();
            (isX ? at.x : at.y) = to;
            rect->set_anchoredPosition(at);
        };
        clamp(rect->get_anchoredPosition().x < lo.x, true, lo.x);
        clamp(rect->get_anchoredPosition().y < lo.y, false, lo.y);
        // The upper bounds come last and so decide for a rectangle larger than the canvas: 1200
        // wide on 1000 gives lo 100 and hi -100, and x ends at -100.
        clamp(rect->get_anchoredPosition().x > hi.x, true, hi.x);
        clamp(rect->get_anchoredPosition().y > hi.y, false, hi.y);
    }

    void UiHelpers::SetChildTextLocalized(const mrt::Ref<VezozEngine::Component>& root, const mrt::Ref<mrt::String>& key)
    {
        const mrt::Ref<mrt::String> text = StaticHelpers::LocaGet(key);
        if (!VezozEngine::Object::op_Implicit(root))
            return;
        // The text goes through RtlTextSetter, as in SelectableButtonWidget::SetSecondaryText, and
        // not straight to the label. Without a label nothing is shown.
        if (mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label = root->GetComponentInChildren<VezozEngine::TextMesh::MTX_TextBase>())
            VezozEngine::TextMesh::RtlTextSetter::SetCanvasText(label, text);
    }

    void UiHelpers::SetVisible(const mrt::Ref<VezozEngine::Component>& widget, bool visible)
    {
        const mrt::Ref<VezozEngine::GameObject> go = widget->get_gameObject();
        if (go->get_activeSelf() != visible)
            go->SetActive(visible);
    }

    void UiHelpers::Bind(mrt::ClassBuilder<UiHelpers>& c)
    {
        c.Method("ShowIfSpriteSet", &UiHelpers::ShowIfSpriteSet, {"image"});
        c.Method("IsPrimaryPointer", &UiHelpers::IsPrimaryPointer, {"eventData"});
    }
}
