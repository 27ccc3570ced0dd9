/*
 * Drives a sign-up from opening to answer. Enabling the panel binds the buttons, the language
 * listener and the input listener; after that the typed text and the consent flag both feed
 * UpdateSendButton, which decides whether sending is possible. Send either starts SendRoutine or
 * shakes the button, and the transport's reply comes back later through Answered, which ends in
 * the thank-you state or in an error with the button usable again. Disabling the panel resets
 * these states, so the next opening does not start in the middle of an old attempt.
 */
#include "game/ui/panels/NewsletterPanel.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/root/LanguageChanges.h"
#include "game/ui/widgets/LinkText.h"
#include "managed/common-framework/Text/EmailCheck.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/controls/TextInputField.h"

namespace Game
{
    namespace
    {
        // After an erase the search goes on at the same position, because the text behind the
        // match has moved there. An empty sequence has to leave first: find would match it at once
        // and nothing would be erased, so the loop would never end.
        std::string StripNewsletterSequence(std::string text, const std::string& sequence)
        {
            if (sequence.empty())
                return text;
            for (size_t at = text.find(sequence); at != std::string::npos; at = text.find(sequence, at))
                text.erase(at, sequence.size());
            return text;
        }

        void ShowNewsletterPart(const mrt::Ref<VezozEngine::Component>& c, bool on)
        {
            if (VezozEngine::Object::op_Implicit(c))
                c->get_gameObject()->SetActive(on);
        }
    }

    std::string NewsletterPanel::endpointAddress = "https://newsletter.vezoz.example/subscribe";
    std::string NewsletterPanel::listIdentifierSetting = "vezoz-players";
    std::string NewsletterPanel::privacyAddressSetting = "https://www.vezoz.example/privacy";

    // Copies the shared settings, so a later change to them does not reach a panel that already
    // exists. The endpoint address is not copied: SendRoutine reads it at each send.
    NewsletterPanel::NewsletterPanel()
    {
        listIdentifier = mrt::Str(listIdentifierSetting);
        privacyAddress = mrt::Str(privacyAddressSetting);
    }

    void NewsletterPanel::PlayClick()
    {
        // The root's sound unless the scene gave one.
        const mrt::Ref<ISoundService> s = sound ? sound : (appRoot ? appRoot->sound : nullptr);
        if (s)
            s->PlayClick();
    }

    void NewsletterPanel::OnEnable()
    {
        if (appRoot)
            ListenToLanguageChanges(*appRoot, m_LanguageHandler, this, &NewsletterPanel::Localize);
        const mrt::Ref<NewsletterPanel> self(this);
        const mrt::WeakRef<NewsletterPanel> weak(self);
        // The outer lambda may hold weak by reference because it is used only within this call;
        // the inner one copies it, since a click comes after OnEnable has returned. Through the
        // weak handle a button does not keep the panel alive, and a click after the panel is gone
        // does nothing.
        const auto bind = [&weak](const mrt::Ref<ButtonWidget>& button, void (NewsletterPanel::*method)()) {
            if (button)
                button->BindClick(ButtonWidget::Handler::FromCallable([weak, method] {
                    if (mrt::Ref<NewsletterPanel> p = weak.Lock())
                        (p.Get()->*method)();
                }));
        };
        bind(closeButton, &NewsletterPanel::Close);
        bind(secondCloseButton, &NewsletterPanel::Close);
        bind(sendButton, &NewsletterPanel::Send);
        bind(consentCheckbox, &NewsletterPanel::ToggleAgreed);
        Localize();
        if (emailInput)
        {
            emailInput->SetValueChangedListener(TextInputWidget::TextListener::FromCallable([weak](mrt::Ref<mrt::String>) {
                if (mrt::Ref<NewsletterPanel> p = weak.Lock())
                    p->UpdateSendButton();
            }));
            if (const mrt::Ref<TextInputWidget::Field> field = emailInput->GetField())
                field->set_KeyboardKind(kEmailKeyboard);
        }
        if (privacyLink)
            privacyLink->set_Url(privacyAddress);
    }

    void NewsletterPanel::Localize()
    {
        if (emailInput)
            emailInput->SetText(StaticHelpers::LocaGet(mrt::Str(kDefaultEmailKey)));
        if (sendButton)
            sendButton->SetText(StaticHelpers::LocaGet(mrt::Str(kSendCaptionKey)));
    }

    // Reached through OnDisable. It undoes what either outcome of Answered leaves behind: the
    // error text is hidden, and the send button, which a success switched off, comes back. The
    // consent is cleared through SetAgreed so that the checkbox and the send button follow the
    // flag.
    void NewsletterPanel::ResetState()
    {
        if (errorText)
            errorText->get_gameObject()->SetActive(false);
        ShowNewsletterPart(sendingIndicator, false);
        ShowNewsletterPart(thankYou, false);
        if (sendButton)
            sendButton->get_gameObject()->SetActive(true);
        SetAgreed(false);
    }

    void NewsletterPanel::SetAgreed(bool agreed)
    {
        // The flag has to be written before UpdateSendButton runs, because that method reads it.
        consent = agreed;
        if (consentCheckbox)
            consentCheckbox->SetSelected(agreed);
        UpdateSendButton();
    }

