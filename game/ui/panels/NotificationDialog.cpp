/*
 * Shows one notification, message or question at a time and reports the chosen reply. The three
 * Show methods share one path: the style picks the picture with its body and icon, the body types
 * out its text, and the reply buttons appear when it has finished. Until then the continue button
 * or the back key speeds up the typing. A reply first hides the dialog and then runs its action,
 * unless a next page follows, in which case the dialog stays up. The order inside the Show methods
 * matters, since body, icon and button order are settled by ShowButtonsFor and used by the steps
 * after it.
 */
#include "game/ui/panels/NotificationDialog.h"

#include <algorithm>
#include <string>

#include "game/flow/StaffActionCallbacks.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/rules/TutorialController.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        void SetDialogPartActive(const mrt::Ref<VE::GameObject>& object, bool active)
        {
            if (object)
                object->SetActive(active);
        }
        void SetDialogPartActive(const mrt::Ref<VE::Component>& component, bool active)
        {
            if (component)
                component->get_gameObject()->SetActive(active);
        }
        mrt::Ref<mrt::String> DialogText(const char16_t* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }
        // Another page comes straight after this one: its reply keeps the dialog up.
        bool PageFollows(const Notification& n) { return static_cast<bool>(n.next); }
    }

    void NotificationPicture::Bind(mrt::ClassBuilder<NotificationPicture>& c)
    {
        // Written with the dialog's scene: its pictures list holds them by value.
        c.Serializable();
        c.Field("kind", &NotificationPicture::kind);
        c.Field("view", &NotificationPicture::view);
        c.Field("body", &NotificationPicture::body);
        c.Field("icon", &NotificationPicture::icon);
    }

    // The lists exist from the start because OnElementAwake and SelectPicture go through them
    // without a null test.
    NotificationDialog::NotificationDialog()
    {
        replyButtons = mrt::New<mrt::List<mrt::Ref<ButtonWidget>>>();
        pictures = mrt::New<mrt::List<mrt::Ref<NotificationPicture>>>();
        typePictures = mrt::New<mrt::List<mrt::Ref<VE::Sprite>>>();
    }

    NotificationDialog::~NotificationDialog() = default;

    void NotificationDialog::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        replyButtons->Clear();
        if (replyContainer)
            if (const auto found = replyContainer->get_gameObject()->GetComponentsInChildren<ButtonWidget>(true))
                for (const mrt::Ref<ButtonWidget>& button : *found)
                    replyButtons->Add(button);
        SetShown(false);
        if (continueButton)
        {
            SetDialogPartActive(mrt::Ref<VE::Component>(continueButton), false);
            const mrt::WeakRef<NotificationDialog> self(mrt::RefTo(this));
            continueButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const auto dialog = self.Lock())
                    dialog->HurryBody(false);
            }));
        }
        // Hides the first picture of each kind and logs a kind that has none. A missing picture
        // does not stop the start-up: SelectPicture then falls back to the default body and icon.
        for (int32_t kind = 0; kind < kPictureKinds; ++kind)
        {
            bool found = false;
            for (const mrt::Ref<NotificationPicture>& picture : *pictures)
                if (picture && picture->kind == kind)
                {
                    SetDialogPartActive(picture->view, false);
                    found = true;
                    break;
                }
            if (!found)
                get_logger()->Error(mrt::Str((kMissingPictureError + std::to_string(kind)).c_str()));
        }
    }

    // Looks at the whole hierarchy, so the dialog also counts as hidden while a parent of root is
    // inactive.
    bool NotificationDialog::get_IsShown() { return root && root->get_activeInHierarchy(); }

    void NotificationDialog::SetShown(bool shown)
    {
        // Has to be read before root is switched, because the frame-rate handling below depends on
        // the change from hidden to shown or back.
        const bool wasShown = get_IsShown();
        SetDialogPartActive(root, shown);
        SetDialogPartActive(companion, shown);
        if (blur)
            blur->SetBlurred(shown);
        if (!appRoot)
            return;
        if (shown && !wasShown)
        {
            // Saved on the change to shown alone. With mode 2 in force, the first page saves 2 and
            // sets 0; a second page finds the dialog already shown and saves nothing, so the final
            // hide restores 2 and not 0.
            savedFrameRateMode = appRoot->FrameRateMode;
            appRoot->SetFrameRateMode(0);
        }
        else if (!shown && wasShown)
        {
            // Only a dialog that showed gives its mode back: hiding a hidden
            // one (as at wake-up) would put a stale mode in force.
            appRoot->SetFrameRateMode(savedFrameRateMode);
        }
    }

    // The handler receives the notification, the context and the index of the reply. With no
    // choice or a single one, the back key can answer as well, through continueAction; with two or
    // more it stays empty, so the player has to pick a button.
    void NotificationDialog::Show(const mrt::Ref<Notification>& n, ReplyHandler handler, Action context)
    {
        if (!n)
            return;
        // A notification that waited in the queue reads in the language of now.
        n->RebuildTexts();
        continueAction = {};
        const int32_t replyCount = n->choices ? n->choices->Count() : 0;
        if (replyCount <= 1)
        {
            const mrt::WeakRef<NotificationDialog> self(mrt::RefTo(this));
            continueAction = [self, n, handler, context] {
                // Hiding comes before the handler, so that a dialog the handler opens is not
                // closed again by this one. Hide also clears continueAction.
                if (const auto dialog = self.Lock())
                    dialog->Hide(n);
                if (handler)
                    handler(n, context, n->GetLastChoiceIndex());
            };
        }
        // The result of a game analysis brings the hint on reading it.
        if (n->tag && mrt::String::Equals(n->tag, mrt::Str(StaffActionCallbacks::kAnalysisFinishedKind)))
        {
            if (const mrt::Ref<ITutorialHints> hints = tutorial ? tutorial : RootService(&AppRoot::tutorial))
                hints->ShowHint(TutorialController::HintId(TutorialController::kAnalysisResultHint), TutorialController::kAnalysisResultHintDelay);
        }
        // One option per reply text, else the first button text.
        std::vector<mrt::Ref<mrt::String>> options;
        if (replyCount > 0)
            for (const mrt::Ref<mrt::String>& text : *n->choices)
                options.push_back(text);
        else
        {
            mrt::Ref<mrt::String> text = n->GetFirstButtonText();
            // The default key stands for "no text of its own" and is replaced by a translated
            // caption, which differs when another page follows. Any other text is shown as it is.
            if (text && mrt::String::Equals(text, mrt::Str(Notification::kDefaultButtonKey)))
                text = DialogText(PageFollows(*n) ? Notification::kNextPageButtonKey : Notification::kDefaultButtonKey);
            options.push_back(text);
        }
        if (headerText)
            headerText->set_RightToLeft(n->rightToLeft);
        SetHeader(n->ShownHeader());
        // The style index derived from the type selects the picture with its body and icon, while
        // SetTypePicture below uses the type itself as an index. This call has to precede
        // StartBody and SetReplyButton, as it chooses the body and sorts the buttons.
        ShowButtonsFor(Notification::GetStyleIndex(n->type));
        StartBody(n->ShownText(), n->rightToLeft, static_cast<int32_t>(options.size()));
        SetTypePicture(n->type);
        SetShown(true);
        for (size_t i = 0; i < options.size(); ++i)
        {
            // A copy for each round: the lambda below keeps it, so every button reports its own
            // position among the options.
            const int32_t index = static_cast<int32_t>(i);
            SetReplyButton(index, options[i], n->rightToLeft, [n, handler, context, index] {
                if (handler)
                    handler(n, context, index);
            }, n);
        }
        // Comes after ShowButtonsFor, which decides through SelectPicture which image the icon
        // goes into.
        SetIcon(n->icon);
    }

    // Here the action takes no notification, and the null passed to SetReplyButton means that the
    // reply always closes the dialog.
    void NotificationDialog::ShowMessage(const mrt::Ref<mrt::String>& header, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                                         bool rightToLeft, int32_t typeCode, Action action)
    {
        SetTypePicture(typeCode);
        if (headerText)
            headerText->set_RightToLeft(rightToLeft);
        SetHeader(header);
        ShowButtonsFor(Notification::GetStyleIndex(typeCode));
        StartBody(text, rightToLeft, 1);
        SetShown(true);
        SetReplyButton(0, DialogText(Notification::kDefaultButtonKey), rightToLeft, std::move(action), nullptr);
        SetIcon(iconName);
    }

    // The second answer sits on button 0 and the first on button 1, each with its own caption and
    // action, so both have to be swapped together. No continueAction is set here: the question is
    // meant to be answered by a button.
    void NotificationDialog::ShowQuestion(const mrt::Ref<mrt::String>& header, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                                          bool rightToLeft, Action first, Action second)
    {
        SetTypePicture(kQuestionTypePicture);
        if (headerText)
            headerText->set_RightToLeft(rightToLeft);
        SetHeader(header);
        ShowButtonsFor(0);
        StartBody(text, rightToLeft, 2);
        SetShown(true);
        SetReplyButton(0, DialogText(kSecondAnswerKey), rightToLeft, std::move(second), nullptr);
        SetReplyButton(1, DialogText(kFirstAnswerKey), rightToLeft, std::move(first), nullptr);
        SetIcon(iconName);
    }

    // The number of replies travels with the callback, because the buttons are revealed when the
    // typing ends and not when the dialog opens. The weak handle lets the callback do nothing if
    // the dialog has gone by then.
    void NotificationDialog::StartBody(const mrt::Ref<mrt::String>& text, bool rightToLeft, int32_t replies)
    {
        if (!body)
            return;
        body->SetRightToLeft(rightToLeft);
        const mrt::WeakRef<NotificationDialog> self(mrt::RefTo(this));
        body->StartWithDefaultSpeed(text, mrt::Action<>::FromCallable([self, replies] {
            if (const auto dialog = self.Lock())
                dialog->ShowReplyButtons(replies);
        }));
    }

    // With a next page the root, the blur and the frame-rate mode stay as they are, so the dialog
    // does not flicker between pages. A null notification, as from a message or a question, has no
    // next page and closes the dialog. The pending continueAction is dropped in both cases, so it
    // cannot answer a second time.
    void NotificationDialog::Hide(const mrt::Ref<Notification>& n)
    {
        if (!n || !PageFollows(*n))
            SetShown(false);
        if (continueButton)
            SetDialogPartActive(mrt::Ref<VE::Component>(continueButton), false);
        continueAction = {};
    }

    void NotificationDialog::SetHeader(const mrt::Ref<mrt::String>& text)
    {
        if (headerText)
            RtlTextSetter::SetCanvasText(headerText, text);
    }

    void NotificationDialog::SetTypePicture(int32_t typeCode)
    {
        if (!typeImage)
            return;
        // A code outside the list clears the picture instead of failing: with five pictures, 4
        // shows the last one, while 5 and -1 show none.
        const bool known = typePictures && typeCode >= 0 && typeCode < typePictures->Count();
        typeImage->set_sprite(known ? (*typePictures)[typeCode] : nullptr);
    }

    // Switches on the views of the wanted kind and settles which body and icon the later steps
    // write to. A picture may bring just one of the two: with its own body and no icon, its body
    // is used and the default body hidden, while the default icon is shown and used.
    void NotificationDialog::SelectPicture(int32_t kind)
    {
        // Cleared first, so that a body or icon from the previous notification is not carried over
        // when the new kind has none.
        body = nullptr;
        icon = nullptr;
        for (const mrt::Ref<NotificationPicture>& picture : *pictures)
        {
            if (!picture)
                continue;
            const bool match = picture->kind == kind;
            SetDialogPartActive(picture->view, match);
            // Once a matching picture has supplied an icon, later matches no longer change body or
            // icon.
            if (!match || icon)
                continue;
            SetDialogPartActive(mrt::Ref<VE::Component>(defaultBody), !picture->body);
            if (picture->body)
                body = picture->body;
            SetDialogPartActive(mrt::Ref<VE::Component>(defaultIcon), !picture->icon);
            if (picture->icon)
                icon = picture->icon;
        }
        if (!body)
            body = defaultBody;
        if (!icon)
            icon = defaultIcon;
    }

    void NotificationDialog::ShowButtonsFor(int32_t kind)
    {
        // By object name: the same order on every call, whatever the scene's.
        std::vector<mrt::Ref<ButtonWidget>> sorted(replyButtons->begin(), replyButtons->end());
        // Names compare as text, character by character, so Button10 comes before Button2. Since a
        // reply's index is a position in this order, renaming a button in the scene can move
        // replies to other places. Buttons with equal names keep their previous order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const mrt::Ref<ButtonWidget>& a, const mrt::Ref<ButtonWidget>& b) {
            return mrt::ToUtf8(a->get_gameObject()->get_name()) < mrt::ToUtf8(b->get_gameObject()->get_name());
        });
        replyButtons->Clear();
        // The replies show once the body has typed out; until then a tap
        // on the card hurries it.
        for (const mrt::Ref<ButtonWidget>& button : sorted)
        {
            replyButtons->Add(button);
            SetDialogPartActive(mrt::Ref<VE::Component>(button), false);
        }
        // The continue button takes the taps while the text is typing; ShowReplyButtons switches
        // it off when the replies appear.
        if (continueButton)
            SetDialogPartActive(mrt::Ref<VE::Component>(continueButton), true);
        SelectPicture(kind);
    }

    void NotificationDialog::SetIcon(const mrt::Ref<mrt::String>& iconName)
    {
        if (!icon)
            return;
        const mrt::Ref<VE::Sprite> sprite = iconRegistry ? iconRegistry->GetSprite(iconName) : nullptr;
        icon->set_sprite(sprite);
        // Without a registry or a sprite the image's object is switched off, so no empty image is
        // left in the dialog.
        icon->get_gameObject()->SetActive(static_cast<bool>(sprite));
    }

    // The text is taken by value because an empty one is replaced by the default caption; the
    // warning names the notification's header to help find the source.
    void NotificationDialog::SetReplyButton(int32_t index, mrt::Ref<mrt::String> text, bool rightToLeft, Action action, const mrt::Ref<Notification>& n)
    {
        if (mrt::String::IsNullOrEmpty(text))
        {
            get_logger()->Warning(mrt::Str(kEmptyReplyWarning) + (n && n->header ? n->header : mrt::Str("(none)")));
            text = DialogText(Notification::kDefaultButtonKey);
        }
        // Replies beyond the existing buttons are left out: with three buttons, index 3 returns
        // here.
        if (index < 0 || index >= replyButtons->Count())
            return;
        const mrt::Ref<ButtonWidget>& button = (*replyButtons)[index];
        button->SetRightToLeft(rightToLeft);
        button->SetText(text);
        const mrt::WeakRef<NotificationDialog> self(mrt::RefTo(this));
        // Captures action and notification by value, as the click comes long after the Show method
        // has returned. The dialog is hidden before the action runs, so an action that opens
        // another dialog does not have it closed again.
        button->BindClick(ButtonWidget::Handler::FromCallable([self, action, n] {
            ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self, action, n] {
                if (const auto dialog = self.Lock())
                    dialog->Hide(n);
                if (action)
                    action();
            }));
        }));
    }

    void NotificationDialog::ShowReplyButtons(int32_t count)
    {
        // Buttons past the count are switched off: with three buttons and a count of 2, buttons 0
        // and 1 show and button 2 stays hidden.
        for (int32_t i = 0; i < replyButtons->Count(); ++i)
            SetDialogPartActive(mrt::Ref<VE::Component>((*replyButtons)[i]), i < count);
        if (continueButton)
            SetDialogPartActive(mrt::Ref<VE::Component>(continueButton), false);
    }

    // Acts on the body SelectPicture chose. The instant form sets a fixed time per character, the
    // other asks the running text to speed up.
    void NotificationDialog::HurryBody(bool instant)
    {
        if (!body)
            return;
        if (instant)
            body->SetSpeed(kInstantSecondsPerChar);
        else
            body->SpeedUp();
    }

    void NotificationDialog::Update()
    {
        PanelBase::Update();
        if (!InputHelpers::IsBackPressed() || !get_IsShown())
            return;
        // While the text is still typing, the back key does the same as a tap on the continue
        // button, and the notification is not answered yet.
        if (body && body->IsRunning())
        {
            body->SpeedUp();
            return;
        }
        const mrt::WeakRef<NotificationDialog> self(mrt::RefTo(this));
        // The answer waits one frame, so what it opens does not appear in the frame of this key
        // press. Everything is checked again then: the dialog may be gone, or a reply clicked
        // meanwhile may have cleared continueAction through Hide.
        AppRoot::RunAfterFrames([self] {
            if (const auto dialog = self.Lock(); dialog && dialog->continueAction)
            {
                // Runs from a copy, because the action calls Hide, which empties the member while
                // the function is still executing.
                const Action action = dialog->continueAction;
                action();
            }
        }, 1);
    }

    // The current body and icon and the list of reply buttons are not registered: they are worked
    // out at run time from the defaults, the pictures and the reply container.
    void NotificationDialog::Bind(mrt::ClassBuilder<NotificationDialog>& c)
    {
        c.Field("blur", &NotificationDialog::blur);
        c.Field("iconRegistry", &NotificationDialog::iconRegistry);
        c.Field("typePictures", &NotificationDialog::typePictures);
        c.Field("root", &NotificationDialog::root);
        c.Field("headerText", &NotificationDialog::headerText);
        c.Field("defaultBody", &NotificationDialog::defaultBody);
        c.Field("replyContainer", &NotificationDialog::replyContainer);
        c.Field("companion", &NotificationDialog::companion);
        c.Field("typeImage", &NotificationDialog::typeImage);
        c.Field("defaultIcon", &NotificationDialog::defaultIcon);
        c.Field("continueButton", &NotificationDialog::continueButton);
        c.Field("pictures", &NotificationDialog::pictures);
        c.Method("get_IsShown", &NotificationDialog::get_IsShown);
        c.Method("SetShown", &NotificationDialog::SetShown, {"shown"});
    }

    void RegisterNotificationDialogClasses(mrt::Assembly& a)
    {
        a.Register<NotificationPicture>("Game", "NotificationPicture");
        a.Register<NotificationDialog>("Game", "NotificationDialog");
    }
}
