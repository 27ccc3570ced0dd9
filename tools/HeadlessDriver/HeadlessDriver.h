#pragma once

// The headless driver: it stands in for the person at the screens. Put in
// front of a running director (Attach), it is the panel host the game's
// flow talks to, and every panel it is asked for completes at once: the
// creation prompt gets its genre, topic, platforms, size and audience, the
// interview its answers, the release screen releases, notices are closed
// and decisions answered, all through the operations the panels call
// (the answers through WeeklyProcessor::ApplyNotificationAnswer). Between
// the panels it starts the next game when the company is idle.
//
// What it decides is its DriverStrategy's (the tap driver plays the same
// choices by taps): a function of the run seed, the game state the driver
// sees and the game week, so two runs resumed from one save decide alike.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/AppRoot.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/flow/PanelServices.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/DriverStrategy.h"

namespace Game
{
    class NoticeArgs;
    class ConfigurationItem;
    class Company;
    class Notification;
    class GameUiController;
}

namespace driver
{
    struct ReleasedGame
    {
        std::string name;
        int32_t releaseWeek = 0;
        double score = 0;
        // Display names; the first platform the game came out on.
        std::string genre;
        std::string topic;
        std::string platform;
        double unitsSold = 0;
        double revenue = 0;
        // The size and audience texts, what its development cost, and the
        // platforms it came out on beside the first (comma separated).
        std::string size;
        std::string audience;
        double cost = 0;
        std::string otherPlatforms;
        // A service game: its running costs booked so far (in its cost), the
        // weeks it ran, and the week it was withdrawn in (-1: not withdrawn).
        bool service = false;
        double runningCosts = 0;
        int32_t serviceWeeks = 0;
        int32_t withdrawnWeek = -1;
    };

    // One game year of the run, as it stood at the year's end.
    struct YearLine
    {
        int32_t year = 0;
        // The week the line's figures count from when the run began within
        // the year (a load in mid-year); -1 for the whole year.
        int64_t fromWeek = -1;
        double cash = 0;
        // The year's game sales, and everything else the cash went down by.
        double revenue = 0;
        double costs = 0;
        int64_t fans = 0;
        int32_t staff = 0;
        int32_t officeLevel = 0;
        // What the company did in the year: research items and topics
        // researched, trainings booked, people hired, offices moved to.
        int32_t researched = 0;
        int32_t topicsLearned = 0;
        int32_t trainings = 0;
        int32_t hires = 0;
        int32_t officeMoves = 0;
        // Contracts taken: games made for a client, and work for one.
        int32_t projectContracts = 0;
        int32_t workContracts = 0;
    };

    struct CareerSummary
    {
        uint32_t seed = 0;
        Strategy strategy = Strategy::Default;
        double yearsPlayed = 0;
        double cash = 0;
        std::vector<ReleasedGame> games;
        std::vector<YearLine> years;
        int32_t staff = 0;
        int32_t officeLevel = 0;
        bool bankrupt = false;
        int32_t bankruptWeek = 0;
        // The career's end: the week its final score was shown (-1: not
        // within the run) and that score.
        int32_t careerEndWeek = -1;
        double finalScore = 0;
        // Display names at the end: the topics and genres the company can
        // make games of and the research items it researched.
        std::vector<std::string> topicsKnown;
        std::vector<std::string> genresKnown;
        std::vector<std::string> researchedItems;
        double founderExperience = 0;
        int32_t founderLevel = 0;
        // The founder's design, technology, research and speed skills at the
        // end (all start at 0.6: trainings and releases raise them).
        double founderSkills[4] = {0, 0, 0, 0};
        // The hints the company was shown, in the order it saw them; its
        // leads (members who took a lead's course) and the facilities of the
        // headquarters it bought.
        std::vector<std::string> hintsSeen;
        int32_t leads = 0;
        std::vector<std::string> facilitiesBought;

        // The printed form: the same summary gives the same bytes.
        std::string ToText() const;
    };

    class HeadlessDriver;

