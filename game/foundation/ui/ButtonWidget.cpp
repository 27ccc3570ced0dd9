/*
 * Drives a button together with its label and icons, and filters its clicks through a lock shared
 * by all button widgets. The parts are looked up in Awake or on first use, which is why accessors
 * and setters call EnsureParts before they touch one. A click travels from the button's event into
 * the closure installed by BindClick, which tests the lock, calls the handler and then raises
 * Clicked. Methods differ in how they meet a missing part: some throw, some log an error and some
 * do nothing.
 */
#include "game/foundation/ui/ButtonWidget.h"

#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/UiHelpers.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/foundation/ui/WidgetParts.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using VezozEngine::TextMesh::MTX_TextBase;
    using VezozEngine::TextMesh::RtlTextSetter;

    ButtonWidget::ButtonWidget() { logger = TallowinCommonCore::Logger::For<ButtonWidget>(); }

    // The source is a plain function pointer and may be unset or return null; LockSeconds then
    // falls back to the default duration.
    mrt::Ref<GameConfig> ButtonWidget::CurrentSettings() { return s_Settings != nullptr ? s_Settings() : nullptr; }

    float ButtonWidget::LockSeconds()
    {
        mrt::Ref<GameConfig> settings = CurrentSettings();
        return settings ? settings->ButtonLockSeconds : GameConfig::kDefaultButtonLockSeconds;
    }

    // The lock is one static time stamp and expires by itself. Locked at 10.0 with a duration of
    // 0.5, clicks are refused until just before 10.5 and accepted from 10.5 on.
    bool ButtonWidget::get_IsLocked() { return VE::Time::get_realtimeSinceStartup() < s_LockTime + LockSeconds(); }

    // Unlocking stores the lowest float, so that the stamp plus any ordinary duration lies far
    // before the current time.
    void ButtonWidget::set_IsLocked(bool value) { s_LockTime = value ? VE::Time::get_realtimeSinceStartup() : -3.4028235e38f; }

    // The lock is taken before the action runs, so clicks raised during it are already refused.
    // The action itself runs even if the lock was held, which then starts anew.
    void ButtonWidget::InvokeLocked(const mrt::Ref<mrt::Action<>>& action)
    {
        set_IsLocked(true);
        TallowinCommonCore::CommonUtils::SafeInvoke(action);
    }

    void ButtonWidget::SetSettingsSource(SettingsSource source) { s_Settings = source; }

    void ButtonWidget::Awake() { FindParts(false); }

    void ButtonWidget::FindParts(bool includeInactive)
    {
        button = WidgetParts::InSelfOrChildren<VUI::Button>(this, includeInactive);
        label = WidgetParts::InSelfOrChildren<MTX_TextBase>(this, includeInactive);
        // The cast gives null when the button's transform is not a RectTransform.
        if (button)
            buttonRect = mrt::As<VE::RectTransform>(button->get_transform());
        rect = get_CachedRectTransform();
        // The filled face is no icon: its picture is left out of the search.
        iconImage = nullptr;
        const mrt::Ref<VE::Transform> own = get_transform();
        // Children are searched in order and the first image found ends the loop. Starting from
        // the children keeps an image on the widget's own object, such as its background, from
        // being taken for the icon.
        for (int32_t i = 0; i < own->get_childCount() && !iconImage; ++i)
            if (const mrt::Ref<VE::Transform> child = own->GetChild(i); !(filledObject && child->get_gameObject() == filledObject))
                iconImage = child->GetComponentInChildren<VUI::Image>(includeInactive);
        iconVector = WidgetParts::InChildren<VectorImage>(this, includeInactive);
        // Set even when parts are missing: EnsureParts does not repeat the search for a widget
        // that has no icon, for example.
        partsFound = true;
    }

    void ButtonWidget::EnsureParts()
    {
        // A widget whose object was never active has had no Awake (a row's buy
        // button hidden from its first fill): its parts are looked up on first
        // use, inactive ones too, since nothing of it is active yet.
        if (!partsFound)
            FindParts(true);
    }

    mrt::Ref<VUI::Button> ButtonWidget::get_button()
    {
        EnsureParts();
        return button;
    }

    mrt::Ref<VE::RectTransform> ButtonWidget::get_buttonRect()
    {
        EnsureParts();
        return buttonRect;
    }

    // Unlike the other parts, a label missing from the first search is looked for again on each
    // call, so one added later is still found.
    mrt::Ref<MTX_TextBase> ButtonWidget::get_label()
    {
        EnsureParts();
        if (!label)
            label = WidgetParts::InSelfOrChildren<MTX_TextBase>(this);
        return label;
    }

    mrt::Ref<VUI::Image> ButtonWidget::get_iconImage()
    {
        EnsureParts();
        return iconImage;
    }

    mrt::Ref<VectorImage> ButtonWidget::get_iconVector()
    {
        EnsureParts();
        return iconVector;
    }

    // Needs no EnsureParts, because the transform is the widget's own and is fetched here when the
    // search has not run yet.
    mrt::Ref<VE::RectTransform> ButtonWidget::get_rect()
    {
        if (!rect)
            rect = get_CachedRectTransform();
        return rect;
    }

    // Replaces earlier click listeners instead of adding to them. A null handler therefore leaves
    // the button with no listener from here and logs an error.
    void ButtonWidget::BindClick(const mrt::Ref<Handler>& handler)
    {
        // The accepted click: the lock test, the handler, then Clicked. The
        // button's event holds the widget weakly: the widget holds the
        // button, and a strong hold back would keep both (and the label)
        // alive once their objects are destroyed.
        mrt::WeakRef<ButtonWidget> weak{mrt::Ref<ButtonWidget>(this)};
        mrt::Ref<Handler> closure = Handler::FromCallable([handler, weak]() {
            // Tested when the click arrives, not when it is bound. A refused click is dropped, not
            // queued.
            if (get_IsLocked())
                return;
            // The handler may take the lock itself, for instance through InvokeLocked; Clicked
            // still follows, as the lock is not tested again.
            handler->Invoke();
            // Locked only after the handler has run: if the widget is gone by then, Clicked is
            // skipped.
            if (const mrt::Ref<ButtonWidget> self = weak.Lock(); self && self->Clicked)
                self->Clicked->Invoke();
        });
        ClearClickListeners();
        if (button)
        {
            VUI::Navigation none;
            // Takes the button out of directional navigation between controls.
            none.set_mode(VUI::Navigation::Mode::None);
            button->set_navigation(none);
        }
        if (!handler)
        {
            logger->Error(kNullHandlerError);
            return;
        }
        button->get_onClick()->AddListener(closure);
    }

    void ButtonWidget::ClearClickListeners()
    {
        EnsureParts();
        if (!button)
            mrt::ThrowNullReference();
        // A button without an event gets a new one, so BindClick can add its listener right after
        // this call.
        if (!button->get_onClick())
            button->set_onClick(mrt::New<VUI::Button::ButtonClickedEvent>());
        button->get_onClick()->RemoveAllListeners();
    }

    // Raises the button's event directly, so a closure from BindClick still applies the lock. A
    // missing button throws.
    void ButtonWidget::InvokeClick()
    {
        EnsureParts();
        if (!button)
            mrt::ThrowNullReference();
        button->get_onClick()->Invoke();
    }

    void ButtonWidget::SetText(const mrt::Ref<mrt::String>& text)
    {
        EnsureParts();
        RtlTextSetter::SetCanvasText(label, text);
        OnTextSet(text);
    }

    // Leaves out the OnTextSet step that SetText performs after writing the label.
    void ButtonWidget::SetTextOnly(const mrt::Ref<mrt::String>& text) { EnsureParts(); RtlTextSetter::SetCanvasText(label, text); }

    // Label and filled face replace each other: true disables the label component and activates
    // the face, false does the reverse. Either part may be absent.
    void ButtonWidget::SetFilled(bool filled)
    {
        EnsureParts();
        if (VE::Object::op_Implicit(label))
            label->set_enabled(!filled);
        // SetActive is called only on a real change.
        if (VE::Object::op_Implicit(filledObject) && filledObject->get_activeSelf() != filled)
            filledObject->SetActive(filled);
    }

    void ButtonWidget::OnTextSet(const mrt::Ref<mrt::String>&) {}

    void ButtonWidget::SetRightToLeft(bool flag)
    {
        EnsureParts();
        if (!label)
            mrt::ThrowNullReference();
        label->set_RightToLeft(flag);
    }

    mrt::Ref<VE::Sprite> ButtonWidget::GetIconSprite()
    {
        EnsureParts();
        if (!iconImage)
            mrt::ThrowNullReference();
        return iconImage->get_sprite();
    }

    void ButtonWidget::SetIconSprite(const mrt::Ref<VE::Sprite>& sprite)
    {
        EnsureParts();
        if (!iconImage)
            mrt::ThrowNullReference();
        iconImage->set_sprite(sprite);
    }

    void ButtonWidget::SetVectorIcon(const mrt::Ref<VE::Sprite>& sprite)
    {
        EnsureParts();
        if (!iconVector)
            mrt::ThrowNullReference();
        iconVector->set_sprite(sprite);
    }

    // Disables the image components and leaves their objects active. Missing icons are passed
    // over, whereas the sprite setters throw for them.
    void ButtonWidget::HideIcons()
    {
        EnsureParts();
        if (iconVector)
            iconVector->set_enabled(false);
        if (iconImage)
            iconImage->set_enabled(false);
    }

    // Reports the widget's own flag from SetInteractable. SetSelectable writes the button's
    // separate interactable state, which is not read here.
    bool ButtonWidget::IsInteractable()
    {
        EnsureParts();
        return button && !disabled;
    }

    // No animator exists in this player, so the disabled look has no
    // animator step; the look stays with the button's colour tint.
    void ButtonWidget::SetInteractable(bool interactable)
    {
        EnsureParts();
        if (!button)
            return;
        disabled = !interactable;
    }

    void ButtonWidget::SetSelectable(bool interactable)
    {
        EnsureParts();
        if (!button)
            mrt::ThrowNullReference();
        button->set_interactable(interactable);
    }

    // For widgets that may lack a button: it does nothing where SetSelectable would throw.
    void ButtonWidget::SetSelectableIfPresent(bool interactable)
    {
        EnsureParts();
        if (button)
            button->set_interactable(interactable);
    }

    void ButtonWidget::SetNormalColor(float r, float g, float b, float a)
    {
        EnsureParts();
        if (!button)
        {
            logger->Error(kNoButtonError);
            return;
        }
        UiHelpers::SetNormalColor(button, r, g, b, a);
    }

    void ButtonWidget::SetAnchoredPosition(float x, float y) { get_rect()->set_anchoredPosition(VE::Vector2(x, y)); }

    // The duration comes from this widget's own config, not from the shared settings source that
    // LockSeconds uses.
    void ButtonWidget::Shake()
    {
        const float seconds = config ? config->ShakeSeconds : GameConfig::kDefaultShakeSeconds;
        TimedRoutines::Shake(mrt::Ref<VE::MonoBehaviour>(this), get_rect(), seconds);
    }

    // Scales the widget up and back once. The returned handle identifies the running tween, and
    // its id is also kept in pulseHandle until the tween is done.
    corokit::CoroutineHandle ButtonWidget::Pulse()
    {
        const float seconds = config ? config->PulseSeconds : GameConfig::kDefaultPulseSeconds;
        // Both callbacks hold the widget strongly, so it stays in memory as long as they do.
        mrt::Ref<ButtonWidget> self(this);
        auto update = FloatAction::FromCallable([self](float value) {
            // Half a sine wave: the scale is 1.0 at value 0, 1.1 at 0.5 and about 1.0 again at 1.
            const float scale = 1.0f + 0.1f * VE::Mathf::Sin(VE::Mathf::PI * value);
            self->get_rect()->set_localScale(VE::Vector3(scale, scale, 1.0f));
        });
        auto done = DoneAction::FromCallable([self]() {
            // Sets exactly 1, since the sine of a float pi is not quite zero and would leave a
            // tiny remainder.
            self->get_rect()->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
            self->pulseHandle = 0;
        });
        // Comes before Run so that the runner is in place when the tween is handed to the
        // scheduler.
        CoroutineKitRunner::Install();
        corokit::CoroutineHandle handle = corokit::CoroutineScheduler::Run(StaticHelpers::Tween(update, done, 0.0f, 1.0f, seconds, 0.0f));
        pulseHandle = static_cast<int64_t>(handle.id);
        return handle;
    }

    void ButtonWidget::Bind(mrt::ClassBuilder<ButtonWidget>& c)
    {
        // Button, label and icons are not bound as fields; FindParts supplies them at run time.
        c.Field("config", &ButtonWidget::config);
        c.Field("filledObject", &ButtonWidget::filledObject);
        c.Method("Awake", &ButtonWidget::Awake);
        c.Method("BindClick", &ButtonWidget::BindClick, {"handler"});
        c.Method("ClearClickListeners", &ButtonWidget::ClearClickListeners);
        c.Method("InvokeClick", &ButtonWidget::InvokeClick);
        c.Method("SetText", &ButtonWidget::SetText, {"text"});
        c.Method("SetTextOnly", &ButtonWidget::SetTextOnly, {"text"});
        c.Method("IsInteractable", &ButtonWidget::IsInteractable);
        c.Method("SetInteractable", &ButtonWidget::SetInteractable, {"interactable"});
        c.Method("Shake", &ButtonWidget::Shake);
        c.Method("get_IsLocked", &ButtonWidget::get_IsLocked);
        c.Method("set_IsLocked", &ButtonWidget::set_IsLocked, {"value"});
    }

    void RegisterButtonWidgetClasses(mrt::Assembly& a)
    {
        a.Register<ButtonWidget>("Game", "ButtonWidget");
    }
}
