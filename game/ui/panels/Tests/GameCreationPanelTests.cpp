/*
 * Drives a GameCreationPanel through its public handlers and checks what it leaves on the project,
 * the company and the director. The fixture builds a fresh world for each test, puts one
 * unfinished project and its creation notice into it, and wires a panel by hand from small button
 * and page objects. A test then arranges the project, calls Open, taps buttons or calls handlers,
 * and reads back texts, colours, navigators and money. Since the panel works on the same project,
 * company and director the fixture holds, what a test changes is seen by the panel at the next
 * Open, Refresh or UpdateCost. Animations and delayed calls show only after frames are stepped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/AutoSave.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/GameCreation.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/AchievementService.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/panels/Tests/StateJournal.h"

namespace GameCreationPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::GameCreationPanel;
    using Game::GameProject;
    using Game::SelectableButtonWidget;
    using TallowinCommonCore::LogLevel;

    // Keeps each reported id in call order and accepts every report. A repeated id is stored again
    // rather than merged, so the length of the list tells how often the panel reported, not merely
    // whether it did.
    class CountingAchievements final : public Game::IAchievementService
    {
        MRT_CLASS(CountingAchievements, Game::IAchievementService)
    public:
        std::vector<std::string> reported;
        bool Report(const mrt::Ref<mrt::String>& id) override
        {
            reported.push_back(mrt::ToUtf8(id));
            return true;
        }
        // Linear search over the reports so far: an id counts as unlocked from its first Report
        // on, and with no reports the answer is false.
        bool IsUnlocked(const mrt::Ref<mrt::String>& id) override
        {
            for (const std::string& r : reported)
                if (r == mrt::ToUtf8(id))
                    return true;
            return false;
        }
    };

    // Shared ground for the tests below. SetUp leaves a project in creation step 3 with no genre,
    // topic or platform chosen and the panel built but not yet opened, so a test can still change
    // the project before it calls Open.
    class GameCreationPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            // The static's initialiser runs once per process, however many tests use the fixture,
            // so the class is registered with the game assembly a single time. It has to happen
            // before the first mrt::New of the class further down.
            static const bool s_Registered = [] {
                mrt::Assembly* a = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a->Register<CountingAchievements>("GameCreationPanelTests", "CountingAchievements");
                return true;
            }();
            (void)s_Registered;
            RegisterSlotJournal();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            // The world brings its own root: the panels are handed it.
            root = Game::AppRoot::Get();
            director = world->director;
            company = world->company;
            states = StateJournal::Make();
            // The journal takes the place of the root's panel service, so state changes asked for
            // during a test end up in its list of names, and its modalShown flag can pretend that
            // a modal element is up.
            root->Panels = states;
            achievements = mrt::New<CountingAchievements>();
            project = mrt::New<GameProject>();
            project->name = mrt::Str("Game #1");
            // The project being created hangs on the company. Cancelling is recognised in the
            // tests by this reference becoming null.
            company->currentProject = project;
            // Step 3 is the creation step: a refused Finish stays at 3, a cancel goes back to 1
            // and a successful Finish ends at 5.
            director->CreationStep = 3;
            // The same notification object goes into the queue here and into each request, so a
            // test can tell by IndexOf returning -1 that finishing or cancelling has removed it.
            notice = mrt::New<Game::Notification>(mrt::Str(Game::GameDirector::kCreationPromptHeader));
            company->notificationQueue->Add(notice);
            // Comes last because MakePanel reads root, director, world and achievements, which
            // must all be set by then.
            MakePanel();
        }
        void TearDown() override
        {
            // Deferred calls of the test run while its world still exists.
            for (int i = 0; i < 4; ++i)
                Game::AppRoot::StepFrameDelays();
            // The panel reference is dropped before the world goes, since the panel was given the
            // world's director, autosave and weekly processor. The base fixture is torn down last,
            // in the reverse order of SetUp.
            panel = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
        // Builds a button with its Icon child in place before the widget component is added, and
        // hangs it under the parent without keeping its world position. T decides whether it is a
        // plain or a selectable button.
        template <class T> mrt::Ref<T> Widget(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            const mrt::Ref<VE::GameObject> go = ButtonObject(name);
            go->get_transform()->SetParent(parent->get_transform(), false);
            UiObject("Icon", go)->AddComponent<VUI::Image>();
            const mrt::Ref<T> w = go->AddComponent<T>();
            return w;
        }
        // One page for a view switcher. The page made with home set is the one a navigator's
        // IsDefaultSelected refers to; each list below gets exactly one such page.
        mrt::Ref<Game::SwitchableView> Page(const char* name, const mrt::Ref<VE::GameObject>& parent, bool home)
        {
            const mrt::Ref<Game::SwitchableView> page = UiObject(name, parent)->AddComponent<Game::SwitchableView>();
            page->appRoot = root;
            page->isDefault = home;
            return page;
        }
        // Wires a panel the way a scene would. All fields are filled while the object is still
        // inactive, and only then is it activated and given a frame, so its start-up code meets a
        // complete set of references.
        void MakePanel()
        {
            panel = NewPanel<GameCreationPanel>("GameCreation", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->session = director;
            panel->creation = director->Creation().GetGameCreation(*director);
            panel->autoSave = director->Saving().GetAutoSave();
            panel->weeklyProcessor = world->weekly;
            panel->achievements = achievements;
            // Only the row objects are handed over here. Tests later address the buttons by index
            // through the panel's own lists, so the order in which children are created is the
            // order of sizes, genres, platforms and audiences.
            panel->sizeRow = UiObject("Sizes", go);
            for (const char* n : {"Size0", "Size1", "Size2", "Size3"})
                Widget<SelectableButtonWidget>(n, panel->sizeRow);
            panel->genreRow = UiObject("Genres", go);
            for (const char* n : {"Genre0", "Genre1"})
                Widget<ButtonWidget>(n, panel->genreRow);
            panel->platformRow = UiObject("Platforms", go);
            for (const char* n : {"Platform0", "Platform1", "Platform2"})
                Widget<ButtonWidget>(n, panel->platformRow);
            panel->audienceRow = UiObject("Audiences", go);
            for (const char* n : {"Audience0", "Audience1", "Audience2"})
                Widget<SelectableButtonWidget>(n, panel->audienceRow);
            panel->engineButton = Widget<ButtonWidget>("EngineButton", go);
            panel->topicButton = Widget<ButtonWidget>("TopicButton", go);
            panel->startButton = Widget<ButtonWidget>("StartButton", go);
            panel->finishButton = Widget<ButtonWidget>("FinishButton", go);
            panel->optionToggle = Widget<SelectableButtonWidget>("OptionToggle", go);
            panel->costText = UiObject("Cost", go)->AddComponent<MTX_CanvasText>();
            panel->hintText = UiObject("Hint", go)->AddComponent<MTX_CanvasText>();
            panel->titleText = UiObject("Title", go)->AddComponent<MTX_CanvasText>();
            panel->timerSource = UiObject("Timer", go)->AddComponent<Game::ElapsedTimeReporter>();
            const mrt::Ref<VE::GameObject> pages = UiObject("Pages", go);
            panel->mainPageList = mrt::New<Game::ViewSwitcher::ViewList>();
            panel->mainPageList->Add(Page("Home", pages, true));
            // The assignment inside the call puts the same view into the list and into the panel's
            // field. ShowPage is later given such a field, so the two must not be different
            // objects.
            panel->mainPageList->Add(panel->genrePage = Page("GenrePage", pages, false));
            panel->mainPageList->Add(panel->platformPage = Page("PlatformPage", pages, false));
            panel->mainPageList->Add(panel->topicPage = Page("TopicPage", pages, false));
            panel->mainPageList->Add(panel->enginePage = Page("EnginePage", pages, false));
            panel->confirmPageList = mrt::New<Game::ViewSwitcher::ViewList>();
            panel->confirmPageList->Add(Page("ConfirmHome", pages, true));
            panel->confirmPageList->Add(Page("FeaturePage", pages, false));
            go->SetActive(true);
            Frame();
        }
        // Calls the handler directly and steps no frame, so the checks right after it see what
        // OnShown does at once. It may be called again after OnHidden, which is how the tests with
        // a case table go round.
        void Open() { panel->OnShown(Request()); }
        // Steps time in tenths of a second. The small tolerance absorbs rounding in the sum: ten
        // additions of 0.1 give slightly less than 1.0, so without it Wait(1.0) would take an
        // eleventh step and run to 1.1 seconds.
        void Wait(double seconds)
        {
            for (double t = 0; t < seconds - 1e-6; t += 0.1)
                TimedFrame(0.1);
        }
        static void Tap(const mrt::Ref<ButtonWidget>& b)
        {
            // The lock is static and so shared by all buttons. Clearing it first keeps a lock left
            // by an earlier click from swallowing this one.
            ButtonWidget::set_IsLocked(false);
            b->InvokeClick();
        }
        mrt::Ref<Game::GameCreationRequest> Request()
        {
            const auto r = mrt::New<Game::GameCreationRequest>();
            r->Notification = notice;
            return r;
        }
        mrt::Ref<ButtonWidget> Button(const mrt::Ref<GameCreationPanel::Buttons>& list, int i) { return (*list)[i]; }
        // Looks for the button's own rect in the shared list of shaking transforms, comparing by
        // identity. It steps no frame, so a shake must be listed as soon as the click returns.
        static bool Shaking(const mrt::Ref<ButtonWidget>& b)
        {
            const auto& shaking = Game::TimedRoutines::ShakingTransforms();
            for (const auto& t : *shaking)
                if (t.Get() == b->get_rect().Get())
                    return true;
            return false;
        }
        // The pulse's tween takes its start in the frame after it begins.
        bool Pulsing(const mrt::Ref<ButtonWidget>& b)
        {
            // Asking moves time on by a tenth of a second, unlike Shaking. The comparison with
            // 1.0001 leaves room for rounding around the resting scale of 1.
            TimedFrame(0.05);
            TimedFrame(0.05);
            return b->get_rect()->get_localScale().x > 1.0001f;
        }
        // The id doubles as the name, so a text that shows the platform's name can be compared
        // with the id.
        mrt::Ref<Game::Platform> NewPlatform(const char* id, int64_t price)
        {
            const mrt::Ref<Game::Platform> p = mrt::New<Game::Platform>();
            p->id = mrt::Str(id);
            p->name = mrt::Str(id);
            p->Price = price;
            return p;
        }
        // Picks the least a project needs to get past Start: a genre, a topic and one platform
        // without a price. Size, option and engine stay as they are, so the size is still casual
        // unless a test sets it. A second call would add a second platform.
        void ChooseAll()
        {
            project->genre = mrt::New<Game::GameGenreType>(mrt::Str("action"), mrt::Str("genre_action"));
            project->topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
            project->platforms->Add(NewPlatform("pc", 0));
        }
        // Adds an item that carries nothing but its id, which is enough for the checks here that
        // ask whether something was researched.
        void Research(const char16_t* id)
        {
            const auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            company->researched->Add(item);
        }

        // Owned by the fixture and released in TearDown; director and company below are references
        // taken from it.
        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<StateJournal> states;
        mrt::Ref<CountingAchievements> achievements;
        mrt::Ref<GameProject> project;
        mrt::Ref<Game::Notification> notice;
        mrt::Ref<GameCreationPanel> panel;
    };

    TEST_F(GameCreationPanelTest, WithoutPlatformsThreeDefaultCaptionsShowAndASlotPastTheFirstEmptyOnePulsesThatOne)
    {
        // Texts are set before Open so that the captions written on opening can already use them.
        DirectorTest::SetText(GameCreationPanel::kPlatformDefaultKey, "Platform");
        Open();
        EXPECT_TRUE(director->IsPausedBy(true));
        for (int i = 0; i < 3; ++i)
        {
            const mrt::Ref<ButtonWidget> b = Button(panel->platformButtons, i);
            EXPECT_EQ(mrt::ToUtf8(b->get_label()->get_Text()), "Platform");
            EXPECT_EQ(b->get_iconImage()->get_color().a, 0.0f) << "a transparent icon";
        }
        // With every slot empty, slot 2 is not the next one to fill. The tap opens no page and
        // points at slot 0 instead, the first empty one.
        Tap(Button(panel->platformButtons, 2));
        EXPECT_TRUE(panel->mainNavigator->IsDefaultSelected()) << "no page opens";
        EXPECT_TRUE(Pulsing(Button(panel->platformButtons, 0)));
    }

    // A chosen platform's button takes its filled look, which names the
    // platform in the caption's place; an empty slot keeps its caption. Each
    // audience toggle says under its caption who the audience is.
    TEST_F(GameCreationPanelTest, AChosenPlatformFillsItsButtonAndEachAudienceSaysWhoItIs)
    {
        DirectorTest::SetText(GameCreationPanel::kPlatformDefaultKey, "Platform");
        DirectorTest::SetText(Game::WeeklyProcessor::kAudienceDescriptionKeys[0], "For children and teens");
        for (int i = 0; i < 3; ++i)
        {
            // The panel is already built at this point, so the filled look is attached to its
            // buttons afterwards. It starts inactive, which makes the later check on slot 0 show
            // that the panel switched it on.
            const mrt::Ref<VE::GameObject> filled = UiObject("Filled", Button(panel->platformButtons, i)->get_gameObject());
            UiObject("Name", filled)->AddComponent<MTX_CanvasText>();
            filled->SetActive(false);
            Button(panel->platformButtons, i)->filledObject = filled;
        }
        for (const mrt::Ref<SelectableButtonWidget>& toggle : *panel->audienceButtons)
            toggle->secondaryText = UiObject("Description", toggle->get_gameObject())->AddComponent<MTX_CanvasText>();
        project->platforms->Add(NewPlatform("pc", 0));
        Open();
        panel->OnLanguageChanged();
        const mrt::Ref<ButtonWidget> chosen = Button(panel->platformButtons, 0);
        EXPECT_FALSE(chosen->get_label()->get_enabled()) << "the caption gives way";
        EXPECT_TRUE(chosen->filledObject->get_activeSelf());
        // The argument true makes the search include inactive objects too.
        EXPECT_EQ(mrt::ToUtf8(chosen->filledObject->GetComponentInChildren<MTX_CanvasText>(true)->get_Text()), "pc");
        const mrt::Ref<ButtonWidget> empty = Button(panel->platformButtons, 1);
        EXPECT_TRUE(empty->get_label()->get_enabled());
        EXPECT_FALSE(empty->filledObject->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8((*panel->audienceButtons)[0]->secondaryText->get_Text()), "For children and teens");

        project->platforms->Clear();
        // Refreshes slot 0 alone after the list was emptied, and that one call has to undo both
        // halves of the filled look: hide the object and enable the caption.
        panel->RefreshPlatformButton(0);
        EXPECT_TRUE(chosen->get_label()->get_enabled()) << "an emptied slot gets its caption back";
        EXPECT_FALSE(chosen->filledObject->get_activeSelf());
    }

    TEST_F(GameCreationPanelTest, TheSecondGenreBeforeAFirstPulsesTheFirstAndALockedSizeShakesEveryToggle)
    {
        // All three size items are researched first, so that a missing item cannot be the reason
        // for the shakes checked below.
        for (const char16_t* id : {Game::Company::kSizeChoiceItemId, Game::Company::kThirdSizeItemId, Game::Company::kFourthSizeItemId})
            Research(id);
        Open();
        Tap(Button(panel->genreButtons, 1));
        EXPECT_TRUE(panel->mainNavigator->IsDefaultSelected());
        EXPECT_TRUE(Pulsing(Button(panel->genreButtons, 0)));

        project->creation->locks = mrt::New<Game::CreationLocks>();
        // With the size locked, a click on any of the four toggles, the current size included, is
        // answered with a shake and leaves categoryText alone.
        project->creation->locks->size = true;
        for (int i = 0; i < 4; ++i)
        {
            // The handler is called directly, without Tap, so the shared lock is cleared by hand
            // before each round.
            ButtonWidget::set_IsLocked(false);
            panel->OnSizeClicked(i);
            EXPECT_TRUE(Shaking((*panel->sizeButtons)[i])) << "size toggle " << i;
        }
        EXPECT_EQ(mrt::ToUtf8(project->categoryText), "casual") << "the size stays";
    }

    TEST_F(GameCreationPanelTest, EscapeLeavesAChoicePageThenTheConfirmStepThenCancelsButNotWhileAModalShows)
    {
        // Without these choices OnStartClicked would find a validation message and show the hint,
        // and the confirm page needed further down would not open.
        ChooseAll();
        Open();
        panel->ShowPage(panel->topicPage, 0);
        ASSERT_FALSE(panel->mainNavigator->IsDefaultSelected());
        // While the modal flag is up, the back key must leave the page as it is. The same key
        // press after the flag is cleared returns to the home page, which shows that the flag
        // alone made the difference.
        states->modalShown = true;
        PressBack(*panel);
        EXPECT_FALSE(panel->mainNavigator->IsDefaultSelected()) << "a modal element takes the key";
        states->modalShown = false;
        PressBack(*panel);
        EXPECT_TRUE(panel->mainNavigator->IsDefaultSelected());

        panel->OnStartClicked();
        ASSERT_FALSE(panel->confirmNavigator->IsDefaultSelected()) << "the confirm page is open";
        PressBack(*panel);
        EXPECT_TRUE(panel->confirmNavigator->IsDefaultSelected());
        EXPECT_TRUE(company->currentProject) << "still creating";

        // With both navigators at their default page there is nothing left to step out of, so this
        // third effective press cancels the creation.
        PressBack(*panel);
        EXPECT_FALSE(company->currentProject) << "cancelled";
        EXPECT_EQ(director->CreationStep, 1);
        EXPECT_EQ(company->notificationQueue->IndexOf(notice), -1);
        // The whole list is compared: leaving the topic page and the confirm page must have asked
        // for no state change, and the cancel for exactly one.
        EXPECT_EQ(states->states, (std::vector<std::string>{"InGame"}));
    }

    TEST_F(GameCreationPanelTest, TheQuickDecisionIsReportedOnceAndAnOpeningWithoutARequestStaysIdle)
    {
        Open();
        // Three rising readings within one opening must yield a single report. The check counts
        // reports only and does not tell which reading caused it.
        panel->OnTimerValue(30.0f);
        panel->OnTimerValue(61.0f);
        panel->OnTimerValue(90.0f);
        EXPECT_EQ(achievements->reported.size(), 1u);

        // Hiding releases the pause taken on opening. That gives a clean baseline, so a pause seen
        // after the next OnShown could come from nowhere else.
        panel->OnHidden();
        ASSERT_FALSE(director->IsPausedBy(true));
        panel->costText->set_Text(mrt::Str("untouched"));
        // A string is an object of the wrong kind for OnShown. It must log one error and return
        // before pausing or refreshing; the marker text in the cost line would be overwritten by a
        // refresh.
        panel->OnShown(mrt::Str("not a request"));
        EXPECT_EQ(CountWith(LogLevel::Error, "without a creation request"), 1);
        EXPECT_FALSE(director->IsPausedBy(true));
        EXPECT_EQ(mrt::ToUtf8(panel->costText->get_Text()), "untouched") << "no refresh";
    }

    TEST_F(GameCreationPanelTest, TheValidationNamesTheRestrictedPlatformAndTheOptionNeedsOneOfTheTwoLargerSizes)
    {
        DirectorTest::SetText(GameCreationPanel::kPlatformSizeKey, "{0} cannot take {1} games");
        DirectorTest::SetText(GameCreationPanel::kOptionSizeKey, "the option needs a larger game");
        DirectorTest::SetText(u"creation_size_large", "Large");
        ChooseAll();
        // Taken from the catalogue's own list, so the test follows that list if its first entry
        // changes. The added platform stands second, behind the unrestricted pc, and the message
        // must name it rather than the first.
        const std::string restricted(mrt::ToUtf8(mrt::Str(Game::PlatformCatalog::kSmallSizesOnlyIds[0])));
        project->platforms->Add(NewPlatform(restricted.c_str(), 0));
        struct Case
        {
            const char16_t* size;
            bool option;
            std::string message;
        };
        // The size text is set to "Large" but the expected sentence has "large", so the name is
        // put in lower case when it fills {1}. Medium passes on the restricted platform, which
        // leaves the option as the only objection in the second case and none in the third.
        for (const Case& c : {Case{u"large", false, restricted + " cannot take large games"},
                              Case{u"medium", true, "the option needs a larger game"}, Case{u"medium", false, ""}})
        {
            project->categoryText = mrt::Str(c.size);
            project->creation->optionOn = c.option;
            Open();
            EXPECT_EQ(mrt::ToUtf8(panel->GetValidationMessage()), c.message);
            // The start button and the message must agree: it can be pressed exactly when the
            // message is empty.
            EXPECT_EQ(panel->startButton->IsInteractable(), c.message.empty());
            panel->OnHidden();
        }
    }

    TEST_F(GameCreationPanelTest, TheShownCostOfTheOptionIsFourTimesTheLargestSizesBase)
    {
        ChooseAll();
        project->categoryText = mrt::Str(u"huge");
        project->creation->optionOn = true;
        Open();
        // The platform has no price and there is no engine, so the expected value is made of the
        // base, the platform factor and the option alone. With a factor of 1 that would be
        // 10000000 x 4 = 40000000.
        EXPECT_EQ(panel->UpdateCost(), 10000000.0 * world->weekly->GetMultiPlatformFactor(project.Get()) * 4.0);
    }

    TEST_F(GameCreationPanelTest, AnEmptyFirstSlotStillStartsAndFinishDropsItWritesTheCostAndMovesToDevelopment)
    {
        ChooseAll();
        // The list is now null, then pc. The gap must not block Start, and finishing must close
        // it, which is why the count is expected to be 1 afterwards and the remaining entry not
        // null.
        project->platforms->Insert(0, nullptr);
        Open();
        EXPECT_TRUE(panel->startButton->IsInteractable());
        Tap(panel->finishButton);
        EXPECT_TRUE(Shaking(panel->finishButton)) << "no feature chosen";
        EXPECT_EQ(director->CreationStep, 3);

        const auto feature = mrt::New<Game::ResearchItem>();
        feature->Id = mrt::Str("feature_a");
        // The only chosen feature, so the sum stored on the creation record must be exactly 7.
        feature->WorkAmountOverride = 7;
        root->get_SelectedFeatures()->Add(feature);
        // Read before finishing, so that the cost the player saw can be compared with what is
        // stored on the project and charged to the company.
        const double shown = panel->UpdateCost();
        // The first development item of a game without chosen areas.
        ASSERT_TRUE(director->ItemCatalog);
        director->ItemCatalog->singleItemA = mrt::New<Game::ConfigurationItem>();
        director->ItemCatalog->singleItemA->id = mrt::Str("concept");
        panel->FinishCreation();
        ASSERT_EQ(project->platforms->Count(), 1);
        EXPECT_TRUE((*project->platforms)[0]);
        EXPECT_EQ(project->totalCost, shown);
        EXPECT_EQ(project->creation->featureValueSum, 7.0);
        EXPECT_EQ(director->CreationStep, 5) << "development runs its first item";
        // The balance is expected to be exactly the negative cost, so the company must start this
        // test with no cash; income or a second charge on the way would show here.
        EXPECT_EQ(company->cash, -shown) << "the director charged the shown cost";
        EXPECT_EQ(company->notificationQueue->IndexOf(notice), -1);
        EXPECT_EQ(states->states, (std::vector<std::string>{"InGame"}));
    }

    // The option as it stands at Finish is what makes a service game: on, the
    // game keeps selling with running costs; off again, it is an ordinary one.
    TEST_F(GameCreationPanelTest, FinishMakesAServiceGameOfTheOptionAsItStandsThen)
    {
        ChooseAll();
        struct Case
        {
            const char16_t* size;
            bool option;
            bool service;
        };
        for (const Case& c : {Case{u"huge", true, true}, Case{u"large", true, true}, Case{u"large", false, false}, Case{u"casual", false, false}})
        {
            project->categoryText = mrt::Str(c.size);
            project->creation->optionOn = c.option;
            // Starts from the opposite of the expected answer, so a case passes only if
            // ApplyToProject writes the flag both ways. Setting it to true alone would fail the
            // cases with the option off.
            project->details->IsServiceGame = !c.service;
            Open();
            EXPECT_TRUE(panel->startButton->IsInteractable()) << mrt::ToUtf8(mrt::Str(c.size));
            panel->ApplyToProject();
            EXPECT_EQ(project->details->IsServiceGame, c.service) << mrt::ToUtf8(mrt::Str(c.size)) << " option " << c.option;
            panel->OnHidden();
        }

        // The whole Finish: the game goes into development as a service game
        // and the director charges four times its price.
        project->categoryText = mrt::Str(u"large");
        project->creation->optionOn = false;
        Open();
        // The option is switched on by a click after opening, not preset on the project, so this
        // part also covers the way from the toggle to the creation record.
        Tap(panel->optionToggle);
        ASSERT_TRUE(project->creation->optionOn);
        const auto feature = mrt::New<Game::ResearchItem>();
        feature->Id = mrt::Str("feature_a");
        root->get_SelectedFeatures()->Add(feature);
        ASSERT_TRUE(director->ItemCatalog);
        director->ItemCatalog->singleItemA = mrt::New<Game::ConfigurationItem>();
        director->ItemCatalog->singleItemA->id = mrt::Str("concept");
        const double shown = panel->UpdateCost();
        panel->FinishCreation();
        EXPECT_TRUE(project->details->IsServiceGame);
        EXPECT_EQ(director->CreationStep, 5);
        EXPECT_EQ(company->cash, -shown);
        // A lower bound: the large size's 1500000 times the option factor, which is 6000000 at a
        // factor of four. Other parts of the cost may only add to it.
        EXPECT_GE(shown, 1500000.0 * GameCreationPanel::kOptionCostFactor);
    }

    // An engine takes the option only when it was built with the research
    // item that unlocks the option; a game without an engine needs none.
    TEST_F(GameCreationPanelTest, TheOptionTakesAnEngineBuiltWithItsOnlinePartOnly)
    {
        DirectorTest::SetText(GameCreationPanel::kOptionEngineKey, "the option needs an online engine");
        ChooseAll();
        project->categoryText = mrt::Str(u"huge");
        project->creation->optionOn = true;
        struct Case
        {
            // Null means a game without an engine; otherwise this is the id of the one item the
            // engine is built with.
            const char16_t* part;
            std::string message;
        };
        for (const Case& c : {Case{nullptr, ""}, Case{Game::Company::kProjectOptionItemId, ""}, Case{u"graphics_polygon_3d", "the option needs an online engine"}})
        {
            // Each round starts without an engine, so one from the round before cannot influence
            // the result.
            project->bundle = nullptr;
            if (c.part)
            {
                project->bundle = mrt::New<Game::ResearchBundle>();
                const auto item = mrt::New<Game::ResearchItem>();
                item->Id = mrt::Str(c.part);
                project->bundle->items->Add(item);
            }
            Open();
            EXPECT_EQ(mrt::ToUtf8(panel->GetValidationMessage()), c.message);
            panel->OnHidden();
        }
    }

    // A cost beyond the cash is written in the warning colour, as every
    // price the company cannot pay; one the cash covers exactly in the
    // line's own colour.
    TEST_F(GameCreationPanelTest, ACostBeyondTheCashShowsInTheWarningColourAndACoveredOneInItsOwn)
    {
        ChooseAll();
        project->categoryText = mrt::Str(u"medium");
        // One below the 150000 that a medium game costs here, so the two halves of the test sit on
        // either side of the limit. Equal cash counts as enough.
        company->cash = 149999;
        Open();
        const VE::Color normal = panel->normalCostColour;
        const mrt::Ref<Game::AppRoot>& running = Game::AppRoot::Get();
        // The configured colour is used when the running root has a configuration, and red
        // otherwise.
        const VE::Color warning = running && running->Config ? running->Config->InsufficientFundsColour : VE::Color(1, 0, 0, 1);
        // If both colours were the same, the two checks below could not tell a covered cost from
        // one that is not.
        ASSERT_FALSE(normal == warning);
        EXPECT_TRUE(panel->costText->get_Color() == warning);
        company->cash = 150000;
        // UpdateCost returns the cost and also rewrites the line, so this call is what lets the
        // new cash take effect on the colour.
        EXPECT_EQ(panel->UpdateCost(), 150000.0);
        EXPECT_TRUE(panel->costText->get_Color() == normal);
    }

    TEST_F(GameCreationPanelTest, FinishSavesTheRunningGameIntoTheAutosaveSlotTwoFramesLater)
    {
        ChooseAll();
        const mrt::Ref<SlotJournal> saves = mrt::New<SlotJournal>();
        // Set before finishing, so that the delayed save is written to the journal, where its slot
        // name can be read.
        director->Saves = saves;
        director->ItemCatalog->singleItemA = mrt::New<Game::ConfigurationItem>();
        director->ItemCatalog->singleItemA->id = mrt::Str("concept");
        Open();
        root->get_SelectedFeatures()->Add(mrt::New<Game::ResearchItem>());
        panel->FinishCreation();
        // The save must not happen inside FinishCreation: the first three entries are still 0 and
        // it appears only in the fourth. An earlier save would move the 1 forward.
        EXPECT_EQ(SavesByFrame(*saves, 4), (std::vector<size_t>{0, 0, 0, 1}));
        ASSERT_EQ(saves->saved.size(), 1u);
        EXPECT_EQ(saves->saved[0], "autosave");
    }

    TEST_F(GameCreationPanelTest, NoveltyFlagsOnlyEverSetAndASequelOnTheSameEngineIsNeverANewerOne)
    {
        ChooseAll();
        const mrt::Ref<GameProject> earlier = mrt::New<GameProject>();
        earlier->id = mrt::Str("g1");
        // Genre and topic are the very objects of the new project, so the released game has the
        // same combination and neither flag for novelty may be set.
        earlier->genre = project->genre;
        earlier->topic = project->topic;
        earlier->bundle = mrt::New<Game::ResearchBundle>();
        earlier->bundle->number = 2;
        earlier->bundle->qualityTotal = 1;
        company->releasedGames->Add(earlier);
        project->bundle = mrt::New<Game::ResearchBundle>();
        project->bundle->number = 2;
        // Quality is higher than the predecessor's 1, but both engines have number 2. The number
        // decides: same engine, hence not a newer one, while it still counts as the newest.
        project->bundle->qualityTotal = 5;
        project->predecessorId = mrt::Str("g1");
        Open();
        panel->ComputeNoveltyFlags();
        // A reference to the project's own record, so the checks after the second call read the
        // updated flags and not a copy from the first.
        const Game::GameCreationRecord& r = *project->creation;
        EXPECT_EQ(project->noveltyFactor, 1.0);
        EXPECT_FALSE(r.newCombination);
        EXPECT_FALSE(r.newTopic);
        EXPECT_TRUE(r.sameEngineAsPredecessor);
        EXPECT_FALSE(r.newerEngineThanPredecessor);
        EXPECT_TRUE(r.newestEngine);

        // Only the topic changes. That makes both the topic and its pairing with the old genre
        // new, and the factor rises from 1 to 2.
        project->topic = mrt::New<Game::Topic>(mrt::Str("sea"), mrt::Str("topic_sea"));
        panel->ComputeNoveltyFlags();
        EXPECT_EQ(project->noveltyFactor, 2.0);
        EXPECT_TRUE(r.newCombination && r.newTopic);
    }

    TEST_F(GameCreationPanelTest, StartWithAValidationMessageShowsTheHintForTwoSecondsAndEachTapSchedulesItsHide)
    {
        DirectorTest::SetText(GameCreationPanel::kOptionSizeKey, "the option needs a larger game");
        ChooseAll();
        // The size is still casual, which does not allow the option, so Start has a message to
        // show.
        project->creation->optionOn = true;
        Open();
        panel->OnStartClicked();
        EXPECT_TRUE(panel->hintText->get_gameObject()->get_activeSelf());
        Wait(1.0);
        // The second tap comes at one second. Its hide is due at three seconds, while the first
        // one stays due at two; it is not moved back.
        panel->OnStartClicked();
        EXPECT_EQ(panel->pendingHintHides, 2);
        EXPECT_TRUE(panel->confirmNavigator->IsDefaultSelected()) << "no confirm page";
        // Time is now 2.2 seconds. The first hide has run and the second is still waiting, so the
        // hint is already gone although the latest tap was only 1.2 seconds ago. The last wait
        // reaches 3.2 and runs the second hide.
        Wait(1.2);
        EXPECT_EQ(panel->pendingHintHides, 1);
        EXPECT_FALSE(panel->hintText->get_gameObject()->get_activeSelf()) << "the first hide is due";
        Wait(1.0);
        EXPECT_EQ(panel->pendingHintHides, 0);
    }

    // The genre fit shows once the company knows the genre and topic
    // together and the fit hints are on: its grade's text and colour, beside
    // one genre or under the caption with two.
    // The genre and topic buttons show the settings' glyphs, found by the
    // records' ids; a genre the catalogue lacks shows no glyph at all.
    TEST_F(GameCreationPanelTest, TheGenreAndTopicButtonsShowTheSettingsGlyphs)
    {
        const mrt::Ref<VE::GameObject> holder = NewGameObject("GameConfig");
        // The holder stays inactive while the sprites are added, so the settings start up with the
        // list already filled.
        holder->SetActive(false);
        const mrt::Ref<Game::GameConfig> settings = holder->AddComponent<Game::GameConfig>();
        const auto glyph = [&](const char* name) {
            mrt::Ref<VE::Sprite> sprite = NewSprite();
            sprite->set_name(mrt::Str(name));
            settings->NamedSpritesA->Add(sprite);
            return sprite;
        };
        const mrt::Ref<VE::Sprite> action = glyph("genre_icon_action");
        const mrt::Ref<VE::Sprite> space = glyph("topic_icon_topic_space");
        holder->SetActive(true);
        const mrt::Ref<Game::GameConfig> saved = root->Config;
        root->Config = settings;
        // Built with a capital letter, yet it must find the sprite named genre_icon_action, so
        // case may not matter in the lookup.
        project->genre = mrt::New<Game::GameGenreType>(mrt::Str("Action"), mrt::Str("genre_action"));
        project->secondGenre = mrt::New<Game::GameGenreType>(mrt::Str("puzzle"), mrt::Str("genre_puzzle"));
        project->topic = mrt::New<Game::Topic>(mrt::Str("topic_space"), mrt::Str("topic_space"));
        Open();
        EXPECT_EQ(Button(panel->genreButtons, 0)->get_iconImage()->get_sprite().Get(), action.Get());
        EXPECT_TRUE(Button(panel->genreButtons, 0)->get_iconImage()->get_enabled());
        EXPECT_FALSE(Button(panel->genreButtons, 1)->get_iconImage()->get_enabled()) << "no glyph for the puzzle genre";
        EXPECT_EQ(panel->topicButton->get_iconImage()->get_sprite().Get(), space.Get());
        // The former configuration goes back on the root before the holder is destroyed; otherwise
        // the root would keep pointing at destroyed settings.
        root->Config = saved;
        // The settings serve the running screens no longer.
        VE::Object::DestroyImmediate(holder);
        EXPECT_FALSE(Game::GameConfig::Current());
    }

    TEST_F(GameCreationPanelTest, TheGenreFitShowsOnceTheCombinationIsKnownInItsGradesColour)
    {
        auto genres = mrt::New<Game::GameGenres>();
        genres->genre0 = mrt::New<Game::GameGenreType>(mrt::Str("action"), mrt::Str("genre_action"));
        genres->genre1 = mrt::New<Game::GameGenreType>(mrt::Str("puzzle"), mrt::Str("genre_puzzle"));
        auto knowledge = mrt::New<Game::KnowledgeService>();
        knowledge->genres = genres;
        // An empty store, so no combination is known at first and the label has to stay hidden on
        // opening.
        company->knowledge = mrt::New<Game::KnowledgeStore>();
        panel->genreFitGrades = knowledge;
        const mrt::Ref<VE::GameObject> label = UiObject("Genre Fit", panel->get_gameObject());
        panel->genreFitLabel = label->AddComponent<MTX_CanvasText>();
        panel->genreFitLayout = label->AddComponent<Game::TwoStateLayout>();
        panel->genreFitLayout->Awake();
        // Two different widths make the layout's state readable from outside: 412 with one genre,
        // 100 with two.
        panel->genreFitLayout->offWidth = 412;
        panel->genreFitLayout->onWidth = 100;
        project->genre = genres->genre0;
        project->topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
        // The topic weighs the first genre, action, at 1 and the second, puzzle, at 0.8. Action
        // alone therefore gets grade colour 0, and puzzle alone the lower grade's colour 2.
        project->topic->GenreFit = mrt::New<Game::GenreWeightTable>(1, 0.8, 1, 1, 1, 1);
        Open();
        EXPECT_FALSE(label->get_activeSelf()) << "not known yet";
        // Knowledge belongs to the exact combination. Each change of genre below is followed by
        // another RememberCombination before Refresh, for puzzle alone and for the pair of both
        // genres.
        knowledge->RememberCombination(company.Get(), project.Get());
        panel->Refresh();
        ASSERT_TRUE(label->get_activeSelf());
        EXPECT_EQ(panel->genreFitLabel->get_Color(), panel->gradeColours[0]) << "the colour the glyphs are drawn in";
        EXPECT_EQ(mrt::As<VE::RectTransform>(label->get_transform())->get_sizeDelta().x, 412);
        // Puzzle alone fits less: a known combination of its own.
        project->genre = genres->genre1;
        knowledge->RememberCombination(company.Get(), project.Get());
        panel->Refresh();
        EXPECT_EQ(panel->genreFitLabel->get_Color(), panel->gradeColours[2]);
        project->genre = genres->genre0;
        project->secondGenre = genres->genre1;
        knowledge->RememberCombination(company.Get(), project.Get());
        panel->Refresh();
        ASSERT_TRUE(label->get_activeSelf());
        EXPECT_EQ(mrt::As<VE::RectTransform>(label->get_transform())->get_sizeDelta().x, 100);
        director->SetPlayerSwitch(false);
        panel->Refresh();
        EXPECT_FALSE(label->get_activeSelf()) << "fit hints off";
        // The hints were on before, as the label showed, and the switch is put back that way.
        director->SetPlayerSwitch(true);
    }
}
