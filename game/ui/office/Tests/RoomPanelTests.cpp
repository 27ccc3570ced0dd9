/*
 * Builds a room panel with a left and a right entry in a small scene and checks what they show:
 * visibility, titles, amounts, the budget slider, the project head and the highlight. The fixture
 * fills in the company's state first and switches the panel on last. The tests then change that
 * state through `director` and call the panel's methods by hand, so each effect is read straight
 * after the call. Texts come from a localization table reached through static calls, which is why
 * it is reset around every test.
 */
#include <gtest/gtest.h>

#include "game/model/data/ResearchItem.h"
#include "game/ui/office/RoomPanel.h"
#include "game/ui/office/Tests/OfficeSceneSupport.h"
#include "game/ui/widgets/TextWidgets.h"
#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/Slider.h"
#include "managed/ui/Core/Image.h"

namespace RoomPanelTestsFile
{
    using namespace OfficeTest;
    using Game::RoomPanel;
    using Game::RoomPanelEntry;
    using VezozEngine::TextMesh::MTX_CanvasText;
    namespace VUI = VezozEngine::UI;

    class RoomPanelTest : public OfficeFixture
    {
    protected:
        void SetUp() override
        {
            OfficeFixture::SetUp();
            // Clears what an earlier test may have left. It has to come before the texts below,
            // which go into the current table.
            TallowinCommonCore::Localization::ResetForTests();
            Text("room_left_title", "Research Lab");
            Text("room_right_title", "Hardware Lab");
            // {0} takes an amount that is already shortened: 1,500,000 becomes "1.5M" through the
            // millions pattern and then "1.5M a month" through this one.
            Text("room_amount_pattern", "{0} a month");
            Text("TextFormat.Millions", "{0}M");
            Text("TextFormat.Thousands", "{0}K");
            Game::Company& company = *director->Company;
            // At level 4 the entries can show; the first test sets 1 and 3 to see them hidden.
            company.officeLevel = 4;
            company.progress = mrt::New<Game::CompanyProgress>();
            company.staff = mrt::New<mrt::List<mrt::Ref<Game::Character>>>();
            company.progress->LabAOpen = true;
            company.progress->LabBOpen = true;
            // The two shares differ, so a value written to or read from the wrong side shows up:
            // 0.5 belongs to the left room and 0.25 to the right one.
            company.progress->LabABudgetShare = 0.5;
            company.progress->LabBBudgetShare = 0.25;

            panelObject = UiObject("Room Panel");
            // The object sleeps while the fields are filled. The component is thus enabled only by
            // the last line of SetUp, with director, parent, template and marks in place.
            panelObject->SetActive(false);
            panel = panelObject->AddComponent<RoomPanel>();
            panel->director = director;
            panel->entriesParent = panelObject->get_transform();
            panel->templateEntry = TemplateEntry();
            // One mark for each room number from 0 to 2; ApplyRoom(2) needs the third.
            for (int i = 0; i < 3; ++i)
                panel->roomIndicator->Add(NewGameObject("Room mark"));
            panelObject->SetActive(true);
        }
        // Takes the texts out again, so that a later test in the same program does not find them.
        void TearDown() override
        {
            TallowinCommonCore::Localization::ResetForTests();
            OfficeFixture::TearDown();
        }

        // Stores a text under its key in the current table. A second call with the same key
        // replaces the text, which the amounts test uses to change the language.
        static void Text(const char* key, const char* text)
        {
            auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
            entry->Text = mrt::Str(text);
            TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str(key), entry);
        }

