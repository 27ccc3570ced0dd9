/*
 * Carries a marker's tweened values to the widget that shows them. A state takes in one tween
 * step, or null as its end, and then reports itself to the overlay panel if one is registered. The
 * widget copies a state's position, scale, colour, alpha and count onto its components, skipping
 * those that are not set.
 */
#include "game/ui/office/MarkerWidget.h"

#include "game/flow/PanelServices.h"
#include "game/foundation/core/ColorText.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Graphic.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    MarkerState::MarkerState() : tags(mrt::New<mrt::List<int32_t>>())
    {
        // With no scale and no alpha, a new marker stays invisible until a tween raises both.
        scaleX = 0;
        scaleY = 0;
        alpha = 0;
    }

    void MarkerState::ApplyTween(TweenState* state)
    {
        // Null only sets the flag; position, scale and alpha keep their last values.
        if (!state)
            removed = true;
        else
        {
            // Saved around the base call, so the value from before it stands whatever that call
            // writes to extra.
            const double kept = extra;
            TweenTarget::ApplyState(state);
            extra = kept;
        }
        // Comes last because the overlay reads the new values, or the removed flag, from this
        // state.
        if (const mrt::Ref<IMarkerOverlay> overlay = GetOverlayPanel())
            overlay->Synchronise(this);
    }

    mrt::Ref<IMarkerOverlay> MarkerState::GetOverlayPanel()
    {
        const mrt::Ref<IPanelHost> panels = RunningGame::Panels();
        if (!panels)
            return nullptr;
        return mrt::As<IMarkerOverlay>(panels->FindPanel(mrt::TypeOf<IMarkerOverlay>::Get()));
    }

    void MarkerState::Bind(mrt::ClassBuilder<MarkerState>& c)
    {
        c.Field("sizeX", &MarkerState::sizeX);
        c.Field("sizeY", &MarkerState::sizeY);
        c.Field("count", &MarkerState::count);
        c.Field("colorText", &MarkerState::colorText);
        c.Field("removed", &MarkerState::removed);
        c.Field("tags", &MarkerState::tags);
    }

    void MarkerWidget::Awake() { rectTransform = get_gameObject()->GetComponent<VE::RectTransform>(); }

    void MarkerWidget::Apply(const MarkerState& state)
    {
        // Apply can run before Awake has, so the transform is looked up here on demand.
        if (!rectTransform)
            Awake();
        if (VE::Object::op_Inequality(rectTransform, nullptr))
        {
            rectTransform->set_anchoredPosition(VE::Vector2(static_cast<float>(state.x), static_cast<float>(state.y)));
            rectTransform->set_localScale(VE::Vector3(static_cast<float>(state.scaleX), static_cast<float>(state.scaleY), 1));
        }
        // Without a colour text the graphic keeps the colour it has.
        if (VE::Object::op_Inequality(graphic, nullptr) && state.colorText)
        {
            const VE::Color colour = ColorText::Parse(state.colorText);
            if (graphic->get_color() != colour)
                graphic->set_color(colour);
        }
        if (VE::Object::op_Inequality(canvasGroup, nullptr))
            canvasGroup->set_alpha(static_cast<float>(state.alpha));
        if (VE::Object::op_Equality(countText, nullptr))
            return;
        // A count of 0 or 1 hides the label; 2 is the first number shown.
        const bool counted = state.count >= 2;
        if (counted)
            RtlTextSetter::SetCanvasText(countText, mrt::Format(u"{0}", state.count));
        // Switched only on a change, and after the text is written, so the label appears with its
        // new number.
        if (countText->get_gameObject()->get_activeSelf() != counted)
            countText->get_gameObject()->SetActive(counted);
    }

    void MarkerWidget::Bind(mrt::ClassBuilder<MarkerWidget>& c)
    {
        c.Field("countText", &MarkerWidget::countText);
        c.Field("graphic", &MarkerWidget::graphic);
        c.Field("canvasGroup", &MarkerWidget::canvasGroup);
        c.Method("Awake", &MarkerWidget::Awake);
    }

    void RegisterMarkerClasses(mrt::Assembly& a)
    {
        a.Register<IMarkerOverlay>("Game", "IMarkerOverlay");
        a.Register<MarkerState>("Game", "MarkerState");
        a.Register<MarkerWidget>("Game", "MarkerWidget");
    }
}
