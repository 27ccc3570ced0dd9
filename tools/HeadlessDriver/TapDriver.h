#pragma once

// The headless driver's tapped mode ("-drive -drive-taps"): the driver's
// strategy (DriverStrategy.h) played through the live screens. The game's
// own panels stay in front; after each frame the tap driver looks at what
// the screens show (the flow state, the panels and buttons that are up, the
// rows a page lists; one table row for each screen names its handler),
// asks the strategy what it would decide and hands the tap or key
// that decides it to the window back end's input feeder, at the point where
// the screen shows the button (ScreenPoints.h). It never calls the game for
// a decision. A screen that shows no button for what the strategy wants,
// or stays a game month without a way on, ends the run naming the screen
// and the button looked for.
//
// For a developer following a run: VZ_DRIVE_TAPS_TRACE=1 prints every press
// (and a list's scroll) on standard error, and VZ_DRIVE_TAPS_SHOT=<png>
// draws every frame and writes the last one there when the run stops.

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Platform/AppShell/InputScript.h"
#include "Platform/ManagedRuntime/Object.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"

namespace Game
{
    class Character;
    class Company;
    class ContractLocks;
    class DevelopmentStagePanel;
    class GameProject;
    class Notification;
}

namespace driver
{
    class XEventRelay;

    class TapDriver
    {
    public:
        // The driver keeps the career's record; its strategy makes the choices the taps apply.
        explicit TapDriver(HeadlessDriver& driver);
        ~TapDriver();
        TapDriver(const TapDriver&) = delete;
        TapDriver& operator=(const TapDriver&) = delete;

        // After each frame, once the back end runs frames: the next tap or
        // key when the screens are ready for one.
        void Frame();
        // Why the run cannot go on ("" while it can).
        const std::string& Failure() const { return m_Failure; }
        // The clock's step to the next frame: short while a panel is up or
        // input is being fed, the driver's own while the game just runs.
        double FrameSeconds() const { return m_FrameSeconds; }
        // The taps and keys handed out so far.
        int64_t Inputs() const { return m_Inputs; }
        // The career's final score has shown and its end dialog is not yet closed.
        bool CareerEnding() const { return m_CareerEnd == CareerEnd::FinalScore || m_CareerEnd == CareerEnd::EndDialog; }
        // The end dialog has been left: the career is over, whatever weeks the run had left.
        bool CareerOver() const { return m_CareerEnd == CareerEnd::Over; }

        // The taps and keys go to the relay as real window-system events
        // instead of the back end's feeder (XEventRelay.h).
        void UseRelay(XEventRelay* relay) { m_Relay = relay; }
        // Once the clock has stepped to the next frame: the input now due,
        // through the relay; false when it failed (Failure says why).
        bool ForwardInput();
        // Input of another's (the session's steps), on the same path as the
        // taps; InputDone once it has all gone out.
        bool Feed(const std::string& lines);
        bool InputDone() const { return m_Feeder.IsFinished(); }
        // No input under way and the screens settled after the last.
        bool Idle() const { return m_Feeder.IsFinished() && m_Settle == 0; }
        // Frames were played without the tap driver: its clocks of a screen
        // without a way on start again.
        void Resumed();

        // What a screen is and what is to be pressed there.
        struct Want
        {
            std::string screen;
            std::string button;
            // The object's path; empty for the back key or a point.
            std::string path;
            bool back = false;
            bool atPoint = false;
            double x = 0, y = 0;
            // A drag from the point to (toX, toY): a list scrolled to a row out of its view.
            bool drag = false;
            double toX = 0, toY = 0;
            // The press hires the candidate picked before it, or books the training picked before it.
            bool hires = false;
            bool trains = false;
            // Raised once the press went out (a pick made once on its screen).
            bool* pressed = nullptr;
            // What shows the screen moving on while its state stays (a list's scroll).
            std::string progress;
            // Nothing to press this frame (an animation, the game running).
            bool wait = false;
            // The press does the week's next errand.
            bool errand = false;
            // A tap on the office for its menu.
            bool office = false;
        };

