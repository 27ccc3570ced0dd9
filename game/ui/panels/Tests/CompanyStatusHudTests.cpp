/*
 * Exercises the company HUD in two stages. The first fixture feeds a bare company to the HUD's
 * Refresh and checks what comes out: the summed figures, the emptied log, the headline strip, the
 * money sound and the message log. The second puts the HUD beside a running director, a UI
 * controller and a panel host, then steps timed frames by hand to follow row animation, the
 * count-up, recruiting and the hire marker. In both, the HUD's parts are assigned while it is
 * inactive and it is activated afterwards, since waking works on those parts. Refresh consumes the
 * log, so a test that refreshes twice must log again in between.
 */
#include <gtest/gtest.h>
#include "game/ui/ScreenServices.h"
#include "game/model/staff/Character.h"
#include "game/rules/TutorialController.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/flow/GameFlowStates.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/panels/NotificationPagesPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/CashLogRow.h"
#include "game/ui/widgets/HeadlineStripView.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Layout/LayoutElement.h"
#include "managed/ui/Core/Image.h"

namespace CompanyStatusHudTestsFile
{
    using namespace ScreenPanelTest;
    using Game::CashSummary;
    using Game::CompanyStatusHud;

    // Tests here own their company outright and hand it to Refresh themselves; no director or save
    // data takes part.
    class CompanyStatusHudTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            // The panel is created inactive so that the two texts can be assigned before
            // SetActive(true) below wakes it.
            hud = NewPanel<CompanyStatusHud>("Company HUD", false);
            hud->logText = UiObject("Log", hud->get_gameObject())->AddComponent<MTX_CanvasText>();
            hud->netText = UiObject("Net", hud->get_gameObject())->AddComponent<MTX_CanvasText>();
            hud->get_gameObject()->SetActive(true);
            company = mrt::New<Game::Company>();
            // The log is created here because Log() adds to it without a null check.
            company->cashLog = mrt::New<mrt::List<mrt::Ref<Game::CashLogEntry>>>();
        }
        void TearDown() override
        {
            // The reference is dropped before the base fixture tears down, so the panel isn't
            // still held from here while that happens.
            hud = nullptr;
            PanelFixture::TearDown();
        }
        // Entries are added in the order given and carry no label. Calling it again appends, so
        // amounts pile up until a Refresh empties the log.
        void Log(std::initializer_list<double> amounts)
        {
            for (double amount : amounts)
            {
                auto entry = mrt::New<Game::CashLogEntry>();
                entry->amount = amount;
                company->cashLog->Add(entry);
            }
        }
        // Counts plays of "cash" since the played list was last cleared; other sounds in the list
        // are ignored.
        int MoneySounds() const
        {
            int n = 0;
            for (const std::string& name : sound->played)
                n += name == "cash" ? 1 : 0;
            return n;
        }

        mrt::Ref<CompanyStatusHud> hud;
        mrt::Ref<Game::Company> company;
    };

    TEST_F(CompanyStatusHudTest, ASummaryAddsUpIncomeAndExpensesAndEmptiesTheLog)
    {
        // Income is 300 + 100 = 400 and expenses are 200, kept as a positive number. Both bars are
        // measured against the larger of the two, giving 400/400 = 1 and 200/400 = 0.5, and the
        // net is 400 - 200 = 200.
        Log({300, -200, 100});
        const CashSummary before = CashSummary::Of(*company);
        EXPECT_EQ(before.income, 400);
        EXPECT_EQ(before.expenses, 200);
        EXPECT_EQ(before.incomeFill, 1.0);
        EXPECT_EQ(before.expenseFill, 0.5);
        EXPECT_EQ(before.net, 200);
        EXPECT_EQ(before.rows, 3);
        // A pending audience change takes a row of its own, so three entries make four rows.
        // Building a summary only reads the company; the change is applied by Refresh below.
        company->pendingAudienceChange = 2.7;
        EXPECT_EQ(CashSummary::Of(*company).rows, 4) << "the audience row first";
        company->audience = 10;
        hud->Refresh(company.Get());
        EXPECT_EQ(company->cashLog->Count(), 0);
        // Only the whole part of the pending change is added, 10 + 2 = 12, and the remaining 0.7
        // is dropped, not carried over, as the zero on the next line shows.
        EXPECT_EQ(company->audience, 12);
        EXPECT_EQ(company->pendingAudienceChange, 0.0);
        // A null company must be accepted without a crash; nothing is checked afterwards.
        hud->Refresh(nullptr);
    }

    // The figures follow a language switch: shown in one language's units,
    // they are written again in the next one's (the German HUD kept "-8K"
    // beside the status bar's "Tsd.").
    TEST_F(CompanyStatusHudTest, TheFiguresAreWrittenAgainInTheLanguageSwitchedTo)
    {
        DirectorTest::SetText(u"TextFormat.Thousands", "{0}K");
        Log({-8000});
        // This Refresh empties the log, so the text written after the switch can't be summed from
        // the entries again. It has to come from the figures the HUD kept.
        hud->Refresh(company.Get());
        ASSERT_EQ(hud->netText->get_Text()->ToUtf8(), "-8K");
        DirectorTest::SetText(u"TextFormat.Thousands", "{0} Tsd.");
        // Changing the text table alone does not tell the HUD anything; the root's language event
        // is what makes it write the figures again.
        root->RaiseLanguageChanged();
        EXPECT_EQ(hud->netText->get_Text()->ToUtf8(), "-8 Tsd.");
    }

    // The strip shows the progress record's current headline with its kind's
    // icon, is left alone while the entry stays the same, and hides without
    // a holder or with an empty text.
    TEST_F(CompanyStatusHudTest, TheHeadlineStripShowsTheCurrentHeadlineAndHidesWithoutOne)
    {
        const mrt::Ref<VE::GameObject> stripObject = UiObject("Headline", hud->get_gameObject());
        const mrt::Ref<Game::HeadlineStripView> strip = stripObject->AddComponent<Game::HeadlineStripView>();
        strip->text = UiObject("Text", stripObject)->AddComponent<MTX_CanvasText>();
        strip->icon = UiObject("Icon", stripObject)->AddComponent<VezozEngine::UI::Image>();
        strip->kindIcons = mrt::New<mrt::List<mrt::Ref<VE::Sprite>>>();
        // Two sprites make kinds 0 and 1 valid, because an entry's kind is used as an index into
        // this list. Kind 1 below therefore expects the second sprite.
        strip->kindIcons->Add(NewSprite());
        strip->kindIcons->Add(NewSprite());
        hud->headlineStrip = strip;
        company->progress = mrt::New<Game::CompanyProgress>();

        // No cash entry is logged anywhere in this test, so it also shows that an empty cash log
        // does not keep Refresh from updating the strip.
        hud->Refresh(company.Get());
        EXPECT_FALSE(stripObject->get_activeSelf()) << "no holder";

        auto entry = mrt::New<Game::HeadlineEntry>();
        entry->text = mrt::Str("Pixel Studios opens its doors");
        entry->kind = 1;
        company->progress->Headline = mrt::New<Game::HeadlineHolder>();
        company->progress->Headline->entry = entry;
        hud->Refresh(company.Get());
        EXPECT_TRUE(stripObject->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(strip->text->get_Text()), "Pixel Studios opens its doors");
        EXPECT_EQ(strip->icon->get_sprite().Get(), (*strip->kindIcons)[1].Get());

        // The text is overwritten behind the strip's back. Had the second Refresh written the
        // unchanged entry again, the original headline would be back.
        strip->text->set_Text(mrt::Str("changed"));
        hud->Refresh(company.Get());
        EXPECT_EQ(mrt::ToUtf8(strip->text->get_Text()), "changed") << "the same entry changes nothing";

        auto quiet = mrt::New<Game::HeadlineEntry>();
        quiet->text = mrt::String::Empty();
        // Kind 7 lies beyond the two icons. The icon object must be hidden in that case, not
        // indexed out of range.
        quiet->kind = 7;
        company->progress->Headline->entry = quiet;
        hud->Refresh(company.Get());
        EXPECT_FALSE(stripObject->get_activeSelf()) << "an empty text";
        EXPECT_FALSE(strip->icon->get_gameObject()->get_activeSelf()) << "a kind without an icon";

        // The entry shown earlier comes back after a different one, so the check for an unchanged
        // entry must compare with the last entry seen and must not leave the strip hidden.
        company->progress->Headline->entry = entry;
        hud->Refresh(company.Get());
        EXPECT_TRUE(stripObject->get_activeSelf());
        company->progress->Headline = nullptr;
        hud->Refresh(company.Get());
        EXPECT_FALSE(stripObject->get_activeSelf()) << "the holder gone";
    }

    // With entries present but no money moved, the larger side is 0 and dividing by it would give
    // NaN. The fills must come out as 0 instead.
    TEST_F(CompanyStatusHudTest, AnAllZeroSummaryFillsNeitherBar)
    {
        Log({0, 0});
        const CashSummary s = CashSummary::Of(*company);
        EXPECT_EQ(s.incomeFill, 0.0);
        EXPECT_EQ(s.expenseFill, 0.0);
        EXPECT_FALSE(std::isnan(s.incomeFill));
    }

    TEST_F(CompanyStatusHudTest, TheMoneySoundPlaysAboveFiveThousand)
    {
        const struct
        {
            std::vector<double> amounts;
            // The threshold is exclusive: 5000 is silent and 5000.01 plays. The sign does not
            // matter, since -6000 with 500 nets -5500 and still plays once, while 3000 with 2000
            // reaches exactly 5000 and stays silent.
            int sounds;
        } cases[] = {{{5000}, 0}, {{5000.01}, 1}, {{-6000, 500}, 1}, {{3000, 2000}, 0}};
        for (const auto& c : cases)
        {
            // The played list is cleared for each case, while the cash log needs no clearing
            // because the previous case's Refresh emptied it.
            sound->played.clear();
            for (double a : c.amounts)
                Log({a});
            hud->Refresh(company.Get());
            EXPECT_EQ(MoneySounds(), c.sounds);
        }
    }

    // Without a cash entry there is no summary to show the audience change in, so it must wait.
    // The 3.5 survives the first Refresh untouched; the second, with one entry logged, adds 3 and
    // resets the pending value to 0.
    TEST_F(CompanyStatusHudTest, AnEmptyLogKeepsThePendingAudienceForTheNextSummary)
    {
        company->pendingAudienceChange = 3.5;
        hud->Refresh(company.Get());
        EXPECT_EQ(company->pendingAudienceChange, 3.5);
        EXPECT_EQ(company->audience, 0);
        Log({10});
        hud->Refresh(company.Get());
        EXPECT_EQ(company->audience, 3);
        EXPECT_EQ(company->pendingAudienceChange, 0.0);
    }

    TEST_F(CompanyStatusHudTest, TheMessageLogShowsWhileVisibleAndKeepsItsNewestLines)
    {
        hud->AppendLog(mrt::Str("loading slot 1"));
        EXPECT_FALSE(hud->get_LogVisible());
        EXPECT_EQ(mrt::ToUtf8(hud->logText->get_Text()), "") << "hidden: the text waits";
        hud->SetLogVisible(true);
        EXPECT_EQ(mrt::ToUtf8(hud->logText->get_Text()), "loading slot 1\n");
        for (int i = 0; i < 250; ++i)
            hud->AppendLog(mrt::Str(("line " + std::to_string(i)).c_str()));
        const std::string text = mrt::ToUtf8(hud->get_LogText());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 200);
        EXPECT_EQ(text.rfind("line 50\n", 0), 0u) << "the oldest lines went";
        // While the log is visible, each append must reach the text component too, so both hold
        // the same trimmed text.
        EXPECT_EQ(mrt::ToUtf8(hud->logText->get_Text()), text);
    }
}

