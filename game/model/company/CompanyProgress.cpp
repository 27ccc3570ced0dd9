#include "game/model/company/CompanyProgress.h"
#include "game/model/company/LabWorkerData.h"

#include "Platform/JsonSerializer/JsonSerializer.h"

namespace Game
{
    CompanyProgress::CompanyProgress()
        : gameEntries(mrt::New<ValueDictionary>()), milestoneFlags(mrt::New<TextFlagTable>()), projectTags(mrt::New<TextDictionary>()),
          keyedValues(mrt::New<ValueDictionary>()), formerStaffNames(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          contractBoards(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<ContractBoardState>>>())
    {
    }

    void CompanyProgress::Bind(mrt::ClassBuilder<CompanyProgress>& c)
    {
        c.Field("bonusPool", &CompanyProgress::bonusPool);
        c.Field("soundGate", &CompanyProgress::soundGate);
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
        c.Field("keyedValues", &CompanyProgress::keyedValues);
        c.Field("formerStaffNames", &CompanyProgress::formerStaffNames);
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
        c.Field("ChoiceHintGiven", &CompanyProgress::ChoiceHintGiven);
        c.Field("DebtWarnedSmallOffice", &CompanyProgress::DebtWarnedSmallOffice);
        c.Field("DebtWarnedMidOffice", &CompanyProgress::DebtWarnedMidOffice);
        c.Field("DebtWarnedLargeOffice", &CompanyProgress::DebtWarnedLargeOffice);
        c.Field("GameOverBlocked", &CompanyProgress::GameOverBlocked);
        c.Field("ContractsSize2Unlocked", &CompanyProgress::ContractsSize2Unlocked);
        c.Field("ContractsSize3Unlocked", &CompanyProgress::ContractsSize3Unlocked);
        c.Field("contractBoards", &CompanyProgress::contractBoards);
        c.Field("EndOfPeriodAnnounced", &CompanyProgress::EndOfPeriodAnnounced);
        c.Field("MidYearAutoEntry", &CompanyProgress::MidYearAutoEntry);
        c.Field("MidYearEntered", &CompanyProgress::MidYearEntered);
        c.Field("OfficeCostReduced", &CompanyProgress::OfficeCostReduced);
        c.Field("RecurringChargeEnabled", &CompanyProgress::RecurringChargeEnabled);
        c.Field("RecurringChargePaused", &CompanyProgress::RecurringChargePaused);
        c.Field("RecurringChargeBase", &CompanyProgress::RecurringChargeBase);
        c.Field("RevenueSharePercent", &CompanyProgress::RevenueSharePercent);
        c.Field("PlatformReleaseMarker", &CompanyProgress::PlatformReleaseMarker);
        c.Field("AccruedLabCostA", &CompanyProgress::AccruedLabCostA);
        c.Field("AccruedLabCostB", &CompanyProgress::AccruedLabCostB);
        c.Field("LabAOpen", &CompanyProgress::LabAOpen);
        c.Field("LabBOpen", &CompanyProgress::LabBOpen);
        c.Field("LabABudgetShare", &CompanyProgress::LabABudgetShare);
        c.Field("LabBBudgetShare", &CompanyProgress::LabBBudgetShare);
        c.Field("CameraStop", &CompanyProgress::CameraStop);
        c.Field("LaunchFlags", &CompanyProgress::LaunchFlags);
        c.Field("PlatformRoyaltyEnabled", &CompanyProgress::PlatformRoyaltyEnabled);
        c.Field("trendState", &CompanyProgress::trendState);
        c.Field("ReleaseNoticesOff", &CompanyProgress::ReleaseNoticesOff);
        c.Field("PersonalNoticeAShown", &CompanyProgress::PersonalNoticeAShown);
        c.Field("PersonalNoticeBShown", &CompanyProgress::PersonalNoticeBShown);
        c.Field("ContractWorkEndNoticeShown", &CompanyProgress::ContractWorkEndNoticeShown);
        c.Field("NamedGameFlagA", &CompanyProgress::NamedGameFlagA);
        c.Field("NamedGameFlagB", &CompanyProgress::NamedGameFlagB);
        c.Field("LastAreaAssignments", &CompanyProgress::LastAreaAssignments);
        c.Field("SkipSmallMilestones", &CompanyProgress::SkipSmallMilestones);
    }

    namespace
    {
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> MakeList(std::initializer_list<const char*> names)
        {
            auto list = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
            for (const char* n : names)
                list->Add(mrt::Str(n));
            return list;
        }
    }

    const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& CompanyNameLists::RandomNames()
    {
        static const auto* s_List = new mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>(MakeList(
            {"Alder Works", "Birch Lane", "Copperfield", "Dunmore", "Elm Street", "Fernhill", "Glenrock", "Hollowbrook", "Ironvale", "Juniper",
             "Kestrel", "Larkspur"}));
        return *s_List;
    }

    const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& CompanyNameLists::SpecialCompanyNames()
    {
        static const auto* s_List = new mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>(MakeList({"Pixel Forge", "Night Owl Games", "Tin Robot"}));
        return *s_List;
    }

    bool CompanyNameLists::IsSpecialName(const mrt::Ref<mrt::String>& name)
    {
        for (const mrt::Ref<mrt::String>& n : *SpecialCompanyNames())
            if (mrt::String::Equals(n, name))
                return true;
        return false;
    }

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

    void PlatformReleaseMarker::Bind(mrt::ClassBuilder<PlatformReleaseMarker>& c) { c.Field("TimeMs", &PlatformReleaseMarker::TimeMs); }

    void RegisterCompanyProgressClasses(mrt::Assembly& assembly)
    {
        assembly.Register<CompanyProgress>("Game", "CompanyProgress");
        assembly.Register<CompanyNameLists>("Game", "CompanyNameLists");
        assembly.Register<PlatformReleaseMarker>("Game", "PlatformReleaseMarker");
        assembly.Register<ContractBoardState>("Game", "ContractBoardState");
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, mrt::Ref<ContractBoardState>>();
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>();
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, double>();
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, bool>();
        RegisterLabWorkerDataClasses(assembly);
        RegisterTrendStateClasses(assembly);
    }
}
