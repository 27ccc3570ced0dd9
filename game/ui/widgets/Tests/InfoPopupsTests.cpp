/*
 * Checks when two popups read their texts and how one of them closes. Both are built on an
 * inactive object and switched on once their fields are set; the tests then change a text or the
 * company's state and watch which event makes the label follow: a new showing or the root's
 * language change.
 */
#include <gtest/gtest.h>

#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/InfoPopups.h"

namespace InfoPopupsTestsFile
{
    using namespace ScreenPanelTest;
    namespace Texts = Game::PageTexts;

    class InfoPopupsTest : public PanelFixture
    {
    protected:
        // The label's text sits on a child object, which is where TextOf looks for it.
        mrt::Ref<Game::LabelWidget> Label(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            const mrt::Ref<VE::GameObject> go = UiObject(name, parent);
            UiObject("Text", go)->AddComponent<MTX_CanvasText>();
            return go->AddComponent<Game::LabelWidget>();
        }
        static std::string TextOf(const mrt::Ref<Game::LabelWidget>& label)
        {
            return mrt::ToUtf8(label->GetComponentInChildren<MTX_CanvasText>()->get_Text());
        }
        // Looks the key up at the moment of the call, so the expected text follows the current
        // table.
        static std::string Loca(const char16_t* key) { return mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str(key))); }
    };

    TEST_F(InfoPopupsTest, TheInfoPopupLocalizesOnEachShowingAndWhileHiddenAndCloseHidesItWithAClick)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Info Popup");
        // Kept inactive while the fields are wired, so the popup first wakes with its root,
        // captions and buttons in place.
        go->SetActive(false);
        const mrt::Ref<Game::InfoPopup> popup = go->AddComponent<Game::InfoPopup>();
        popup->appRoot = root;
        popup->sound = sound;
        popup->caption0 = Label("Caption0", go);
        popup->caption1 = Label("Caption1", go);
        popup->caption2 = Label("Caption2", go);
        popup->closeButton = ButtonIn(go, "CloseButton");
        popup->closeButton2 = ButtonIn(go, "CloseButton2");
        go->SetActive(true);
        EXPECT_EQ(TextOf(popup->caption1), Loca(Texts::kInfoCaptions[1]));
        go->SetActive(false);
        DirectorTest::SetText(Texts::kInfoCaptions[1], "Changed while hidden");
        root->RaiseLanguageChanged();
        EXPECT_EQ(TextOf(popup->caption1), "Changed while hidden") << "still listening while hidden";
        // No language change is raised this time, so the new text can only come from the showing
        // itself.
        DirectorTest::SetText(Texts::kInfoCaptions[1], "Shown again");
        go->SetActive(true);
        EXPECT_EQ(TextOf(popup->caption1), "Shown again") << "each showing localizes";
        EXPECT_EQ(mrt::ToUtf8(Game::SharedTexts::Get(3)), "");
        popup->closeButton2->InvokeClick();
        EXPECT_FALSE(go->get_activeSelf());
        // One click gives one sound, so hiding the popup adds none of its own.
        EXPECT_EQ(sound->played.size(), 1u);
    }

    TEST_F(InfoPopupsTest, TheOptionPopupWithoutACompanyShowsTheSecondText)
    {
        DirectorTest::DirectorWorld world;
        const mrt::Ref<VE::GameObject> go = UiObject("Option Popup");
        go->SetActive(false);
        const mrt::Ref<Game::OptionInfoPopup> popup = go->AddComponent<Game::OptionInfoPopup>();
        popup->appRoot = root;
        popup->gameDirector = world.director;
        popup->message = Label("Message", go);
        // Without a company there is no progress to read a flag from, and the popup must fall back
        // to the off text.
        world.director->Company = nullptr;
        go->SetActive(true);
        // Called by hand, as the test steps no frame that would start the popup.
        popup->Start();
        EXPECT_EQ(TextOf(popup->message), Loca(Texts::kOptionInfoOff));

        world.director->NewGame();
        // NewGame supplies the company whose progress is changed here. Setting the flag notifies
        // nobody, so the label keeps its old text until the root raises the language change.
        world.director->Company->progress->extraCommandOn = true;
        EXPECT_EQ(TextOf(popup->message), Loca(Texts::kOptionInfoOff)) << "until the next language change";
        root->RaiseLanguageChanged();
        EXPECT_EQ(TextOf(popup->message), Loca(Texts::kOptionInfoOn));
    }
}