namespace CompanyStatusHudWorldTestsFile
{
    using namespace ScreenPanelTest;
    using Game::CompanyStatusHud;

    // A cash row that remembers what the HUD asked of it.
    class RecordingRow final : public TallowinCommonCore::CommonBehaviour, public Game::ICashRow
    {
        // Stands in for the real row through the ICashRow interface, so the HUD's pooling and
        // timing can be tested without the layout, canvas group and texts a real row needs.
        MRT_CLASS(RecordingRow, TallowinCommonCore::CommonBehaviour)
    public:
        double amount = 0;
        // The -1 here and in the next field lies outside the range of a share, so it marks a row
        // that has not been given a value yet.
        float height = -1;
        float reveal = -1;
        // The label of the row filled last.
        static inline std::string lastLabel;
        // Entries made by the fixtures' Log helpers have no label, so a null label is recorded as
        // an empty string.
        void SetEntry(const mrt::Ref<Game::CashLogEntry>& entry) override
        {
            amount = entry->amount;
            lastLabel = entry->label ? entry->label->ToUtf8() : "";
        }
        void SetHeightFactor(float factor) override { height = factor; }
        void SetReveal(float share) override { reveal = share; }
    };

    // Here the company belongs to the director's world, and loading a game replaces it with
    // another object. The company member must not be taken for the current one after a load.
    class CompanyStatusHudWorldTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            WorldPanelFixture::SetUp();
            // SetUp runs for each test, but a static local is initialised only once per process,
            // so the row class is registered a single time.
            static const bool registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingRow>("CompanyStatusHudTests", "RecordingRow");
                return true;
            }();
            (void)registered;
            // The tests write StaffSearch through this object without a null check, so it has to
            // exist before they run.
            director->UiState = Game::GameUiController::NewUiState();
            ui = mrt::New<Game::GameUiController>();
            ui->Director = director;
            // The screens object records the states it is asked to open in its states list, which
            // is how the hire tests see whether a search was started.
            ui->Screens = world->panels;
            hud = NewPanel<CompanyStatusHud>("Company HUD", false);
            const mrt::Ref<VE::GameObject> go = hud->get_gameObject();
            hud->runningGame = director;
            hud->resultController = ui;
            Game::ScreenServices::GivePanelItsRecords(hud, *director);
            hud->counterText = UiObject("Counter", go)->AddComponent<MTX_CanvasText>();
            hud->hireButton = ButtonIn(go, "HireButton");
            hud->hireButton->Awake();
            const mrt::Ref<VE::GameObject> bar = UiObject("Recruiting", go);
            bar->AddComponent<VUI::Image>();
            hud->recruitingBar = bar->AddComponent<Game::FillBar>();
            hud->recruitingBar->Awake();
            hud->rowParent = UiObject("Rows", go)->get_transform();
            const mrt::Ref<VE::GameObject> row = UiObject("Row prefab");
            hud->rowPrefab = row->AddComponent<RecordingRow>();
            // A row's life is fade in, hold, fade out and collapse. The fade time counts twice, so
            // these three values give 0.2 + 0.2 + 0.2 + 0.2 = 0.8 seconds, the figure the frame
            // counts in the row tests rely on.
            hud->rowFadeSeconds = 0.2f;
            hud->rowHoldSeconds = 0.2f;
            hud->rowShrinkSeconds = 0.2f;
            const mrt::Ref<VE::GameObject> item = UiObject("Item prefab");
            hud->itemPrefab = item;
            hud->itemParent = UiObject("Items", go)->get_transform();
            // Activation comes after the parts are assigned, because waking hides the templates,
            // the counter and the hire pieces. A part assigned later is not hidden by it.
            go->SetActive(true);
            host->Register(hud, mrt::TypeOf<CompanyStatusHud>::Get());
            company->cashLog = mrt::New<mrt::List<mrt::Ref<Game::CashLogEntry>>>();
        }
        void TearDown() override
        {
            hud = nullptr;
            ui = nullptr;
            WorldPanelFixture::TearDown();
        }
        // Advances the world by n frames of dt seconds each, so Frames(20, 0.1) covers two
        // seconds.
        void Frames(int n, double dt)
        {
            for (int i = 0; i < n; ++i)
                TimedFrame(dt);
        }
        void Log(double amount)
        {
            auto entry = mrt::New<Game::CashLogEntry>();
            entry->amount = amount;
            company->cashLog->Add(entry);
        }
        // Reads the object's own active flag only; an inactive parent would not show here.
        bool Shown(const mrt::Ref<VE::Component>& c) { return c->get_gameObject()->get_activeSelf(); }

        mrt::Ref<Game::GameUiController> ui;
        mrt::Ref<CompanyStatusHud> hud;
    };

    // The last summary stands over a save and a load: the loaded game's
    // log is empty until the next week, and its figures were once 0, 0, 0.
    TEST_F(CompanyStatusHudWorldTest, ALoadedGameShowsTheSummaryItWasSavedWith)
    {
        hud->netText = UiObject("Net", hud->get_gameObject())->AddComponent<MTX_CanvasText>();
        Log(9000);
        Log(-4000);
        // Refresh has already emptied the log when the game is saved, so the net of 9000 - 4000 =
        // 5000 can't be summed again from saved entries. The summary itself has to travel with the
        // record.
        hud->Refresh(company.Get());
        const std::string net = hud->netText->get_Text()->ToUtf8();
        ASSERT_EQ(net, Game::TextFormat::ShortNumber(5000)->ToUtf8());
        const mrt::Ref<mrt::String> record = director->SerializeState(director->ToSaveData());
        bool loaded = false;
        director->LoadFromText(record, [&] { loaded = true; }, [](mrt::Ref<mrt::String>) {});
        // Loading may finish in a later frame, and the HUD also needs a frame to pick up the new
        // company. A failed load leaves the flag false, and the assertion below then stops the
        // test.
        Frames(3, 0.02);
        ASSERT_TRUE(loaded);
        ASSERT_NE(director->Company.Get(), company.Get());
        EXPECT_EQ(director->Company->cashLog->Count(), 0);
        EXPECT_EQ(hud->netText->get_Text()->ToUtf8(), net);

        // A new game starts from nothing.
        director->NewGame();
        Frames(1, 0.02);
        EXPECT_EQ(hud->netText->get_Text()->ToUtf8(), Game::TextFormat::ShortNumber(0)->ToUtf8());
    }

    // Each of these objects was active or freshly made before the HUD woke in SetUp, so the hidden
    // state seen here is the result of waking.
    TEST_F(CompanyStatusHudWorldTest, WakingHidesTheTemplatesTheCounterAndTheHirePieces)
    {
        EXPECT_FALSE(Shown(hud->rowPrefab));
        EXPECT_FALSE(hud->itemPrefab->get_activeSelf());
        EXPECT_FALSE(Shown(hud->counterText));
        EXPECT_FALSE(Shown(hud->hireButton));
        EXPECT_FALSE(Shown(hud->recruitingBar));
        EXPECT_TRUE(hud->rowParent->get_gameObject()->get_activeSelf()) << "the rows show unless the alternative panel does";
    }

    TEST_F(CompanyStatusHudWorldTest, TheCountUpNeverPassesTheTotalAndEndsOnIt)
    {
        EXPECT_EQ(director->GetValueGain(1000), 0) << "no game in development";
        // A game whose one planned item is done: the gain is the amount
        // times its development factor, floored.
        auto project = mrt::New<Game::GameProject>();
        project->categoryText = mrt::Str("casual");
        project->features = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
        for (int i = 0; i < 2; ++i)
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->DurationOverride = 40.0;
            item->Progress = 1;
            project->features->Add(item);
        }
        company->currentProject = project;
        const int32_t gain = director->GetValueGain(100000);
        ASSERT_GT(gain, 0);
        // The HUD is given the raw amount and works out the gain itself, while SetCounter receives
        // the final total with the gain already in it. The shown count must therefore start below
        // that total and climb to it.
        const int32_t total = 500 + gain;
        hud->AnimateGain(100000);
        bool belowTotal = false;
        // 32 frames of 0.1 seconds make 3.2 seconds, just past the 3 seconds the count-up lasts.
        for (int i = 0; i < 32; ++i)
        {
            TimedFrame(0.1);
            hud->SetCounter(total);
            EXPECT_LE(hud->get_ShownCount(), total);
            belowTotal = belowTotal || hud->get_ShownCount() < total;
        }
        EXPECT_TRUE(belowTotal) << "it counted up";
        EXPECT_EQ(hud->get_ShownCount(), total) << "over after 3 s";
        // The counter's scale must be back at 1 once the count is over.
        EXPECT_EQ(hud->counterText->get_transform()->get_localScale().x, 1.0f);
    }

    TEST_F(CompanyStatusHudWorldTest, RecruitingProgressShowsTheBarOnlyBetweenItsEnds)
    {
        auto search = mrt::New<Game::StaffSearch>();
        search->StartWeek = 10;
        search->EndWeek = 14;
        director->UiState->StaffSearch = search;
        // Progress is (week - start) / (end - start), so week 12 gives 2/4 = 0.5. Week 20 would
        // give 2.5 and must be held at 1. At both ends the bar is hidden, and a fill of -1 means
        // the amount is not checked for that case.
        const struct
        {
            double week;
            bool bar;
            double fill;
        } cases[] = {{10, false, -1}, {12, true, 0.5}, {14, false, 1.0}, {20, false, 1.0}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.week);
            // The marker is requested again in each case, so a hidden button can only be due to
            // the bar and not to a marker that was not asked for.
            hud->ShowHireMarker(1, 0);
            company->week = c.week;
            hud->UpdateRecruitingBar();
            EXPECT_EQ(Shown(hud->recruitingBar), c.bar);
            if (c.fill >= 0)
            {
                EXPECT_FLOAT_EQ(hud->recruitingBar->GetFillAmount(), static_cast<float>(c.fill));
            }
            EXPECT_EQ(Shown(hud->hireButton), !c.bar) << "the bar takes the button's place";
        }
        director->UiState->StaffSearch = nullptr;
        hud->UpdateRecruitingBar();
        EXPECT_FALSE(Shown(hud->recruitingBar));
    }

    TEST_F(CompanyStatusHudWorldTest, TheHireMarkerHintsInTheOpeningPhaseAndOtherwiseStartsTheSearch)
    {
        const mrt::Ref<Game::NotificationPagesPanel> pages = NewPanel<Game::NotificationPagesPanel>("Pages", false);
        host->Register(pages, mrt::TypeOf<Game::NotificationPagesPanel>::Get());
        hud->ShowHireMarker(1, 4);
        EXPECT_TRUE(Shown(hud->hireButton));
        // Stage 1 without a first release counts as the opening phase. Stage 0 does not, which is
        // why the tap further down opens the search even with no release.
        company->stageCounter = 1;
        hud->hireButton->get_button()->get_onClick()->Invoke();
        EXPECT_TRUE(world->panels->states.empty()) << "no search in the opening phase";
        // The first release ends the opening phase, the stage counter left at 1.
        company->firstReleaseDone = true;
        // The lock is static and so shared between buttons. It is released by hand so that an
        // earlier tap can't block this one.
        Game::ButtonWidget::set_IsLocked(false);
        hud->OnHireMarkerClicked(4);
        ASSERT_EQ(world->panels->states.size(), 1u);
        EXPECT_EQ(world->panels->states[0], mrt::ToUtf8(mrt::Str(Game::StaffSearchState::kName)));
        world->panels->states.clear();
        company->firstReleaseDone = false;
        company->stageCounter = 0;
        Game::ButtonWidget::set_IsLocked(false);
        hud->OnHireMarkerClicked(4);
        ASSERT_EQ(world->panels->states.size(), 1u);
        EXPECT_EQ(world->panels->states[0], mrt::ToUtf8(mrt::Str(Game::StaffSearchState::kName)));
        // The state list is not cleared before this tap, so a size still at 1 means the running
        // search kept a second one from opening.
        director->UiState->StaffSearch = mrt::New<Game::StaffSearch>();
        hud->OnHireMarkerClicked(4);
        EXPECT_EQ(world->panels->states.size(), 1u) << "a search runs already";
    }

    // Before the search opens, the recruiting hint: the founder alone hears
    // of a first hire, a team of more of a bigger team; each once.
    TEST_F(CompanyStatusHudWorldTest, TheHireSpotsHintTellsTheFounderAloneOfAFirstHireAndATeamOfABiggerOne)
    {
        world->world->config->SkipHints = false;
        hud->tutorial = director->Tutorial;
        company->stageCounter = 0;
        // Counts how often the id occurs and not merely whether it does, so a hint recorded twice
        // would show up. The list may still be null before the first hint.
        const auto seen = [this](const char* id) {
            int32_t n = 0;
            if (company->seenHints)
                for (const auto& s : *company->seenHints)
                    n += mrt::ToUtf8(s) == id;
            return n;
        };
        // A running search or a held button lock would stop a tap early, so both are cleared first
        // and repeated taps go through the same path.
        const auto tap = [this] {
            director->UiState->StaffSearch = nullptr;
            Game::ButtonWidget::set_IsLocked(false);
            hud->OnHireMarkerClicked(4);
        };
        // The team is emptied first so that exactly one member stands for the founder alone. The
        // second member then turns the hint from hint43 to hint42, and tapping twice must still
        // record it once.
        company->staff->Clear();
        company->staff->Add(mrt::New<Game::Character>());
        tap();
        EXPECT_EQ(seen("hint43"), 1);
        EXPECT_EQ(seen("hint42"), 0);
        company->staff->Add(mrt::New<Game::Character>());
        tap();
        tap();
        EXPECT_EQ(seen("hint42"), 1);
        EXPECT_EQ(seen("hint43"), 1);
    }

    // The scene's HUD and pages card name no running game, controller or
    // tutorial: the HUD takes the root's game, and the UI root hands it the
    // game's controller and tutorial, so the hint stands the game and a later
    // tap opens the search.
    TEST_F(CompanyStatusHudWorldTest, ASceneHudTakesTheRunningGamesControllerAndItsHintStandsTheGame)
    {
        const mrt::Ref<Game::NotificationPagesPanel> pages = NewPanel<Game::NotificationPagesPanel>("Pages", false);
        host->Register(pages, mrt::TypeOf<Game::NotificationPagesPanel>::Get());
        root->Director = director;
        director->GameUiController = ui;
        // These clear what SetUp assigned, to match a HUD fresh from the scene. The root's
        // director and the director's controller are set beforehand because the lookup below has
        // to find them there.
        hud->runningGame = nullptr;
        hud->resultController = nullptr;
        hud->tutorial = nullptr;
        hud->interfaceState = nullptr;
        Game::ScreenServices::GivePanelItsRecords(hud, *director);
        EXPECT_EQ(hud->resultController.Get(), ui.Get());
        hud->ShowHireMarker(1, 4);
        company->stageCounter = 1;
        ASSERT_FALSE(director->IsPausedBy(true));
        hud->OnHireMarkerClicked(4);
        EXPECT_TRUE(world->panels->states.empty());
        EXPECT_TRUE(director->IsPausedBy(true)) << "the hint's pages stand the game";
        // The pause lasts exactly as long as the pages are open: closing them must release it, or
        // the game would stay stopped after the hint.
        pages->Close();
        EXPECT_FALSE(director->IsPausedBy(true));
        company->stageCounter = 5;
        hud->OnHireMarkerClicked(4);
        ASSERT_EQ(world->panels->states.size(), 1u);
        EXPECT_EQ(world->panels->states[0], mrt::ToUtf8(mrt::Str(Game::StaffSearchState::kName)));
    }

    // The office shows the marker while the panel may still be hidden, its
    // button not woken: the marker shows, and its click is bound on the
    // first frame after the button woke.
    TEST_F(CompanyStatusHudWorldTest, AHireMarkerShownBeforeItsButtonWokeStartsTheSearchOnceItHas)
    {
        // The HUD is already awake when this button replaces the first one, so waking can't have
        // bound its click.
        hud->hireButton = ButtonIn(hud->get_gameObject(), "Late HireButton");
        hud->ShowHireMarker(1, 3);
        EXPECT_TRUE(Shown(hud->hireButton));
        hud->hireButton->Awake();
        // Update stands for the frame after the button woke. Without it the invoked click would
        // have no handler and no search would start.
        hud->Update();
        company->stageCounter = 0;
        Game::ButtonWidget::set_IsLocked(false);
        hud->hireButton->get_button()->get_onClick()->Invoke();
        ASSERT_EQ(world->panels->states.size(), 1u);
        EXPECT_EQ(world->panels->states[0], mrt::ToUtf8(mrt::Str(Game::StaffSearchState::kName)));
        hud->HideHireMarker();
        EXPECT_FALSE(Shown(hud->hireButton));
    }

    TEST_F(CompanyStatusHudWorldTest, RowsAnimateAndAreReusedOnceTheirAnimationEnded)
    {
        Log(300);
        Log(-200);
        company->pendingAudienceChange = 2.7;
        hud->Refresh(company.Get());
        EXPECT_EQ(hud->get_RowCount(), 3) << "the audience row and two entries";
        EXPECT_EQ(hud->get_RowsInUse(), 3);
        // Two seconds are well past the 0.8 seconds a row lives, so the three rows are free again
        // but still exist. The next entry takes one of them, and the row count stays at 3.
        Frames(20, 0.1);
        EXPECT_EQ(hud->get_RowsInUse(), 0) << "in, hold, out and collapse: 0.8 s";
        Log(50);
        hud->Refresh(company.Get());
        EXPECT_EQ(hud->get_RowCount(), 3) << "no new row object";
        EXPECT_EQ(hud->get_RowsInUse(), 1);
    }

    // A change logged before the language changed shows its label in the
    // language of the moment; a label of before, without its making, as it is.
    TEST_F(CompanyStatusHudWorldTest, ARowsLabelReadsInTheLanguageOfTheMomentItIsShownIn)
    {
        DirectorTest::SetText(u"cash_log_monthly_costs", "Monthly costs");
        // The label is a lookup by key and not finished text, so it can be resolved again when the
        // row is filled. The plain string logged further down has no key and stays as written.
        company->LogCashChange(-300, Game::LocalText::Lookup(mrt::Str("cash_log_monthly_costs")));
        DirectorTest::SetText(u"cash_log_monthly_costs", "Monatliche Kosten");
        hud->Refresh(company.Get());
        EXPECT_EQ(RecordingRow::lastLabel, "Monatliche Kosten");

        // Lets the first row run out, so the second label is shown by a row that has been used
        // before.
        Frames(20, 0.1);
        company->LogCashChange(-300, mrt::Str("Monthly costs"));
        hud->Refresh(company.Get());
        EXPECT_EQ(RecordingRow::lastLabel, "Monthly costs");
    }

    // The game's own row as the template: the cash changes the company logs
    // show under the summary, the newest on top, each with its floored
    // amount in its sign's colour and its label; they slide in, stay at full
    // height and, once their time is up, fade out and collapse.
    TEST_F(CompanyStatusHudWorldTest, LoggedCashChangesShowAsColouredRowsThatSlideInAndCollapse)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Cash Log Row");
        const mrt::Ref<Game::CashLogRow> prefab = go->AddComponent<Game::CashLogRow>();
        prefab->layoutSize = go->AddComponent<VUI::LayoutElement>();
        prefab->canvasGroup = go->AddComponent<VE::CanvasGroup>();
        const mrt::Ref<VE::GameObject> slide = UiObject("Slide", go);
        prefab->slideRect = mrt::Cast<VE::RectTransform>(slide->get_transform());
        prefab->slideRect->set_sizeDelta(VE::Vector2(300, 40));
        prefab->amountText = UiObject("Amount", slide)->AddComponent<MTX_CanvasText>();
        prefab->labelText = UiObject("Label", slide)->AddComponent<MTX_CanvasText>();
        prefab->fullHeight = 40;
        prefab->positiveColour = VE::Color(0, 1, 0, 1);
        prefab->negativeColour = VE::Color(1, 0, 0, 1);
        // This template replaces the one SetUp assigned after the HUD has woken, so it must be
        // hidden by hand.
        go->SetActive(false);
        hud->rowPrefab = prefab;
        const mrt::Ref<VE::Transform> rows = hud->rowParent;

        // With no screen (the headless player) no row is made.
        Game::AppRoot::ScreensUnseen = true;
        company->LogCashChange(-10, mrt::Str("Unseen"));
        hud->Refresh(company.Get());
        Game::AppRoot::ScreensUnseen = false;
        ASSERT_EQ(rows->get_childCount(), 0);

        company->LogCashChange(-1500.5, mrt::Str("Monthly costs"));
        company->LogCashChange(2500, mrt::Str("Revenue share"));
        hud->Refresh(company.Get());
        ASSERT_EQ(rows->get_childCount(), 2);
        // This local type hides the fixture's Shown method within the test, so the active flag is
        // read directly further down.
        struct Shown
        {
            double floored;
            const char* label;
            bool negative;
        };
        // Rows stand newest first, so the revenue logged second is child 0. Flooring goes
        // downwards for negative amounts too: -1500.5 becomes -1501, not -1500.
        const Shown expected[] = {{2500, "Revenue share", false}, {-1501, "Monthly costs", true}};
        std::vector<mrt::Ref<Game::CashLogRow>> shown;
        for (int i = 0; i < 2; ++i)
        {
            const mrt::Ref<Game::CashLogRow> row = rows->GetChild(i)->get_gameObject()->GetComponent<Game::CashLogRow>();
            ASSERT_TRUE(row) << i;
            EXPECT_TRUE(row->get_gameObject()->get_activeSelf());
            EXPECT_EQ(mrt::ToUtf8(row->amountText->get_Text()), mrt::ToUtf8(Game::TextFormat::ShortNumber(expected[i].floored))) << i;
            EXPECT_EQ(mrt::ToUtf8(row->labelText->get_Text()), expected[i].label);
            EXPECT_EQ(row->amountText->get_Color(), expected[i].negative ? prefab->negativeColour : prefab->positiveColour) << i;
            EXPECT_FLOAT_EQ(row->layoutSize->get_preferredHeight(), 40.0f);
            EXPECT_LT(row->canvasGroup->get_alpha(), 1.0f) << "fading in";
            shown.push_back(row);
        }
        // At 0.3 seconds the rows are past the 0.2 second fade-in and inside the hold, which ends
        // at 0.4, so they must be fully opaque and in place.
        Frames(3, 0.1);
        for (const mrt::Ref<Game::CashLogRow>& row : shown)
        {
            EXPECT_FLOAT_EQ(row->canvasGroup->get_alpha(), 1.0f);
            EXPECT_FLOAT_EQ(row->slideRect->get_anchoredPosition().x, 0.0f) << "in place";
            EXPECT_FLOAT_EQ(row->layoutSize->get_preferredHeight(), 40.0f);
        }
        // This brings the total to 1.3 seconds, past the 0.8 seconds of a row's life. The row
        // objects are kept for reuse, so their final alpha and height can still be read.
        Frames(10, 0.1);
        EXPECT_EQ(hud->get_RowsInUse(), 0);
        for (const mrt::Ref<Game::CashLogRow>& row : shown)
        {
            EXPECT_FLOAT_EQ(row->canvasGroup->get_alpha(), 0.0f);
            EXPECT_FLOAT_EQ(row->layoutSize->get_preferredHeight(), 0.0f) << "collapsed";
        }
    }

    TEST_F(CompanyStatusHudWorldTest, ItemsAreMadeActiveUnderTheirParentAndMarkersArePooled)
    {
        // The template was hidden when the HUD woke, so the copy must be activated explicitly or
        // it would be as invisible as its source.
        const mrt::Ref<VE::GameObject> item = hud->CreateItem();
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->get_activeSelf());
        EXPECT_EQ(item->get_transform()->get_parent(), hud->itemParent);
        // Without a template the pool has nothing to make a marker from, so callers must be ready
        // for a null result.
        EXPECT_EQ(hud->TakeMarker(), nullptr) << "no marker template";
    }
}