        // Makes the entry that the panel's left and right entries are made from. Its parts sit on
        // the entry's object or below it, so hiding that object hides them too, though a part's
        // get_activeSelf still reports only its own flag.
        mrt::Ref<RoomPanelEntry> TemplateEntry()
        {
            mrt::Ref<VE::GameObject> go = UiObject("Entry");
            mrt::Ref<RoomPanelEntry> entry = go->AddComponent<RoomPanelEntry>();
            go->AddComponent<VUI::Image>();
            entry->button = go->AddComponent<VUI::Button>();
            entry->portrait = UiObject("Portrait", go)->AddComponent<VUI::Image>();
            entry->nameText = UiObject("Name", go)->AddComponent<MTX_CanvasText>();
            entry->titleText = UiObject("Title", go)->AddComponent<MTX_CanvasText>();
            for (int i = 0; i < 3; ++i)
                entry->amountTexts->Add(UiObject("Amount", go)->AddComponent<MTX_CanvasText>());
            mrt::Ref<VE::GameObject> value = UiObject("Value", go);
            // The label and the text it writes share one object, so switching that object off
            // takes the number away as well.
            entry->valueText = value->AddComponent<Game::LabelWithBadge>();
            entry->valueText->text = value->AddComponent<MTX_CanvasText>();
            entry->bar = UiObject("Bar", go)->AddComponent<VUI::Image>();
            entry->slider = UiObject("Slider", go)->AddComponent<VUI::Slider>();
            entry->highlight = UiObject("Highlight", go);
            entry->bubble = UiObject("Bubble", go);
            return entry;
        }

        static std::string TextOf(const mrt::Ref<VE::TextMesh::MTX_TextBase>& t) { return mrt::ToUtf8(t->get_Text()); }

