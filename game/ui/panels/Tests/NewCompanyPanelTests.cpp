/*
 * Exercises NewCompanyPanel end to end: stepping looks, choosing a game length, naming, starting
 * the company, camera focus, the back key, achievements and a missing portrait sprite. The fixture
 * wires a panel by hand to a DirectorWorld, so a test drives the panel through its buttons or
 * methods and then reads the result from the panel, the director, the company or the founder. The
 * localized texts are set before the panel is built and first shown, because several expectations
 * compare names and captions with them. The number ranges and texts chosen in the fixture are
 * shared by the tests, so changing one there shifts expectations further down.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/CameraHolder.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/staff/Character.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/panels/NewCompanyPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"

namespace NewCompanyPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::NewCompanyPanel;
    using TallowinCommonCore::LogLevel;

    // Holds the world and a fully wired panel for each test. The director, company and founder are
    // references to objects the panel is expected to change, which lets a test check the effect of
    // StartCompany without asking the panel.
    class NewCompanyPanelTest : public PanelFixture
    {
    protected:
        // The base fixture comes first, then the world, then the texts, and MakePanel last, since
        // it activates the panel and runs a frame that needs the rest in place.
        void SetUp() override
        {
            PanelFixture::SetUp();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            director = world->director;
            company = world->company;
            founder = mrt::New<Game::Character>();
            founder->id = mrt::Str("founder");
            // The staff list is cut down to this one founder, so the gender, looks and name that
            // StartCompany writes can be read back from a character the test holds.
            company->staff->Clear();
            company->staff->Add(founder);
            DirectorTest::SetText(NewCompanyPanel::kCompanyNameKey, "New Studio");
            DirectorTest::SetText(Game::NameDefaults::kFounderNameKey, "Founder");
            DirectorTest::SetText(NewCompanyPanel::kLengthEqualKey, "normal");
            DirectorTest::SetText(NewCompanyPanel::kLengthLowerKey, "short");
            DirectorTest::SetText(NewCompanyPanel::kLengthHigherKey, "long");
            MakePanel();
        }
        // Takes things down in the reverse order of SetUp: the panel reference goes before the
        // world it points into, and both go before the base fixture.
        void TearDown() override
        {
            panel = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
        mrt::Ref<VE::Sprite> Named(const std::string& name)
        {
            const mrt::Ref<VE::Sprite> s = NewSprite();
            s->set_name(mrt::Str(name.c_str()));
            return s;
        }
        // Assigns the buttons, images, lists and dialogs first and calls SetActive(true) only at
        // the end, so the panel finds its fields filled when it becomes active. A new panel field
        // that activation reads has to be set above that call.
        void MakePanel()
        {
            panel = NewPanel<NewCompanyPanel>("NewCompany", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = director;
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
            panel->assetLookup = world->world->config;
            // 1.2 is the default length factor for these tests. The caption reads "normal" at this
            // value, and a company started without choosing a length gets it as its TimeScale.
            panel->assetLookup->GameLengthFactor = 1.2f;
            panel->nextLookAButton = ButtonIn(go, "NextLookA");
            panel->prevLookAButton = ButtonIn(go, "PrevLookA");
            panel->nextLookBButton = ButtonIn(go, "NextLookB");
            panel->prevLookBButton = ButtonIn(go, "PrevLookB");
            panel->randomButton = ButtonIn(go, "RandomLook");
            panel->lengthButton = ButtonIn(go, "LengthButton");
            // The extra button is the one that starts the company, while the header button leaves
            // the panel and is what the back key presses when no choice is open.
            panel->extraButton = ButtonIn(go, "StartButton");
            panel->headerButton = ButtonIn(go, "BackButton");
            const auto image = [&](const char* name) { return UiObject(name, go)->AddComponent<VUI::Image>(); };
            panel->baseLayerImage = image("Base");
            panel->bodyLayerImage = image("Body");
            panel->backLayerImage = image("Back");
            panel->lookALayerImage = image("LookA");
            panel->lookBLayerImage = image("LookB");
            panel->lookNames = UiObject("LookNames", go)->AddComponent<Game::NameTable>();
            panel->spriteList = mrt::New<mrt::List<mrt::Ref<VE::Sprite>>>();
            for (const char* fixed : {"portrait_base", "portrait_body_0", "portrait_body_1", "portrait_back_0_a", "portrait_back_1_a",
                                      "portrait_back_1_b", "portrait_back_1_c", "portrait_back_0_4", "portrait_back_0_5", "portrait_back_0_6",
                                      "portrait_back_0_7", "portrait_back_0_8"})
                panel->spriteList->Add(Named(fixed));
            // Twelve looks of each kind cover both genders: 1 to 8 belong to gender 0 and 9 to 12
            // to gender 1. For i = 4 and look "a" the sprite is named look_a_4 and the table maps
            // that name to looks/look_a_4.png; the missing sprite test relies on both forms.
            for (int i = 1; i <= 12; ++i)
                for (const char* look : {"a", "b"})
                {
                    const std::string name = std::string("look_") + look + "_" + std::to_string(i);
                    panel->lookNames->Add(mrt::Str(name.c_str()), mrt::Str(("looks/" + name + ".png").c_str()));
                    panel->spriteList->Add(Named(name));
                }
            const mrt::Ref<VE::GameObject> lengths = UiObject("LengthDialog", go);
            for (const char* n : {"Shorter", "Normal", "Longer"})
                ButtonIn(lengths, n);
            panel->lengthDialog = lengths;
            const mrt::Ref<VE::GameObject> tutorial = UiObject("TutorialDialog", go);
            ButtonIn(tutorial, "TutorialToggle");
            panel->tutorialDialog = tutorial;
            go->SetActive(true);
            Frame();
        }
        // The lock is static and so shared by the buttons. Clearing it first keeps a lock left by
        // an earlier click from influencing this one.
        void Tap(const mrt::Ref<ButtonWidget>& b)
        {
            ButtonWidget::set_IsLocked(false);
            b->InvokeClick();
        }
        // Counts the sounds played since the fixture was set up, so a test has to compare the
        // count before and after an action instead of expecting an absolute number.
        size_t Clicks() const { return sound->played.size(); }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::Character> founder;
        mrt::Ref<NewCompanyPanel> panel;
    };

    TEST_F(NewCompanyPanelTest, LooksWrapInsideEachGendersRangeAndEachGenderKeepsItsOwn)
    {
        struct Case
        {
            int gender;
            int from;
            int delta;
            int to;
        };
        // Each row is gender, starting index, step and expected index. Stepping up from 8 wraps to
        // 1 for gender 0, stepping down from 9 wraps to 12 for gender 1, and 3 to 4 is the plain
        // step inside a range.
        for (const Case c : {Case{0, 8, 1, 1}, Case{1, 12, 1, 9}, Case{1, 9, -1, 12}, Case{0, 1, -1, 8}, Case{0, 3, 1, 4}})
        {
            // The gender is chosen before the index because the look setter and getter work on the
            // current gender's own index.
            panel->SetGender(c.gender, false);
            panel->set_LookA(c.from);
            panel->StepLook(true, c.delta, true);
            EXPECT_EQ(panel->get_LookA(), c.to) << "gender " << c.gender << " from " << c.from;
        }
        panel->SetGender(0, false);
        panel->set_LookA(5);
        // Stepping look B here must leave look A alone, which the final check for 5 confirms.
        Tap(panel->nextLookBButton);
        panel->SetGender(1, false);
        // 12 is left over from the third row above, the last one to touch gender 1. The work done
        // on gender 0 since then must not have moved it.
        EXPECT_EQ(panel->get_LookA(), 12) << "gender 1's own index";
        panel->SetGender(0, false);
        EXPECT_EQ(panel->get_LookA(), 5);
    }

    TEST_F(NewCompanyPanelTest, TheRandomLookPlaysOneClickAndStaysInRange)
    {
        for (int round = 0; round < 5; ++round)
        {
            const size_t before = Clicks();
            Tap(panel->randomButton);
            EXPECT_EQ(Clicks() - before, 1u);
            // The gender is read after the tap, so the bounds fit the portrait now shown even if
            // the random choice switched gender.
            const int lo = panel->gender == 0 ? 1 : 9;
            const int hi = panel->gender == 0 ? 8 : 12;
            EXPECT_TRUE(panel->get_LookA() >= lo && panel->get_LookA() <= hi);
            EXPECT_TRUE(panel->get_LookB() >= lo && panel->get_LookB() <= hi);
        }
    }

    TEST_F(NewCompanyPanelTest, TheLengthCaptionComparesTheFactorWithTheDefault)
    {
        panel->OnShown(nullptr);
        EXPECT_EQ(mrt::ToUtf8(panel->lengthButton->get_label()->get_Text()), "normal") << "opened at the default";
        // Indexed by the argument of ChooseLength: 0 gives a factor below the default, 1 the
        // default itself and 2 one above it.
        const std::vector<std::string> expected = {"short", "normal", "long"};
        for (int i = 0; i < 3; ++i)
        {
            panel->ChooseLength(i);
            EXPECT_EQ(mrt::ToUtf8(panel->lengthButton->get_label()->get_Text()), expected[static_cast<size_t>(i)]);
        }
        // The loop ends on choice 2, so the longest factor is the one left on the panel.
        EXPECT_EQ(panel->lengthFactor, 1.4f);
    }

    TEST_F(NewCompanyPanelTest, ALanguageChangeResetsBothNamesAndTheDefaultNameIsNoCustomName)
    {
        panel->companyName = mrt::Str("Mine");
        panel->founderName = mrt::Str("Me");
        panel->OnLanguageChanged();
        EXPECT_EQ(mrt::ToUtf8(panel->companyName), "New Studio");
        EXPECT_EQ(mrt::ToUtf8(panel->founderName), "Founder");

        panel->OnShown(nullptr);
        panel->SetGender(1, false);
        // 10 lies within gender 1's range of 9 to 12, so it reaches the founder's appearance
        // unchanged.
        panel->set_LookA(10);
        panel->StartCompany();
        EXPECT_EQ(mrt::ToUtf8(company->name), "New Studio");
        // The name equals the localized default, so it does not count as custom although it was
        // stored on the company.
        EXPECT_FALSE(company->progress->customName);
        EXPECT_EQ(founder->gender, 1);
        EXPECT_EQ(founder->condition->appearanceA, 10);
        EXPECT_EQ(director->RunInfo->TimeScale, 1.2f) << "the default factor";
        EXPECT_EQ(director->CreationStep, 1);
    }

    // Open, the office camera sits at its close-up preset with the room
    // blurred behind; closed, it is back at the room's preset, unblurred.
    TEST_F(NewCompanyPanelTest, TheCameraFocusesWhileThePanelShows)
    {
        mrt::Ref<VE::GameObject> cameraObject = UiObject("Camera Holder");
        cameraObject->SetActive(false);
        const mrt::Ref<Game::CameraHolder> holder = cameraObject->AddComponent<Game::CameraHolder>();
        // Preset 0 is the room's position and preset 1 the close-up. Their coordinates differ on
        // both axes, so a move that misses one axis fails the test.
        holder->Presets->Add(VE::Vector2(0, 0));
        holder->Presets->Add(VE::Vector2(2, 3));
        std::vector<bool> blur;
        holder->add_BlurChanged(Game::CameraHolder::BlurHandler::FromCallable([&blur](bool on) { blur.push_back(on); }));
        panel->cameraHolder = holder;
        panel->OnShown(nullptr);
        EXPECT_EQ(holder->get_transform()->get_position().x, 2.0f);
        EXPECT_EQ(holder->get_transform()->get_position().y, 3.0f);
        panel->OnHidden();
        EXPECT_EQ(holder->get_transform()->get_position().x, 0.0f);
        EXPECT_EQ(holder->get_transform()->get_position().y, 0.0f);
        // Comparing the whole list also proves that opening and closing raise one change each,
        // with no repeats.
        EXPECT_EQ(blur, (std::vector<bool>{true, false}));
    }

    // The back key closes an open choice first; with none open it presses
    // the header's button, which leaves the panel: no back key starts the
    // company. The start is its own button.
    TEST_F(NewCompanyPanelTest, TheBackKeyClosesAChoiceOrLeavesAndOnlyTheStartButtonStarts)
    {
        struct Case
        {
            const char* open;
            bool lengthAfter, tutorialAfter, panelAfter;
        };
        // The "none" row comes last because it is the one that leaves the panel inactive; the
        // other two close their dialog and keep the panel open.
        for (const Case c : {Case{"length", false, false, true}, Case{"tutorial", false, false, true}, Case{"none", false, false, false}})
        {
            panel->get_gameObject()->SetActive(true);
            panel->OnShown(nullptr);
            // The dialogs are set after OnShown, so the row alone decides which choice is open
            // when the key is pressed.
            panel->lengthDialog->SetActive(std::string(c.open) == "length");
            panel->tutorialDialog->SetActive(std::string(c.open) == "tutorial");
            // The back key does not go through Tap, so the shared button lock is cleared here by
            // hand.
            ButtonWidget::set_IsLocked(false);
            PressBack(*panel);
            EXPECT_EQ(panel->lengthDialog->get_activeSelf(), c.lengthAfter) << c.open;
            EXPECT_EQ(panel->tutorialDialog->get_activeSelf(), c.tutorialAfter) << c.open;
            EXPECT_EQ(panel->get_gameObject()->get_activeSelf(), c.panelAfter) << c.open;
            EXPECT_NE(director->CreationStep, 1) << c.open << ": nothing started";
            EXPECT_NE(mrt::ToUtf8(company->name), "New Studio") << c.open;
        }
        // The last row closed the panel, so it is opened again before the start button is tried.
        // The same two values that had to differ in the loop must now match, which shows that
        // those checks can detect a start.
        panel->get_gameObject()->SetActive(true);
        panel->OnShown(nullptr);
        Tap(panel->extraButton);
        EXPECT_EQ(director->CreationStep, 1);
        EXPECT_EQ(mrt::ToUtf8(company->name), "New Studio");
    }

    TEST_F(NewCompanyPanelTest, EmptyNamesAreStoredAsTheyAreAndAnOwnNameIsACustomName)
    {
        panel->OnShown(nullptr);
        // The names are emptied after the panel is shown, so nothing done on opening can refill
        // them before StartCompany reads them.
        panel->companyName = mrt::String::Empty();
        panel->founderName = mrt::String::Empty();
        panel->StartCompany();
        EXPECT_EQ(mrt::ToUtf8(company->name), "");
        EXPECT_EQ(mrt::ToUtf8(founder->name), "");
        EXPECT_TRUE(company->progress->customName) << "the empty name is not the default";
    }

    // Stands in for the achievement service and keeps the reported ids in order, duplicates
    // included. IsUnlocked answers from that same list, so an id counts as unlocked as soon as it
    // has been reported once.
    class NameAchievements final : public Game::IAchievementService
    {
        MRT_CLASS(NameAchievements, Game::IAchievementService)
    public:
        std::vector<std::string> reported;
        bool Report(const mrt::Ref<mrt::String>& id) override
        {
            reported.push_back(mrt::ToUtf8(id));
            return true;
        }
        bool IsUnlocked(const mrt::Ref<mrt::String>& id) override
        {
            for (const std::string& r : reported)
                if (r == mrt::ToUtf8(id))
                    return true;
            return false;
        }
    };

    // The listed-name achievement follows the game's list of special company
    // names (the first, the last and one between), exactly as written.
    TEST_F(NewCompanyPanelTest, TheNameAchievementsFollowTheSpecialNameListExactly)
    {
        // The static initializer registers the class once per process, ahead of the first mrt::New
        // of it, and a repeated run of the test does not register it again.
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<NameAchievements>("NewCompanyPanelTests", "NameAchievements");
            return true;
        }();
        (void)s_Registered;
        const auto& special = *Game::CompanyNameLists::SpecialCompanyNames();
        // Stops the test if the list has another length, since index 674 below must be valid and
        // must be the last entry.
        ASSERT_EQ(special.Count(), 675);
        const std::string fixed = mrt::ToUtf8(mrt::Str(NewCompanyPanel::kFixedName));
        const std::string listed = mrt::ToUtf8(mrt::Str(NewCompanyPanel::kListedNameAchievement));
        const std::string secret = mrt::ToUtf8(mrt::Str(NewCompanyPanel::kFixedNameAchievement));
        const std::string start = mrt::ToUtf8(mrt::Str(NewCompanyPanel::kStartAchievement));
        struct Case
        {
            std::string name;
            std::vector<std::string> reported;
        };
        // A listed name in lower case must not match, because the comparison is case-sensitive.
        // The cast to unsigned char is needed since std::tolower is undefined for negative char
        // values.
        std::string lower = mrt::ToUtf8(special[1]);
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The expected ids are in reporting order: the name's own achievement, if it has one,
        // comes before the start achievement.
        const Case cases[] = {
            {mrt::ToUtf8(special[0]), {listed, start}},
            {mrt::ToUtf8(special[337]), {listed, start}},
            {mrt::ToUtf8(special[674]), {listed, start}},
            {lower, {start}},
            {"New Studio", {start}},
            {fixed, {secret, start}},
        };
        for (const Case& c : cases)
        {
            // Each case gets a fresh service; otherwise the listed achievement would already be
            // unlocked after the first row and the next two would fail.
            const auto service = mrt::New<NameAchievements>();
            panel->achievements = service;
            company->name = mrt::Str(c.name.c_str());
            panel->ReportNameAchievements();
            EXPECT_EQ(service->reported, c.reported) << c.name;
        }
        // Unlocked once: a second listed name reports it no more.
        const auto service = mrt::New<NameAchievements>();
        panel->achievements = service;
        for (int32_t i : {2, 3})
        {
            company->name = special[i];
            panel->ReportNameAchievements();
        }
        // The listed achievement appears once, for entry 2, while the start achievement is
        // reported on both calls and so appears twice.
        EXPECT_EQ(service->reported, (std::vector<std::string>{listed, start, start}));
    }

    TEST_F(NewCompanyPanelTest, AMissingPortraitSpriteIsLoggedWithTheImageAndTheLayerKeepsItsSprite)
    {
        panel->SetGender(0, false);
        panel->set_LookA(3);
        panel->RebuildPortrait();
        const mrt::Ref<VE::Sprite> kept = panel->lookALayerImage->get_sprite();
        // An assertion rather than an expectation, because the next line reads the name through
        // this reference.
        ASSERT_TRUE(kept);
        EXPECT_EQ(mrt::ToUtf8(kept->get_name()), "look_a_3");
        // Runs from the end because RemoveAt shifts later entries down, which would make a forward
        // loop skip one.
        for (int32_t i = panel->spriteList->Count() - 1; i >= 0; --i)
            if (mrt::ToUtf8((*panel->spriteList)[i]->get_name()) == "look_a_4")
                panel->spriteList->RemoveAt(i);
        // Steps from 3 to 4, whose sprite is now gone while its entry in the name table remains.
        // That is why the index still advances and the logged error can give the image path.
        Tap(panel->nextLookAButton);
        EXPECT_EQ(panel->get_LookA(), 4);
        EXPECT_EQ(CountWith(LogLevel::Error, "looks/look_a_4.png"), 1);
        EXPECT_EQ(panel->lookALayerImage->get_sprite().Get(), kept.Get());
    }
}
