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

    class CompanyProgress final : public mrt::Object
    {
        MRT_CLASS(CompanyProgress, mrt::Object)
    public:
        CompanyProgress();

        double bonusPool = 0;
        mrt::Nullable<int32_t> soundGate;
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
        // The leading platform's maker takes a royalty; its base counts 5 % more.
        bool PlatformRoyaltyEnabled = false;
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
        // Milestones of the company: only the large ones are announced.
        bool SkipSmallMilestones = false;
        // The larger work contracts on offer, and the contract providers' offer boards by key.
        bool ContractsSize2Unlocked = false;
        bool ContractsSize3Unlocked = false;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<class ContractBoardState>>> contractBoards;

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
