#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/ui/pages/EntryPickPage.h"
#include "game/ui/pages/Tests/PageTestSupport.h"
#include "managed/engine/Scripting/GameObject.h"

namespace EntryPickPageTestsFile
{
    using namespace WidgetTest;
    using Game::EntryPickPage;
    using Game::ResearchItem;

    // Answers its entries as they are, kept by the page's filter.
    class FixedEntries final : public Game::EntryListBuilder
    {
        MRT_CLASS(FixedEntries, Game::EntryListBuilder)
    public:
        std::vector<mrt::Ref<ResearchItem>> entries;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> inUse = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        mrt::Ref<Entries> Build(const Filter& keep, bool) override
        {
            auto kept = mrt::New<Entries>();
            for (const auto& entry : entries)
                if (keep(*entry))
                    kept->Add(entry);
            return kept;
        }
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> NamesInUse() override { return inUse; }
    };

    class EntryPickPageTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<FixedEntries>("GameTests", "FixedEntries");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            page = UiObject("Entry Page")->AddComponent<EntryPickPage>();
            source = mrt::New<FixedEntries>();
            page->entryBuilder = source;
            page->chosen = mrt::New<EntryPickPage::Entries>();
            page->confirmButton = ButtonObject("ConfirmButton")->AddComponent<Game::ButtonWidget>();
            const mrt::Ref<VE::GameObject> toggle = ButtonObject("SpecialToggle");
            page->specialToggle = toggle->AddComponent<Game::SelectableButtonWidget>();
            page->specialToggle->selectionMarker = UiObject("Selected", toggle);
            page->add_changed(mrt::Action<>::FromCallable([this] { ++changes; }));
            switcher = PageTest::SwitcherOf(page, shown);
        }
        // An entry with a number (its level) or none, of the kind.
        mrt::Ref<ResearchItem> Entry(const char* id, bool numbered, const char16_t* kind = nullptr)
        {
            auto entry = mrt::New<ResearchItem>();
            entry->Id = mrt::Str(id);
            entry->Name = mrt::Str(id);
            if (numbered)
                entry->Level = 1;
            if (kind)
                entry->Kind = mrt::Str(kind);
            source->entries.push_back(entry);
            return entry;
        }
        // A row of the page's list showing the entry.
        mrt::Ref<Game::ProjectFeatureEntryView> Row(const mrt::Ref<ResearchItem>& entry)
        {
            const mrt::Ref<Game::ProjectFeatureEntryView> row = UiObject("Row")->AddComponent<Game::ProjectFeatureEntryView>();
            row->set_Data(entry);
            return row;
        }
        void Show() { switcher->Select(page, 0); }

        mrt::Ref<EntryPickPage> page;
        mrt::Ref<FixedEntries> source;
        mrt::Ref<Game::PlainViewSwitcher> switcher;
        int shown = 0;
        int changes = 0;
    };

    // Without an entry of the special kind the toggle is hidden and every
    // numbered entry stays for the list; one without a number is left out.
    TEST_F(EntryPickPageTest, WithoutASpecialEntryTheToggleIsHiddenAndTheNumberedEntriesStay)
    {
        Entry("stereo", true);
        Entry("unnumbered", false);
        Entry("controller", true);
        Show();
        EXPECT_FALSE(page->specialEntry);
        EXPECT_FALSE(page->specialToggle->get_gameObject()->get_activeSelf());
        ASSERT_TRUE(page->listed);
        ASSERT_EQ(page->listed->Count(), 2);
        EXPECT_EQ(mrt::ToUtf8((*page->listed)[1]->Id), "controller");
    }

    // The special entry, numbered or not, goes to the toggle; twice toggled
    // it is chosen, then not, with a change each time.
    TEST_F(EntryPickPageTest, TheSpecialEntryIsOnItsToggleAndTogglesInAndOut)
    {
        Entry("stereo", true);
        const mrt::Ref<ResearchItem> tool = Entry("level_editor", false, EntryPickPage::kSpecialKind);
        Show();
        ASSERT_EQ(page->specialEntry.Get(), tool.Get());
        EXPECT_EQ(page->listed->Count(), 1);
        EXPECT_TRUE(page->specialToggle->get_gameObject()->get_activeSelf());
        page->ToggleSpecial();
        EXPECT_TRUE(page->chosen->Contains(tool));
        EXPECT_TRUE(page->specialToggle->selectionMarker->get_activeSelf());
        page->ToggleSpecial();
        EXPECT_FALSE(page->chosen->Contains(tool));
        EXPECT_FALSE(page->specialToggle->selectionMarker->get_activeSelf());
        EXPECT_EQ(changes, 2);
    }

    // The confirm button sleeps when the page shows and wakes with the first
    // pick; the same entry twice is chosen once, with two changes; a
    // deselection of an entry not chosen answers false and changes nothing.
    TEST_F(EntryPickPageTest, PicksWakeTheConfirmAndAnEntryIsChosenOnce)
    {
        const mrt::Ref<ResearchItem> stereo = Entry("stereo", true);
        const mrt::Ref<ResearchItem> controller = Entry("controller", true);
        page->confirmButton->SetInteractable(true);
        Show();
        EXPECT_FALSE(page->confirmButton->IsInteractable());
        const auto row = Row(stereo);
        page->OnItemChosen(row);
        page->OnItemChosen(row);
        EXPECT_TRUE(page->confirmButton->IsInteractable());
        EXPECT_EQ(page->chosen->Count(), 1);
        EXPECT_EQ(changes, 2);
        EXPECT_FALSE(page->OnItemDeselected(Row(controller)));
        EXPECT_EQ(page->chosen->Count(), 1);
        EXPECT_TRUE(page->OnItemDeselected(row));
        EXPECT_EQ(page->chosen->Count(), 0);
        EXPECT_EQ(changes, 2);
    }

    // Without a list of its own the page fills the root's selected features,
    // which the creation's finish makes the project's.
    TEST_F(EntryPickPageTest, WithoutAListOfItsOwnThePicksGoToTheRootsSelectedFeatures)
    {
        const mrt::Ref<ResearchItem> stereo = Entry("stereo", true);
        page->chosen = nullptr;
        Game::AppRoot::Get()->set_SelectedFeatures(mrt::New<EntryPickPage::Entries>());
        Show();
        page->OnItemChosen(Row(stereo));
        EXPECT_TRUE(Game::AppRoot::Get()->get_SelectedFeatures()->Contains(stereo));
    }
}
