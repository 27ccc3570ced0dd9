#pragma once

// What the driven player decides: the next game's genre, topic, platforms,
// size and audience, the replies to the game's questions, the interview's
// weights and the stage's team, whom to hire, what to research and train,
// which contract, stand and office to take, when to rest and when the
// polishing is done. Both drivers hold one: the direct driver applies its
// choices to the game's model, the tap driver by taps through the screens,
// so the two play the same career.
//
// Every choice is a function of the run seed, the game state and the game
// week (its draws counted within the week), so two runs resumed from one
// save decide alike.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "tools/HeadlessDriver/DriverOptions.h"

namespace Game
{
    class Candidate;
    class Character;
    class Contract;
    class Notification;
    class ResearchItem;
    class TrainingCatalog;
    class TrainingDefinition;
}

namespace driver
{
    constexpr int32_t kWeeksPerYear = 48;

    // Draws that depend only on the seed, the game week and how many draws
    // the driver made in that week.
    class DecisionRandom
    {
    public:
        explicit DecisionRandom(uint32_t seed) : m_Seed(seed) {}
        // In [0, 1).
        double Next(int64_t week);
        // In [0, count); 0 for a count below 2.
        int32_t Pick(int64_t week, int32_t count);
        // Where the draws stand: the week of the last draw and the draws made in it.
        int64_t DrawWeek() const { return m_Week; }
        uint64_t DrawsInWeek() const { return m_Counter; }
        void RestoreDraws(int64_t week, uint64_t counter)
        {
            m_Week = week;
            m_Counter = counter;
        }

    private:
        uint64_t m_Seed;
        int64_t m_Week = INT64_MIN;
        uint64_t m_Counter = 0;
    };

    // One game's choices on the creation prompt.
    struct CreationChoice
    {
        mrt::Ref<Game::GameGenreType> genre;
        mrt::Ref<Game::Topic> topic;
        std::vector<mrt::Ref<Game::Platform>> platforms;
        mrt::Ref<mrt::String> size;
        mrt::Ref<mrt::String> audience;
        double fit = 0;
        // Made with the creation panel's option: a service game.
        bool service = false;
    };

    // What the research screen is to start and who does it: an item, or
    // the topic research of a topic; no researcher when nothing is to start.
    struct ResearchChoice
    {
        mrt::Ref<Game::Character> researcher;
        mrt::Ref<Game::ResearchItem> item;
        mrt::Ref<mrt::String> topicId;
    };

    // The contract taken when the cash is short, and whether it is a
    // client's game (else work for one); no contract for none.
    struct ContractChoice
    {
        mrt::Ref<Game::Contract> contract;
        bool project = false;
    };

    // The replies a notification offers (its choices, else its buttons
    // when more than one); 0 for a notice without a question.
    int32_t ReplyCount(const Game::Notification& notification);
    // The topics the company can make games of.
    int32_t KnownTopicCount(const Game::GameDirector& director);
    // A member whose rest is overdue and who is not away.
    bool DueForRest(const Game::Character& member);

    class DriverStrategy
    {
    public:
        explicit DriverStrategy(const DriverOptions& options) : m_Kind(options.strategy), m_Seed(options.seed), m_Random(options.seed) {}

        // The game the choices are made for (none: no choices).
        void SetDirector(const mrt::Ref<Game::GameDirector>& director) { m_Director = director; }
        const mrt::Ref<Game::GameDirector>& Director() const { return m_Director; }
        Strategy Kind() const { return m_Kind; }
        int64_t Week() const;
        // The draws, kept in and restored from the driver's record of a save.
        DecisionRandom& Draws() { return m_Random; }
        const DecisionRandom& Draws() const { return m_Random; }

        // The name a new company is founded under.
        std::string CompanyName() const;
        CreationChoice ChooseCreation();
        // The reply to a question (an office offer weighed, any other by the seed).
        int32_t ChooseAnswer(const Game::Notification& notification);
        // The ratings of the interview's choices.
        mrt::Ref<Game::GameDirector::AreaList> AnswerInterview(const mrt::Ref<mrt::Object>& choices);
        // The team member for each of the stage's areas, as the stage panel
        // asks of a game larger than the smallest size (none in the garage).
        std::vector<mrt::Ref<mrt::String>> StageStaff(const mrt::Ref<Game::GameDirector::AreaList>& answers);

