/*
 * Tests how a sales card opens, shuts, sizes itself, colours its bars and answers its two action
 * buttons. Cards come from the board: a test adds an entry by id, steps frames until the card has
 * slid in, and then calls the card directly. Small recorders take the place of the staff actions
 * and the view registry, so the result of a button is read from their lists. The last test uses
 * the game's own answer instead, to check when the patch button is enabled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/ui/charts/ChartTexts.h"
#include "game/ui/charts/SalesCards.h"
#include "game/ui/charts/Tests/ChartTestSupport.h"

namespace GameCardTestsFile
{
    using namespace ChartTest;
    using Game::GameCard;
    using Game::SalesChartBoard;

    // Keeps each spoken text as UTF-8 in the order it was said and ignores the duration.
    class SpeakingView final : public Game::ICharacterView
    {
        MRT_CLASS(SpeakingView, Game::ICharacterView)
    public:
        void ShowSpeech(const mrt::Ref<mrt::String>& text, double) override { said.push_back(mrt::ToUtf8(text)); }
        std::vector<std::string> said;
    };

    // Hands out one shared view whoever is asked for, so the view alone cannot tell who spoke. The
    // list of characters asked for does: in the hint test its entries line up with the spoken
    // texts. The pointers do not own anything; the company's staff list keeps the members alive.
    class OneViewRegistry final : public Game::IViewRegistry
    {
        MRT_CLASS(OneViewRegistry, Game::IViewRegistry)
    public:
        mrt::Ref<mrt::Object> FindOrCreateView(Game::Character* character, bool) override
        {
            asked.push_back(character);
            return view;
        }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Game::Character*) override { return nullptr; }
        void RemoveView(Game::Character*) override {}
        void SwitchBoostOn(Game::Character*) override {}
        mrt::Ref<SpeakingView> view = mrt::New<SpeakingView>();
        std::vector<Game::Character*> asked;
    };

    // Nobody is free; the game qualifies.
    class BusyStaff final : public Game::ISalesCardActions
    {
        MRT_CLASS(BusyStaff, Game::ISalesCardActions)
    public:
        // The flag answers for any member alike, and a test may flip it half way through.
        bool IsAvailable(Game::Character*) override { return free; }
        void StartStaffFollowUp(const mrt::Ref<mrt::String>& id, Game::Character*, bool) override { started.push_back(mrt::ToUtf8(id)); }
        // Kept apart from the staff follow-ups, so a test can tell which button's call arrived:
        // the first button ends up here, the patch button in the list above.
        void StartFollowUp(const mrt::Ref<mrt::String>& id) override { withdrawn.push_back(mrt::ToUtf8(id)); }
        bool free = false;
        std::vector<std::string> started;
        std::vector<std::string> withdrawn;
    };

    class GameCardTest : public ChartFixture
    {
    protected:
        void SetUp() override
        {
            // A static local is initialised once per process, so the classes are registered a
            // single time although SetUp runs before each test. It stands ahead of the first New
            // of these classes.
            static const bool s_Registered = [] {
                mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a.Register<SpeakingView>("GameCardTests", "SpeakingView");
                a.Register<OneViewRegistry>("GameCardTests", "OneViewRegistry");
                a.Register<BusyStaff>("GameCardTests", "BusyStaff");
                return true;
            }();
            (void)s_Registered;
            ChartFixture::SetUp();
            actions = mrt::New<BusyStaff>();
            // A card's kind, and with it the template, is looked up by id, and an unknown id gets
            // no card. The games therefore have to be in the company before a test adds their
            // cards.
            for (const char* id : {"a", "b", "c"})
                AddReleasedGame(id);
            board = MakeBoard();
            // Set before any card is added, so that the cards' buttons reach this recorder.
            board->actions = actions;
        }
        // A card that has finished sliding in.
        mrt::Ref<GameCard> ReadyCard(const char* id)
        {
            // One week of value 1 with no second value, at position 1, with a total of 0, a
            // divisor of 1 and no unit factor. The frames that follow cover 320 ms, more than the
            // 200 ms slide.
            board->AddSingle(mrt::Str(id), mrt::Str(id), 1.0, {}, 1, 0, 1, {});
            GameFrames(20, 16);
            const mrt::Ref<GameCard> card = board->FindCard(mrt::Str(id));
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
            // stand in a function that returns one.
            EXPECT_TRUE(card->get_IsReady());
            return card;
        }
        mrt::Ref<Game::Character> Member(int32_t state)
        {
            const mrt::Ref<Game::Character> c = mrt::New<Game::Character>();
            c->state = state;
            company().staff->Add(c);
            return c;
        }

        mrt::Ref<SalesChartBoard> board;
        mrt::Ref<BusyStaff> actions;
    };

    // The drag's end snaps to the nearer end; exactly half way closes.
    TEST_F(GameCardTest, ReleasingADragSnapsHalfWayShut)
    {
        // The first OnDrag only sets the starting point, and moving to a smaller position opens
        // the card. From a width of 200, a distance of 100 reaches 300, the exact middle, and
        // shuts; 102 passes it and opens. 300 is more than the 200 available and still ends at
        // 400, while -50 pulls the other way and ends at 200.
        const mrt::Ref<GameCard> card = ReadyCard("a");
        // 200 units between the two widths: 100 is half way.
        for (const auto& [distance, opens] : {std::pair{100.0f, false}, std::pair{102.0f, true}, std::pair{300.0f, true}, std::pair{-50.0f, false}})
        {
            // Shuts without animation, so each case starts from a width of 200 whatever the one
            // before left.
            card->SetExpanded(false, false);
            card->OnDrag(500);
            card->OnDrag(500 - distance);
            card->OnEndDrag();
            GameFrames(20, 16);
            EXPECT_EQ(card->get_IsExpanded(), opens) << distance;
            EXPECT_FLOAT_EQ(card->panel->get_sizeDelta().x, opens ? 400.0f : 200.0f) << distance;
        }
    }

    // The drag covers only 10 of the 200 units, so its end snaps the card shut again. The second
    // click then finds a closed card with no drag running and opens it.
    TEST_F(GameCardTest, ATapDuringADragDoesNothing)
    {
        const mrt::Ref<GameCard> card = ReadyCard("a");
        card->OnDrag(300);
        card->OnDrag(290);
        card->dragHandle->InvokeClick();
        EXPECT_FALSE(card->get_IsExpanded());
        card->OnEndDrag();
        card->dragHandle->InvokeClick();
        GameFrames(20, 16);
        EXPECT_TRUE(card->get_IsExpanded());
    }

    // The height depends on two things: how many cards the board shows and what the card itself
    // says about the screen. With two cards a small screen still gets 60. The third card brings
    // the small-screen card down to 40, while the card that reports a large screen keeps 60.
    TEST_F(GameCardTest, TheCollapsedHeightShrinksWithThreeCardsOnASmallScreen)
    {
        const mrt::Ref<GameCard> a = ReadyCard("a");
        const mrt::Ref<GameCard> b = ReadyCard("b");
        for (const mrt::Ref<GameCard>& card : {a, b})
            card->isLargeScreen = [] { return false; };
        EXPECT_EQ(a->GetCollapsedHeight(), 60.0f);
        const mrt::Ref<GameCard> c = ReadyCard("c");
        c->isLargeScreen = [] { return true; };
        EXPECT_EQ(a->GetCollapsedHeight(), 40.0f);
        EXPECT_EQ(c->GetCollapsedHeight(), 60.0f);
        // GetCollapsedHeight answers with the new height at once, but the card's rect only follows
        // after a relayout and its animation, here given 640 ms.
        board->Relayout();
        GameFrames(40, 16);
        EXPECT_FLOAT_EQ(mrt::Cast<VE::RectTransform>(a->get_transform())->get_sizeDelta().y, 40.0f);
    }

    TEST_F(GameCardTest, OpeningOneCardClosesTheOthersWithAnAnimation)
    {
        const mrt::Ref<GameCard> a = ReadyCard("a");
        const mrt::Ref<GameCard> b = ReadyCard("b");
        a->ToggleExpanded();
        GameFrames(20, 16);
        ASSERT_TRUE(a->get_IsExpanded());
        b->ToggleExpanded();
        // The state flips as soon as the other card opens; the width follows over the next frames.
        EXPECT_FALSE(a->get_IsExpanded());
        // Still on its way shut.
        GameFrames(3, 16);
        // Only 48 of the 200 ms have passed. A card that jumped shut would already be at 200 here.
        EXPECT_GT(a->panel->get_sizeDelta().x, 200.0f);
        GameFrames(20, 16);
        EXPECT_FLOAT_EQ(a->panel->get_sizeDelta().x, 200.0f);
        EXPECT_FLOAT_EQ(b->panel->get_sizeDelta().x, 400.0f);
    }

    // No frame runs after AddSingle, so the card is still sliding in. An animated open is dropped
    // in that time, while one without animation takes effect at once.
    TEST_F(GameCardTest, AnAnimatedOpenBeforeTheSlideInEndsIsIgnored)
    {
        board->AddSingle(mrt::Str("a"), mrt::Str("a"), 1.0, {}, 1, 0, 1, {});
        const mrt::Ref<GameCard> card = board->FindCard(mrt::Str("a"));
        // Fatal, since on a ready card the animated open would be accepted and the checks below
        // would mean nothing.
        ASSERT_FALSE(card->get_IsReady());
        card->SetExpanded(true, true);
        EXPECT_FALSE(card->get_IsExpanded());
        card->SetExpanded(true, false);
        EXPECT_TRUE(card->get_IsExpanded());
    }

    TEST_F(GameCardTest, BarsAreColouredByTagAndStartFlat)
    {
        const mrt::Ref<GameCard> card = ReadyCard("a");
        struct Case
        {
            mrt::Ref<mrt::String> tag;
            VE::Color colour;
        };
        // Three cases decide the colour: the special tag gives red, any other tag green, and no
        // tag at all blue.
        for (const Case& c : {Case{mrt::Str(std::u16string_view(Game::ChartTexts::kSpecialBarTag)), SalesChartBoard::kRed},
                              Case{mrt::Str("other"), SalesChartBoard::kGreen}, Case{nullptr, SalesChartBoard::kBlue}})
        {
            const mrt::Ref<Game::ChartBar> bar = card->AddBar(c.tag);
            EXPECT_EQ(bar->graphic->get_color(), c.colour);
            // A new bar has no height until something sets or animates it.
            EXPECT_EQ(bar->GetHeightScale(), 0.0);
            EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());
        }
        card->ClearMarkers();
        // The second call meets an empty list and must leave it empty.
        card->ClearMarkers();
        EXPECT_EQ(card->markers->Count(), 0);
    }

    // Nobody free: the button shakes and a member who is not away says why,
    // in the words for a company of one when there is only one.
    TEST_F(GameCardTest, ActionBWithoutAFreeMemberShowsTheHintInABubble)
    {
        const mrt::Ref<OneViewRegistry> views = mrt::New<OneViewRegistry>();
        // The hint goes through the root's registry, so it has to be in place before the button is
        // pressed.
        root->viewRegistry = views;
        // Members join after the frames: the director would run their days.
        const mrt::Ref<GameCard> card = ReadyCard("a");
        const mrt::Ref<Game::Character> solo = Member(Game::StaffState::Idle);
        card->OnActionB();
        // Fatal, because the lines below index the first entry.
        ASSERT_EQ(views->view->said.size(), 1u);
        EXPECT_EQ(views->asked[0], solo.Get());
        // The expected words are looked up by key in the same way the game does it, so the test
        // does not depend on the wording.
        EXPECT_EQ(views->view->said[0], mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str(std::u16string_view(Game::ChartTexts::kNoFreeStaffHintSoloKey)))));

        // The second member changes the wording, as the company now counts two, but not the
        // speaker: the one on vacation is away, so the first member is asked again.
        Member(Game::StaffState::Vacation);
        card->OnActionB();
        ASSERT_EQ(views->view->said.size(), 2u);
        EXPECT_EQ(views->asked[1], solo.Get());
        EXPECT_EQ(views->view->said[1], mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str(std::u16string_view(Game::ChartTexts::kNoFreeStaffHintKey)))));
        EXPECT_TRUE(actions->started.empty());

        actions->free = true;
        // Update lets the card take in that somebody is free now. The press then starts the
        // follow-up, and the number of spoken hints stays at two.
        card->Update();
        card->OnActionB();
        EXPECT_EQ(actions->started, std::vector<std::string>{"a"});
        EXPECT_EQ(views->view->said.size(), 2u);
    }

    // The first button takes a service game off the market, or discontinues
    // an own platform: it stays open until that is done, then shakes.
    TEST_F(GameCardTest, ActionAClosesOnceTheServiceGameIsWithdrawnOrThePlatformDiscontinued)
    {
        const mrt::Ref<Game::GameProject> online = AddReleasedGame("online", true);
        const mrt::Ref<Game::Platform> console = mrt::New<Game::Platform>();
        console->id = mrt::Str("console");
        console->name = mrt::Str("console");
        // Added by hand because AddPlatform fills the list of available platforms, and this case
        // needs an own one.
        company().ownPlatforms->Add(console);
        const mrt::Ref<GameCard> gameCard = ReadyCard("online");
        const mrt::Ref<GameCard> platformCard = ReadyCard("console");
        // The board picks the kind from the id: 1 for the game, 3 for the platform. Both kinds
        // share the button but check a different flag.
        ASSERT_EQ(gameCard->get_Kind(), 1);
        ASSERT_EQ(platformCard->get_Kind(), 3);
        for (const mrt::Ref<GameCard>& card : {gameCard, platformCard})
        {
            // Update works out whether the button is open, so it runs before the button is asked
            // or pressed.
            card->Update();
            ASSERT_TRUE(card->actionA);
            EXPECT_TRUE(card->actionA->IsInteractable());
            card->OnActionA();
        }
        // Both kinds arrive through the same call, in the order of the loop.
        EXPECT_EQ(actions->withdrawn, (std::vector<std::string>{"online", "console"}));

        // The recorder only notes the request and withdraws nothing, so the test sets the finished
        // state itself: one flag for the game, another for the platform.
        online->details->Withdrawn = true;
        console->FreezeSize = true;
        for (const mrt::Ref<GameCard>& card : {gameCard, platformCard})
        {
            card->Update();
            EXPECT_FALSE(card->actionA->IsInteractable());
            card->OnActionA();
        }
        EXPECT_EQ(actions->withdrawn.size(), 2u) << "a closed button only shakes";
    }
}

namespace GameCardTestsFile
{
    // With the game's own answer the patch button looks enabled only for a
    // released game that may still be followed up and a free member to do it.
    TEST_F(GameCardTest, ThePatchButtonLooksEnabledOnlyForAGameThatMayStillBeFollowedUp)
    {
        board->actions = mrt::New<Game::SalesCardActionsAnswer>();
        const mrt::Ref<GameCard> card = ReadyCard("a");
        // Given to the card as well, so that it asks the same object as the board.
        card->actions = board->actions;
        // One free member is there in all cases, which leaves the game's own state as the only
        // thing that decides.
        Member(Game::StaffState::Idle);
        const mrt::Ref<Game::GameProject> game = company().FindGameById(mrt::Str("a"));
        const struct
        {
            const char* what;
            int32_t releaseWeek;
            double week;
            bool closed;
            bool enabled;
        } cases[] = {
            {"released ten weeks ago", 10, 20, false, true},
            {"closed", 10, 20, true, false},
            {"in its release week", 20, 20, false, false},
            {"never released", 0, 20, false, false},
            {"released years ago", 10, 300, false, false},
        };
        // With week 20, a release in week 10 is 10 weeks old and enabled, and the closed flag
        // alone turns that off. Release in week 20 gives an age of 0, and a release week of 0
        // means not released. In week 300 the game is 290 weeks old, which is too long ago.
        for (const auto& c : cases)
        {
            // Each case writes all three values because the game and the card are shared. No
            // frames run in the loop, so the director does not move the week in between.
            game->releaseWeek = c.releaseWeek;
            company().week = c.week;
            game->details->followUpFlag = c.closed;
            card->Update();
            EXPECT_EQ(card->actionB->IsInteractable(), c.enabled) << c.what;
        }
    }
}
