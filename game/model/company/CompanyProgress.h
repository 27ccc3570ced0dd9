#pragma once

// The company's record of one-time facts (flags, counters, remembered
// values), saved whole with the company; and the two fixed name lists.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/FlagTable.h"
#include "game/model/company/TrendState.h"

namespace Game
{
    class EngineClaim;
    class MediaContact;
    class PendingOffer;

    using TextDictionary = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>;
    using ValueDictionary = mrt::Dictionary<mrt::Ref<mrt::String>, double>;

    // The game time of the latest platform release.
    class PlatformReleaseMarker final : public mrt::Object
    {
        MRT_CLASS(PlatformReleaseMarker, mrt::Object)
    public:
        double TimeMs = 0;
        static void Bind(mrt::ClassBuilder<PlatformReleaseMarker>& c);
    };

    // A headline the status HUD shows: its text and the kind that picks its icon.
    class HeadlineEntry final : public mrt::Object
    {
        MRT_CLASS(HeadlineEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> text;
        int32_t kind = 0;
        static void Bind(mrt::ClassBuilder<HeadlineEntry>& c);
    };

    // The company's current headline (the HUD's strip hides without one).
    class HeadlineHolder final : public mrt::Object
    {
        MRT_CLASS(HeadlineHolder, mrt::Object)
    public:
        mrt::Ref<HeadlineEntry> entry;
        static void Bind(mrt::ClassBuilder<HeadlineHolder>& c);
    };

    // A member's offer of outside work: its value, and the game time (ms)
    // until which it can be taken.
    class WorkOffer final : public mrt::Object
    {
        MRT_CLASS(WorkOffer, mrt::Object)
    public:
        double offerValue = 0;
        double offerExpiry = 0;
        static void Bind(mrt::ClassBuilder<WorkOffer>& c);
    };

    class CompanyProgress final : public mrt::Object
    {
        MRT_CLASS(CompanyProgress, mrt::Object)
    public:
        CompanyProgress();

        // The research rules' names of the one-shot flags and the extra
        // text's flag: the fields keep the names they are saved under.
        bool get_S91Done() const { return F2Granted; }
        void set_S91Done(bool value) { F2Granted = value; }
        bool get_S93Done() const { return F4Granted; }
        void set_S93Done(bool value) { F4Granted = value; }
        bool get_S94Done() const { return F5Granted; }
        void set_S94Done(bool value) { F5Granted = value; }
        bool get_ExtraTextFlag() const { return UpgradeAPurchased; }

