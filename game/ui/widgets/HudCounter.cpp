/*
 * Drives one counter of the display: its number, icon, label, bump animation and info popup. Start
 * reads the number's resting colour, hides the popup and ties the info button to ShowInfo, which
 * opens the popup and schedules its hiding. SetColour and RestoreColour work as a pair around the
 * colour read in Start, so Start has to run before either is used. The animator may be missing,
 * and Bump then does nothing.
 */
#include "game/ui/widgets/HudCounter.h"

#include "game/flow/AppRoot.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/WidgetParts.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;

    using WidgetParts::Required;

    void HudCounter::Start()
    {
        GetRect();
        // Read once as the colour RestoreColour returns to. A tint applied before this point would
        // be taken for the resting colour.
        numberColour = Required(numberText).get_Color();
        if (infoButton)
        {
            // Held weakly so that the handler stored with the button does not keep the counter
            // alive.
            const mrt::WeakRef<HudCounter> self(mrt::Ref<HudCounter>(this));
            infoButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<HudCounter> counter = self.Lock())
                    counter->OnInfoClicked();
            }));
        }
        if (infoPopup)
            infoPopup->SetActive(false);
        // Without a screen nobody sees the bump: the animator would only
        // evaluate its rest pose every frame.
        if (AppRoot::ScreensUnseen && VE::Object::op_Implicit(animator))
            animator->set_enabled(false);
    }

    // Plain decimal digits without grouping or shortening: 12500 shows as "12500" and -3 as "-3".
    void HudCounter::SetValue(int32_t value) { Required(numberText).set_Text(mrt::Str(std::to_string(value))); }

    void HudCounter::SetIcon(const mrt::Ref<VE::Sprite>& sprite) { Required(icon).set_sprite(sprite); }

    // Label text can be in a right-to-left script and so goes through the setter for it; the
    // number is digits and is set directly.
    void HudCounter::SetLabel(const mrt::Ref<mrt::String>& text) { VE::TextMesh::RtlTextSetter::SetCanvasText(labelText, text); }

    // The text's own colour: the one its glyphs are drawn in.
    void HudCounter::SetColour(const VE::Color& colour) { Required(numberText).set_Color(colour); }

    void HudCounter::RestoreColour() { Required(numberText).set_Color(numberColour); }

    int32_t HudCounter::BumpTriggerId()
    {
        // Hashed on the first call and then shared by all counters, since the trigger's name is a
        // constant.
        static const int32_t id = VE::Animator::StringToHash(mrt::Str(kBumpTrigger));
        return id;
    }

    void HudCounter::Bump()
    {
        if (VE::Object::op_Implicit(animator))
            animator->SetTrigger(BumpTriggerId());
    }

    void HudCounter::SetShown(bool shown) { StopAndSetAlpha(shown ? 1.0f : 0.0f); }

    void HudCounter::ShowInfo()
    {
        // The popup's own active flag serves as the guard, with no separate timer state. With
        // infoDuration at 1.5, taps at 0 s and 1 s give one hide at 1.5 s; the second tap does not
        // move it to 2.5 s.
        if (Required(infoPopup).get_activeSelf())
            return;
        infoPopup->SetActive(true);
        // The hide outlives the counter on the kit: it only touches a popup
        // that still exists.
        const mrt::WeakRef<VE::GameObject> popup(infoPopup);
        TimedRoutines::RunWithDelay(nullptr, DoneAction::FromCallable([popup] {
                                        const mrt::Ref<VE::GameObject> alive = popup.Lock();
                                        // The lock can be empty, so the object is tested before it
                                        // is switched off. Hiding a popup that is already hidden
                                        // changes nothing.
                                        if (VE::Object::op_Implicit(alive))
                                            alive->SetActive(false);
                                    }),
                                    infoDuration);
    }

    // Can be called at any time: a popup that is missing or destroyed is passed over.
    void HudCounter::HideInfo()
    {
        if (VE::Object::op_Implicit(infoPopup))
            infoPopup->SetActive(false);
    }

    void HudCounter::Bind(mrt::ClassBuilder<HudCounter>& c)
    {
        c.Field("numberText", &HudCounter::numberText);
        c.Field("icon", &HudCounter::icon);
        c.Field("unused", &HudCounter::unused);
        c.Field("background", &HudCounter::background);
        c.Field("animator", &HudCounter::animator);
        c.Field("infoButton", &HudCounter::infoButton);
        c.Field("infoPopup", &HudCounter::infoPopup);
        c.Field("infoDuration", &HudCounter::infoDuration);
        c.Field("labelText", &HudCounter::labelText);
        c.Method("Start", &HudCounter::Start);
        c.Method("OnInfoClicked", &HudCounter::OnInfoClicked);
    }

    void RegisterHudCounterClasses(mrt::Assembly& a) { a.Register<HudCounter>("Game", "HudCounter"); }
}