        mrt::Ref<VE::GameObject> panelObject;
        mrt::Ref<RoomPanel> panel;
    };

    TEST_F(RoomPanelTest, EntriesAreMadeOnceAndShownOnlyInTheHeadquartersForAnOpenRoom)
    {
        EXPECT_FALSE(panel->templateEntry->get_gameObject()->get_activeSelf()) << "the template hides when the panel is enabled";
        for (const int32_t level : {1, 3})
        {
            // Below level 4 the entries are still made, so both getters answer; only their objects
            // stay inactive.
            director->Company->officeLevel = level;
            panel->EnsureLeftEntry();
            panel->EnsureRightEntry();
            ASSERT_TRUE(panel->get_LeftEntry() && panel->get_RightEntry());
            EXPECT_FALSE(panel->get_LeftEntry()->get_gameObject()->get_activeSelf()) << level;
            EXPECT_FALSE(panel->get_RightEntry()->get_gameObject()->get_activeSelf()) << level;
        }
        // Held across the level change, to see that the next EnsureLeftEntry keeps this entry and
        // makes no other.
        const mrt::Ref<RoomPanelEntry> left = panel->get_LeftEntry();
        director->Company->officeLevel = 4;
        director->Company->progress->LabBOpen = false;
        panel->EnsureLeftEntry();
        panel->EnsureRightEntry();
        EXPECT_EQ(panel->get_LeftEntry(), left) << "made once";
        EXPECT_TRUE(left->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(panel->get_RightEntry()->get_gameObject()->get_activeSelf()) << "the right room is closed";
        // The count covers the whole test: the calls that leave an entry hidden add no line to it.
        EXPECT_EQ(Errors(LogCategory::Tables), 1) << "a line for the entry shown";
        EXPECT_EQ(TextOf(left->titleText), "Research Lab");
        // The right entry is hidden at this point and has its title all the same.
        EXPECT_EQ(TextOf(panel->get_RightEntry()->titleText), "Hardware Lab");
        EXPECT_TRUE(panel->get_RightEntry()->IsRight());
        EXPECT_FALSE(left->IsRight());
        // Named by their side, so a screen script taps the one it means.
        EXPECT_EQ(left->get_gameObject()->get_name()->ToUtf8(), "Left Room Entry");
        EXPECT_EQ(panel->get_RightEntry()->get_gameObject()->get_name()->ToUtf8(), "Right Room Entry");
        EXPECT_EQ(left->get_transform()->get_parent(), panelObject->get_transform());
        EXPECT_FALSE(left->portrait->get_enabled()) << "no lab project: no head shown";
        EXPECT_FALSE(left->valueText->get_gameObject()->get_activeSelf());
    }

    // The same share appears in two scales: the slider and the company hold 0.374, while
    // OnSliderChanged takes 37.4 percent. Moving the slider stores the share and refreshes the
    // entry, and that refresh must not raise another change event.
    TEST_F(RoomPanelTest, ASliderWritesItsRoomsShareAndARefreshDoesNotMoveItBack)
    {
        panel->EnsureLeftEntry();
        const mrt::Ref<RoomPanelEntry> left = panel->get_LeftEntry();
        EXPECT_FLOAT_EQ(left->slider->get_value(), 0.5f);
        int changes = 0;
        // Added next to the panel's own listener, which still has to store the share below.
        left->AddSliderListener(RoomPanelEntry::SliderCallback::FromCallable([&](double) { ++changes; }));

        // A finger moves the slider to 37.4 %.
        left->slider->set_value(0.374f);
        // The slider works in floats, so the stored double is only close to 0.374. The direct call
        // further down passes a double and gets a tighter comparison.
        EXPECT_NEAR(director->Company->progress->LabABudgetShare, 0.374, 1e-6);
        EXPECT_DOUBLE_EQ(director->Company->progress->LabBBudgetShare, 0.25) << "the other room keeps its share";
        EXPECT_FLOAT_EQ(left->slider->get_value(), 0.374f) << "the refresh leaves the slider where it is";
        EXPECT_EQ(changes, 1) << "no second change event";
        panel->RefreshEntry(left);
        EXPECT_EQ(changes, 1) << "37.4 rounds like the cached value: nothing moves";

        // The panel's own call stores the percent as given.
        panel->OnSliderChanged(left, 37.4);
        EXPECT_DOUBLE_EQ(director->Company->progress->LabABudgetShare, 0.374);
        // After a direct call the slider must still drive the share.
        left->slider->set_value(0.8f);
        EXPECT_NEAR(director->Company->progress->LabABudgetShare, 0.8, 1e-6);
    }

    TEST_F(RoomPanelTest, TheAmountTextsShowTheRoomsMonthlyAmountInShortForm)
    {
        panel->EnsureLeftEntry();
        panel->EnsureRightEntry();
        // A capacity of 3,000,000: half of it, and a quarter.
        const mrt::Ref<RoomPanelEntry> left = panel->get_LeftEntry();
        // All three texts repeat one amount: 3,000,000 x 0.5 = 1,500,000.
        for (const auto& t : *left->amountTexts)
            EXPECT_EQ(TextOf(t), "1.5M a month");
        // 3,000,000 x 0.25 = 750,000 stays under a million and so takes the thousands pattern.
        EXPECT_EQ(TextOf((*panel->get_RightEntry()->amountTexts)[2]), "750K a month");

        // Before rounding this share gives 999,990. The amount goes down to a full step of 10,000,
        // never up to the million.
        panel->OnSliderChanged(panel->get_LeftEntry(), 33.333);
        // floor(3,000,000 x 0.33333 / 10,000) x 10,000 = 990,000.
        EXPECT_EQ(TextOf((*panel->get_LeftEntry()->amountTexts)[0]), "990K a month");

        Text("room_left_title", "Labor");
        Text("room_right_title", "Werkstatt");
        Text("room_amount_pattern", "{0} im Monat");
        // Has to read titles and pattern again for both entries. The right share is still 0.25, so
        // its amount stays 750K and only the words around it change.
        panel->Localize();
        EXPECT_EQ(TextOf(panel->get_LeftEntry()->titleText), "Labor");
        EXPECT_EQ(TextOf(panel->get_RightEntry()->titleText), "Werkstatt");
        EXPECT_EQ(TextOf((*panel->get_RightEntry()->amountTexts)[1]), "750K im Monat");
    }

    TEST_F(RoomPanelTest, AHeadLeavingClearsTheEntryAndANewHeadFillsIt)
    {
        auto project = mrt::New<Game::ResearchItem>();
        project->Name = mrt::Str("Motion controller");
        project->Progress = 0.25;
        // The value text shows the work done, 400 - 300 = 100. The bar takes Progress by itself,
        // so 0.25 there does not depend on these two numbers.
        project->WorkTotal = 400;
        project->WorkRemaining = 300;
        // Set before the entry is made, so the first fill comes from EnsureLeftEntry without a
        // separate refresh.
        director->LabProjectA = project;
        panel->EnsureLeftEntry();
        const mrt::Ref<RoomPanelEntry> left = panel->get_LeftEntry();
        EXPECT_TRUE(left->portrait->get_enabled());
        EXPECT_EQ(TextOf(left->nameText), "Motion controller");
        EXPECT_FLOAT_EQ(left->bar->get_fillAmount(), 0.25f);
        EXPECT_TRUE(left->valueText->get_gameObject()->get_activeSelf());
        EXPECT_EQ(TextOf(left->valueText->text), "100");

        director->LabProjectA = nullptr;
        panel->RefreshEntry(left);
        EXPECT_FALSE(left->portrait->get_enabled());
        EXPECT_EQ(TextOf(left->nameText), "");
        EXPECT_FALSE(left->valueText->get_gameObject()->get_activeSelf());

        auto next = mrt::New<Game::ResearchItem>();
        // Repeats the first project's name. If a refresh skips a name it has already written,
        // clearing the entry must also forget that name, or the text would stay empty here.
        next->Name = mrt::Str("Motion controller");
        next->Progress = 0.5;
        next->WorkTotal = 400;
        next->WorkRemaining = 300;
        director->LabProjectA = next;
        panel->RefreshEntry(left);
        EXPECT_EQ(TextOf(left->nameText), "Motion controller") << "the same name fills the cleared entry again";
        EXPECT_FLOAT_EQ(left->bar->get_fillAmount(), 0.5f);
        EXPECT_EQ(TextOf(left->valueText->text), "100");
        EXPECT_TRUE(left->valueText->get_gameObject()->get_activeSelf());
    }

    TEST_F(RoomPanelTest, TheRoomInViewLightsItsMarkAndItsOpenRoomsEntry)
    {
        panel->EnsureLeftEntry();
        panel->EnsureRightEntry();
        // Reads the marks afresh at each call, in index order, so one lambda serves after every
        // ApplyRoom.
        const auto marks = [&] {
            std::vector<bool> shown;
            for (const auto& m : *panel->roomIndicator)
                shown.push_back(m->get_activeSelf());
            return shown;
        };
        // Room 1 has a mark but lights neither entry.
        panel->ApplyRoom(1);
        EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
        EXPECT_FALSE(panel->get_LeftEntry()->highlighted || panel->get_RightEntry()->highlighted);
        panel->ApplyRoom(2);
        EXPECT_TRUE(panel->get_RightEntry()->highlighted);
        EXPECT_TRUE(panel->get_RightEntry()->highlight->get_activeSelf());
        // The highlight goes together with the slider: the entry in view can be moved, the other
        // cannot.
        EXPECT_TRUE(panel->get_RightEntry()->slider->get_interactable());
        EXPECT_FALSE(panel->get_LeftEntry()->highlighted);
        EXPECT_FALSE(panel->get_LeftEntry()->slider->get_interactable());
        // A null room number means no room is in view: every mark goes out and the right entry
        // loses its highlight.
        panel->ApplyRoom(mrt::Nullable<int32_t>());
        EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
        EXPECT_FALSE(panel->get_RightEntry()->highlighted);

        // The call above left the right entry dark. With the room closed, the number that lit it
        // before must now pass it by.
        director->Company->progress->LabBOpen = false;
        panel->ApplyRoom(2);
        EXPECT_FALSE(panel->get_RightEntry()->highlighted) << "a closed room's entry is left as it is";
    }
}
