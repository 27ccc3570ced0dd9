#pragma once

// The newsletter sign-up: the player types an e-mail address, ticks the
// consent box (its link opens the privacy page) and sends; the panel posts a
// small form to the newsletter service and shows the thank-you state or the
// service's answer as an error. Nothing is stored on the device.

#include <string>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/data/WebTransport.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class LinkText;

    class NewsletterPanel final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(NewsletterPanel, TallowinCommonCore::CommonBehaviour)
    public:
        // Texts of the language table.
        static constexpr const char16_t* kDefaultEmailKey = u"newsletter_email_default";
        static constexpr const char16_t* kSendCaptionKey = u"newsletter_send";
        // The request's fixed texts.
        static constexpr const char* kListField = "list_id";
        static constexpr const char* kEmailField = "email";
        static constexpr const char* kSourceFields[2] = {"signup_source", "signup_channel"};
        static constexpr const char* kSourceValue = "game";
        static constexpr const char* kHeaderName = "Accept";
        static constexpr const char* kHeaderValue = "text/plain";
        static constexpr const char* kAcknowledgement = "SUBSCRIBED";
        // The service may quote its answer.
        static constexpr const char* kStrippedSequence = "\"";
        // The on-screen keyboard for e-mail addresses.
        static constexpr int32_t kEmailKeyboard = 7;

        // Settings: the service's address, the mailing list and the privacy
        // page; the built-in values by default.
        static std::string endpointAddress;
        static std::string listIdentifierSetting;
        static std::string privacyAddressSetting;

        NewsletterPanel();

        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<mrt::String> listIdentifier;
        mrt::Ref<mrt::String> privacyAddress;
        mrt::Ref<ButtonWidget> closeButton;
        mrt::Ref<ButtonWidget> secondCloseButton;
        mrt::Ref<ButtonWidget> sendButton;
        mrt::Ref<TextInputWidget> emailInput;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> errorText;
        mrt::Ref<VezozEngine::Component> sendingIndicator;
        mrt::Ref<VezozEngine::Component> thankYou;
        mrt::Ref<SelectableButtonWidget> consentCheckbox;
        mrt::Ref<LinkText> privacyLink;
        bool consent = false;
        // Null: the game's current transport.
        mrt::Ref<IWebTransport> transport;

        void OnEnable();
        void OnDisable() { ResetState(); }
        void Localize();
        void ResetState();
        void SetAgreed(bool agreed);
        void ToggleAgreed();
        void UpdateSendButton();
        void Send();
        void Close();

        static void Bind(mrt::ClassBuilder<NewsletterPanel>& c);

    private:
        void SendRoutine();
        void Answered(const WebResponse& response);
        void PlayClick();

        mrt::Ref<mrt::Action<>> m_LanguageHandler;
    };

    void RegisterNewsletterPanelClasses(mrt::Assembly& assembly);
}
