/*
 * Checks how DialogPanel shows, rebinds, hides and answers, by clicking its buttons and pressing
 * the back key on a dialog wired up by hand. The fixture gives the dialog its parts and an icon
 * registry with one known name, then activates it. Answers are recorded in one shared list, so
 * comparing the whole list shows which callback ran and also that no other did. A static button
 * lock outlives a click and a test, so the fixture clears it, as does a test that clicks twice.
 * The tests about modality and input blocking first register the dialog with the host and reach
 * the root's state from there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/IconRegistry.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace DialogPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::DialogPanel;
    using TallowinCommonCore::LogLevel;

    class DialogPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            // The panel is made with false and activated at the end of the wiring, so that code
            // run on activation finds its parts and the icon registry already assigned.
            dialog = NewPanel<DialogPanel>("Dialog", false);
            const mrt::Ref<VE::GameObject> go = dialog->get_gameObject();
            dialog->root = UiObject("Root", go);
            dialog->titleRow = UiObject("TitleRow", dialog->root);
            dialog->titleText = UiObject("Title", dialog->titleRow)->AddComponent<MTX_CanvasText>();
            dialog->bodyText = UiObject("Body", dialog->root)->AddComponent<MTX_CanvasText>();
            dialog->iconImage = UiObject("Icon", dialog->root)->AddComponent<VUI::Image>();
            dialog->firstButton = Button("FirstButton");
            dialog->secondButton = Button("SecondButton");
            icons = UiObject("Icons")->AddComponent<Game::IconRegistry>();
            icons->iconNames->Add(mrt::Str("icon_cloud"));
            icons->iconSprites->Add(NewSprite());
            dialog->iconRegistry = icons;
            go->SetActive(true);
            Frame();
            // The lock is static and a click sets it, so without this reset a click in one test
            // would carry over into the next.
            ButtonWidget::set_IsLocked(false);
        }
        // Needs dialog->root to be set already, because the button is parented to it. The false
        // keeps the local placement instead of the world placement.
        mrt::Ref<ButtonWidget> Button(const char* name)
        {
            const mrt::Ref<VE::GameObject> go = ButtonObject(name);
            go->get_transform()->SetParent(dialog->root->get_transform(), false);
            return go->AddComponent<ButtonWidget>();
        }
        // The callback captures the pointer and not a copy of the text, so pass string literals or
        // something else that outlives the dialog's use of the callback.
        DialogPanel::Callback Note(const char* what)
        {
            return [this, what] { heard.push_back(what); };
        }
        // A null title or icon reaches Show as a null string, while "" stays a real empty string,
        // so both forms of "not given" can be tested. The body and the two button labels are fixed
        // because the tests vary the rest.
        void Ask(const char* title, const char* icon, DialogPanel::Callback first, DialogPanel::Callback second, bool closeOnBack)
        {
            dialog->Show(title ? mrt::Str(title) : nullptr, mrt::Str("Overwrite the save?"), icon ? mrt::Str(icon) : nullptr, mrt::Str("Yes"),
                         mrt::Str("No"), std::move(first), std::move(second), closeOnBack);
        }
        std::string Text(const mrt::Ref<MTX_CanvasText>& text) { return mrt::ToUtf8(text->get_Text()); }

        mrt::Ref<DialogPanel> dialog;
        mrt::Ref<Game::IconRegistry> icons;
        std::vector<std::string> heard;
    };

    TEST_F(DialogPanelTest, ItStartsHiddenAndATitleAndAnIconShowOnlyWhenGiven)
    {
        EXPECT_FALSE(dialog->get_IsShown()) << "hidden when the scene starts";
        Ask("Save", "icon_cloud", Note("yes"), Note("no"), true);
        EXPECT_TRUE(dialog->get_IsShown());
        EXPECT_TRUE(dialog->titleRow->get_activeSelf());
        EXPECT_EQ(Text(dialog->titleText), "Save");
        EXPECT_EQ(Text(dialog->bodyText), "Overwrite the save?");
        EXPECT_TRUE(dialog->iconImage->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(dialog->iconImage->get_sprite());

        // Asked without hiding first, so the title row and the icon left by the previous question
        // must be switched off again. The title is empty here and the icon null.
        Ask("", nullptr, Note("yes"), Note("no"), true);
        EXPECT_FALSE(dialog->titleRow->get_activeSelf());
        EXPECT_FALSE(dialog->iconImage->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Count(LogLevel::Error), 0) << "no icon name is no unknown icon";
    }

    // A message's one answer stands in the middle; the next question puts
    // it back beside the second answer.
    TEST_F(DialogPanelTest, AMessagesOneAnswerStandsInTheMiddleAndAQuestionPutsItBack)
    {
        const mrt::Ref<VE::RectTransform> first = mrt::As<VE::RectTransform>(dialog->firstButton->get_transform());
        ASSERT_TRUE(first);
        first->set_anchoredPosition(VE::Vector2(-150, 60));
        // The second round matters: a dialog that took the centred 0 for the button's own place
        // would pass the first message but bring the button back to 0 instead of -150 later. The y
        // of 60 must stay untouched throughout.
        for (int round = 0; round < 2; ++round)
        {
            dialog->ShowMessage(mrt::Str("Not loaded"), mrt::Str("This save is newer than the game."), Note("ok"));
            EXPECT_FALSE(dialog->secondButton->get_gameObject()->get_activeSelf());
            EXPECT_EQ(first->get_anchoredPosition().x, 0.0f) << round;
            EXPECT_EQ(first->get_anchoredPosition().y, 60.0f) << round;
            Ask("Save", nullptr, Note("yes"), Note("no"), true);
            EXPECT_TRUE(dialog->secondButton->get_gameObject()->get_activeSelf());
            EXPECT_EQ(first->get_anchoredPosition().x, -150.0f) << round;
            EXPECT_EQ(first->get_anchoredPosition().y, 60.0f) << round;
        }
    }

    TEST_F(DialogPanelTest, AShowWhileShownRebindsBothButtonsAndTheDialogHidesBeforeTheCallback)
    {
        Ask("First", nullptr, Note("first yes"), Note("first no"), true);
        // The lambda reads the shown state at the moment it is called, which is how the test sees
        // whether hiding comes before or after the callback.
        Ask("Second", nullptr,
            [this] {
                heard.push_back(dialog->get_IsShown() ? "second yes while shown" : "second yes after hiding");
            },
            Note("second no"), true);
        dialog->firstButton->InvokeClick();
        EXPECT_EQ(heard, (std::vector<std::string>{"second yes after hiding"}));
        EXPECT_FALSE(dialog->get_IsShown());
        EXPECT_TRUE(ButtonWidget::get_IsLocked()) << "a click stamps the shared click time";
    }

    TEST_F(DialogPanelTest, ACallbackThatAsksAgainLeavesTheDialogShownWithTheNewQuestion)
    {
        // The new question is asked from inside the first answer's callback. It survives only
        // because the dialog hides before calling back; hiding afterwards would close the question
        // just asked.
        Ask("Cloud", nullptr,
            [this] {
                dialog->Show(mrt::Str("Retry"), mrt::Str("Try the cloud again?"), nullptr, mrt::Str("Retry"), mrt::Str("Cancel"), Note("retry"),
                             Note("cancel"), false);
            },
            Note("no"), true);
        dialog->firstButton->InvokeClick();
        EXPECT_TRUE(dialog->get_IsShown());
        EXPECT_EQ(Text(dialog->titleText), "Retry");
        EXPECT_FALSE(dialog->get_CloseOnBack());
        // The click on the first button left the shared lock set, so it is cleared before the
        // second click.
        ButtonWidget::set_IsLocked(false);
        dialog->secondButton->InvokeClick();
        // Neither "no" from the replaced question nor "retry" may appear, so the new question has
        // taken over both buttons.
        EXPECT_EQ(heard, (std::vector<std::string>{"cancel"}));
    }

    TEST_F(DialogPanelTest, TheBackKeyAnswersWithTheSecondCallbackOnlyWhenAskedToAndWithoutTheClickStamp)
    {
        Ask("Save", nullptr, Note("yes"), Note("no"), false);
        PressBack(*dialog);
        EXPECT_TRUE(dialog->get_IsShown());
        EXPECT_TRUE(heard.empty());

        // The dialog is still shown from the refused back key, so this also checks that a new Show
        // replaces the earlier closeOnBack of false.
        Ask("Save", nullptr, Note("yes"), Note("no"), true);
        PressBack(*dialog);
        EXPECT_FALSE(dialog->get_IsShown());
        EXPECT_EQ(heard, (std::vector<std::string>{"no"}));
        // The fixture cleared the lock and the back key answers without a click, so it must still
        // be clear here.
        EXPECT_FALSE(ButtonWidget::get_IsLocked());

        PressBack(*dialog);
        EXPECT_EQ(heard.size(), 1u) << "a hidden dialog ignores the key";
    }

    TEST_F(DialogPanelTest, ANullCallbackStillHidesAndWarnsOnceAndTheDialogIsModalWhileShown)
    {
        // Registration ties the dialog to the root, whose NoModalOpen is checked while the dialog
        // is shown and after it hides.
        host->Register(dialog, mrt::TypeOf<DialogPanel>::Get());
        Ask("Save", nullptr, Note("yes"), nullptr, true);
        EXPECT_FALSE(root->NoModalOpen());
        dialog->secondButton->InvokeClick();
        EXPECT_FALSE(dialog->get_IsShown());
        EXPECT_EQ(EngineWarnings(TallowinCommonCore::CommonUtils::kNullActionWarning), 1);
        EXPECT_TRUE(root->NoModalOpen());
    }

    TEST_F(DialogPanelTest, TheDefaultButtonsAreTheGamesYesAndNoAndTheSeamReachesTheDialog)
    {
        LanguageTest::LanguageResources resources;
        // The language has to be loaded before the dialog is shown, as the expected labels "Yes"
        // and "No" are the English texts.
        resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
        host->Register(dialog, mrt::TypeOf<DialogPanel>::Get());
        Game::ScreenServices::RegisterAnswers(*root);
        // The call goes through the interface found in the root's panels and not through the
        // fixture's own pointer, so it fails unless the registration leads to this dialog.
        root->Panels->GetPanel<Game::IDialogPanel>()->ShowWithDefaultButtons(mrt::Str("Quit"), mrt::Str("Leave the game?"), nullptr, Note("yes"),
                                                                             Note("no"), true);
        EXPECT_TRUE(dialog->get_IsShown());
        EXPECT_EQ(mrt::ToUtf8(mrt::As<MTX_CanvasText>(dialog->firstButton->get_label())->get_Text()), "Yes");
        EXPECT_EQ(mrt::ToUtf8(mrt::As<MTX_CanvasText>(dialog->secondButton->get_label())->get_Text()), "No");
    }

    TEST_F(DialogPanelTest, WhileTheDialogAsksNoOtherPanelCloses)
    {
        host->Register(dialog, mrt::TypeOf<DialogPanel>::Get());
        Game::ScreenServices::RegisterAnswers(*root);
        // A second DialogPanel serves as an ordinary panel in the state machine, lying under the
        // question.
        const auto list = NewPanel<DialogPanel>("List");
        OpenInMachine(list, nullptr);
        EXPECT_FALSE(root->IsInputBlocked());
        root->Panels->GetPanel<Game::IDialogPanel>()->ShowWithDefaultButtons(mrt::Str("Quit"), mrt::Str("Leave the game?"), nullptr, Note("yes"),
                                                                             Note("no"), true);
        EXPECT_TRUE(root->IsInputBlocked());
        // This close request must be dropped and not kept for later: the screen is still "Panel" a
        // frame on, and a further request is needed after the answer.
        list->RequestClose();
        Frame();
        EXPECT_TRUE(sound->played.empty()) << "the panel under the question stays";
        EXPECT_EQ(CurrentScreen(), "Panel");
        dialog->secondButton->InvokeClick();
        EXPECT_EQ(heard, (std::vector<std::string>{"no"}));
        EXPECT_FALSE(root->IsInputBlocked());
        // Sounds from answering the question are discarded, so the single "click" expected below
        // belongs to the panel's own closing.
        sound->played.clear();
        list->RequestClose();
        Frame();
        Frame();
        EXPECT_EQ(sound->played, (std::vector<std::string>{"click"}));
        EXPECT_EQ(CurrentScreen(), mrt::Utf16ToUtf8(Game::UiStates::kInGame));
    }

    TEST_F(DialogPanelTest, WithoutAnIconImageTheDialogShowsAndLogsOneError)
    {
        // The icon name is one the registry knows, so the one error expected can only concern the
        // absent image, and the question must still appear.
        dialog->iconImage = nullptr;
        Ask("Save", "icon_cloud", Note("yes"), Note("no"), true);
        EXPECT_TRUE(dialog->get_IsShown());
        EXPECT_EQ(CountWith(LogLevel::Error, "icon image"), 1);
    }
}