        // The staff search's budget (0 to 100) the strategy books between
        // games now; below 0 when it books none.
        double StaffSearchSlider() const;
        // The candidate the strategy hires: its place in the list, -1 for none.
        int32_t CandidateIndex(const mrt::List<mrt::Ref<Game::Candidate>>& candidates) const;
        // Research would start an item or a topic now (a member free, the cash and points there).
        bool WantsResearch() const;
        // What the research screen starts now (a topic drawn from the week's
        // random numbers); without topics, the item it would start in their place.
        ResearchChoice ResearchPick(bool topics = true);
        // The training booked now and for whom; null for none.
        mrt::Ref<Game::ResearchItem> TrainingPick(mrt::Ref<Game::Character>& trainee);
        // The trainings the staff research offers the member, in its order.
        mrt::Ref<mrt::List<mrt::Ref<Game::TrainingDefinition>>> OfferedTrainings(Game::TrainingCatalog& catalog, Game::Character* member);
        // The founder has waited twice a member's training interval for
        // one: the research screen is the first to take him when he is free,
        // so a player who notices books his training first.
        bool FounderOverdueForTraining() const;
        // The best-fit player makes specialists of its senior staff: a free
        // member the staff research offers a specialty to learns the area
        // that fits the company's largest games best and that no one covers
        // yet, when the cash allows. Null for none.
        mrt::Ref<Game::ResearchItem> SpecialtyPick(mrt::Ref<Game::Character>& member) const;
        // In the headquarters every player but the worst-fit one makes one
        // lead of each kind: the first free member the staff research offers
        // a lead's course to takes the kind no member holds or studies yet
        // (the one of his stronger skill first), when the cash allows. Null for none.
        mrt::Ref<Game::ResearchItem> UpgradePick(mrt::Ref<Game::Character>& member) const;
        // When the cash is short: a client's game the team can make well
        // enough, else the best-paid work offer.
        ContractChoice ContractPick() const;
        // The stand the strategy books at the yearly show: its place among
        // the listed offers, -1 for none.
        int32_t YearlyOfferIndex() const;
        // Whether the strategy takes the offer of an office of this level and price.
        bool TakesOfficeOffer(int32_t level, double price) const;

        // The first member due for his rest (null for none; the worst-fit
        // player never looks after the staff), and whether anyone is resting.
        mrt::Ref<Game::Character> RestPick() const;
        bool AnyoneResting() const;
        // Whether a member is to be sent on his overdue rest while a game is
        // made: his menu offers it from the second office on, and an overdue
        // member's efficiency drains to nothing over a long game.
        bool RestsDuringGame() const;
        // The polishing has gone on as long as the strategy gives it.
        bool PolishedEnough();
        // Since when the bug-fixing stage of now has been polished (for the
        // driver's record; none while no stage of now is watched), and its
        // restore once the saved game has loaded.
        std::optional<double> PolishingSinceMs() const;
        void RestorePolishing(double sinceMs);

        // The monthly rent and salaries.
        double MonthlyCosts() const;
        // The review the strategy expects of a game of the size (the mean of
        // the last two of that size, else of the last two games).
        double ExpectedScore(const mrt::Ref<mrt::String>& size) const;

        // What the creation panel charges for a game of the choice made with
        // its option (four times the game's price), the platforms' share
        // reckoned as their count gives it.
        double ServiceGameCost(const CreationChoice& choice) const;
        // The service game to take off the market now: one that has booked a
        // week, whose last booked week lost money and whose week now running
        // costs more than it earns.
        // Null for none; the worst-fit and reckless players never make one.
        mrt::Ref<Game::GameProject> ServiceGameToWithdraw() const;

    private:
        // The size of the next game, for its platforms (ChooseCreation).
        int32_t ChooseSize(const CreationChoice& choice) const;
        // Whether the chosen game is made a service game (ChooseCreation):
        // once the option is researched, for a large or huge game the
        // platforms take, of a size the team's last games of it reviewed
        // well (8 or more), an engine with the option's part (or none), while
        // no other service game sells and the cash carries three times its price.
        bool ChoosesServiceGame(const CreationChoice& choice) const;

        Strategy m_Kind;
        uint32_t m_Seed;
        DecisionRandom m_Random;
        mrt::Ref<Game::GameDirector> m_Director;
        // The bug-fixing stage being watched and the game time it began at.
        mrt::Ref<Game::ResearchItem> m_BugFixStage;
        double m_BugFixStartMs = 0;
    };
}