        double bonusPool = 0;
        // The point bubbles and popups sound only at the value 1: the
        // office camera's stop, so only while the main office is in view.
        mrt::Nullable<int32_t> get_soundGate() const { return CameraStop; }
        bool F3Granted = false;
        bool hintFlag = false;
        bool D33Open = false;
        bool D44Open = false;
        bool followUpNewsScheduled = false;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> announcedFeatureIds;
        bool F2Granted = false;
        bool F4Granted = false;
        bool F5Granted = false;
        bool F7Granted = false;
        mrt::Ref<ValueDictionary> gameEntries;
        mrt::Ref<TextFlagTable> milestoneFlags;
        mrt::Ref<TextDictionary> projectTags;
        bool UpgradeAPurchased = false;
        bool UpgradeBPurchased = false;
        mrt::Ref<ValueDictionary> keyedValues;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> formerStaffNames;
        bool companyFlag8 = false;
        bool companyFlag2 = false;
        bool companyFlag7 = false;
        bool companyFlag4 = false;
        bool companyFlag5 = false;
        bool companyFlag9 = false;
        bool onceMessageAShown = false;
        bool onceMessageBShown = false;
        int64_t clearableEntry = 0;
        bool companyFlag1 = false;
        bool LevelChainOpen = false;
        // The later events of the catalogue: staff decisions and reputation.
        mrt::Nullable<int32_t> StaffCostPaid;
        mrt::Ref<mrt::String> SelectedStaffId;
        bool TeamSpendingShown = false;
        double TeamSpendingPrice = 0;
        bool TeamSpendingPaid = false;
        bool TeamActivityDone = false;
        bool OfficeItemShown = false;
        bool OfficeItemBought = false;
        mrt::Nullable<double> OfficeItemRetryWeek;
        // Counts of the two kinds of answer; the second may fall below 0.
        int32_t TallyA = 0;
        int32_t TallyB = 0;
        bool SharesListed = false;
        mrt::Ref<mrt::String> DealGameName;
        mrt::Nullable<bool> AudienceLossChosen;
        mrt::Ref<mrt::String> StatementGameName;
        bool ConsequenceNoticeShown = false;
        double ConsequenceAmount = 0;
        bool ConsequenceNoticeRead = false;
        // Business offers.
        bool LookalikeShown = false;
        mrt::Ref<Game::PendingOffer> PendingOffer;
        mrt::Ref<mrt::String> OfferedTopicId;
        mrt::Nullable<int32_t> TopicOfferCount;
        double OfferedTopicPrice = 0;
        mrt::Nullable<int32_t> ServiceOfferCount;
        double ServiceOfferPrice = 0;
        bool FeeRequestDone = false;
        // The office item's later offers and the research sponsor.
        bool OfficeItemSecondShown = false;
        mrt::Nullable<double> OfficeItemFinalRetryWeek;
        bool OfficeItemFinalShown = false;
        bool SponsorOffered = false;
        bool SponsorAccepted = false;
        bool SponsorResultShown = false;
        bool SponsorGenreMatched = false;
        // Media contacts, engines and shares.
        mrt::Nullable<double> LastInterviewTime;
        mrt::Ref<Game::MediaContact> CurrentContact;
        int32_t OfferedEngineId = 0;
        mrt::Ref<Game::EngineClaim> CurrentEngineClaim;
        int32_t SharesSoldPercent = 0;
        double LastShareOfferTime = 0;
        int32_t LastBuybackYear = 0;
        double SharePriceA = 0;
        double SharePriceB = 0;
        // The interview hint on rated areas has been given.
        bool ChoiceHintGiven = false;
        // Debt warnings given, per office size, and the block on ending the game.
        bool DebtWarnedSmallOffice = false;
        bool DebtWarnedMidOffice = false;
        bool DebtWarnedLargeOffice = false;
        bool GameOverBlocked = false;
        // The weekly processing's one-shot flags, running charges and the lab costs it pays.
        bool EndOfPeriodAnnounced = false;
        bool MidYearAutoEntry = false;
        bool MidYearEntered = false;
        bool OfficeCostReduced = false;
        bool RecurringChargeEnabled = false;
        bool RecurringChargePaused = false;
        double RecurringChargeBase = 0;
        int32_t RevenueSharePercent = 0;
        mrt::Ref<Game::PlatformReleaseMarker> PlatformReleaseMarker;
        double AccruedLabCostA = 0;
        double AccruedLabCostB = 0;
        // The two labs of the largest office and their budgets, as shares of the maximum.
        bool LabAOpen = false;
        bool LabBOpen = false;
        // The office camera's current stop (lab A and lab B are stops 0 and 2).
        mrt::Nullable<int32_t> CameraStop;
        double LabABudgetShare = 0;
        double LabBBudgetShare = 0;
        // Each lab is introduced once, the first time the camera stops in it;
        // records written before these flags load with both unset.
        bool LeftRoomAnnounced = false;
        bool RightRoomAnnounced = false;
        // The leading platform's maker takes a royalty; its base counts 5 % more.
        bool PlatformRoyaltyEnabled = false;
        // Job candidates take names of the second set at one half instead of one quarter.
        bool EvenNameSets = false;
        // A result the company waits to announce: its amount and its value.
        bool PendingResultHeld = false;
        int64_t PendingResultAmount = 0;
        double PendingResultValue = 0;
        // What opens the staff actions of groups 2 and 3 and the two upgrade actions.
        bool StaffLabActionsOpen = false;
        bool StaffResearchActionsOpen = false;
        bool StaffUpgradesOpen = false;
        // The market trend; made on first use.
        mrt::Ref<TrendState> trendState;
        bool ReleaseNoticesOff = false;
        // Each personal notice comes once per company.
        bool PersonalNoticeAShown = false;
        bool PersonalNoticeBShown = false;
        bool ContractWorkEndNoticeShown = false;
        bool NamedGameFlagA = false;
        bool NamedGameFlagB = false;
        // Who worked on which development area in the last closed game.
        mrt::Ref<TextDictionary> LastAreaAssignments;
        // One entry per own platform launched, made on first use.
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, bool>> LaunchFlags;
        // The custom research page's tiers: completed by tier key (a tier
        // without an entry is open); none before the first order.
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, bool>> ResearchOrderTiers;
        // The current headline's holder; none in records before format 9.
        mrt::Ref<HeadlineHolder> Headline;
        // "research_order_tier_<t>_completed".
        static mrt::Ref<mrt::String> ResearchOrderTierKey(int32_t tier);
        // The tier's flag set, the dictionary made on first use.
        void SetResearchOrderTier(int32_t tier, bool completed);
        // Milestones of the company: only the large ones are announced.
        bool SkipSmallMilestones = false;
        // The larger work contracts on offer, and the contract providers' offer boards by key.
        bool ContractsSize2Unlocked = false;
        bool ContractsSize3Unlocked = false;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<class ContractBoardState>>> contractBoards;

