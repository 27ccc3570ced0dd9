#pragma once

// One game of the company: in development as the company's current
// project, later among its released games. Its save record keeps data
// references as ids and resolves them again on load.

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/FlagTable.h"
#include "game/model/company/CompanyCodes.h"

namespace Game
{
    class Company;
    class LocalText;
    class ConfigurationItem;
    class GameDataRegistry;
    class GameGenreType;
    class GameGenres;
    class GenreQuiz;
    class InterviewRecord;
    class GameReview;
    class IConfigurationSource;
    class IFitNotifier;
    class IGameSession;
    class IMilestoneNotifier;
    class IPlatformCatalog;
    class ISalesRules;
    class Platform;
    class ResearchBundle;
    class ResearchItem;
    class ResearchItemImportable;
    class ResearchValueConverter;
    class SavedResearchValue;
    class Topic;

    class MilestoneRecord final : public mrt::Object
    {
        MRT_CLASS(MilestoneRecord, mrt::Object)
    public:
        bool flag = false;
        static void Bind(mrt::ClassBuilder<MilestoneRecord>& c) { c.Field("flag", &MilestoneRecord::flag); }
    };

    // What a contract fixed of the project; the creation panels keep these choices.
    class ContractLocks final : public mrt::Object
    {
        MRT_CLASS(ContractLocks, mrt::Object)
    public:
        bool TopicLocked = false;
        bool GenreLocked = false;
        bool SecondGenreLocked = false;
        bool PlatformLocked = false;
        bool TextALocked = false;
        bool TextBLocked = false;
        static void Bind(mrt::ClassBuilder<ContractLocks>& c);
    };

    class GameCreationRecord;

    // Contribution and milestone state of a game, saved whole; the sales and
    // development rules keep their further fields here.
    class GameProjectDetails final : public mrt::Object
    {
        MRT_CLASS(GameProjectDetails, mrt::Object)
    public:
        GameProjectDetails();
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, double>> contributions;
        int32_t milestoneCount = 0;
        double contributionTotal = 0;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> tags;
        bool onSale = false;
        mrt::Ref<MilestoneRecord> milestoneRecord;
        bool fitNoticeShown = false;
        bool milestoneFlagA = false;
        bool milestoneFlagB = false;
        bool followUpFlag = false;
        mrt::Nullable<double> unitPrice;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> notes;
        mrt::Ref<TextFlagTable> milestoneFlags;
        bool specialMarkerA = false;
        bool specialMarkerB = false;
        // contributionTotal counts development time once this is set.
        bool timeTotalStarted = false;
        // The current item completes below full progress while set.
        bool forceComplete = false;
        bool lastItemQueued = false;
        bool fullyDeveloped = false;
        // The bug-fixing stage: the player's choice to end it, and the game
        // time (ms) from which polishing runs out (0: not started).
        bool BugFixingDone = false;
        double BugFixStartTime = 0;
        // Development area id to the id of the staff member assigned to it.
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> AreaAssignments =
            mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>();
        // Whole credits index the feature bonus table; a fraction blends to the next entry.
        double QualityCredits = 0;
        // The project's base of the third points rate.
        double RateCBase = 0;
        // The player has been shown the game's reviews.
        bool ReviewSeen = false;
        // Set while the game is created; read by the review and the release.
        bool IsExtension = false;
        bool IsServiceGame = false;
        bool MinorPenalty = false;
        bool MinorBonus = false;
        bool NameEdited = false;
        mrt::Nullable<double> EventAmount;
        // Written by the review.
        bool TopHit = false;
        bool RepeatsLastCombination = false;
        bool SpecialistsMatched = false;
        bool PredecessorTooRecent = false;
        bool BenchmarkReset = false;
        double TrendFactor = 0;
        double StaffScore = 0;
        double ScoreBeforeRaise = 0;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> TopGameStaffIds;
        // Sales state that the project's own fields lack.
        bool Withdrawn = false;
        bool ProfitableThisWeek = false;
        mrt::Nullable<double> ProjectTermValue;
        mrt::Nullable<double> ChartBaseWeek;
        mrt::Nullable<double> ExtensionPotential;
        bool IsFirstSalesWeek = false;
        mrt::Ref<mrt::List<double>> RunningCostHistory;
        int64_t AudienceAtRelease = 0;
        bool FlopRelease = false;
        bool HadReleaseLoss = false;
        double ResultPercent = 0;
        int32_t ResultCode = 0;
        bool TopHitEventShown = false;
        bool SponsorHighStakes = false;
        mrt::Ref<mrt::String> SponsorName;
        // What a media contact left on the project: an accepted interview, a genre question.
        mrt::Ref<Game::InterviewRecord> Interview;
        mrt::Ref<Game::GenreQuiz> GenreQuiz;
        // Set when the project was made for a contract.
        mrt::Ref<Game::ContractLocks> ContractLocks;
        int32_t ProjectTermInt = 0;
        // The rescue deals: an advance was offered against this game; the
        // investor offer (EventAmount) was refused and so never paid.
        bool AdvanceTaken = false;
        bool InvestorRefused = false;
        // A development decision the player may open from the main screen:
        // on offer, taken (the button goes), opened through the button.
        bool decisionAvailable = false;
        bool decisionTaken = false;
        bool decisionOpened = false;
        // What the creation panel set on the game: the project's own record,
        // put here when the project is saved; none in records written
        // before it was kept.
        mrt::Ref<GameCreationRecord> creation;
        static void Bind(mrt::ClassBuilder<GameProjectDetails>& c);
    };

