/*
 * Builds a notification dialog by hand from bare objects and drives it the way the game would. A
 * test makes a notification with Note, hands it over with Present, lets the body type out with
 * FinishTyping, and then answers by a click or the back key; the index of each answer lands in the
 * fixture's replies. Between those steps it reads the picture, the buttons, the blur and the
 * root's frame rate mode. The order matters, because the reply buttons stay hidden until the
 * typing has ended. The root outlives a single dialog show, so what a test changes on it is put
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/StaffActionCallbacks.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/messages/Notification.h"
#include "game/ui/GameUiController.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "testing/TestClasses.h"

namespace NotificationDialogTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::Notification;
    using Game::NotificationDialog;
    using TallowinCommonCore::LogLevel;

    // Stands in for the tutorial and notes each hint it is asked for as one string, "id@delay", so
    // a test can compare the id and the delay in a single check.
    class AskedHints final : public Game::ITutorialHints
    {
        MRT_CLASS(AskedHints, Game::ITutorialHints)
    public:
        void ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks) override
        {
            // std::to_string prints a double with six decimals, so a delay of 0.1 becomes
            // "0.100000" and its first four characters give "0.10". A delay of 10 or more would
            // lose a decimal in the cut.
            asked.push_back(hintId->ToUtf8() + "@" + std::to_string(delayWeeks).substr(0, 4));
        }
        std::vector<std::string> asked;
    };

    class NotificationDialogTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            TestClasses::Register("NotificationDialogTests.dll", [](mrt::Assembly& a) { a.Register<AskedHints>("Test", "AskedHints"); });
            // The mode sits on the root and the tests change it, so the value found here is kept
            // for TearDown to write back.
            savedMode = root->FrameRateMode;
            dialog = NewPanel<NotificationDialog>("NotificationDialog", false);
            // The object is activated near the end of SetUp, after the references below are set,
            // so whatever runs on waking finds them in place.
            const mrt::Ref<VE::GameObject> go = dialog->get_gameObject();
            dialog->root = UiObject("Root", go);
            dialog->companion = UiObject("Companion", go);
            dialog->headerText = UiObject("Header", dialog->root)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> bodyObject = UiObject("Body", dialog->root);
            const mrt::Ref<MTX_CanvasText> bodyText = bodyObject->AddComponent<MTX_CanvasText>();
            // The typewriter and the text it fills share one object; the link between them is made
            // by hand on the next line.
            dialog->defaultBody = bodyObject->AddComponent<Game::TypewriterText>();
            dialog->defaultBody->canvasText = bodyText;
            dialog->defaultIcon = UiObject("Icon", dialog->root)->AddComponent<VUI::Image>();
            dialog->typeImage = UiObject("TypePicture", dialog->root)->AddComponent<VUI::Image>();
            dialog->replyContainer = UiObject("Replies", dialog->root)->get_transform();
            // The dialog is given the container and no list of buttons, so get_ReplyButtons has to
            // come from the children placed here. Four buttons let a test with three replies also
            // see that the spare one stays hidden.
            for (const char* name : {"Reply0", "Reply1", "Reply2", "Reply3"})
            {
                const mrt::Ref<VE::GameObject> b = ButtonObject(name);
                b->get_transform()->SetParent(dialog->replyContainer, false);
                b->AddComponent<ButtonWidget>();
            }
            const mrt::Ref<VE::GameObject> next = ButtonObject("Continue");
            next->get_transform()->SetParent(dialog->root->get_transform(), false);
            dialog->continueButton = next->AddComponent<ButtonWidget>();
            // One view for each kind from 0 to kPictureKinds - 1, each carrying its own number, so
            // that ShownPicture can tell which one was chosen.
            for (int kind = 0; kind < NotificationDialog::kPictureKinds; ++kind)
            {
                auto picture = mrt::New<Game::NotificationPicture>();
                picture->kind = kind;
                picture->view = UiObject(("Picture" + std::to_string(kind)).c_str(), dialog->root);
                dialog->pictures->Add(picture);
            }
            dialog->blur = UiObject("Blur")->AddComponent<Game::BackgroundBlur>();
            go->SetActive(true);
            Frame();
            // The lock is static and so shared by the buttons of every test; clearing it keeps a
            // lock left over from earlier from swallowing the clicks.
            ButtonWidget::set_IsLocked(false);
        }
        void TearDown() override
        {
            // Written back before the base fixture takes its world down, while root is still the
            // one SetUp read from.
            root->FrameRateMode = savedMode;
            PanelFixture::TearDown();
        }
        // Without replies the choices are left untouched. The dialog still offers one reply button
        // for such a note, which the tests with Note(4) rely on.
        mrt::Ref<Notification> Note(int type, std::initializer_list<const char*> replies = {})
        {
            auto n = mrt::New<Notification>(mrt::Str("A letter"), mrt::Str("Dear studio, we liked your game."));
            n->type = type;
            if (replies.size() > 0)
            {
                n->choices = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
                for (const char* r : replies)
                    n->choices->Add(mrt::Str(r));
            }
            return n;
        }
        void Present(const mrt::Ref<Notification>& n)
        {
            // Keeps the index alone and never calls the function it is handed. The callback
            // captures the fixture, so the dialog must not answer after the fixture is gone.
            dialog->Show(n, [this](mrt::Ref<Notification>, mrt::Function<void()>, int32_t index) { replies.push_back(index); }, nullptr);
        }
        // The typing starts two frames after the show; then it is finished.
        void FinishTyping()
        {
            // Three frames cover the two before the typing starts and one more.
            for (int i = 0; i < 3; ++i)
                RootFrame();
            // Proves that the typing had really begun, so Finish ends a running one. A failed
            // ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(dialog->get_Body()->IsRunning());
            dialog->get_Body()->Finish();
        }
        // Gives the kind of the active picture, or -1 when none is active. A second active picture
        // fails the check inside the loop, so the callers need not test for it themselves.
        int ShownPicture() const
        {
            int shown = -1;
            for (const auto& p : *dialog->pictures)
                if (p->view->get_activeSelf())
                {
                    // EXPECT is needed here: ASSERT returns without a value, which does not
                    // compile in a function that returns int.
                    EXPECT_EQ(shown, -1) << "one picture at a time";
                    shown = p->kind;
                }
            return shown;
        }
        int ActiveReplies() const
        {
            int n = 0;
            // Held in a local because a temporary in the range expression could be released before
            // the loop body runs.
            const auto buttons = dialog->get_ReplyButtons();
            for (const auto& b : *buttons)
                n += b->get_gameObject()->get_activeSelf() ? 1 : 0;
            return n;
        }

        mrt::Ref<NotificationDialog> dialog;
        std::vector<int32_t> replies;
        int32_t savedMode = 0;
    };

    // A personal notice restored from a save holds its fixed key as the
    // header: the dialog shows the key's text, in the language of the
    // moment, never the key.
    TEST_F(NotificationDialogTest, ARestoredNoticesKeyHeaderShowsAsItsTextInEachLanguage)
    {
        // Uses the language tables shipped with the game, so the expected words below are checked
        // against the real texts.
        LanguageTest::LanguageResources resources;
        resources.Add("Localization/german", LanguageTest::ReadShippedLanguage("german").TableText());
        resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
        jsonser::JsonSerializer json;
        // The JSON has the shape of a saved notice: its header is the key and not the text, and
        // that is what the dialog receives.
        const mrt::Ref<Notification> restored = mrt::Cast<Notification>(json.Deserialize(
            R"({"header":"notification_personal","text":"A few words from the team.","buttonText":["notification_button_ok"],"type":19})",
            mrt::TypeOf<Notification>::Get()));
        ASSERT_TRUE(restored);
        // The same notification is shown twice, so the lookup must happen at each show. Were the
        // English text written back into the header, the German round would find "Personal" where
        // it needs the key and fail.
        for (const auto& [language, header] : {std::pair{VE::SystemLanguage::English, "Personal"}, std::pair{VE::SystemLanguage::German, "Persönlich"}})
        {
            resources.SwitchTo(language);
            Present(restored);
            EXPECT_EQ(dialog->headerText->get_Text()->ToUtf8(), header);
            // Hides without an answer, so that the next round is a fresh show.
            dialog->SetShown(false);
        }
    }

    TEST_F(NotificationDialogTest, TheTypeCodeChoosesThePicture)
    {
        EXPECT_FALSE(dialog->get_IsShown());
        EXPECT_EQ(ShownPicture(), -1) << "all hidden at wake-up";
        // Pairs of type and expected kind: 9 gives 2, 8 gives 6 and 13 gives 5, while 2 and 40
        // share kind 0. The dialog is not hidden between rounds, so each show must also put away
        // the picture of the one before.
        for (auto [type, kind] : {std::pair{9, 2}, {2, 0}, {40, 0}, {8, 6}, {13, 5}})
        {
            Present(Note(type));
            EXPECT_EQ(ShownPicture(), kind) << type;
        }
        // Kind 0 must come from a real choice and not from a failed search, which would have
        // logged an error.
        EXPECT_EQ(CountWith(LogLevel::Error, "no picture"), 0);
    }

    TEST_F(NotificationDialogTest, ThreeRepliesShowAfterTypingAndTheBackKeyThenDoesNothing)
    {
        // Three replies for four buttons: the count of 3 after typing shows that the fourth is
        // left out.
        Present(Note(0, {"Accept", "Decline", "Later"}));
        EXPECT_TRUE(dialog->continueButton->get_gameObject()->get_activeSelf()) << "the continue button while typing";
        EXPECT_EQ(ActiveReplies(), 0) << "no reply before the body has typed out";
        FinishTyping();
        EXPECT_EQ(ActiveReplies(), 3);
        EXPECT_FALSE(dialog->continueButton->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(dialog->get_HasContinueAction());
        // With several replies the back key has no single answer to give. The two frames after it
        // are as long as the one-reply test waits for its answer, so a late reply would show up
        // here.
        PressBack(*dialog);
        RootFrame();
        RootFrame();
        EXPECT_TRUE(dialog->get_IsShown());
        EXPECT_TRUE(replies.empty());
        (*dialog->get_ReplyButtons())[1]->InvokeClick();
        // The click on the second button reports index 1, "Decline", at once and hides the dialog
        // without a frame in between.
        EXPECT_EQ(replies, (std::vector<int32_t>{1}));
        EXPECT_FALSE(dialog->get_IsShown());
    }

    TEST_F(NotificationDialogTest, WithOneReplyTheBackKeyAfterTypingHidesAndReportsReplyZeroAFrameLater)
    {
        // No choices are set, yet one reply button appears after the typing; the back key then
        // stands for that button.
        Present(Note(4));
        FinishTyping();
        EXPECT_EQ(ActiveReplies(), 1);
        PressBack(*dialog);
        // Read before a frame has run: the back key only plans the hide and the answer, and the
        // frames below carry them out.
        EXPECT_TRUE(replies.empty()) << "one frame later";
        RootFrame();
        RootFrame();
        EXPECT_EQ(replies, (std::vector<int32_t>{0}));
        EXPECT_FALSE(dialog->get_IsShown());
    }

    TEST_F(NotificationDialogTest, ItKeepsTheFirstShowingsFrameRateModeAndTheBlurUntilItHides)
    {
        // Starts from 1, so that the change to 0 while the dialog shows, and the return to 1
        // afterwards, can both be seen.
        root->SetFrameRateMode(1);
        Present(Note(4));
        EXPECT_EQ(root->FrameRateMode, 0);
        EXPECT_TRUE(dialog->blur->get_IsBlurred());
        // The mode is already 0 here. Saving it again would overwrite the 1, and the hide below
        // would then bring back 0 instead.
        Present(Note(4));
        EXPECT_EQ(dialog->get_SavedFrameRateMode(), 1) << "the second showing keeps the first's mode";
        dialog->Hide(nullptr);
        EXPECT_EQ(root->FrameRateMode, 1);
        EXPECT_FALSE(dialog->blur->get_IsBlurred());
        // Set to differ from the saved 1: if the second Hide restored once more, the mode would
        // jump back to 1.
        root->SetFrameRateMode(0);
        dialog->Hide(nullptr);
        EXPECT_EQ(root->FrameRateMode, 0) << "hiding a hidden dialog leaves the mode alone";
    }

    TEST_F(NotificationDialogTest, AFollowUpsReplyKeepsTheDialogTheBlurAndTheMode)
    {
        root->SetFrameRateMode(1);
        const auto first = Note(4);
        // The follow-up hangs on the first notification, so answering the first leads straight to
        // the second.
        first->next = Note(4);
        Present(first);
        FinishTyping();
        (*dialog->get_ReplyButtons())[0]->InvokeClick();
        // The first notification's answer is still reported, although the dialog stays open for
        // its follow-up.
        EXPECT_EQ(replies, (std::vector<int32_t>{0}));
        EXPECT_TRUE(dialog->get_IsShown());
        EXPECT_TRUE(dialog->blur->get_IsBlurred());
        // A hide between the two would have restored mode 1, so 0 shows that the dialog never
        // closed.
        EXPECT_EQ(root->FrameRateMode, 0);
    }

    TEST_F(NotificationDialogTest, AnEmptyReplyGetsTheDefaultButtonTextAndAWarning)
    {
        // One of two replies is empty, so exactly one warning is expected; "Yes" must not cause
        // another.
        Present(Note(0, {"Yes", ""}));
        EXPECT_EQ(CountWith(LogLevel::Warning, "without a text"), 1);
        const auto label = mrt::As<MTX_CanvasText>((*dialog->get_ReplyButtons())[1]->get_label());
        EXPECT_FALSE(mrt::String::IsNullOrEmpty(label->get_Text()));
    }

    TEST_F(NotificationDialogTest, TheFlowsNotificationsAndMessagesReachTheDialogWhichIsModal)
    {
        // Registered under its own class but asked for below by the interface, as the game's flow
        // does, so the panel lookup is tested too.
        host->Register(dialog, mrt::TypeOf<NotificationDialog>::Get());
        Game::ScreenServices::RegisterAnswers(*root);
        // The close callback takes this counter by reference, so the click that closes the dialog
        // must come before the test ends.
        int closed = 0;
        root->Panels->GetPanel<Game::INotificationDialog>()->ShowPlatform(mrt::Str("Signed in"), mrt::Str("Welcome back."), nullptr, false, 4,
                                                                          [&] { ++closed; });
        EXPECT_TRUE(dialog->get_IsShown());
        EXPECT_FALSE(root->NoModalOpen());
        EXPECT_TRUE(root->IsBlockingPanelShown());
        EXPECT_TRUE(root->IsInputBlocked()) << "no panel closes under the dialog";
        // A message that comes in through ShowPlatform types its body like any other, so its
        // button too has to wait for the end of the typing.
        FinishTyping();
        (*dialog->get_ReplyButtons())[0]->InvokeClick();
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(root->NoModalOpen());
        EXPECT_FALSE(root->IsInputBlocked());
    }

    TEST_F(NotificationDialogTest, AnAnalysisResultBringsItsHintATenthOfAWeekLater)
    {
        // The hints belong to the root, so they are put back on the last line. The checks in
        // between are EXPECTs, which carry on after a failure, so that line is still reached.
        const mrt::Ref<Game::ITutorialHints> saved = root->tutorial;
        const auto hints = mrt::New<AskedHints>();
        root->tutorial = hints;
        struct Case
        {
            // A null tag means that the notification's tag is never set, while u"" sets an empty
            // one; the two are separate cases.
            const char16_t* tag;
            bool hinted;
        };
        // The result carries the analysis's kind key as its id; the incoming
        // notice names it in its header only, and other ids bring nothing.
        const Case cases[] = {{Game::StaffActionCallbacks::kAnalysisFinishedKind, true}, {nullptr, false}, {u"kind_event", false}, {u"", false}};
        for (const Case& c : cases)
        {
            hints->asked.clear();
            const auto n = Note(Game::NotificationType::GameResult);
            if (c.tag)
                n->tag = mrt::Str(c.tag);
            // The header names the analysis in all four cases, so the tag alone can make the
            // difference between a hint and none.
            n->header = mrt::Str(Game::StaffActionCallbacks::kAnalysisFinishedKind);
            Present(n);
            EXPECT_EQ(hints->asked, c.hinted ? std::vector<std::string>{"hint21@0.10"} : std::vector<std::string>{})
                << (c.tag ? mrt::Utf16ToUtf8(c.tag) : std::string("no id"));
            dialog->Hide(n);
        }
        // A dialog given its own hints asks those.
        const auto own = mrt::New<AskedHints>();
        // From here both the root and the dialog have hints. The dialog's own must get the
        // request, and the root's must hear nothing.
        dialog->tutorial = own;
        hints->asked.clear();
        // Tagged as the game analysis tags its result.
        const auto result = Note(Game::NotificationType::GameResult);
        // The id comes from the controller's key function and not from the constant used above, so
        // the test fails when the two no longer agree.
        result->tag = Game::GameUiController::KindKey(17);
        Present(result);
        EXPECT_EQ(own->asked, std::vector<std::string>{"hint21@0.10"});
        EXPECT_TRUE(hints->asked.empty());
        root->tutorial = saved;
    }
}
