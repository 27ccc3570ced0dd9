#include <gtest/gtest.h>

#include "game/model/company/Company.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/lists/TopicEntryView.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "game/ui/widgets/WidgetRecords.h"
#include "managed/ui/Core/Image.h"

namespace TopicEntryViewTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;
    using TallowinCommonCore::LogLevel;

    // One company and the running research runs.
    class ResearchDirector final : public Game::IGameSession
    {
        MRT_CLASS(ResearchDirector, Game::IGameSession)
    public:
        // Hands out the same company on each call, so what Know adds to its known items is what
        // the row reads in SetModel.
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("guid"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        mrt::Ref<mrt::List<mrt::Ref<Game::ResearchItem>>> GetActiveResearch() override { return running; }
        mrt::Ref<Game::Company> company = mrt::New<Game::Company>();
        // Starts as an empty list, which means that nothing is being researched until Research
        // adds a run.
        mrt::Ref<mrt::List<mrt::Ref<Game::ResearchItem>>> running = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
    };

    class TopicEntryViewTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before each test but the class registry outlives them, so the static's
            // initializer registers the session class a single time, ahead of the first mrt::New
            // of it.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<ResearchDirector>("GameTests", "TopicRowDirector");
                return true;
            }();
            (void)s_Registered;
            RegisterTestClasses();
            WidgetFixture::SetUp();
            director = mrt::New<ResearchDirector>();
            topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
            mrt::Ref<VE::GameObject> go = ButtonObject("Topic");
            go->AddComponent<Game::ButtonWidget>()->Awake();
            row = go->AddComponent<Game::TopicEntryView>();
            row->nameText = UiObject("Name", go)->AddComponent<MTX_CanvasText>();
            row->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
            mrt::Ref<VE::GameObject> grades = UiObject("Grades", go);
            row->gradeIndicator = grades->AddComponent<Game::GradeIndicator>();
            row->lockObject = UiObject("Lock", go);
            // The test keeps its own reference to the session, so changes made through it later
            // show up at the row's next fill.
            row->director = director;
            row->Init();
        }
        // Builds a fresh context for one fill. The allowed topic is a new object with the same id
        // as the fixture's topic, so the row finds it only by comparing ids.
        mrt::Ref<Game::TopicEntryContext> Context(bool research, bool allowed)
        {
            auto c = mrt::New<Game::TopicEntryContext>();
            c->researchMode = research;
            c->allowedTopics = mrt::New<mrt::List<mrt::Ref<Game::Topic>>>();
            if (allowed)
                c->allowedTopics->Add(mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space")));
            return c;
        }
        void Know()
        {
            auto k = mrt::New<Game::KnownItem>();
            k->id = mrt::Str("space");
            director->company->knownItems->Add(k);
        }
        void Research()
        {
            auto run = mrt::New<Game::ResearchItem>();
            run->TargetId = mrt::Str("space");
            director->running->Add(run);
        }

        mrt::Ref<ResearchDirector> director;
        mrt::Ref<Game::Topic> topic;
        mrt::Ref<Game::TopicEntryView> row;
    };

    TEST_F(TopicEntryViewTest, TheModesTableGivesVisibilityAvailabilityAndName)
    {
        struct Case
        {
            const char* what;
            bool research, known, inResearch, allowed;
            bool visible, available;
        };
        // In creation mode only "known" decides: the first two cases set inResearch and allowed to
        // true to show that both are ignored. In research mode a known topic stays visible but
        // cannot be picked, and one that is neither known, running nor allowed is hidden.
        const Case cases[] = {
            {"creation, known", false, true, true, true, true, true},
            {"creation, unknown", false, false, true, true, false, false},
            {"research, known", true, true, false, true, true, false},
            {"research, being researched", true, false, true, true, true, false},
            {"research, allowed", true, false, false, true, true, true},
            {"research, not allowed", true, false, false, false, false, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Row and session are reused for the whole table, so what the previous case left in
            // the lists has to go first.
            director->company->knownItems->Clear();
            director->running->Clear();
            if (c.known)
                Know();
            if (c.inResearch)
                Research();
            row->SetModel(topic, Context(c.research, c.allowed));
            EXPECT_EQ(row->nameText->get_gameObject()->get_activeSelf(), c.visible);
            EXPECT_EQ(row->lockObject->get_activeSelf(), !c.visible);
            EXPECT_EQ(row->button->IsInteractable(), c.available);
            // CanSelect reads the button's state, so it has to agree with the line above in each
            // case.
            EXPECT_EQ(row->CanSelect(), c.available);
            EXPECT_EQ(row->icon->get_color().r, c.visible ? 1.0f : 0.0f) << "black exactly when not visible";
            EXPECT_EQ(mrt::ToUtf8(row->nameText->get_Text()), c.visible ? mrt::ToUtf8(topic->get_DisplayName()) : std::string("???"));
            // For a visible topic SetLocked switches the indicator's object on during the fill, so
            // this also checks that the later Show call leaves it off.
            EXPECT_FALSE(row->gradeIndicator->get_gameObject()->get_activeSelf()) << "nothing is known of its fit";
        }
    }

    TEST_F(TopicEntryViewTest, TheSelectedTopicIsSelectedByIdAndAnArmedWarningIsWrittenOnce)
    {
        Know();
        auto context = Context(false, false);
        // A second object with the same id: selection must not depend on the context holding the
        // row's own topic object.
        context->selectedTopic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
        Game::TopicEntryView::ArmWarning();
        row->SetModel(topic, context);
        EXPECT_TRUE(row->get_IsSelected());
        // This context names no selected topic, so the refilled row has to drop the selection it
        // got from the first fill.
        row->SetModel(topic, Context(false, false));
        EXPECT_FALSE(row->get_IsSelected());
        int armed = 0;
        // Each comparison adds 0 or 1, so other log entries do not disturb the count.
        for (const auto& entry : logged)
            armed += entry.level == LogLevel::Warning && entry.text.find("TopicEntryView") != std::string::npos;
        EXPECT_EQ(armed, 1) << "the first fill only";
        EXPECT_EQ(mrt::ToUtf8(row->GetNameKey()), "topic_space");
    }
}