    class GameProjectSaveRecord final : public mrt::Object
    {
        MRT_CLASS(GameProjectSaveRecord, mrt::Object)
    public:
        double salesScore = 0;
        int32_t bugs = 0;
        mrt::Nullable<double> extraFigure;
        double totalCost = 0;
        double unitsSold = 0;
        int64_t previousFigure = 0;
        int32_t designPoints = 0;
        int32_t bundleKey = 0;
        double figureB = 0;
        double figureA = 0;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItemImportable>>> features;
        mrt::Ref<mrt::List<mrt::Ref<SavedResearchValue>>> valuedResearch;
        mrt::Ref<GameProjectDetails> details;
        int32_t bugsInFlight = 0;
        mrt::Ref<mrt::String> categoryText;
        mrt::Ref<mrt::String> genreId;
        double bonus = 0;
        mrt::Ref<mrt::String> id;
        double figureC = 0;
        mrt::Nullable<int64_t> extraRef;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> extraIds;
        mrt::Nullable<double> weekCost;
        int64_t currentFigure = 0;
        mrt::Nullable<double> weekExtra;
        mrt::Nullable<double> weekRevenue;
        double reviewValue = 0;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> platformIds;
        int32_t releaseWeek = 0;
        double multiplier = 0;
        mrt::Nullable<double> totalRevenue;
        bool flagD = false;
        mrt::Ref<mrt::List<mrt::Ref<GameReview>>> reviews;
        mrt::Ref<mrt::List<double>> salesHistory;
        double score = 0;
        mrt::Ref<mrt::String> secondGenreId;
        mrt::Ref<mrt::String> predecessorId;
        bool salesEnded = false;
        int32_t state = 0;
        mrt::Ref<mrt::String> audienceText;
        int32_t techPoints = 0;
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::String> topicId;
        double figureD = 0;
        double unitsLimit = 0;
        double salesScoreUnit = 0;
        bool flagC = false;
        int32_t counterE = 0;
        static void Bind(mrt::ClassBuilder<GameProjectSaveRecord>& c);
    };

    // The choices the creation panel locks while a preset or an expansion
    // fixes them.
    class CreationLocks final : public mrt::Object
    {
        MRT_CLASS(CreationLocks, mrt::Object)
    public:
        bool topic = false;
        bool firstGenre = false;
        bool secondGenre = false;
        bool firstPlatform = false;
        bool audience = false;
        bool size = false;
        bool option = false;
        static void Bind(mrt::ClassBuilder<CreationLocks>& c);
    };

    // What the creation panel sets on the game it creates; saved with the
    // game, since the release report and the reviews read it.
    class GameCreationRecord final : public mrt::Object
    {
        MRT_CLASS(GameCreationRecord, mrt::Object)
    public:
        bool optionOn = false;
        // None until a preset or an expansion locks something.
        mrt::Ref<CreationLocks> locks;
        double featureValueSum = 0;
        bool nameChanged = false;
        bool newestEngine = false;
        bool newCombination = false;
        bool newTopic = false;
        bool sameEngineAsPredecessor = false;
        bool newerEngineThanPredecessor = false;
        bool presetFlag = false;
        static void Bind(mrt::ClassBuilder<GameCreationRecord>& c);
    };

    class GameProject final : public mrt::Object
    {
        MRT_CLASS(GameProject, mrt::Object)
    public:
        static constexpr const char16_t* kDefaultCategory = u"casual";
        static constexpr const char16_t* kDefaultAudience = u"everyone";
        static constexpr const char16_t* kFixedCategory = u"hardcore";
        static constexpr const char16_t* kGenreSeparator = u"-";

        // Any size above the smallest (a game without a size text counts as the smallest).
        bool HasLargerSize() const { return categoryText && categoryText->View() != std::u16string_view(kDefaultCategory); }

        // Made for a company with the container after it (the placeholder
        // factory's product is injected before it is returned).
        class Factory final : public injection::Factory<GameProject, mrt::Ref<Company>>
        {
            MRT_CLASS(Factory, injection::FactoryBase)
        };

