/*
 * Measures whether opening and closing panels leaks memory by comparing the live heap after round
 * 10 with the heap after round 100. The Add methods build the panels once, wire their fields by
 * hand and hand them to Add, which gives each its own two-state screen machine. Round then drives
 * those machines in turn: it shows a panel with a newly made request, returns to the game's state
 * and drains what the showing left in shared queues and logs. The objects live through all the
 * rounds, so growth between the two readings comes from repeated showings and not from set-up.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/SanitizerBuild.h"
#include "game/flow/DirectorScreenLinks.h"
#include "game/flow/GameLoading.h"
#include "game/flow/DirectorState.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/ui/lists/EventOfferView.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/ui/panels/GameEndDialog.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/panels/YearlyEventBookingPanel.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/TypewriterText.h"
#include "game/ui/widgets/ViewSwitcher.h"

#if defined(VZ_ADDRESS_SANITIZER) || defined(VZ_THREAD_SANITIZER)
// The sanitizer runtime's count of the bytes its heap holds (gcc ships no
// header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace PanelRoundsTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;

    // The bytes the heap holds now: the sanitizer's count where it owns the
    // heap, else the C library's (large blocks are mapped apart).
    double LiveHeapBytes()
    {
#if defined(VZ_ADDRESS_SANITIZER) || defined(VZ_THREAD_SANITIZER)
        // Both branches return a double, so a later reading can be subtracted from an earlier one
        // and give a negative number where size_t would wrap around.
        return (double)__sanitizer_get_current_allocated_bytes();
#else
        // uordblks counts the bytes in use inside the allocator's arenas and hblkhd those in
        // separately mapped blocks. Without the second, a large buffer kept by a panel would not
        // show.
        const struct mallinfo2 info = mallinfo2();
        return (double)(info.uordblks + info.hblkhd);
#endif
    }

    // Panels open and close all career long: each round opens every panel
    // through its own screen machine, lets it show, and goes back to the
    // game's screen. A panel that kept something of each showing (a
    // listener, a row, a routine) would grow the heap round by round.
    class PanelRoundsTest : public WorldPanelFixture
    {
    protected:
        // One panel with what is needed to show it again and again. The request is a function and
        // not a stored object, so each round opens the panel with a fresh one.
        struct Opened
        {
            std::string name;
            mrt::Ref<Game::PanelBase> panel;
            std::function<mrt::Ref<mrt::Object>()> request;
            mrt::Ref<TallowinCommonCore::AppStateMachine> screens;
        };

        // The base goes first because the lines after it already use the company and the root. The
        // end dialog flag is lowered here and again in TearDown, so a shown end dialog does not
        // carry over into or out of a test.
        void SetUp() override
        {
            WorldPanelFixture::SetUp();
            resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
            company->releasedGames->Clear();
            root->set_EndDialogActive(false);
        }
        void TearDown() override
        {
            root->set_EndDialogActive(false);
            // Drops the references to panels and machines, and the request functions that capture
            // this fixture, before the base takes its world down.
            panels.clear();
            WorldPanelFixture::TearDown();
        }

        // The yearly show's booking, opened for its notice.
        void AddBooking()
        {
            // The panel is created inactive and switched on only after its fields are wired, so
            // code that runs on activation finds them set. The other two Add methods keep the same
            // order.
            const auto panel = NewPanel<Game::YearlyEventBookingPanel>("Booking", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = world->director;
            panel->contentRoot = UiObject("Offers", go)->get_transform();
            panel->confirmButton = ButtonIn(go, "ConfirmButton");
            panel->filler = mrt::New<Game::YearlyEventBookingPanel::OfferFiller>();
            panel->filler->container = mrt::New<injection::Container>();
            const mrt::Ref<VE::GameObject> prefab = ButtonObject("OfferPrefab");
            prefab->AddComponent<ButtonWidget>()->Awake();
            panel->offerPrefab = prefab->AddComponent<Game::EventOfferView>();
            prefab->SetActive(false);
            go->SetActive(true);
            Add("booking", panel, [this] { return mrt::Ref<mrt::Object>(QueuedRequest("Mid-Year Games Show")); });
        }
        // The career's end, opened without a request.
        void AddEndDialog()
        {
            const auto dialog = NewPanel<Game::GameEndDialog>("EndDialog", false);
            dialog->appRoot = root;
            const mrt::Ref<VE::GameObject> go = dialog->get_gameObject();
            dialog->runningGame = world->director;
            dialog->gameLoading = world->director->GetGameLoading();
            dialog->headerText = UiObject("Header", go)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> body = UiObject("Body", go);
            dialog->bodyTypewriter = body->AddComponent<Game::TypewriterText>();
            dialog->bodyTypewriter->canvasText = body->AddComponent<MTX_CanvasText>();
            dialog->primaryButton = ButtonIn(go, "PrimaryButton");
            dialog->secondaryButton = ButtonIn(go, "SecondaryButton");
            go->SetActive(true);
            // The function returns an empty reference, so Round can call it like the others and
            // the state change simply receives null.
            Add("end dialog", dialog, [] { return mrt::Ref<mrt::Object>(); });
        }

        // The research choice: a sectioned list whose rows are made anew at
        // each opening.
        void AddResearchChoice()
        {
            // Both lists are emptied so that the panel offers just the three items below: two
            // share the category "graphics" and one has "none". Each costs 10 research points and
            // no money, against the 100 points given here.
            company->availableResearch->Clear();
            director->ActiveResearch->Clear();
            company->researchPoints = 100;
            for (const auto& [id, category] : {std::pair{"shaders", "graphics"}, std::pair{"dialogue", "none"}, std::pair{"sprites", "graphics"}})
            {
                auto item = mrt::New<Game::ResearchItem>();
                item->Id = mrt::Str(id);
                item->Name = mrt::Str(id);
                item->Category = mrt::Str(category);
                item->ResearchPointsOverride = 10.0;
                item->PriceOverride = 0.0;
                item->DurationOverride = 1000.0;
                company->availableResearch->Add(item);
            }
            const auto panel = NewPanel<Game::ResearchChoicePanel>("ResearchChoice", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = director;
            panel->researchDesk = Game::ResearchDeskOf(*director);
            panel->categoryTitles = mrt::New<Game::GameDataRegistry>();
            // The number of sections is read from the panel's own categories, so the wiring
            // follows if that list changes length.
            WireSections<Game::ResearchChoicePanel, Game::ResearchEntryView>(*panel, static_cast<int>(panel->get_Categories().size()));
            const mrt::Ref<Game::SwitchableView> home = panel->scrollView->get_gameObject()->AddComponent<Game::SwitchableView>();
            home->isDefault = true;
            panel->pages = mrt::New<Game::ViewSwitcher::ViewList>();
            panel->pages->Add(home);
            panel->pages->Add(UiObject("TopicPage", go)->AddComponent<Game::SwitchableView>());
            const mrt::Ref<VE::GameObject> header = UiObject("Header", go);
            panel->header = header->AddComponent<Game::PanelHeader>();
            panel->header->backButton = ButtonIn(header, "Back");
            panel->selectionMarker = UiObject("Marker", go);
            panel->confirmButton = ButtonIn(go, "ConfirmButton");
            go->SetActive(true);
            Add("research choice", panel, [this] { return mrt::Ref<mrt::Object>(QueuedRequest("Research")); });
        }

        // Builds a machine that starts in the game's state and has the panel as an element of its
        // second state only. The machine gets one frame here, before the first round asks it to
        // change state.
        void Add(const char* name, const mrt::Ref<Game::PanelBase>& panel, std::function<mrt::Ref<mrt::Object>()> request)
        {
            LocaTest::UseFrameworkScripts();
            auto states = mrt::New<TallowinCommonCore::AppStateMachine::StateList>();
            states->Add(mrt::New<PanelScreen>(Game::UiStates::kInGame));
            states->Add(mrt::New<PanelScreen>(u"Panel"));
            (*states)[1]->get_Elements()->Add(panel);
            const auto screens = TallowinCommonCore::AppStateMachine::Create(mrt::Str("Screens"), states, mrt::Str(Game::UiStates::kInGame));
            created.push_back(screens->get_gameObject()->GetInstanceID());
            panels.push_back(Opened{name, panel, std::move(request), screens});
            Frame();
        }

        // Every panel shown for a few frames and closed again.
        void Round()
        {
            // The panels take turns within a round, so whatever one leaves in shared state would
            // meet the next one. The clean-up at the end of the loop body keeps them apart.
            for (const Opened& o : panels)
            {
                o.screens->ChangeState(mrt::Str("Panel"), o.request());
                // Five frames of 0.05 add up to 0.25 of running time, enough for the machine to
                // make the switch, which the check below confirms.
                for (int i = 0; i < 5; ++i)
                    TimedFrame(0.05);
                // A panel that did not open would make the heap figures meaningless, so this is
                // fatal. ASSERT leaves only Round itself; the test has to ask for the failure and
                // stop.
                ASSERT_EQ(mrt::ToUtf8(o.screens->get_CurrentStateName()), "Panel") << o.name;
                // The lock is one static flag for all buttons, so a lock set during this showing
                // would otherwise last into the next panel's.
                ButtonWidget::set_IsLocked(false);
                o.screens->ChangeState(mrt::Str(Game::UiStates::kInGame), nullptr);
                for (int i = 0; i < 5; ++i)
                    TimedFrame(0.05);
                // Requests left in the company's queue would pile up by the round and be counted
                // as heap growth.
                company->get_NotificationQueue()->Clear();
                // Runs actions that were put off by a few frames, so they finish in this panel's
                // turn and hold nothing when the heap is read.
                for (int i = 0; i < 4; ++i)
                    Game::AppRoot::StepFrameDelays();
            }
            // What the fixture records of the rounds is the test's, not the panels'.
            logged.clear();
            engineWarnings.clear();
            TakeLog();
        }

        LanguageTest::LanguageResources resources;
        // Kept in the order of the Add calls, which is also the order in which Round opens them.
        std::vector<Opened> panels;
    };

    // The first ten rounds are left out of the comparison, since lists, caches and pools may still
    // grow to their working size there. The 90 rounds after them must add less than one percent:
    // with 20,000,000 bytes at round 10, less than 200,000 in all, or about 2,222 a round. A heap
    // that shrinks gives a negative difference and passes.
    TEST_F(PanelRoundsTest, AHundredRoundsOfEveryPanelKeepTheHeapOfTheTenth)
    {
        AddBooking();
        AddEndDialog();
        AddResearchChoice();
        double tenth = 0;
        for (int round = 1; round <= 100; ++round)
        {
            Round();
            // Ends the test at the first round that failed, before a reading from a broken round
            // can be compared.
            if (HasFatalFailure())
                return;
            if (round == 10)
                tenth = LiveHeapBytes();
        }
        // Taken at the same point as the earlier reading, right after a Round has cleared its
        // queue and logs, so both see the panels closed.
        const double hundredth = LiveHeapBytes();
        EXPECT_LT(hundredth - tenth, tenth * 0.01) << "after round 10: " << tenth << " bytes, after round 100: " << hundredth;
    }
}
