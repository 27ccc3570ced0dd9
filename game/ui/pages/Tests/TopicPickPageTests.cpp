/*
 * Checks how picking a topic changes the project in creation mode and the research panel in
 * research mode. Each test works on a rules world with six topics, t0 to t5, and an empty project,
 * and drives the page by calling ChooseTopic directly, then reads the pick back from the project,
 * the panel or a fresh Context. No row prefab is set, so selecting the page runs its set-up but
 * builds no rows. Two tests get the page from MakePage; the last wires a real panel and navigator
 * to check that the page finds its panel by itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/pages/TopicPickPage.h"
#include "game/ui/pages/Tests/PageTestSupport.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/widgets/WidgetRecords.h"
#include "managed/engine/Scripting/GameObject.h"

namespace TopicPickPageTestsFile
{
    using namespace WidgetTest;
    using Game::Topic;
    using Game::TopicPickPage;

    // Six topics in the data, unshuffled; the page in a switcher of its own
    // whose selections are counted; in research mode under a research choice
    // panel.
    class TopicPickPageTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            WidgetFixture::SetUp();
            world = std::make_unique<FlowTest::RulesWorld>();
            // The tests name topics by index and expect the offers in data order, so the order has
            // to be fixed.
            world->rules->Settings->ShuffleTopics = false;
            for (int i = 0; i < 6; ++i)
                world->model.data->topics->Add(mrt::New<Topic>(mrt::Str(("t" + std::to_string(i)).c_str()), mrt::Str("key")));
            // Creation mode needs a current project: without one ChooseTopic returns before
            // storing anything or showing the page again.
            world->company->currentProject = mrt::New<Game::GameProject>();
        }
        // Lets go of the page before the world whose director and rules it refers to, and of both
        // before the base fixture is torn down.
        void TearDown() override
        {
            page = nullptr;
            world.reset();
            WidgetFixture::TearDown();
        }
        void MakePage(bool research)
        {
            mrt::Ref<VE::GameObject> parent = UiObject("Research");
            if (research)
                panel = parent->AddComponent<Game::ResearchChoicePanel>();
            // The page is made a child of the object that may carry the panel, because it looks
            // for its panel among its parents.
            mrt::Ref<VE::GameObject> go = UiObject("Topic Page", parent);
            page = go->AddComponent<TopicPickPage>();
            // Has to be set before the page is selected, as the search for the panel runs only in
            // research mode.
            page->researchMode = research;
            page->director = world->director;
            page->weeklyProcessor = world->rules;
            switcher = PageTest::SwitcherOf(page, shown);
            switcher->Select(page, 0);
            // Leaves the opening selection out of the count, so shown afterwards equals the number
            // of repeated showings caused by picks.
            shown = 0;
        }
        // Returns the very object in the data; the tests compare by identity, not by id.
        mrt::Ref<Topic> TopicAt(int i) { return (*world->model.data->topics)[i]; }
        static std::vector<std::string> Ids(const mrt::Ref<mrt::List<mrt::Ref<Topic>>>& topics)
        {
            std::vector<std::string> ids;
            for (const mrt::Ref<Topic>& t : *topics)
                ids.push_back(mrt::ToUtf8(t->id));
            return ids;
        }

        std::unique_ptr<FlowTest::RulesWorld> world;
        mrt::Ref<Game::ResearchChoicePanel> panel;
        mrt::Ref<TopicPickPage> page;
        mrt::Ref<Game::PlainViewSwitcher> switcher;
        int shown = 0;
    };

    TEST_F(TopicPickPageTest, InTheCreationTheProjectsTopicTogglesAndNothingIsToResearch)
    {
        MakePage(false);
        EXPECT_EQ(Ids(page->Candidates()).size(), 6u);
        page->ChooseTopic(TopicAt(2));
        EXPECT_EQ(world->company->currentProject->topic.Get(), TopicAt(2).Get());
        const mrt::Ref<Game::TopicEntryContext> context = page->Context();
        EXPECT_FALSE(context->researchMode);
        EXPECT_EQ(context->selectedTopic.Get(), TopicAt(2).Get());
        // In creation mode the allowed list is empty rather than null.
        EXPECT_EQ(context->allowedTopics->Count(), 0);
        page->ChooseTopic(TopicAt(2));
        EXPECT_FALSE(world->company->currentProject->topic) << "the project's topic tapped again is cleared";
        EXPECT_EQ(shown, 2) << "the page is shown again after each pick";
        EXPECT_EQ(mrt::ToUtf8(page->get_PageId()), "page_topic_pick");
    }

    TEST_F(TopicPickPageTest, InResearchModeOnlyFreshTopicsAreAllowedAndThePanelsPickToggles)
    {
        // Marks t0 as known by giving the item the same id as the topic.
        auto known = mrt::New<Game::KnownItem>();
        known->id = mrt::Str("t0");
        world->company->knownItems->Add(known);
        MakePage(true);
        ASSERT_EQ(page->researchPanel.Get(), panel.Get()) << "the panel above the page";
        // Six topics less the known t0 leave t1 to t5, and the limit of four drops t5.
        EXPECT_EQ(Ids(page->Context()->allowedTopics), (std::vector<std::string>{"t1", "t2", "t3", "t4"})) << "at most four, none known";
        page->ChooseTopic(TopicAt(3));
        EXPECT_EQ(panel->GetSelectedTopic().Get(), TopicAt(3).Get());
        EXPECT_EQ(page->Context()->selectedTopic.Get(), TopicAt(3).Get());
        EXPECT_FALSE(world->company->currentProject->topic) << "the project keeps its own";
        // The second pick of t3 clears it in the panel, the counterpart of the project's toggle in
        // creation mode.
        page->ChooseTopic(TopicAt(3));
        EXPECT_FALSE(panel->GetSelectedTopic());
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(mrt::ToUtf8(page->get_PageId()), "page_research_topic_pick");
    }

    // The research choice panel shows the page as the second of its pages:
    // the page finds the panel above it when it is shown.
    TEST_F(TopicPickPageTest, ShownByTheResearchPanelThePageFindsThePanel)
    {
        mrt::Ref<VE::GameObject> parent = UiObject("Research");
        panel = parent->AddComponent<Game::ResearchChoicePanel>();
        page = UiObject("TopicPage", parent)->AddComponent<TopicPickPage>();
        page->researchMode = true;
        page->director = world->director;
        page->weeklyProcessor = world->rules;
        // A default page beside the topic page, so that the topic page is shown by the panel's own
        // call and not as the starting page.
        const mrt::Ref<Game::SwitchableView> home = UiObject("HomePage", parent)->AddComponent<Game::SwitchableView>();
        home->isDefault = true;
        panel->pages = mrt::New<Game::ViewSwitcher::ViewList>();
        panel->pages->Add(home);
        panel->pages->Add(page);
        panel->pageNavigator = mrt::New<Game::PlainViewSwitcher>();
        // The navigator gets the finished list, with the topic page second after the home page.
        panel->pageNavigator->Init(panel->pages, panel);
        panel->ShowTopicPage();
        // The test leaves researchPanel unset, so a match means the page looked it up while being
        // shown.
        EXPECT_EQ(page->researchPanel.Get(), panel.Get());
        page->ChooseTopic(TopicAt(1));
        EXPECT_EQ(panel->GetSelectedTopic().Get(), TopicAt(1).Get());
    }
}