        // ---- the events' state (game/events) ----
        // How often each event fired, by event id; an id that never fired has no entry.
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, int32_t>> EventFireCounts;
        // Game ms of the next random event; 0: not yet set.
        double NextRandomEventTime = 0;
        mrt::Ref<mrt::String> LastRandomEventId;
        // Events 1 to 5.
        bool ReleasedGameBonusOfferDone = false;
        bool DevelopmentBonusOfferDone = false;
        bool ProjectVariantOfferDone = false;
        mrt::Nullable<int32_t> RefusalCounter;
        double PendingEventBonus = 0;
        // Office moves.
        mrt::Nullable<double> LastOfficeOfferTime;
        bool OfficeOfferInfoShown = false;
        // Rescue offers (the running loan's amount is clearableEntry, its
        // answered flag companyFlag1: the repayment notice clears both).
        double LoanRepayment = 0;
        mrt::Nullable<double> LoanDueTime;
        mrt::Nullable<int32_t> LoanCount;
        double AdvanceAmount = 0;
        // Facilities.
        bool FacilityOneUnlocked = false;
        bool FacilityOneBought = false;
        bool FacilityTwoBought = false;
        mrt::Nullable<double> FacilityOneTime;
        mrt::Nullable<double> FacilityTwoTime;
        int64_t FacilityOneCounter = 0;
        int64_t FacilityTwoCounter = 0;
        double FacilityOneAmount = 0;
        double FacilityTwoAmount = 0;
        mrt::Ref<mrt::String> SelectedStaffName;
        // The staff member the dismissal question asks about.
        mrt::Ref<mrt::String> DismissalCandidateId;
        // ---- the command menu ----
        // 1: the company's own work (the main commands); any other mode, or
        // none, offers the job commands of that mode.
        mrt::Nullable<int32_t> workMode = 1;
        mrt::Ref<WorkOffer> offer;
        bool extraCommandOn = false;
        bool extraCommandShown = false;
        bool extensionAOpen = false;
        bool extensionBOpen = false;
        // Each extension's two counters, cleared when it opens.
        int32_t extensionACountA = 0;
        int32_t extensionACountB = 0;
        int32_t extensionBCountA = 0;
        int32_t extensionBCountB = 0;
        // ---- the new company panel ----
        // The company's name is the player's own, not the default.
        bool customName = false;
        bool tutorialOn = true;

        static void Bind(mrt::ClassBuilder<CompanyProgress>& c);
    };

    // One offer board: its seed lasts until the expiry time; the providers keep
    // the offers taken from it and their cached candidate lists with it.
    class ContractBoardState final : public mrt::Object
    {
        MRT_CLASS(ContractBoardState, mrt::Object)
    public:
        using Texts = mrt::List<mrt::Ref<mrt::String>>;
        mrt::Ref<mrt::String> Key;
        mrt::Nullable<int32_t> Seed;
        double ExpiresAtMs = 0;
        mrt::Ref<mrt::List<int32_t>> TakenOffers = mrt::New<mrt::List<int32_t>>();
        bool IsNew = false;
        mrt::Ref<Texts> CandidateTopicIds;
        mrt::Ref<Texts> OwnTopicIds;
        mrt::Ref<Texts> CandidatePlatformIds;
        // (genre id, topic id) pairs already offered; an empty text for none.
        mrt::Ref<Texts> UsedGenreIds;
        mrt::Ref<Texts> UsedTopicIds;
        static void Bind(mrt::ClassBuilder<ContractBoardState>& c);
    };

    // Fixed name lists; the content proper arrives with the game's texts.
    class CompanyNameLists final : public mrt::Object
    {
        MRT_CLASS(CompanyNameLists, mrt::Object)
    public:
        static const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& RandomNames();
        static const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& SpecialCompanyNames();
        // Exact, ordinal.
        static bool IsSpecialName(const mrt::Ref<mrt::String>& name);
    };

    void RegisterCompanyProgressClasses(mrt::Assembly& assembly);
}
