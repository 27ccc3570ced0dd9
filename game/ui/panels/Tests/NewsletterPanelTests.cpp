/*
 * Drives NewsletterPanel through its widgets and checks what it sends and shows, with a scripted
 * transport in place of the network. A test types an address, ticks consent and presses send; the
 * request then waits in the transport's sent list until the test supplies an answer. The panel's
 * texts come from the shipped English table, which is loaded before the panel is built. Consent is
 * a toggle and the panel keeps its state between requests, so the order of steps inside a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/services/web/ScriptedWebTransport.h"
#include "game/ui/panels/NewsletterPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/LinkText.h"
#include "managed/text-mesh/controls/TextInputField.h"

namespace NewsletterPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::NewsletterPanel;
    using Game::WebResponse;

    // Builds the panel from bare objects, playing the part of the prefab. The transport is created
    // with the fixture, so each test starts with no requests sent.
    class NewsletterPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
            const mrt::Ref<VE::GameObject> go = UiObject("Newsletter");
            // The object stays inactive while its fields are assigned and is activated at the end
            // of SetUp, so the panel starts with its widgets, texts and transport in place.
            go->SetActive(false);
            panel = go->AddComponent<NewsletterPanel>();
            panel->appRoot = root;
            panel->sound = sound;
            panel->closeButton = Button("CloseButton", go);
            panel->secondCloseButton = Button("BackButton", go);
            panel->sendButton = Button("SendButton", go);
            panel->consentCheckbox = Button<Game::SelectableButtonWidget>("ConsentCheckbox", go);
            panel->consentCheckbox->selectionMarker = UiObject("Check", panel->consentCheckbox->get_gameObject());
            const mrt::Ref<VE::GameObject> input = UiObject("EmailInput", go);
            const mrt::Ref<MTX_CanvasText> label = UiObject("Text", input)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VezozEngine::TextMesh::MTX_TextInputField> field = input->AddComponent<VezozEngine::TextMesh::MTX_TextInputField>();
            field->set_Label(label);
            // The widget sits on the same object as the text field, which already has its label by
            // then. Awake is called explicitly while the panel is still inactive.
            panel->emailInput = input->AddComponent<Game::TextInputWidget>();
            panel->emailInput->Awake();
            panel->errorText = UiObject("Error", go)->AddComponent<MTX_CanvasText>();
            panel->sendingIndicator = UiObject("Sending", go)->get_transform();
            panel->thankYou = UiObject("ThankYou", go)->get_transform();
            const mrt::Ref<VE::GameObject> privacy = UiObject("PrivacyLink", go);
            privacy->AddComponent<MTX_CanvasText>();
            panel->privacyLink = privacy->AddComponent<Game::LinkText>();
            panel->transport = fake;
            // As the prefab stores them.
            for (const mrt::Ref<VE::Component>& c : {mrt::Ref<VE::Component>(panel->errorText), panel->sendingIndicator, panel->thankYou})
                c->get_gameObject()->SetActive(false);
            go->SetActive(true);
            Frame();
        }
        // Makes a button of the given widget type under the parent and wakes it by hand, since the
        // panel above it is not active yet.
        template <class T = Game::ButtonWidget> mrt::Ref<T> Button(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            const mrt::Ref<VE::GameObject> go = ButtonObject(name);
            go->get_transform()->SetParent(parent->get_transform(), false);
            mrt::Ref<T> b = go->AddComponent<T>();
            b->Awake();
            return b;
        }
        // Writes to the inner text field rather than to the widget, so the panel has to notice the
        // change in the field by itself.
        void Type(const char* text) { panel->emailInput->GetField()->set_Text(mrt::Str(text)); }
        bool SendLooksEnabled() { return panel->sendButton->IsInteractable(); }
        // Looks at the object's own flag and ignores its parents, so it still gives a useful
        // answer for children of a closed panel.
        static bool Shown(const mrt::Ref<VE::Component>& c) { return c->get_gameObject()->get_activeSelf(); }
        std::string Input() { return mrt::ToUtf8(panel->emailInput->GetText()); }
        // Clicks the checkbox, which toggles: a second call in the same test takes the consent
        // back.
        void Agree() { panel->consentCheckbox->InvokeClick(); }

        LanguageTest::LanguageResources resources;
        mrt::Ref<Game::ScriptedWebTransport> fake = mrt::New<Game::ScriptedWebTransport>();
        mrt::Ref<NewsletterPanel> panel;
    };

    TEST_F(NewsletterPanelTest, SendingNeedsAPlausibleAddressAndConsent)
    {
        EXPECT_EQ(Input(), "Your e-mail address") << "the localized default text";
        EXPECT_EQ(mrt::ToUtf8(mrt::As<MTX_CanvasText>(panel->sendButton->get_label())->get_Text()), "Sign me up");
        EXPECT_EQ(panel->emailInput->GetField()->get_KeyboardKind(), NewsletterPanel::kEmailKeyboard);
        EXPECT_EQ(mrt::ToUtf8(panel->privacyLink->get_Url()), NewsletterPanel::privacyAddressSetting);
        // Consent is given before the cases run, so the address is the one thing that decides
        // whether sending is enabled.
        Agree();
        EXPECT_TRUE(panel->consent);
        EXPECT_TRUE(panel->consentCheckbox->selectionMarker->get_activeSelf());
        const struct
        {
            const char* text;
            bool enabled;
        } cases[] = {
            {"player@example.org", true},
            {"a@b", false},  // passes the at-sign rules, fails the pattern
            {"@example.org", false},
            {"player@", false},
            {"a@b@example.org", false},
            {"", false},
            {"first.last+news@mail.example.co", true},
        };
        for (const auto& c : cases)
        {
            Type(c.text);
            EXPECT_EQ(SendLooksEnabled(), c.enabled) << c.text;
        }
        // The address is valid again here, so the disabled button can be due to nothing but the
        // second click on the consent box.
        Type("player@example.org");
        Agree();
        EXPECT_FALSE(SendLooksEnabled()) << "unticking consent disables sending again";
        panel->sendButton->InvokeClick();
        EXPECT_TRUE(fake->sent.empty()) << "a disabled send only shakes";
    }

    TEST_F(NewsletterPanelTest, TheFormGoesOutOnceAndOnlyTheAcknowledgementCountsAsDone)
    {
        Type("player@example.org");
        Agree();
        panel->sendButton->InvokeClick();
        ASSERT_EQ(fake->sent.size(), 1u);
        // This refers into the list of sent requests, which may move its elements when it grows,
        // so it is read here before another request goes out.
        const Game::WebRequest& r = fake->sent[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.url, NewsletterPanel::endpointAddress);
        // Stops the test on a wrong count, because the fields are then read by position: the list,
        // the address, and two that both carry the source value.
        ASSERT_EQ(r.form.size(), 4u);
        EXPECT_EQ(r.form[0].name, NewsletterPanel::kListField);
        EXPECT_EQ(r.form[0].value, NewsletterPanel::listIdentifierSetting);
        EXPECT_EQ(r.form[1].value, "player@example.org");
        EXPECT_EQ(r.form[2].value, NewsletterPanel::kSourceValue);
        EXPECT_EQ(r.form[3].value, NewsletterPanel::kSourceValue);
        EXPECT_EQ(r.headerName, NewsletterPanel::kHeaderName);
        EXPECT_TRUE(Shown(panel->sendingIndicator));
        EXPECT_FALSE(SendLooksEnabled());
        panel->sendButton->InvokeClick();
        EXPECT_EQ(fake->sent.size(), 1u) << "no second request while one runs";

        // An error answer is shown verbatim and the form can be sent again.
        fake->Answer(WebResponse::HttpError(400, "Address refused"));
        // The answer's body becomes the error text. The address and the consent survive the
        // failure, which is why sending is enabled again without typing anything.
        EXPECT_TRUE(Shown(panel->errorText));
        EXPECT_EQ(mrt::ToUtf8(panel->errorText->get_Text()), "Address refused");
        EXPECT_FALSE(Shown(panel->sendingIndicator));
        EXPECT_TRUE(SendLooksEnabled());
        EXPECT_FALSE(Shown(panel->thankYou));

        // A network failure (the player's transport for now) is no success either.
        panel->sendButton->InvokeClick();
        // Answers a second request, sent with the same form. The error text must be showing again
        // and the thank-you must stay hidden.
        fake->Answer(WebResponse::NetworkError("offline"));
        EXPECT_TRUE(Shown(panel->errorText));
        EXPECT_FALSE(Shown(panel->thankYou));

        // The token in quotes is the token once they are stripped.
        panel->sendButton->InvokeClick();
        // The body is the word with literal quotes around it, as a JSON string would arrive. The
        // next test answers with the bare word, so both forms are covered.
        fake->Answer(WebResponse::Ok("\"SUBSCRIBED\""));
        EXPECT_TRUE(Shown(panel->thankYou));
        EXPECT_FALSE(Shown(panel->sendButton));
        // The error left by the failed attempt has to disappear once a later one succeeds.
        EXPECT_FALSE(Shown(panel->errorText));
    }

    TEST_F(NewsletterPanelTest, HidingResetsAndALanguageChangeReplacesTheTypedAddress)
    {
        Type("player@example.org");
        // Raised on the root that was assigned to the panel as its appRoot, so the event reaches
        // it the way a real language change would.
        root->RaiseLanguageChanged();
        EXPECT_EQ(Input(), "Your e-mail address");

        // The language change has replaced the address, so it is typed again before the form can
        // be sent.
        Type("player@example.org");
        Agree();
        panel->sendButton->InvokeClick();
        fake->Answer(WebResponse::Ok("SUBSCRIBED"));
        // Closing after a success must undo that state: consent cleared, thank-you hidden and the
        // send button back. These flags are checked while the panel is still closed.
        panel->closeButton->InvokeClick();
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(panel->consent);
        EXPECT_FALSE(Shown(panel->thankYou));
        EXPECT_TRUE(Shown(panel->sendButton));
        panel->get_gameObject()->SetActive(true);
        EXPECT_EQ(Input(), "Your e-mail address");
        // After reopening, the field holds the default text, which is no address, and consent is
        // gone, so sending has to be disabled until both are supplied again.
        EXPECT_FALSE(SendLooksEnabled());
        EXPECT_FALSE(panel->consentCheckbox->selectionMarker->get_activeSelf());
    }
}
