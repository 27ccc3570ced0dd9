/*
 * Applies text, icons, highlight and selection to the engine components a list row's parts refer
 * to. The highlight and the animator are optional and tested before use, while setting an icon or
 * the interactable state goes through Required. A flash spans two moments: the highlight is lit
 * within the call, and a delayed action starts the fade.
 */
#include "game/ui/lists/ListItemParts.h"

#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/foundation/ui/WidgetParts.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Graphic.h"

namespace Game
{
    namespace VE = VezozEngine;
    using WidgetParts::Required;

    mrt::Ref<mrt::String> ItemLabel::get_Text() { return Required(caption).get_Text(); }

    void ItemLabel::SetText(const mrt::Ref<mrt::String>& text) { VE::TextMesh::RtlTextSetter::SetCanvasText(caption, text); }

    void ItemLabel::SetIcon(const mrt::Ref<VE::Sprite>& graphic)
    {
        VectorImage& image = Required(iconImage);
        // Compared by identity, so showing the same sprite again skips the setter.
        if (image.get_sprite().Get() != graphic.Get())
            image.set_sprite(graphic);
    }

    bool ItemLabel::HasIcon() { return VE::Object::op_Implicit(iconImage); }

    void ItemLabel::HideHighlight()
    {
        // A duration of zero applies the alpha at once. A fade still pending from Flash is not
        // cancelled.
        if (VE::Object::op_Implicit(highlight))
            highlight->CrossFadeAlpha(0.0f, 0.0f, true);
    }

    void ItemLabel::Flash(float delay)
    {
        if (!VE::Object::op_Implicit(highlight))
            return;
        highlight->CrossFadeAlpha(1.0f, 0.0f, true);
        // The weak reference lets the highlight go away during the delay. Lock alone is not
        // enough, since an engine object can be destroyed while its managed part still lives, so
        // op_Implicit is asked too.
        const mrt::WeakRef<VE::UI::Graphic> target(highlight);
        auto fade = DoneAction::FromCallable([target] {
            if (const mrt::Ref<VE::UI::Graphic> g = target.Lock(); VE::Object::op_Implicit(g))
                g->CrossFadeAlpha(0.0f, kFadeSeconds, true);
        });
        // Flash(0.5) keeps full alpha until 0.5 s, then reaches zero at about 1.5 s.
        TimedRoutines::RunWithDelay(nullptr, fade, delay);
    }

    void ItemLabel::Bind(mrt::ClassBuilder<ItemLabel>& c)
    {
        c.Field("caption", &ItemLabel::caption);
        c.Field("iconImage", &ItemLabel::iconImage);
        c.Field("highlight", &ItemLabel::highlight);
        c.Method("SetText", &ItemLabel::SetText, {"text"});
        c.Method("HideHighlight", &ItemLabel::HideHighlight);
        c.Method("Flash", &ItemLabel::Flash, {"delay"});
    }

    void ItemButton::SetSelected(bool value)
    {
        selected = value;
        animatorSelected = value;
        // Counts the calls, including those that find no animator below.
        ++animatorWrites;
        // The button's animator shows it (the item's own object when no button is set).
        const mrt::Ref<VE::Animator> animator =
            button && VE::Object::op_Implicit(button) ? button->GetComponent<VE::Animator>() : GetComponent<VE::Animator>();
        // A live button without an animator does not fall back to the item's own one; the state is
        // then kept in the fields alone.
        if (!VE::Object::op_Equality(animator, nullptr))
            animator->SetBool(mrt::Str(kSelectedParameter), value);
    }

    void ItemButton::SetInteractable(bool value) { Required(button).SetInteractable(value); }

    void ItemButton::SetIcon(const mrt::Ref<VE::Sprite>& graphic) { Required(iconImage).set_sprite(graphic); }

    void ItemButton::Bind(mrt::ClassBuilder<ItemButton>& c)
    {
        c.Field("button", &ItemButton::button);
        c.Field("iconImage", &ItemButton::iconImage);
        c.Field("selected", &ItemButton::selected);
        c.Field("listFlag", &ItemButton::listFlag);
        c.Method("SetSelected", &ItemButton::SetSelected, {"value"});
        c.Method("SetInteractable", &ItemButton::SetInteractable, {"value"});
    }

    void RegisterListItemPartClasses(mrt::Assembly& a)
    {
        a.Register<ItemLabel>("Game", "ItemLabel");
        a.Register<ItemButton>("Game", "ItemButton");
    }
}
