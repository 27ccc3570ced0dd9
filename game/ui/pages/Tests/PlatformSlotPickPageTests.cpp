/*
 * The platform page is run for the project's three slots, with four platforms from a rules world
 * to choose from. The switcher's argument is the slot: Show selects it, Candidates lists what may
 * go in, and ChoosePlatform fills or clears it in the project's list, whose position is the slot
 * number. Tests read that list back as ids and count how often the page was shown again. The hints
 * that opening the page records for the company are checked as well.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"

#include <memory>
#include <string>
#include <vector>

#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/flow/AppRoot.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/ui/pages/PlatformSlotPickPage.h"
#include "game/ui/pages/Tests/PageTestSupport.h"
#include "managed/engine/Scripting/GameObject.h"

namespace PlatformSlotPickPageTestsFile
{
    using namespace WidgetTest;
    using Game::Platform;
    using Game::PlatformSlotPickPage;

    // Four platforms on the market, each more widespread than the one
    // before; a page per slot in one switcher, whose selections are counted.
    class PlatformSlotPickPageTest : public WidgetFixture
    {
    protected:
        // The rules world comes first because it supplies the company, the platforms and the
        // catalog that the director and page are given.
        void SetUp() override
        {
            PageTest::PageDirector::Register();
            WidgetFixture::SetUp();
            world = std::make_unique<FlowTest::RulesWorld>();
            world->company->week = 60;
            director = mrt::New<PageTest::PageDirector>();
            // Director and world share one company, so a pick made through the page can be read
            // from either side.
            director->company = world->company;
            director->company->currentProject = mrt::New<Game::GameProject>();
            Project()->platforms = mrt::New<PlatformSlotPickPage::Platforms>();
            for (int i = 0; i < 4; ++i)
            {
                const std::string id = "p" + std::to_string(i);
                // The last two arguments rise with the index, from 1 and 2 for p0 to 4 and 8 for
                // p3, which gives the platforms their rising market shares.
                platforms.push_back(world->MarketPlatform(id.c_str(), "1/1/1", "0/0/0", 1.0 + i, 2.0 + 2.0 * i));
                world->company->availablePlatforms->Add(platforms.back());
            }
            page = UiObject("Platform Page")->AddComponent<PlatformSlotPickPage>();
            page->director = director;
            page->catalog = world->catalog;
            switcher = PageTest::SwitcherOf(page, shown);
        }
        // The page is let go and the world taken down before the widget fixture they were built
        // on.
        void TearDown() override
        {
            page = nullptr;
            world.reset();
            WidgetFixture::TearDown();
        }
        mrt::Ref<Game::GameProject> Project() { return director->company->currentProject; }
        // The selection made here counts as a showing too, so the counter starts again from zero.
        void Show(int32_t slot)
        {
            switcher->Select(page, slot);
            shown = 0;
        }
        // An empty slot appears as "-", so padding in the project's list can be seen in a
        // comparison.
        std::vector<std::string> Ids(const mrt::Ref<PlatformSlotPickPage::Platforms>& list)
        {
            std::vector<std::string> ids;
            for (const mrt::Ref<Platform>& p : *list)
                ids.push_back(p ? mrt::ToUtf8(p->id) : "-");
            return ids;
        }

        std::unique_ptr<FlowTest::RulesWorld> world;
        mrt::Ref<PageTest::PageDirector> director;
        mrt::Ref<PlatformSlotPickPage> page;
        mrt::Ref<Game::PlainViewSwitcher> switcher;
        std::vector<mrt::Ref<Platform>> platforms;
        int shown = 0;
    };

    // Opening the page brings its hint: with a choice of platforms, how
    // their players differ; with a single licence, how to get another.
    TEST_F(PlatformSlotPickPageTest, OpeningThePageHintsAtTheChoiceOrWithOneLicenceAtBuyingAnother)
    {
        // Hints have to be switched on in the config, or opening the page would leave nothing to
        // check.
        world->game->config->SkipHints = false;
        const auto seen = [this](const char16_t* id) {
            // The company's list of seen hints may still be null, which counts as not seen.
            if (world->company->seenHints)
                for (const auto& s : *world->company->seenHints)
                    if (mrt::String::Equals(s, mrt::Str(id)))
                        return true;
            return false;
        };
        Show(0);
        EXPECT_TRUE(seen(PlatformSlotPickPage::kChoiceHint));
        EXPECT_FALSE(seen(PlatformSlotPickPage::kLicenceHint));
        // Licences are taken from the end until one is left, here p0, so the next opening meets a
        // company without a choice.
        while (world->company->availablePlatforms->Count() > 1)
            world->company->availablePlatforms->RemoveAt(world->company->availablePlatforms->Count() - 1);
        Show(1);
        EXPECT_TRUE(seen(PlatformSlotPickPage::kLicenceHint));
    }

    TEST_F(PlatformSlotPickPageTest, TheCandidatesLeaveOutTheOtherSlotsAndComeMostWidespreadFirst)
    {
        // Checks the set-up before the order is tested: each share must be strictly below the
        // next, or the expected p3, p2, p1, p0 would not be the only right answer.
        for (int i = 0; i + 1 < 4; ++i)
            ASSERT_LT(world->catalog->GetMarketShare(platforms[i].Get(), world->company.Get()),
                      world->catalog->GetMarketShare(platforms[i + 1].Get(), world->company.Get()));
        Show(0);
        EXPECT_EQ(Ids(page->Candidates()), (std::vector<std::string>{"p3", "p2", "p1", "p0"}));
        // Slot 0 now holds p3 and slot 1 holds p1. Slot 2 may therefore offer only p2 and p0,
        // while slot 1 leaves out p3 but keeps its own p1.
        Project()->platforms->Add(platforms[3]);
        Project()->platforms->Add(platforms[1]);
        Show(2);
        EXPECT_EQ(Ids(page->Candidates()), (std::vector<std::string>{"p2", "p0"})) << "neither slot 0's nor slot 1's";
        Show(1);
        EXPECT_EQ(Ids(page->Candidates()), (std::vector<std::string>{"p2", "p1", "p0"})) << "the slot's own platform stays";
    }

    TEST_F(PlatformSlotPickPageTest, APickFillsTheSlotAndTheSlotsOwnPlatformLeaves)
    {
        Project()->platforms->Add(platforms[3]);
        Project()->platforms->Add(platforms[1]);
        Show(2);
        // Two slots are filled, so the third is the next place in the list and p2 lands at index
        // 2.
        page->ChoosePlatform(platforms[2]);
        EXPECT_EQ(Ids(Project()->platforms), (std::vector<std::string>{"p3", "p1", "p2"})) << "padded, then the third slot";
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(switcher->get_currentArg(), 2);

        Show(0);
        // Slot 0 already holds p3, so tapping it removes it. The entry is taken out rather than
        // blanked: p1 moves from slot 1 to 0 and p2 from 2 to 1.
        page->ChoosePlatform(platforms[3]);
        EXPECT_EQ(Ids(Project()->platforms), (std::vector<std::string>{"p1", "p2"})) << "the later slots move up";
        EXPECT_EQ(shown, 1);
    }

    TEST_F(PlatformSlotPickPageTest, TheLastSlotOfAProjectWithoutPlatformsPadsTheListFirst)
    {
        // The list is empty, so slots 0 and 1 must be filled with nulls before p0 can stand at
        // index 2.
        Show(2);
        page->ChoosePlatform(platforms[0]);
        EXPECT_EQ(Ids(Project()->platforms), (std::vector<std::string>{"-", "-", "p0"}));
        EXPECT_EQ(mrt::ToUtf8(page->get_PageId()), "page_platform_slot_pick");
    }
}
