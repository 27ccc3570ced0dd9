/*
 * Fills and answers the game's question box, with one dialog object reused for every question.
 * Both button-caption variants and the single-answer message go through Show, which resets what an
 * earlier message changed before it binds the new callbacks. An answer, tapped or given by the
 * back key, ends in Finish, which hides the box and then runs its callback. The back key's
 * callback is kept apart from the buttons' bindings, and the frame it was answered in is
 * remembered so that the box still counts as modal for the rest of that frame.
 */
#include "game/ui/panels/DialogPanel.h"

#include "game/flow/DirectorState.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/ui/widgets/IconRegistry.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    void DialogPanel::Show(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                           const mrt::Ref<mrt::String>& firstCaption, const mrt::Ref<mrt::String>& secondCaption, Callback first, Callback second,
                           bool closeOnBackKey)
    {
        // The row is hidden for a null or empty title.
        if (titleRow)
            titleRow->SetActive(!mrt::String::IsNullOrEmpty(title));
        SetTitle(title);
        if (bodyText)
            RtlTextSetter::SetCanvasText(bodyText, text);
        SetShown(true);
        // A message before may have left one answer only.
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(secondButton, true);
        PlaceFirstButton(false);
        // The second callback is passed as a copy because it is needed again below as the back
        // key's answer; moving it here would leave that key with nothing to run.
        SetUpButton(secondButton, secondCaption, second);
        SetUpButton(firstButton, firstCaption, std::move(first));
        SetIcon(iconName);
        closeOnBack = closeOnBackKey;
        backCallback = std::move(second);
    }

    void DialogPanel::ShowWithDefaultButtons(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                                             Callback first, Callback second, bool closeOnBackKey)
    {
        Show(title, text, iconName, StaticHelpers::LocaGet(mrt::Str(kFirstButtonKey)), StaticHelpers::LocaGet(mrt::Str(kSecondButtonKey)),
             std::move(first), std::move(second), closeOnBackKey);
    }

    void DialogPanel::ShowMessage(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, Callback onClose)
    {
        // The same callback goes in for both answers, so the back key closes a message exactly as
        // its button does.
        Show(title, text, nullptr, StaticHelpers::LocaGet(mrt::Str(kOkKey)), nullptr, onClose, onClose, true);
        // Has to follow Show, which turns the second button on and puts the first one back at its
        // side.
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(secondButton, false);
        PlaceFirstButton(true);
    }

    void DialogPanel::PlaceFirstButton(bool alone)
    {
        if (!firstButton)
            return;
        const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(firstButton->get_transform());
        if (!rect)
            return;
        // The place is read once, before the first move. Reading it on each call would take the
        // centred place for the authored one after a message.
        if (!m_FirstPlaceKept)
        {
            m_FirstPlace = rect->get_anchoredPosition();
            m_FirstPlaceKept = true;
        }
        // The one answer of a message stands in the card's middle, not in the
        // left half it shares with the second answer.
        VE::Vector2 place = m_FirstPlace;
        // Only x changes: a button authored at (-120, 40) goes to (0, 40) for a message, and the
        // next question puts it back at (-120, 40).
        if (alone)
            place.x = 0.0f;
        rect->set_anchoredPosition(place);
    }

    void DialogPanel::ShowLoadRefused(const mrt::Ref<mrt::String>& message, Callback onClose)
    {
        // A search with rfind from position 0 can match only at the start, so this is a prefix
        // test and the report may carry more text after the prefix. A null message counts as
        // unreadable.
        const bool isNewer = message && message->ToUtf8().rfind(SavingState::kNewerRecordError, 0) == 0;
        ShowMessage(StaticHelpers::LocaGet(mrt::Str(kLoadRefusedTitleKey)),
                    StaticHelpers::LocaGet(mrt::Str(isNewer ? kLoadRefusedNewerKey : kLoadRefusedUnreadableKey)), std::move(onClose));
    }

    // Changes the text only; whether the title's row is visible is decided in Show.
    void DialogPanel::SetTitle(const mrt::Ref<mrt::String>& title)
    {
        if (titleText)
            RtlTextSetter::SetCanvasText(titleText, title);
    }

    // Asks for the state in the hierarchy, so the dialog counts as not shown while a parent object
    // is inactive, even after SetShown(true).
    bool DialogPanel::get_IsShown() { return root && root->get_activeInHierarchy(); }

    void DialogPanel::SetShown(bool shown)
    {
        if (root)
            root->SetActive(shown);
    }

    void DialogPanel::SetButtonsVisible(bool visible)
    {
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(firstButton, visible);
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(secondButton, visible);
    }

    void DialogPanel::SetIcon(const mrt::Ref<mrt::String>& iconName)
    {
        if (!iconImage)
        {
            get_logger()->Error(mrt::Str(kNoIconImageError));
            return;
        }
        // No name, no registry and no sprite found all end the same way: the image is cleared and
        // hidden, so no icon of an earlier question stays.
        const mrt::Ref<VE::Sprite> sprite = mrt::String::IsNullOrEmpty(iconName) || !iconRegistry ? nullptr : iconRegistry->GetSprite(iconName);
        iconImage->set_sprite(sprite);
        iconImage->get_gameObject()->SetActive(static_cast<bool>(sprite));
    }

    void DialogPanel::SetUpButton(const mrt::Ref<ButtonWidget>& button, const mrt::Ref<mrt::String>& caption, Callback callback)
    {
        if (!button)
            return;
        button->SetText(caption);
        // The binding replaces every earlier one: a button answers only the
        // latest question.
        const mrt::WeakRef<DialogPanel> self(mrt::RefTo(this));
        // The handler holds the dialog weakly, so the binding does not keep it alive; a tap after
        // the dialog is gone does nothing.
        button->BindClick(ButtonWidget::Handler::FromCallable([self, callback] {
            ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self, callback] {
                if (const mrt::Ref<DialogPanel> dialog = self.Lock())
                    dialog->Finish(callback);
            }));
        }));
    }

    void DialogPanel::Finish(const Callback& callback)
    {
        // Hiding comes first: done after the callback, it would close a question the callback had
        // just asked.
        SetShown(false);
        TallowinCommonCore::CommonUtils::SafeInvoke(callback ? mrt::Action<>::FromCallable(callback) : nullptr);
    }

    void DialogPanel::OnElementStart()
    {
        PanelBase::OnElementStart();
        if (root)
            root->SetActive(false);
    }

    void DialogPanel::Update()
    {
        if (closeOnBack && InputHelpers::IsBackPressed() && get_IsShown())
        {
            // Noted before Finish hides the dialog, so that even the callback finds it modal.
            // Answered in frame 500, it counts as modal through frame 500 and, unless another
            // question opens, no longer in frame 501.
            backAnsweredFrame = VE::Time::get_frameCount();
            // A copy: the callback may ask the next question.
            const Callback callback = backCallback;
            Finish(callback);
        }
    }

    bool DialogPanel::IsModalShown() { return get_IsShown() || backAnsweredFrame == VE::Time::get_frameCount(); }

    void DialogPanel::Bind(mrt::ClassBuilder<DialogPanel>& c)
    {
        c.Field("iconRegistry", &DialogPanel::iconRegistry);
        c.Field("titleText", &DialogPanel::titleText);
        c.Field("firstButton", &DialogPanel::firstButton);
        c.Field("secondButton", &DialogPanel::secondButton);
        c.Field("root", &DialogPanel::root);
        c.Field("bodyText", &DialogPanel::bodyText);
        c.Field("iconImage", &DialogPanel::iconImage);
        c.Field("titleRow", &DialogPanel::titleRow);
        c.Method("Hide", &DialogPanel::Hide);
        c.Method("get_IsShown", &DialogPanel::get_IsShown);
    }
}