        explicit GameProject(const mrt::Ref<Company>& company = nullptr);

        // Injected.
        mrt::Ref<IConfigurationSource> configuration;
        mrt::Ref<IMilestoneNotifier> milestones;
        mrt::Ref<IGameSession> director;
        mrt::Ref<IPlatformCatalog> platformCatalog;
        mrt::Ref<IFitNotifier> fitNotifier;
        mrt::Ref<GameGenres> genres;
        mrt::Ref<GameDataRegistry> topics;
        mrt::Ref<ISalesRules> salesRules;
        mrt::Ref<ResearchValueConverter> researchValueConverter;

        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> name;
        mrt::Ref<GameGenreType> genre;
        mrt::Ref<GameGenreType> secondGenre;
        mrt::Ref<Topic> topic;
        mrt::Ref<mrt::List<mrt::Ref<Platform>>> platforms;
        mrt::Ref<ResearchBundle> bundle;
        int32_t state = 0;
        mrt::Ref<mrt::String> categoryText;
        mrt::Ref<mrt::String> audienceText;
        mrt::Ref<mrt::List<mrt::Ref<ConfigurationItem>>> extras;
        mrt::Ref<mrt::List<double>> salesHistory;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> features;
        double score = 0;
        mrt::Ref<mrt::List<mrt::Ref<GameReview>>> reviews;
        double totalCost = 0;
        double bonus = 0;
        int32_t techPoints = 0;
        int32_t bugs = 0;
        int32_t bugsInFlight = 0;
        int32_t designPoints = 0;
        double unitsSold = 0;
        double unitsLimit = 0;
        int64_t unsavedValue = 0;
        int32_t releaseWeek = 0;
        double figureA = 0;
        double figureB = 0;
        double figureC = 0;
        int64_t previousFigure = 0;
        double figureD = 0;
        mrt::Nullable<double> reviewValue;
        int64_t currentFigure = 0;
        mrt::Nullable<double> weekExtra;
        double multiplier = 1.0;
        double totalRevenue = 0;
        mrt::Ref<GameProjectDetails> details;
        bool salesEnded = false;
        mrt::Ref<mrt::String> predecessorId;
        double salesScore = 0;
        mrt::Nullable<double> weekRevenue;
        mrt::Nullable<double> extraFigure;
        bool flagC = false;
        int32_t counterE = 0;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> valuedResearch;
        mrt::Nullable<int64_t> extraRef;
        mrt::Nullable<double> weekCost;
        bool flagD = false;
        double salesScoreUnit = 0;
        // 2.0 for a new genre and topic combination (set when the game is created).
        double noveltyFactor = 1.0;
        mrt::Ref<GameCreationRecord> creation = mrt::New<GameCreationRecord>();

        const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& get_ValuedResearch() const { return valuedResearch; }
        void set_ValuedResearch(mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> v) { valuedResearch = std::move(v); }
        bool HasWeekRevenue() const { return weekRevenue.HasValue() && weekRevenue.Value() > 0; }
        // A released game's sales as every screen and summary shows them: the
        // booked weeks and the week already computed, which its sales card
        // counts at once and the next weekly step books.
        struct SalesFigures
        {
            double units = 0;
            double revenue = 0;
            double cost = 0;
            double fans = 0;
        };
        SalesFigures GetSalesFigures() const;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> GetExtraIds() const;
        mrt::Ref<mrt::List<mrt::Ref<ConfigurationItem>>> SetExtrasFromIds(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& ids);
        mrt::Nullable<double> CheckSalesMilestones();
        mrt::Ref<mrt::String> GetGenreText() const;
        // The same with what it is made of, for texts that follow the language.
        LocalText GetGenreLocalText() const;
        double GetContributionShare(const mrt::Ref<class Character>& member) const;
        // What the game is new in against the company's earlier games (the
        // creation record's engine, topic and combination flags and the
        // novelty factor), set once when the game is started; the creation
        // panel and the headless driver both call it.
        void MarkNovelty(const Company& company);
        bool IsNotFixedCategory() const;
        bool CanBeFollowedUp() const;
        mrt::Ref<GameProjectSaveRecord> ToSaveData() const;
        // A released game a member can do follow-up work on: released less
        // than two years before the company's current year, its release
        // week passed, not yet followed up, and nobody working on it.
        bool CanGetFollowUpWork(const Company& company) const;
        void FromSaveData(const mrt::Ref<GameProjectSaveRecord>& record, const mrt::Ref<Company>& company);
        static mrt::Ref<GameProject> Load(const mrt::Ref<GameProjectSaveRecord>& record, const mrt::Ref<Company>& company,
                                          const mrt::Ref<injection::Container>& container);

        static void Bind(mrt::ClassBuilder<GameProject>& c);
    };

    void RegisterGameProjectClasses(mrt::Assembly& assembly);
}
