/*
 * Shows pages in a small widget scene, with a test director and company behind them, and reads the
 * results back from the scene. The list fixture adds engines to the company, shows the page
 * through a switcher, lets a few frames pass and then looks at the active rows. The overview
 * fixture puts its page under a container and calls Select directly, which runs the work a page
 * does on being shown. Both fixtures give SwitcherOf a counter of showings, and the list fixture
 * zeroes it after the first one so that a test counts what follows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/SaveConversion.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/pages/GenrePickPage.h"
#include "game/ui/pages/OverviewPage.h"
#include "game/ui/pages/PlatformSlotPickPage.h"
#include "game/ui/pages/ProjectItemPickPage.h"
#include "game/ui/pages/ResearchOrderPage.h"
#include "game/ui/pages/TopicPickPage.h"
#include "game/ui/pages/Tests/PageTestSupport.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"

namespace ProjectItemPickPageTestsFile
{
    using namespace WidgetTest;
    using Game::ProjectItemPickPage;
    using Game::ResearchBundle;

    // The page in a switcher of its own over a list of label rows, filled
    // without a stagger; every showing of the page is counted.
    class ProjectItemPickPageTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            PageTest::PageDirector::Register();
            WidgetFixture::SetUp();
            director = mrt::New<PageTest::PageDirector>();
            director->company = mrt::New<Game::Company>();
            director->company->currentProject = mrt::New<Game::GameProject>();
            const mrt::Ref<VE::GameObject> go = UiObject("Engine Page");
            page = go->AddComponent<ProjectItemPickPage>();
            page->director = director;
            // Without a delay between rows, the three short frames that Show runs are enough for
            // the list to be complete.
            page->staggerDelay = 0.0f;
            page->listItemParent = UiObject("List", go)->get_transform();
            const mrt::Ref<VE::GameObject> row = ButtonObject("Engine Entry");
            row->AddComponent<Game::ButtonWidget>();
            // The template is switched off, and Rows looks at active children, so a test sees a
            // row once the page has switched it on.
            row->SetActive(false);
            page->listItemPrefab = row->AddComponent<Game::LabelEntryView>();
            // The caption is child 0 of the button object. The row view needs this reference
            // because Names reads the shown name through it.
            page->listItemPrefab->text = row->get_transform()->GetChild(0)->GetComponent<MTX_CanvasText>();
            switcher = PageTest::SwitcherOf(page, shown);
        }
        // Appends without sorting, so the order of the calls is the order of the company's list;
        // the number is what the page sorts by.
        mrt::Ref<ResearchBundle> AddEngine(int32_t number, const char* name)
        {
            auto engine = mrt::New<ResearchBundle>();
            engine->number = number;
            engine->name = mrt::Str(name);
            director->company->researchBundles->Add(engine);
            return engine;
        }
        // Runs n frames of 0.05 s, so Frames(3) lets 0.15 s pass for the rows to be filled in.
        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                TimedFrame(0.05);
        }
        // First showing of the page. The counter goes back to 0 last, after the frames, so a later
        // value of 1 means exactly one more showing.
        void Show()
        {
            switcher->Select(page, 0);
            Frames(3);
            shown = 0;
        }
        // Reads the rows from the scene in child order, which is the order on the page. Ask again
        // after a showing instead of keeping an old vector, since the page fills its list anew.
        std::vector<mrt::Ref<Game::LabelEntryView>> Rows()
        {
            std::vector<mrt::Ref<Game::LabelEntryView>> rows;
            for (int32_t i = 0; i < page->listItemParent->get_childCount(); ++i)
                if (const mrt::Ref<VE::Transform> child = page->listItemParent->GetChild(i); child->get_gameObject()->get_activeSelf())
                    rows.push_back(child->GetComponent<Game::LabelEntryView>());
            return rows;
        }
        std::vector<std::string> Names()
        {
            std::vector<std::string> names;
            for (const mrt::Ref<Game::LabelEntryView>& row : Rows())
                names.push_back(mrt::ToUtf8(row->text->get_Text()));
            return names;
        }

        mrt::Ref<PageTest::PageDirector> director;
        mrt::Ref<ProjectItemPickPage> page;
        mrt::Ref<Game::PlainViewSwitcher> switcher;
        int shown = 0;
    };

    // The company's list keeps the order its engines came in (a loaded save's
    // order); the page shows them by number and leaves the list as it was.
    TEST_F(ProjectItemPickPageTest, TheEnginesShowByNumberAndATapPutsOneIntoTheProjectAndShowsThePageAgain)
    {
        // The numbers go in as 3, 1, 2, so neither this order nor its reverse is the sorted one,
        // and a page that did not sort would fail.
        AddEngine(3, "Third");
        const mrt::Ref<ResearchBundle> first = AddEngine(1, "First");
        AddEngine(2, "Second");
        Show();
        EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Second", "Third"}));
        EXPECT_EQ(mrt::ToUtf8((*director->company->researchBundles)[0]->name), "Third") << "the company's list is not reordered";

        // Row 0 is engine number 1, which sits at index 1 of the company's list. Using the row
        // index on the unsorted list would put "Third" into the project instead.
        Rows()[0]->OnClick();
        EXPECT_EQ(director->company->currentProject->bundle.Get(), first.Get());
        EXPECT_EQ(shown, 1) << "the page is shown again";
        // The second showing fills the list over frames again, so the names are read after them.
        Frames(3);
        EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Second", "Third"})) << "and lists the same engines";

        // Another pick replaces it.
        Rows()[2]->OnClick();
        // Row 2 is engine number 3, index 0 in the company's list.
        EXPECT_EQ(mrt::ToUtf8(director->company->currentProject->bundle->name), "Third");
    }

    TEST_F(ProjectItemPickPageTest, WithoutEnginesTheListIsEmptyAndNothingChanges)
    {
        // This bundle is not in the company's list, so it has no row; showing an empty list must
        // still leave it in the project.
        const mrt::Ref<ResearchBundle> kept = mrt::New<ResearchBundle>();
        director->company->currentProject->bundle = kept;
        Show();
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ(director->company->currentProject->bundle.Get(), kept.Get());
        EXPECT_EQ(shown, 0);

        // Nor without a company's list or a project.
        director->company->researchBundles = nullptr;
        // SortedItems takes the director and needs no page on show. A missing list gives an empty
        // result, not null, so callers can count it directly.
        EXPECT_EQ(ProjectItemPickPage::SortedItems(director)->Count(), 0);
        director->company->currentProject = nullptr;
        // There is no project to take the bundle, so the choice ends without showing the page
        // again.
        page->ChooseItem(kept);
        EXPECT_EQ(shown, 0);
    }

    // Builds an overview page inside a container, the place where the page looks for its price
    // widget. Tests add widgets to the container themselves, because some need none or a second
    // one.
    class OverviewPageTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            WidgetFixture::SetUp();
            container = UiObject("Panel");
            const mrt::Ref<VE::GameObject> go = UiObject("Overview", container);
            page = go->AddComponent<Game::OverviewPage>();
            page->pageContainer = container;
            page->content = mrt::Cast<VE::RectTransform>(UiObject("Content", go)->get_transform());
            // The switcher it returns is not kept, since these tests call Select on the page
            // itself.
            PageTest::SwitcherOf(page, shown);
        }
        mrt::Ref<VE::GameObject> container;
        mrt::Ref<Game::OverviewPage> page;
        int shown = 0;
    };

    // Shown, the content is back at the top and the container's price
    // widget prices its page's slider again; the widget is found once, even
    // inactive, and kept.
    TEST_F(OverviewPageTest, ShowingScrollsTheContentHomeAndRepricesThroughTheWidgetFoundOnce)
    {
        const mrt::Ref<VE::GameObject> hidden = UiObject("Price", container);
        hidden->SetActive(false);
        const mrt::Ref<Game::ResearchPriceWidget> widget = hidden->AddComponent<Game::ResearchPriceWidget>();
        widget->basePrice = 42000.0;
        // Moved 320 away from the top first, so that the 0 read below can come from nothing but
        // the showing.
        page->content->set_anchoredPosition(VE::Vector2(0.0f, 320.0f));
        page->Select(0);
        EXPECT_EQ(page->content->get_anchoredPosition().y, 0.0f);
        // Nothing has called PriceWidget() yet, so the field was filled by the showing itself.
        EXPECT_EQ(page->priceWidget.Get(), widget.Get());
        EXPECT_DOUBLE_EQ(widget->get_Price(), 42000.0) << "no page: a slider at 0, the base price";

        // A second widget under the container later is not looked for.
        UiObject("Other Price", container)->AddComponent<Game::ResearchPriceWidget>();
        EXPECT_EQ(page->PriceWidget().Get(), widget.Get());

        // Without a price widget or content, showing does nothing else.
        auto bare = UiObject("Bare")->AddComponent<Game::OverviewPage>();
        // This page has neither a container nor content, so Select must pass over both, and the
        // lookup ends in null.
        bare->Select(0);
        EXPECT_EQ(bare->PriceWidget().Get(), nullptr);
    }

    TEST_F(OverviewPageTest, ALogLineCarriesThePrefixInTheTablesCategory)
    {
        // Starts at a value other than the expected one, so the check holds only if the sink was
        // really called.
        TallowinCommonCore::LogCategory category = TallowinCommonCore::LogCategory::None;
        std::string text;
        TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
            [&](TallowinCommonCore::LogCategory c, TallowinCommonCore::LogLevel, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> message) {
                category = c;
                text = mrt::ToUtf8(message);
            });
        // The caller passes the bare message; the page puts its own name and a colon in front.
        page->Log(mrt::Str("price 42000"));
        EXPECT_EQ(category, TallowinCommonCore::LogCategory::Tables);
        EXPECT_EQ(text, "OverviewPage: price 42000");
    }

    // Shown, the page puts its transform back at the kept position, but
    // only while the reset is enabled.
    TEST_F(OverviewPageTest, APositionResetPageMovesItsTransformBackOnlyWhileTheResetIsEnabled)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Reset Page", container);
        const auto reset = UiObject("Moved", go)->AddComponent<Game::PositionReset>();
        reset->storedPosition = VE::Vector3(12.0f, -40.0f, 0.0f);
        const auto resetPage = go->AddComponent<Game::PositionResetPage>();
        resetPage->positionReset = reset;
        PageTest::SwitcherOf(resetPage, shown);
        const mrt::Ref<VE::Transform> moved = reset->get_transform();
        moved->set_localPosition(VE::Vector3(300.0f, 5.0f, 0.0f));
        // The disabled case has to run first. Once the enabled reset has put the transform home, a
        // disabled one would leave it at the same place and the check would prove nothing.
        reset->set_enabled(false);
        resetPage->Select(0);
        EXPECT_EQ(moved->get_localPosition().x, 300.0f) << "a disabled reset keeps the transform where it is";
        reset->set_enabled(true);
        resetPage->Select(0);
        EXPECT_EQ(moved->get_localPosition(), VE::Vector3(12.0f, -40.0f, 0.0f));
        // Without a reset component showing does nothing else.
        UiObject("Bare Reset")->AddComponent<Game::PositionResetPage>()->Select(0);
    }

    // The pick pages are told apart by their identifiers.
    TEST(PickPageIds, EveryPageOfTheFamilyHasItsOwn)
    {
        // The list is kept by hand: a new page's identifier is compared only after it is added
        // here. Holding them as strings makes the comparison go by characters, not by pointers.
        const std::vector<std::u16string> ids = {ProjectItemPickPage::kPageId, Game::OverviewPage::kPageId, Game::EmptyPage::kPageId,
                                                 Game::GenrePickPage::kPageId, Game::PlatformSlotPickPage::kPageId,
                                                 Game::ContentPageA::kPageId, Game::ContentPageB::kPageId, Game::ContentPageC::kPageId,
                                                 Game::PositionResetPage::kPageId, Game::TopicPickPage::kPageId};
        // Starting j after i compares each pair once and no identifier with itself: 10 identifiers
        // give 45 pairs.
        for (size_t i = 0; i < ids.size(); ++i)
            for (size_t j = i + 1; j < ids.size(); ++j)
                EXPECT_NE(ids[i], ids[j]);
    }
}
