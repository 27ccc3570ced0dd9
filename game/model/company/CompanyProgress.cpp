/*
 * Builds and describes the progress record that a Company holds, together with the small records
 * and name lists that go with it. Nearly all of it is description: the Bind functions pair each
 * listed field with a text name, and the registration function at the end enters the classes in an
 * assembly and the dictionary types in the JSON serializer. A new field therefore takes a line in
 * its Bind, and a new record class takes both a Bind and a registration. The little logic there is
 * covers the research order tiers, whose table is made on first use, and two name lists that are
 * built once and then shared by all callers.
 */
#include "game/model/company/CompanyProgress.h"

#include <string>
#include "game/model/company/LabWorkerData.h"

#include "game/model/company/EventRecords.h"

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/JsonSerializer/JsonDictionaries.h"
#include "game/model/names/NameLists.h"

namespace Game
{
    // The containers made here start empty rather than null, so code that works on a fresh record
    // can add to them without a check. ResearchOrderTiers is not among them: SetResearchOrderTier
    // makes it when it is first needed. Members are initialised in the order the class declares
    // them, not the order written here, which does no harm because no initialiser reads another
    // member.
    CompanyProgress::CompanyProgress()
        : gameEntries(mrt::New<ValueDictionary>()), milestoneFlags(mrt::New<TextFlagTable>()), projectTags(mrt::New<TextDictionary>()),
          keyedValues(mrt::New<ValueDictionary>()), formerStaffNames(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          contractBoards(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<ContractBoardState>>>()),
          EventFireCounts(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, int32_t>>())
    {
    }

    // Builds the text key of one tier in ResearchOrderTiers: tier 2 gives
    // "research_order_tier_2_completed". The number is written as it is, without padding or a
    // range check, so 0 or -1 also gives a key. Code that looks a tier up should get its key here,
    // since a spelling that differs in one character finds nothing. Changing the format would
    // leave entries stored under the old keys unreachable.
    mrt::Ref<mrt::String> CompanyProgress::ResearchOrderTierKey(int32_t tier)
    {
        return mrt::String::FromUtf8("research_order_tier_" + std::to_string(tier) + "_completed");
    }

    // Stores the flag under the tier's key. Passing false stores an entry that says false and does
    // not remove the key, so a tier can be absent, false or true, and a reader has to handle the
    // absent case as well.
    void CompanyProgress::SetResearchOrderTier(int32_t tier, bool completed)
    {
        // The table is made on the first call only. Without the null check, the first call on a
        // new record would use a null reference, and making a new table on each call would lose
        // the tiers stored before.
        if (!ResearchOrderTiers)
            ResearchOrderTiers = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, bool>>();
        ResearchOrderTiers->Set(ResearchOrderTierKey(tier), completed);
    }

    // Each line ties a text name to a member, and the two are spelled alike throughout. The
    // compiler checks the member pointer but not the text, so renaming a member leaves the old
    // text standing, and a typing error in the text still compiles. Data written under a field's
    // text name depends on that text staying the same.
    void CompanyProgress::Bind(mrt::ClassBuilder<CompanyProgress>& c)
    {
        c.Field("bonusPool", &CompanyProgress::bonusPool);
        c.Field("F3Granted", &CompanyProgress::F3Granted);
        c.Field("hintFlag", &CompanyProgress::hintFlag);
        c.Field("D33Open", &CompanyProgress::D33Open);
        c.Field("D44Open", &CompanyProgress::D44Open);
        c.Field("followUpNewsScheduled", &CompanyProgress::followUpNewsScheduled);
        c.Field("announcedFeatureIds", &CompanyProgress::announcedFeatureIds);
        c.Field("F2Granted", &CompanyProgress::F2Granted);
        c.Field("F4Granted", &CompanyProgress::F4Granted);
        c.Field("F5Granted", &CompanyProgress::F5Granted);
        c.Field("F7Granted", &CompanyProgress::F7Granted);
        c.Field("gameEntries", &CompanyProgress::gameEntries);
        c.Field("milestoneFlags", &CompanyProgress::milestoneFlags);
        c.Field("projectTags", &CompanyProgress::projectTags);
        c.Field("UpgradeAPurchased", &CompanyProgress::UpgradeAPurchased);
        c.Field("UpgradeBPurchased", &CompanyProgress::UpgradeBPurchased);
        // This field and gameEntries are both made as ValueDictionary, so the compiler would
        // accept their two member pointers exchanged. The same risk exists wherever neighbouring
        // fields share a type, so compare text and pointer when copying a line.
        c.Field("keyedValues", &CompanyProgress::keyedValues);
        c.Field("formerStaffNames", &CompanyProgress::formerStaffNames);
        // The numbers of these flags neither run in order nor without gaps: 8, 2, 7, 4, 5 and 9
        // stand here and 1 follows further down. Each flag is reached by its full name, so nothing
        // may count through them.
        c.Field("companyFlag8", &CompanyProgress::companyFlag8);
        c.Field("companyFlag2", &CompanyProgress::companyFlag2);
        c.Field("companyFlag7", &CompanyProgress::companyFlag7);
        c.Field("companyFlag4", &CompanyProgress::companyFlag4);
        c.Field("companyFlag5", &CompanyProgress::companyFlag5);
        c.Field("companyFlag9", &CompanyProgress::companyFlag9);
        c.Field("onceMessageAShown", &CompanyProgress::onceMessageAShown);
        c.Field("onceMessageBShown", &CompanyProgress::onceMessageBShown);
        c.Field("clearableEntry", &CompanyProgress::clearableEntry);
        c.Field("companyFlag1", &CompanyProgress::companyFlag1);
        c.Field("LevelChainOpen", &CompanyProgress::LevelChainOpen);
        c.Field("StaffCostPaid", &CompanyProgress::StaffCostPaid);
        c.Field("SelectedStaffId", &CompanyProgress::SelectedStaffId);
        c.Field("TeamSpendingShown", &CompanyProgress::TeamSpendingShown);
        c.Field("TeamSpendingPrice", &CompanyProgress::TeamSpendingPrice);
        c.Field("TeamSpendingPaid", &CompanyProgress::TeamSpendingPaid);
        c.Field("TeamActivityDone", &CompanyProgress::TeamActivityDone);
        c.Field("OfficeItemShown", &CompanyProgress::OfficeItemShown);
        c.Field("OfficeItemBought", &CompanyProgress::OfficeItemBought);
        c.Field("OfficeItemRetryWeek", &CompanyProgress::OfficeItemRetryWeek);
        c.Field("TallyA", &CompanyProgress::TallyA);
        c.Field("TallyB", &CompanyProgress::TallyB);
        c.Field("SharesListed", &CompanyProgress::SharesListed);
        c.Field("DealGameName", &CompanyProgress::DealGameName);
        c.Field("AudienceLossChosen", &CompanyProgress::AudienceLossChosen);
        c.Field("StatementGameName", &CompanyProgress::StatementGameName);
        c.Field("ConsequenceNoticeShown", &CompanyProgress::ConsequenceNoticeShown);
        c.Field("ConsequenceAmount", &CompanyProgress::ConsequenceAmount);
        c.Field("ConsequenceNoticeRead", &CompanyProgress::ConsequenceNoticeRead);
        c.Field("LookalikeShown", &CompanyProgress::LookalikeShown);
        c.Field("PendingOffer", &CompanyProgress::PendingOffer);
        c.Field("OfferedTopicId", &CompanyProgress::OfferedTopicId);
        c.Field("TopicOfferCount", &CompanyProgress::TopicOfferCount);
        c.Field("OfferedTopicPrice", &CompanyProgress::OfferedTopicPrice);
        c.Field("ServiceOfferCount", &CompanyProgress::ServiceOfferCount);
        c.Field("ServiceOfferPrice", &CompanyProgress::ServiceOfferPrice);
        c.Field("FeeRequestDone", &CompanyProgress::FeeRequestDone);
        c.Field("OfficeItemSecondShown", &CompanyProgress::OfficeItemSecondShown);
        c.Field("OfficeItemFinalRetryWeek", &CompanyProgress::OfficeItemFinalRetryWeek);
        c.Field("OfficeItemFinalShown", &CompanyProgress::OfficeItemFinalShown);
        c.Field("SponsorOffered", &CompanyProgress::SponsorOffered);
        c.Field("SponsorAccepted", &CompanyProgress::SponsorAccepted);
        c.Field("SponsorResultShown", &CompanyProgress::SponsorResultShown);
        c.Field("SponsorGenreMatched", &CompanyProgress::SponsorGenreMatched);
        c.Field("LastInterviewTime", &CompanyProgress::LastInterviewTime);
        c.Field("CurrentContact", &CompanyProgress::CurrentContact);
        c.Field("OfferedEngineId", &CompanyProgress::OfferedEngineId);
        c.Field("CurrentEngineClaim", &CompanyProgress::CurrentEngineClaim);
        c.Field("SharesSoldPercent", &CompanyProgress::SharesSoldPercent);
        c.Field("LastShareOfferTime", &CompanyProgress::LastShareOfferTime);
        c.Field("LastBuybackYear", &CompanyProgress::LastBuybackYear);
        c.Field("SharePriceA", &CompanyProgress::SharePriceA);
        c.Field("SharePriceB", &CompanyProgress::SharePriceB);
        c.Field("ChoiceHintGiven", &CompanyProgress::ChoiceHintGiven);
        c.Field("DebtWarnedSmallOffice", &CompanyProgress::DebtWarnedSmallOffice);
        c.Field("DebtWarnedMidOffice", &CompanyProgress::DebtWarnedMidOffice);
        c.Field("DebtWarnedLargeOffice", &CompanyProgress::DebtWarnedLargeOffice);
        c.Field("GameOverBlocked", &CompanyProgress::GameOverBlocked);
        c.Field("ContractsSize2Unlocked", &CompanyProgress::ContractsSize2Unlocked);
        c.Field("ContractsSize3Unlocked", &CompanyProgress::ContractsSize3Unlocked);
        // The values of this dictionary are records of their own class. Besides this line it
        // relies on ContractBoardState::Bind for their fields, and on the class and dictionary
        // registrations at the end.
        c.Field("contractBoards", &CompanyProgress::contractBoards);
        c.Field("EndOfPeriodAnnounced", &CompanyProgress::EndOfPeriodAnnounced);
        c.Field("MidYearAutoEntry", &CompanyProgress::MidYearAutoEntry);
        c.Field("MidYearEntered", &CompanyProgress::MidYearEntered);
        c.Field("OfficeCostReduced", &CompanyProgress::OfficeCostReduced);
        c.Field("RecurringChargeEnabled", &CompanyProgress::RecurringChargeEnabled);
        c.Field("RecurringChargePaused", &CompanyProgress::RecurringChargePaused);
        c.Field("RecurringChargeBase", &CompanyProgress::RecurringChargeBase);
        c.Field("RevenueSharePercent", &CompanyProgress::RevenueSharePercent);
        // Here the name means the member, which shares it with a class in the same namespace.
        // Inside CompanyProgress the member hides the class, so code there that needs the type has
        // to write it qualified, as Game::PlatformReleaseMarker.
        c.Field("PlatformReleaseMarker", &CompanyProgress::PlatformReleaseMarker);
        c.Field("AccruedLabCostA", &CompanyProgress::AccruedLabCostA);
        c.Field("AccruedLabCostB", &CompanyProgress::AccruedLabCostB);
        c.Field("LabAOpen", &CompanyProgress::LabAOpen);
        c.Field("LabBOpen", &CompanyProgress::LabBOpen);
        c.Field("LabABudgetShare", &CompanyProgress::LabABudgetShare);
        c.Field("LabBBudgetShare", &CompanyProgress::LabBBudgetShare);
        c.Field("CameraStop", &CompanyProgress::CameraStop);
        c.Field("LeftRoomAnnounced", &CompanyProgress::LeftRoomAnnounced);
        c.Field("RightRoomAnnounced", &CompanyProgress::RightRoomAnnounced);
        c.Field("LaunchFlags", &CompanyProgress::LaunchFlags);
        // Can still be null here, on a record for which no tier was ever set. Readers must check
        // for that before looking up a key.
        c.Field("ResearchOrderTiers", &CompanyProgress::ResearchOrderTiers);
        c.Field("Headline", &CompanyProgress::Headline);
        c.Field("PlatformRoyaltyEnabled", &CompanyProgress::PlatformRoyaltyEnabled);
        c.Field("EvenNameSets", &CompanyProgress::EvenNameSets);
        c.Field("PendingResultHeld", &CompanyProgress::PendingResultHeld);
        c.Field("PendingResultAmount", &CompanyProgress::PendingResultAmount);
        c.Field("PendingResultValue", &CompanyProgress::PendingResultValue);
        c.Field("StaffLabActionsOpen", &CompanyProgress::StaffLabActionsOpen);
        c.Field("StaffResearchActionsOpen", &CompanyProgress::StaffResearchActionsOpen);
        c.Field("StaffUpgradesOpen", &CompanyProgress::StaffUpgradesOpen);
        c.Field("trendState", &CompanyProgress::trendState);
        c.Field("ReleaseNoticesOff", &CompanyProgress::ReleaseNoticesOff);
        c.Field("PersonalNoticeAShown", &CompanyProgress::PersonalNoticeAShown);
        c.Field("PersonalNoticeBShown", &CompanyProgress::PersonalNoticeBShown);
        c.Field("ContractWorkEndNoticeShown", &CompanyProgress::ContractWorkEndNoticeShown);
        c.Field("NamedGameFlagA", &CompanyProgress::NamedGameFlagA);
        c.Field("NamedGameFlagB", &CompanyProgress::NamedGameFlagB);
        c.Field("LastAreaAssignments", &CompanyProgress::LastAreaAssignments);
        c.Field("SkipSmallMilestones", &CompanyProgress::SkipSmallMilestones);
        // Made in the constructor with int32_t values, so it depends on the int32_t dictionary
        // registration below. Changing the value type means changing that registration too.
        c.Field("EventFireCounts", &CompanyProgress::EventFireCounts);
        c.Field("NextRandomEventTime", &CompanyProgress::NextRandomEventTime);
        c.Field("LastRandomEventId", &CompanyProgress::LastRandomEventId);
        c.Field("ReleasedGameBonusOfferDone", &CompanyProgress::ReleasedGameBonusOfferDone);
        c.Field("DevelopmentBonusOfferDone", &CompanyProgress::DevelopmentBonusOfferDone);
        c.Field("ProjectVariantOfferDone", &CompanyProgress::ProjectVariantOfferDone);
        c.Field("RefusalCounter", &CompanyProgress::RefusalCounter);
        c.Field("PendingEventBonus", &CompanyProgress::PendingEventBonus);
        c.Field("LastOfficeOfferTime", &CompanyProgress::LastOfficeOfferTime);
        c.Field("OfficeOfferInfoShown", &CompanyProgress::OfficeOfferInfoShown);
        c.Field("LoanRepayment", &CompanyProgress::LoanRepayment);
        c.Field("LoanDueTime", &CompanyProgress::LoanDueTime);
        c.Field("LoanCount", &CompanyProgress::LoanCount);
        c.Field("AdvanceAmount", &CompanyProgress::AdvanceAmount);
        c.Field("FacilityOneUnlocked", &CompanyProgress::FacilityOneUnlocked);
        c.Field("FacilityOneBought", &CompanyProgress::FacilityOneBought);
        c.Field("FacilityTwoBought", &CompanyProgress::FacilityTwoBought);
        c.Field("FacilityOneTime", &CompanyProgress::FacilityOneTime);
        c.Field("FacilityTwoTime", &CompanyProgress::FacilityTwoTime);
        c.Field("FacilityOneCounter", &CompanyProgress::FacilityOneCounter);
        c.Field("FacilityTwoCounter", &CompanyProgress::FacilityTwoCounter);
        c.Field("FacilityOneAmount", &CompanyProgress::FacilityOneAmount);
        c.Field("FacilityTwoAmount", &CompanyProgress::FacilityTwoAmount);
        c.Field("SelectedStaffName", &CompanyProgress::SelectedStaffName);
        c.Field("DismissalCandidateId", &CompanyProgress::DismissalCandidateId);
        c.Field("workMode", &CompanyProgress::workMode);
        c.Field("offer", &CompanyProgress::offer);
        c.Field("extraCommandOn", &CompanyProgress::extraCommandOn);
        c.Field("extraCommandShown", &CompanyProgress::extraCommandShown);
        c.Field("extensionAOpen", &CompanyProgress::extensionAOpen);
        c.Field("extensionBOpen", &CompanyProgress::extensionBOpen);
        c.Field("extensionACountA", &CompanyProgress::extensionACountA);
        c.Field("extensionACountB", &CompanyProgress::extensionACountB);
        c.Field("extensionBCountA", &CompanyProgress::extensionBCountA);
        c.Field("extensionBCountB", &CompanyProgress::extensionBCountB);
        c.Field("customName", &CompanyProgress::customName);
        c.Field("tutorialOn", &CompanyProgress::tutorialOn);
    }

    namespace
    {
        // Turns a table of UTF-16 literals into a runtime list, keeping its order and any repeated
        // names. An empty table gives an empty list, not null, so callers can loop over the result
        // without a check.
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> MakeList(std::span<const char16_t* const> names)
        {
            auto list = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
            for (const char16_t* n : names)
                list->Add(mrt::String::New(n));
            return list;
        }
    }

    // The list is made on the first call, not at program start, and later calls return the same
    // one. C++ guarantees that a local static is initialised once even when threads arrive
    // together.
    const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& CompanyNameLists::RandomNames()
    {
        // The Ref is allocated with new and never deleted, so the list stays alive until the
        // process ends and the returned reference cannot dangle, even while other statics are
        // being destroyed. All callers share one list: adding or removing a name through it
        // changes what everyone else sees.
        static const auto* s_List = new mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>(MakeList(NameLists::CompanyRandom()));
        return *s_List;
    }

    // Works like RandomNames, with a separate list. IsSpecialName searches this one, so a change
    // to its contents also changes that answer.
    const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& CompanyNameLists::SpecialCompanyNames()
    {
        static const auto* s_List = new mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>(MakeList(NameLists::CompanySpecial()));
        return *s_List;
    }

    // Searches the shared list from the front and stops at the first match, so a repeated name
    // makes no difference and an empty list gives false. The cost grows with the length of the
    // list, which matters only if this is called very often.
    bool CompanyNameLists::IsSpecialName(const mrt::Ref<mrt::String>& name)
    {
        // Looping over the dereferenced result is sound because the function returns a reference
        // to a lasting Ref. If it returned the Ref by value, the temporary could be gone before
        // the loop body ran.
        for (const mrt::Ref<mrt::String>& n : *SpecialCompanyNames())
            if (mrt::String::Equals(n, name))
                return true;
        return false;
    }

    // Describes the values of CompanyProgress::contractBoards. A field added to the class but not
    // here stays unknown to whatever works through these bindings.
    void ContractBoardState::Bind(mrt::ClassBuilder<ContractBoardState>& c)
    {
        c.Field("Key", &ContractBoardState::Key);
        c.Field("Seed", &ContractBoardState::Seed);
        c.Field("ExpiresAtMs", &ContractBoardState::ExpiresAtMs);
        c.Field("TakenOffers", &ContractBoardState::TakenOffers);
        c.Field("IsNew", &ContractBoardState::IsNew);
        c.Field("CandidateTopicIds", &ContractBoardState::CandidateTopicIds);
        c.Field("OwnTopicIds", &ContractBoardState::OwnTopicIds);
        c.Field("CandidatePlatformIds", &ContractBoardState::CandidatePlatformIds);
        c.Field("UsedGenreIds", &ContractBoardState::UsedGenreIds);
        c.Field("UsedTopicIds", &ContractBoardState::UsedTopicIds);
    }

    void WorkOffer::Bind(mrt::ClassBuilder<WorkOffer>& c)
    {
        c.Field("offerValue", &WorkOffer::offerValue);
        c.Field("offerExpiry", &WorkOffer::offerExpiry);
    }

    // At namespace scope the name means the class, not the CompanyProgress member that shares it.
    void PlatformReleaseMarker::Bind(mrt::ClassBuilder<PlatformReleaseMarker>& c) { c.Field("TimeMs", &PlatformReleaseMarker::TimeMs); }

    void HeadlineEntry::Bind(mrt::ClassBuilder<HeadlineEntry>& c)
    {
        c.Field("text", &HeadlineEntry::text);
        c.Field("kind", &HeadlineEntry::kind);
    }

    void HeadlineHolder::Bind(mrt::ClassBuilder<HeadlineHolder>& c) { c.Field("entry", &HeadlineHolder::entry); }

    // One call covers this group of records and also the lab worker, trend state and event record
    // classes, so a caller that uses it need not register those three groups itself.
    void RegisterCompanyProgressClasses(mrt::Assembly& assembly)
    {
        assembly.Register<CompanyProgress>("Game", "CompanyProgress");
        assembly.Register<CompanyNameLists>("Game", "CompanyNameLists");
        assembly.Register<PlatformReleaseMarker>("Game", "PlatformReleaseMarker");
        assembly.Register<HeadlineEntry>("Game", "HeadlineEntry");
        assembly.Register<HeadlineHolder>("Game", "HeadlineHolder");
        assembly.Register<WorkOffer>("Game", "WorkOffer");
        assembly.Register<ContractBoardState>("Game", "ContractBoardState");
        // These calls take no assembly: they register with the JSON serializer. Each one names an
        // exact key and value type at compile time, so a dictionary field with a new value type
        // needs a registration of its own. Of the fields whose types are spelled out above,
        // contractBoards uses the first, EventFireCounts the int32_t one and ResearchOrderTiers
        // the bool one.
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, mrt::Ref<ContractBoardState>>();
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>();
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, double>();
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, int32_t>();
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, bool>();
        RegisterLabWorkerDataClasses(assembly);
        RegisterTrendStateClasses(assembly);
        RegisterEventRecordClasses(assembly);
    }
}