    // The panels and screens of the game, as the driver answers them.
    class DriverPanels final : public Game::IPanelHost
    {
        MRT_CLASS(DriverPanels, Game::IPanelHost)
    public:
        HeadlessDriver* driver = nullptr;
        // The host the driver stands in front of; panels it does not answer come from there.
        mrt::Ref<Game::IPanelHost> inner;
        mrt::Ref<mrt::Object> dialog;
        mrt::Ref<mrt::Object> sidePanel;
        mrt::Ref<mrt::Object> question;

        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override;
        void EnterState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument) override;
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>& routine) override;
    };

    class DriverDialog final : public Game::INotificationDialog
    {
        MRT_CLASS(DriverDialog, Game::INotificationDialog)
    public:
        HeadlessDriver* driver = nullptr;
        void Show(const mrt::Ref<Game::Notification>& notification, Answer onAnswer, mrt::Function<void()> onDone) override;
        void ShowPlatform(const mrt::Ref<mrt::String>& header, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                          bool flag, int32_t type, mrt::Function<void()> onClose) override;
    };

    // The question the driver asked itself (a service game's withdrawal
    // from its sales card): confirmed once its dialog has come up.
    class DriverQuestion final : public Game::IDialogPanel
    {
        MRT_CLASS(DriverQuestion, Game::IDialogPanel)
    public:
        HeadlessDriver* driver = nullptr;
        void ShowWithDefaultButtons(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& extraText,
                                    mrt::Function<void()> onYes, mrt::Function<void()> onNo, bool flag) override;
    };

    // The side notifications: each is tapped open, as a person would, and
    // answered in its dialog.
    class DriverSidePanel final : public Game::ISideNotificationPanel
    {
        MRT_CLASS(DriverSidePanel, Game::ISideNotificationPanel)
    public:
        HeadlessDriver* driver = nullptr;
        void Show(const mrt::Ref<mrt::List<mrt::Ref<Game::Notification>>>& notifications) override;
    };

    void RegisterDriverClasses();

    class HeadlessDriver
    {
    public:
        explicit HeadlessDriver(const DriverOptions& options);
        ~HeadlessDriver();
        HeadlessDriver(const HeadlessDriver&) = delete;
        HeadlessDriver& operator=(const HeadlessDriver&) = delete;

        const DriverOptions& Options() const { return m_Options; }
        // The choices the driver applies; the tap driver applies the same by taps.
        DriverStrategy& Strategy() { return m_Strategy; }

        // Puts the driver's panels in front of the director's screens. The
        // root is the one the player made (a test's world has none): the
        // driver reads and restores the game's random source through it.
        void Attach(const mrt::Ref<Game::GameDirector>& director, const mrt::Ref<Game::AppRoot>& root = nullptr);
        void Detach();
        // The tapped run: the game's own screens stay in front and the
        // driver only keeps the career's record and tells what it would decide.
        void Watch(const mrt::Ref<Game::GameDirector>& director, const mrt::Ref<Game::AppRoot>& root = nullptr);
        // The career's record of this frame: its start, the week hashes and
        // the yearly lines (Decide keeps it too).
        void Record();
        void CountOfficeMoves();
        // The running year's counts (the tapped run counts what it booked).
        YearLine& YearCounts() { return m_YearCounts; }
        // The final score has shown (its total kept) and the end dialog is due.
        void NoteFinalScore();
        // The game-end screen came: after the final score the career plays
        // on, else the company went bankrupt.
        void NoteGameOver();
        const mrt::Ref<Game::GameDirector>& Director() const { return m_Director; }
        const mrt::Ref<Game::AppRoot>& Root() const { return m_Root; }

        // The decisions of one frame: a new game from the main menu, the next
        // project when the company is idle, the save of the run, the week's hash.
        void Decide();
        // The career has its length or the company went bankrupt.
        bool IsFinished() const;
        // Why the run's save was not stored (nor ever will be: the run is
        // then finished); empty while nothing failed.
        const std::string& SaveError() const { return m_SaveError; }
        CareerSummary Summary() const;
        // The real time of the next frame: a vacation recovers a step per
        // frame, so while someone rests the driver runs at a player's frame
        // rate; otherwise at the director's longest frame.
        double FrameSeconds() const;
        static constexpr double kRestingFrameSeconds = 1.0 / 30.0;

        // Where the hashes of the company's record go (one line per game week).
        std::function<void(const std::string&)> weekHashOutput;
        // Called as the run's save is about to be written: the game as it is
        // saved, which a frame's answered screens may have moved since the
        // frame began.
        std::function<void()> beforeSave;

        // ---- the choices applied (public for the panels and the tests) ----
        // Sends every member whose vacation is overdue on it, as a player does
        // from the staff panel; true while anyone is still resting.
        bool SendOnVacation();
        // The strategy's creation choices on the project being created, as the creation panel sets them.
        void ApplyCreation(const CreationChoice& choice);
        // A service game that stopped paying is withdrawn from its sales card
        // (the card's button, then the question confirmed), once a week at
        // most and only while no screen is open over the game.
        void WithdrawServiceGame(int64_t week);
        // The driver is asking its own question: the dialog's answer is its.
        bool AsksQuestion() const { return m_AsksQuestion; }
        // The notification is closed (its effects, then its answer) and leaves the queue.
        void CloseNotification(const mrt::Ref<Game::Notification>& notification, mrt::Nullable<int32_t> choice);
        // A screen the game opened: answered at the start of the next frame,
        // as a person would, after the game has paused for it.
        void OnState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument);
        // A dialog or side entry the driver holds until it opens it; its
        // notification is off the game's queue, so the driver's record keeps
        // it (none for a dialog whose close the game follows up).
        enum class Held
        {
            None,
            SideEntry,
            Dialog,
            // The dialog of a "replies:N" stop: its notification waits at the
            // front of the game's queue and the run ends with the save.
            StopDialog
        };
        void OnDialog(std::function<void()> answer, Held held = Held::None, const mrt::Ref<Game::Notification>& notification = nullptr);
        void AnswerState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument);
        // "-drive-stop-at" named a screen and the game has opened it: it
        // stays open, unanswered, for the run's save.
        bool HoldsStopScreen() const { return m_HoldsStopScreen; }
        // The stop's save comes after the frame's decisions (a week's, a held
        // screen a decision opened) or, for a screen the game opened between
        // two frames, before them: the first frame after the load then
        // decides as the saving frame would have, the screen's answer first.
        bool StopFrameDecided() const { return !m_HoldsStopScreen || m_StopScreenOpenedByDecision; }
        // "-drive-stop-at replies:N" and the game shows a notification asking
        // for N replies: it stays unanswered and goes back to the front of the
        // queue (where it waited before it showed) for the run's save, so a
        // game continued from the save shows it again. True when held.
        bool HoldsNotificationForStop(const mrt::Ref<Game::Notification>& notification, bool dialog);

        int64_t Week() const;

        // The driver's own record of a save, kept beside the game's slot: the
        // random states of the engine, the game and the driver's draws, and
        // what the driver carries from frame to frame, so a run continued
        // from the slot decides as the saving run went on. Restore is
        // called once the saved game has loaded; false with the reason for
        // a record that does not read.
        // A save made once the frame's decisions were made (the stop moment's)
        // leaves the first frame after the load without decisions of its own.
        std::string StateRecord(bool frameDecided = false) const;
        // The stop's save names the company after its slot; the driver's
        // record keeps the name it had, so a driven load goes on under it.
        void NoteLabelBeforeStop(const mrt::Ref<mrt::String>& label)
        {
            m_LabelledByStop = true;
            m_LabelBeforeStop = label;
        }
        bool RestoreStateRecord(const std::string& text, std::string& error);

    private:
        DriverOptions m_Options;
        bool m_HoldsStopScreen = false;
        // Within Decide: a screen opening now was opened by a decision.
        bool m_Deciding = false;
        bool m_StopScreenOpenedByDecision = false;
        // The stop screen was opened from a side entry: its notification was
        // put at the front of the queue for the save.
        bool m_StopScreenFromSideEntry = false;
        // The loaded save was made after its frame's decisions.
        bool m_FrameDecided = false;
        bool m_LabelledByStop = false;
        mrt::Ref<mrt::String> m_LabelBeforeStop;
        DriverStrategy m_Strategy;
        mrt::Ref<Game::GameDirector> m_Director;
        mrt::Ref<Game::AppRoot> m_Root;
        mrt::Ref<DriverPanels> m_Panels;
        mrt::Ref<Game::IPanelHost> m_PreviousHost;
        mrt::Ref<Game::IPanelHost> m_PreviousScreens;
        mrt::Ref<mrt::Object> m_PreviousStateMachine;
        int64_t m_StartWeek = -1;
        int64_t m_LastHashedWeek = -1;
        bool m_Saved = false;
        std::string m_SaveError;
        // The run's save once its week has come and no screen is open; the
        // reason it was not made when screens stayed open too long after.
        void SaveWhenDue(int64_t week);
        static constexpr int32_t kSaveWaitWeeks = 8;
        bool m_Bankrupt = false;
        int32_t m_BankruptWeek = 0;
        int32_t m_GamesStarted = 0;
        void FinishBugFixingWhenPolished();
        // The week the company was first seen idle between two games (-1: busy).
        int64_t m_IdleSinceWeek = -1;
        // The year lines so far, and the figures the running year started from.
        std::vector<YearLine> m_Years;
        double m_YearStartCash = 0;
        double m_YearStartRevenue = 0;
        void RecordYear(int64_t week);
        // Between games: a staff search when the office has room and the
        // strategy can pay for it, and a research for an idle member.
        void SearchStaff();
        void Research();
        // A training for an idle member whose skills the cash can raise.
        void Train();
        // A specialty for a senior member (the best-fit player's); true when one was booked.
        bool SpecialiseStaff();
        // The contract the strategy takes when the cash is short; true when one was taken.
        bool TakeContract();
        // The year's counts so far, and where the year began.
        YearLine m_YearCounts;
        int32_t m_YearStartResearched = 0;
        int32_t m_YearStartTopics = 0;
        int32_t m_LastOfficeLevel = 0;
        int64_t m_LastSpendWeek = -1;
        int64_t m_LastWithdrawalWeek = -1;
        bool m_AsksQuestion = false;
        void AnswerHiring(const mrt::Ref<Game::NoticeArgs>& args);
        // The yearly show: a stand booked as the booking screen books it, and
        // its result applied as the result screen applies it on opening.
        void BookYearlyEvent(const mrt::Ref<Game::NoticeArgs>& args);
        void TakeYearlyEventResult(const mrt::Ref<Game::NoticeArgs>& args);
        // The career's end: the final score read to its end and continued
        // (the end event scheduled), as the final score screen does.
        void ShowFinalScore(const mrt::Ref<Game::NoticeArgs>& args);
        // The experience a finished game earns, applied as the release report
        // applies it when the game is released: the development areas, their
        // linked entries and the team.
        void ApplyReleaseAwards();
        int32_t m_CareerEndWeek = -1;
        double m_FinalScore = 0;
        // The final score was continued and the end dialog is still to come:
        // the game's end then is the career's, not a bankruptcy.
        bool m_EndDialogDue = false;
        // Closes a screen opened with a notice: off the queue, the game on.
        void CloseNoticeScreen(const mrt::Ref<Game::NoticeArgs>& args);
        // The screens open now, in the order they opened.
        struct OpenScreen
        {
            std::function<void()> answer;
            int32_t framesLeft = 0;
            Held held = Held::None;
            mrt::Ref<Game::Notification> notification;
            // The flow state a screen of the game is, when it is one.
            mrt::Ref<mrt::String> state;
        };
        nlohmann::json HeldScreens() const;
        void RestoreHeldScreens(const nlohmann::json& held, bool pausedByInterface);
        bool OpenDialogAgain(Game::GameUiController& ui, const mrt::Ref<Game::Notification>& n, int32_t framesLeft, std::vector<OpenScreen>& restored);
        // The screen the saving run stopped at, open again after the load.
        void ShowStopScreenAgain(const mrt::Ref<mrt::String>& state, bool fromSideEntry);
        // Longer than the game's delayed pauses (two frames).
        static constexpr int32_t kDialogFrames = 3;
        std::vector<OpenScreen> m_OpenScreens;
        // Answers the screens open now that are due; false when the run ended meanwhile.
        bool AnswerOpenScreens();
    };

    // The driver's record of the slot's save, beside the slot's file in the
    // player's data folder; written whole or not at all (false with the reason).
    std::string DriverRecordPath(const std::string& slot);
    bool WriteDriverRecord(const std::string& slot, const std::string& record, std::string& error);
    // The record's text as it stands; false when the slot has none.
    bool ReadDriverRecord(const std::string& slot, std::string& record);
    // The new guids go on from the generator state a driver's record holds;
    // false, and the guids as they were, for a text that holds none.
    bool ContinueGuidsOfRecord(const std::string& record);

    // Seeds the engine's random state and the game's random sources from the
    // seed (the root's too, once the player has made one).
    void SeedRandomSources(uint32_t seed, const mrt::Ref<Game::AppRoot>& root = nullptr);
    // The game's wall-clock reading follows the process clock (stepped in a
    // driven run) from this call on: a fixed date plus the whole milliseconds
    // since it. Call it once the clock is stepped.
    void ReadGameTimeFromProcessClock(bool on);
    // SHA-256 (hex) of the company's save record as the game writes it.
    std::string HashCompanyRecord(Game::IGameSession& session);
    // The same hash of the company record in a saved game's text, read
    // through the game's own converters ("" when the text holds none).
    std::string HashSavedCompanyRecord(Game::IGameSession& session, const mrt::Ref<mrt::String>& saved);
}
