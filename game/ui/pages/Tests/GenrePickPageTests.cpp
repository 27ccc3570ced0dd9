/*
 * A pick page is driven through ChooseGenre against a small test director, and the project's two
 * genre slots are read back afterwards. The fixture puts the page alone in a switcher, whose
 * selection event raises a counter, so a pick is judged both by the slots it leaves and by how
 * often the page was shown again. The switcher's argument sets the mode: 0 edits the primary
 * genre, 1 the second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/flow/AppRoot.h"
#include "game/ui/pages/GenrePickPage.h"
#include "game/ui/pages/Tests/PageTestSupport.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "managed/engine/Scripting/GameObject.h"

namespace GenrePickPageTestsFile
{
    using namespace WidgetTest;
    using Game::GameGenreType;
    using Game::GenrePickPage;

    // A page in a switcher of its own; every showing of the page is counted
    // through the switcher's selection event.
    class GenrePickPageTest : public WidgetFixture
    {
    protected:
        // PageDirector has to be registered before mrt::New can make one, and the page needs its
        // director before a pick reaches the project.
        void SetUp() override
        {
            PageTest::PageDirector::Register();
            WidgetFixture::SetUp();
            director = mrt::New<PageTest::PageDirector>();
            director->company = mrt::New<Game::Company>();
            director->company->currentProject = mrt::New<Game::GameProject>();
            page = UiObject("Genre Page")->AddComponent<GenrePickPage>();
            page->director = director;
            // The switcher's handler keeps a reference to the fixture's counter, so a test reads
            // the count straight from the member.
            switcher = PageTest::SwitcherOf(page, shown);
            for (const char* id : {"action", "puzzle", "strategy"})
            {
                auto genre = mrt::New<GameGenreType>();
                genre->id = mrt::Str(id);
                genres.push_back(genre);
            }
        }
        mrt::Ref<Game::GameProject> Project() { return director->company->currentProject; }
        // The page as its panel shows it: index 0 the primary genre, 1 the second.
        void Show(int32_t index)
        {
            // Selecting raises the counter itself, so it is set back to zero afterwards and then
            // counts only what the pick causes.
            switcher->Select(page, index);
            shown = 0;
        }

        mrt::Ref<PageTest::PageDirector> director;
        mrt::Ref<GenrePickPage> page;
        mrt::Ref<Game::PlainViewSwitcher> switcher;
        std::vector<mrt::Ref<GameGenreType>> genres;
        int shown = 0;
    };

    // Each row: the page's index, the two slots before (-1 none, else a genre
    // of the three), the genre tapped and the two slots after.
    TEST_F(GenrePickPageTest, APickFollowsTheThreeRulesInBothModes)
    {
        struct Case
        {
            const char* what;
            int32_t index;
            int primary, second, tapped;
            int primaryAfter, secondAfter;
        };
        const Case cases[] = {
            {"primary mode, both empty: the genre becomes primary", 0, -1, -1, 0, 0, -1},
            {"primary mode, another primary: it is replaced", 0, 1, -1, 0, 0, -1},
            {"primary mode, the primary again: cleared", 0, 0, -1, 0, -1, -1},
            {"primary mode, the primary again with a second: the second moves up", 0, 0, 1, 0, 1, -1},
            {"primary mode, a new primary beside a second", 0, 0, 1, 2, 2, 1},
            {"second mode, no primary: the genre becomes primary", 1, -1, -1, 2, 2, -1},
            {"second mode, a primary: the genre becomes second", 1, 0, -1, 1, 0, 1},
            {"second mode, the second again: cleared", 1, 0, 1, 1, 0, -1},
            {"second mode, another second: it is replaced", 1, 0, 1, 2, 0, 2},
        };
        // A negative index gives a null reference, which stands for an empty slot both when
        // writing the slots and when comparing them.
        const auto at = [this](int i) { return i < 0 ? mrt::Ref<GameGenreType>() : genres[static_cast<size_t>(i)]; };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            Show(c.index);
            // Both slots are overwritten for each row, so no row depends on what the one before it
            // left. In the fourth row action is primary and puzzle second; tapping action clears
            // the primary, and puzzle moves up into it.
            Project()->genre = at(c.primary);
            Project()->secondGenre = at(c.second);
            page->ChooseGenre(at(c.tapped));
            EXPECT_EQ(Project()->genre.Get(), at(c.primaryAfter).Get());
            EXPECT_EQ(Project()->secondGenre.Get(), at(c.secondAfter).Get());
            EXPECT_EQ(shown, 1) << "the page is shown again once";
            EXPECT_EQ(switcher->get_currentArg(), c.index) << "with its own index";
            // Holds for each row: a second genre needs a primary beside it, which is why a pick in
            // second mode with no primary fills the primary slot.
            EXPECT_FALSE(Project()->secondGenre && !Project()->genre) << "never a second genre alone";
        }
    }

    TEST_F(GenrePickPageTest, WithoutAProjectAPickChangesNothing)
    {
        Show(0);
        // The project goes away after the page is shown, so the pick itself meets the null, and
        // the count must stay at zero.
        director->company->currentProject = nullptr;
        page->ChooseGenre(genres[0]);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(mrt::ToUtf8(page->get_PageId()), "page_genre_pick");
    }
}