    private:
        // What the screens show decides who decides: the first row whose
        // overlay is up, or whose flow state (its UI state's name) the
        // screen shows, hands the press to its handler.
        struct ScreenRow
        {
            // The path of an object over the screens; null for a state's row.
            const char* overlay;
            // The UI state's name ("" for none); null for an overlay's row.
            const char16_t* state;
            Want (TapDriver::*decide)(const std::string& state);
        };
        static std::span<const ScreenRow> ScreenRows();
        Want Decide();
        // The handlers of the rows, given the screen's state.
        Want DecideDialog(const std::string& state);
        Want DecideNotificationDialog(const std::string& state);
        Want DecideNotificationPages(const std::string& state);
        Want DecideStartScreen(const std::string& state);
        Want DecideNewCompany(const std::string& state);
        Want DecideProjectBoost(const std::string& state);
        Want DecideCreation(const std::string& state);
        // The creation panel: its confirm page (a feature, then the finish),
        // a pick page's row of the strategy's entry, and on its home the
        // size, audience and the pages still to visit, then the start.
        struct CreationPage;
        Want CreationConfirmTap(Want want);
        Want CreationPageTap(const CreationPage& page, int32_t platformSlot, Want want);
        Want CreationHomeTap(const Game::GameProject& project, const Game::ContractLocks& locks, bool genreDue, bool topicDue, int32_t platformSlot,
                             Want want);
        Want DecideStage(const std::string& state);
        Want DecideReleaseReport(const std::string& state);
        Want DecideReviews(const std::string& state);
        Want DecideFinalScore(const std::string& state);
        Want DecideEndDialog(const std::string& state);
        Want DecideYearlyBooking(const std::string& state);
        Want DecideYearlyResult(const std::string& state);
        Want DecideStaffSearch(const std::string& state);
        Want DecideHireCandidate(const std::string& state);
        Want DecideResearchChoice(const std::string& state);
        // The topic page of the research screen: the row of the topic wanted,
        // scrolled into view and tapped (another in reach in its place).
        Want TopicRowTap(const std::string& screen, const std::string& topicPage, Want want);
        Want DecideStaffResearch(const std::string& state);
        Want DecideInGame(const std::string& state);
        // The office between games: what the strategy spends on this week,
        // in its order; the office or the member tapped for the next
        // errand's menu, and the errand's command in the menu; the menu's new game.
        void PlanErrands(int64_t week, Game::Company& company);
        Want ErrandMenuTap(Want want, int64_t week, const Game::Company& company);
        Want ErrandFromMenu(Want want, int64_t week);
        Want NewGameTap(Want want, bool menuOpen);
        // The stage's sliders dragged to the strategy's weights, one drag a
        // press; false once they stand there (or took their drags).
        bool StageSliderDrag(Game::DevelopmentStagePanel& panel, const std::string& state, Want& drag);
        // The strategy's member's face dragged onto an area's slot (the row's
        // first onto an empty slot nobody was picked for); false once each slot holds its face.
        bool StageFaceDrag(const std::string& state, const std::vector<mrt::Ref<mrt::String>>& picks, Want& drag) const;
        // The row of the id among a sectioned list's sections: scrolled into
        // the strip's view by its section's tab, then tapped once (raising
        // the flag), then the confirm; the back key when the list does not
        // hold it once it is filled.
        Want PickFromSections(const std::string& screen, const std::string& card, const std::string& page, const std::string& id, bool& tapped);
        Want OfficeTap(Want want) const;
        // The side entry to open now, tapped where it shows; false for none.
        bool SideEntryTap(Want& want);
        // The sales card of the service game the strategy withdraws now:
        // its drawer opened, then its withdrawal button; false for none.
        bool WithdrawalTap(Want& want);
        // A tap on a member's figure in the office, where the office hears
        // it: Covered when each point that shows him lies under another
        // object, Unseen when no point shows him.
        enum class Figure
        {
            Tapped,
            Covered,
            Unseen,
        };
        Figure FigureTap(const mrt::Ref<Game::Character>& member, Want& want) const;
        // The member's figure tapped for his own menu, then its rest command.
        Want SendToRest(const mrt::Ref<Game::Character>& member, bool menuOpen, Want want);
        void Press(const Want& want);
        void Fail(const std::string& screen, const std::string& button, const std::string& why);