    void NewsletterPanel::ToggleAgreed()
    {
        PlayClick();
        SetAgreed(!consent);
    }

    void NewsletterPanel::UpdateSendButton()
    {
        if (!sendButton)
            return;
        const mrt::Ref<mrt::String> text = emailInput ? emailInput->GetText() : nullptr;
        // Both conditions must hold: a valid address with the box unticked gives true && false, so
        // the button stays disabled.
        sendButton->SetInteractable(TallowinCommonCore::EmailCheck::IsValidEmail(text) && consent);
    }

    // The button's interactable state is the permission to send; address and consent are not
    // tested again here. SendRoutine disables the button, so a further click while it is disabled
    // shakes it instead of posting a second form.
    void NewsletterPanel::Send()
    {
        PlayClick();
        if (sendButton && sendButton->IsInteractable())
            SendRoutine();
        else if (sendButton)
            sendButton->Shake();
    }

    void NewsletterPanel::Close()
    {
        PlayClick();
        // Switching the object off leads to OnDisable and so to ResetState, which is why nothing
        // is reset here.
        SetActiveIfChanged(mrt::Ref<VezozEngine::Component>(this), false);
    }

    // Expects sendButton to be set, which Send has checked before calling.
    void NewsletterPanel::SendRoutine()
    {
        ShowNewsletterPart(sendingIndicator, true);
        if (errorText)
            errorText->get_gameObject()->SetActive(false);
        sendButton->SetInteractable(false);

        WebRequest request = WebRequest::Post(endpointAddress);
        request.AddText(kListField, listIdentifier ? mrt::ToUtf8(listIdentifier) : std::string());
        const mrt::Ref<mrt::String> email = emailInput ? emailInput->GetText() : nullptr;
        request.AddText(kEmailField, email ? mrt::ToUtf8(email) : std::string());
        // Each source field carries the same value, so the form gets signup_source=game and
        // signup_channel=game.
        for (const char* field : kSourceFields)
            request.AddText(field, kSourceValue);
        request.headerName = kHeaderName;
        request.headerValue = kHeaderValue;
        // The answer can arrive after the panel has gone, so the callback holds it weakly and a
        // pending request does not prolong its life.
        const mrt::WeakRef<NewsletterPanel> weak(mrt::Ref<NewsletterPanel>(this));
        IWebTransport& through = transport ? *transport : *WebTransports::Current();
        through.Send(request, [weak](const WebResponse& response) {
            // A routine stops with its object: an answer after that is dropped.
            if (mrt::Ref<NewsletterPanel> p = weak.Lock(); p && VezozEngine::Object::IsNativeObjectAlive(p))
                p->Answered(response);
        });
    }

    void NewsletterPanel::Answered(const WebResponse& response)
    {
        // The quotes have to go before the comparison: a body of "SUBSCRIBED" with its quotes
        // becomes the bare word and equals the acknowledgement, while the quoted form would differ
        // and be shown as an error.
        const std::string cleaned = StripNewsletterSequence(response.body, kStrippedSequence);
        if (response.hasBody && cleaned != kAcknowledgement)
        {
            if (errorText)
            {
                // Shows the body as it was received; the cleaned text serves the comparison alone.
                errorText->set_Text(mrt::Str(response.body));
                errorText->get_gameObject()->SetActive(true);
            }
            ShowNewsletterPart(sendingIndicator, false);
            if (sendButton)
                sendButton->SetInteractable(true);
            return;
        }
        ShowNewsletterPart(thankYou, true);
        // Hidden rather than disabled, so nothing more can be sent from the thank-you state;
        // ResetState brings the button back.
        if (sendButton)
            sendButton->get_gameObject()->SetActive(false);
    }

    // The names are the keys under which the runtime finds the members. The transport is not among
    // them, so it has to be set from code.
    void NewsletterPanel::Bind(mrt::ClassBuilder<NewsletterPanel>& c)
    {
        c.Field("appRoot", &NewsletterPanel::appRoot);
        c.Field("sound", &NewsletterPanel::sound);
        c.Field("listIdentifier", &NewsletterPanel::listIdentifier);
        c.Field("privacyAddress", &NewsletterPanel::privacyAddress);
        c.Field("closeButton", &NewsletterPanel::closeButton);
        c.Field("secondCloseButton", &NewsletterPanel::secondCloseButton);
        c.Field("sendButton", &NewsletterPanel::sendButton);
        c.Field("emailInput", &NewsletterPanel::emailInput);
        c.Field("errorText", &NewsletterPanel::errorText);
        c.Field("sendingIndicator", &NewsletterPanel::sendingIndicator);
        c.Field("thankYou", &NewsletterPanel::thankYou);
        c.Field("consentCheckbox", &NewsletterPanel::consentCheckbox);
        c.Field("privacyLink", &NewsletterPanel::privacyLink);
        c.Field("consent", &NewsletterPanel::consent);
        c.Method("OnEnable", &NewsletterPanel::OnEnable);
        c.Method("OnDisable", &NewsletterPanel::OnDisable);
    }

    void RegisterNewsletterPanelClasses(mrt::Assembly& a) { a.Register<NewsletterPanel>("Game", "NewsletterPanel"); }
}
