#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/foundation/core/AchievementIdTable.h"
#include "game/model/root/AchievementService.h"
#include "game/ui/pages/StatisticsPages.h"
#include "game/ui/pages/Tests/MenuPageTestSupport.h"
#include "game/ui/widgets/TextWidgets.h"
#include "managed/text-mesh/components/TextBase.h"

namespace StatisticsPagesTestsFile
{
    using namespace PageTest;
    using Game::Achievement;
    using Game::BestRecordsPage;

    // Stub service whose answers come from two public members, so a test can change what is
    // unlocked between two calls on the same page. Reporting accepts any id and records nothing.
    class TableOfAchievements final : public Game::IAchievementService
    {
        MRT_CLASS(TableOfAchievements, Game::IAchievementService)
    public:
        bool Report(const mrt::Ref<mrt::String>&) override { return true; }
        bool IsUnlocked(const mrt::Ref<mrt::String>& id) override { return unlocked.count(mrt::ToUtf8(id)) > 0; }
        // Hands out the list itself rather than a copy, so definitions added later through Add
        // show up in it too.
        mrt::Ref<mrt::List<mrt::Ref<Achievement>>> GetDefinitions() override { return definitions; }
        mrt::Ref<mrt::List<mrt::Ref<Achievement>>> definitions = mrt::New<mrt::List<mrt::Ref<Achievement>>>();
        std::set<std::string> unlocked;
        void Add(const char* id, bool hidden)
        {
            auto a = mrt::New<Achievement>();
            a->id = mrt::Str(id);
            a->isHidden = hidden;
            definitions->Add(a);
        }
    };

    class BestRecordsPageTest : public PageFixture
    {
    protected:
        void SetUp() override
        {
            PageFixture::SetUp();
            page = NewPage<BestRecordsPage>("Records");
            const mrt::Ref<VE::GameObject> go = page->get_gameObject();
            page->saveManager = saves;
            page->container = UiObject("Container", go)->get_transform();
            // A leftover child for the page to clear. It carries no RecordEntry, so Rows can be
            // used only once the page has removed it.
            UiObject("Placeholder", go)->get_transform()->SetParent(page->container, false);
            page->emptyState = UiObject("Empty", go)->get_transform();
            const mrt::Ref<VE::GameObject> row = UiObject("Row");
            // The row serves only as the template for entries, so it stays inactive itself.
            row->SetActive(false);
            prefab = row->AddComponent<Game::RecordEntry>();
            prefab->labelText = UiObject("Label", row)->AddComponent<MTX_CanvasText>();
            prefab->valueText = UiObject("Value", row)->AddComponent<MTX_CanvasText>();
            page->entryPrefab = prefab;
            // The page is started only after its references are set; the first test relies on the
            // placeholder being gone by the end of this set-up.
            InitPage(page);
            Frame();
        }
        // Label and value of each shown row, top to bottom.
        std::vector<std::pair<std::string, std::string>> Rows()
        {
            std::vector<std::pair<std::string, std::string>> rows;
            for (int32_t i = 0; i < page->container->get_childCount(); ++i)
            {
                // Each child of the container must carry a RecordEntry here, as the result is used
                // without a null check.
                const mrt::Ref<Game::RecordEntry> e = page->container->GetChild(i)->GetComponent<Game::RecordEntry>();
                rows.emplace_back(mrt::ToUtf8(e->labelText->get_Text()), mrt::ToUtf8(e->valueText->get_Text()));
            }
            return rows;
        }
        // Reads the object's own active flag, so the answer does not depend on whether its parents
        // are active.
        bool EmptyShown() { return page->emptyState->get_gameObject()->get_activeSelf(); }
        mrt::Ref<BestRecordsPage> page;
        mrt::Ref<Game::RecordEntry> prefab;
    };

    TEST_F(BestRecordsPageTest, WithoutRecordsTheListIsEmptyAndTheEmptyStateShows)
    {
        EXPECT_EQ(page->container->get_childCount(), 0) << "placeholders go when the page starts";
        EXPECT_FALSE(page->get_gameObject()->get_activeSelf()) << "asleep until shown";
        page->Show(0);
        Frame();
        EXPECT_TRUE(Rows().empty());
        EXPECT_TRUE(EmptyShown());
    }

    TEST_F(BestRecordsPageTest, FifteenRecordsShowTheTenHighestHighestFirstInShortNumbers)
    {
        // Values run 10, 20 and so on to 150, except the seventh, which gets 2.5 instead of 70.
        // The ten highest are therefore 15 down to 8, then 6 and 5, which makes Studio 5 with 50
        // the last row. Were the seventh 70, the last row would be Studio 6.
        for (int i = 1; i <= 15; ++i)
            saves->RecordBest(mrt::Str("company-" + std::to_string(i)), mrt::Str("Studio " + std::to_string(i)), i == 7 ? 2.5 : i * 10.0);
        page->Show(0);
        Frame();
        const auto rows = Rows();
        // Stops the test on a wrong count, since front and back on an empty vector would be
        // undefined.
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows.front(), (std::pair<std::string, std::string>{"Studio 15", "150"}));
        EXPECT_EQ(rows.back(), (std::pair<std::string, std::string>{"Studio 5", "50"})) << "the 2.5 of the seventh is not among them";
        EXPECT_FALSE(EmptyShown());

        // Showing again rebuilds the list instead of adding to it.
        page->Show(0);
        Frame();
        EXPECT_EQ(Rows().size(), 10u);
    }

    TEST_F(BestRecordsPageTest, AFractionKeepsItsDecimalsWithoutTrailingZeros)
    {
        saves->RecordBest(mrt::Str("a"), mrt::Str("Half"), 2.5);
        saves->RecordBest(mrt::Str("b"), mrt::Str("Whole"), 2.0);
        page->Show(0);
        Frame();
        // Comparing the whole vector checks the number of rows and their order as well as the
        // texts: 2.5 ranks above 2.0.
        EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{{"Half", "2.5"}, {"Whole", "2"}}));
    }

    class AchievementsPageTest : public PageFixture
    {
    };

    TEST_F(AchievementsPageTest, HiddenAchievementsShowOnlyOnceUnlockedAndUnlockedOnesComeFirst)
    {
        RegisterPageTestClasses();
        // A function-local static is initialised once per process, so the stub is registered a
        // single time even if the test is repeated.
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<TableOfAchievements>("PageTest", "TableOfAchievements");
            return true;
        }();
        (void)s_Registered;
        const auto table = mrt::New<TableOfAchievements>();
        table->Add("first", false);
        table->Add("secret", true);
        table->Add("second", false);
        table->Add("third", false);
        const mrt::Ref<Game::AchievementsPage> page = NewPage<Game::AchievementsPage>("Achievements");
        page->achievementManager = table;
        const auto ids = [&] {
            std::vector<std::string> out;
            // The local keeps the list alive for the whole loop.
            const auto list = page->BuildShownList();
            for (const mrt::Ref<Achievement>& a : *list)
                out.push_back(mrt::ToUtf8(a->id));
            return out;
        };
        EXPECT_EQ(ids(), (std::vector<std::string>{"first", "second", "third"})) << "the locked hidden one is absent";
        // Only the service changes; the same page is asked again, so the second result shows that
        // unlocks are read on each build.
        table->unlocked = {"secret", "third"};
        const std::vector<std::string> shown = ids();
        ASSERT_EQ(shown.size(), 4u);
        // The first two ids are compared as a set because only their place ahead of the locked
        // ones matters, not their order among themselves. The count checked above keeps begin() +
        // 2 in range.
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.begin() + 2), (std::set<std::string>{"secret", "third"}));
    }
}