        HeadlessDriver& m_Driver;
        DriverStrategy& m_Strategy;
        appshell::InputFeeder m_Feeder;
        XEventRelay* m_Relay = nullptr;
        std::string m_Failure;
        double m_FrameSeconds;
        int64_t m_Inputs = 0;
        // Frames left before the screens are looked at again after input.
        int32_t m_Settle = 0;
        // The screen as last seen and since when (clock seconds), and what
        // was last looked for on it.
        std::string m_ScreenKey;
        double m_ScreenSince = 0;
        std::string m_LastButton;
        // Since when the button looked for has not been there.
        std::string m_MissingKey;
        double m_MissingSince = -1;
        // The creation panel's choices for the project being created.
        const void* m_CreationProject = nullptr;
        CreationChoice m_Creation;
        // The size smaller than the project's that the creation home offered when last seen (-1: none).
        int32_t m_SmallerSize = -1;
        // The pick page up and since when; the picks a page did not list, reported once each.
        std::string m_PageShown;
        double m_PageShownSince = 0;
        std::set<std::string> m_UnlistedNoted;
        // What the research screen is to start, decided as it opens, and
        // the training the staff research is to book; their rows tapped.
        ResearchChoice m_ResearchWanted;
        std::string m_TrainingWanted;
        mrt::WeakRef<Game::Character> m_Trainee;
        // The row whose section's tab was tapped to bring it into the strip's view.
        std::string m_TabTappedFor;
        bool m_RowTapped = false;
        bool m_TopicEntryTapped = false;
        // Where the topic's row stood when the topic list was last dragged for it.
        std::string m_TopicDragFrom;
        // The topic taken in place of the drawn one (a row out of reach or not listed).
        std::string m_TopicTaken;
        // The topic page held no topic in reach: the item the strategy takes in its place.
        bool m_TopicsOutOfReach = false;
        void NoteTopicsOutOfReach(const std::string& topicId);
        // Since when the research screen or the staff research has been up.
        double m_ListShownSince = 0;
        // The ids a research screen did not list, reported once each.
        std::set<std::string> m_UnlistedRows;
        // The notification whose side entry was tapped last.
        mrt::Ref<Game::Notification> m_OpenedNotification;
        // The notifications the side bar has shown lately, newest last. An
        // entry also expands by itself once its delay is up, so the dialog's
        // replies are those of the one whose header the dialog shows, not
        // always the tapped one's.
        std::vector<mrt::Ref<Game::Notification>> m_SideNotifications;
        void NoteSideNotifications();
        mrt::Ref<Game::Notification> ShownNotification(int32_t replies) const;
        // The release report and the reviews: taps beside the card hurry them.
        int32_t m_HurryTaps = 0;
        // The strategy's weights of the stage's areas (-1: an area without
        // one), weighed as the stage panel opens, and each slider's drags.
        std::vector<double> m_StageWeights;
        std::array<int32_t, 3> m_SliderDrags{};
        // The strategy's polishing of the game in development is done.
        bool m_Polished = false;
        // The flow state last seen, and what was done on it once.
        std::string m_LastState;
        bool m_FinalScoreNoted = false;
        enum class CareerEnd
        {
            Playing,
            FinalScore,
            EndDialog,
            Over,
        };
        CareerEnd m_CareerEnd = CareerEnd::Playing;
        int64_t m_FinalScoreWeek = -1;
        bool m_GameOverNoted = false;
        bool m_OfferTapped = false;
        bool m_CandidateTapped = false;
        // What the strategy spends on between games this week, in its order.
        enum class Errand
        {
            StaffSearch,
            Training,
            Research,
        };
        std::vector<Errand> m_Errands;
        // The hire spot was tapped for a staff search, and its hint in place of the search reported.
        bool m_SearchAsked = false;
        bool m_SearchRefusedNoted = false;
        // The office's spot that opened its menu last (0: its middle).
        int32_t m_OfficeSpot = 0;
        // An office tap went out and no menu has shown since.
        bool m_OfficeTapOut = false;
        // Since when the office's menu has been seen open (-1: closed).
        double m_MenuSeenSince = -1;
        // A research or training command the menu did not offer was reported.
        bool m_ErrandMissingNoted[2] = {false, false};
        // The week each was last found missing (-1: never).
        int64_t m_ErrandMissingWeek[2] = {-1, -1};
        // The week the staff and research screens were last looked at.
        int64_t m_LastSpendWeek = -1;
        // The week the company was first seen idle (-1: busy).
        int64_t m_IdleSinceWeek = -1;
        // The week the company was first seen idle with a member at his desk (-1: busy, or nobody free).
        int64_t m_FreeIdleSinceWeek = -1;
        // The trainee's figure tapped this many times in that week (a tap that
        // opens no menu is tried again a few times, then the training waits).
        int64_t m_FigureTapsWeek = -1;
        int32_t m_FigureTaps = 0;
        bool m_FigureCoveredNoted = false;
        // Likewise for the figure of a member whose rest is due; the week his
        // rest was left for, when no tap reached him.
        int64_t m_RestTapsWeek = -1;
        int32_t m_RestTaps = 0;
        int64_t m_RestWaitWeek = -1;
        bool m_RestWaitNoted = false;
    };
}
