#include "game/ui/UiStateTable.h"

#include "game/flow/GameFlowStates.h"
#include "game/ui/UiStates.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

namespace Game
{
    namespace
    {
        constexpr const char16_t* kNotice = u"NoticeArgs";
        constexpr const char16_t* kCreation = u"CreationPromptArgs";
        constexpr const char16_t* kChoices = u"ChoicesArgs";
        constexpr const char16_t* kRelease = u"ReleaseArgs";

        // In the declaration order of the flow states. States the flow only
        // passes through keep the main screen.
        constexpr UiStateRow kRows[] = {
            {StartState::kName, UiStates::InGame, u"MainScreenPanel", nullptr},
            {GameOverState::kName, UiStates::EndDialog, u"GameEndDialog", nullptr},
            {NoticeState11::kName, UiStates::ActivityBooking, u"ActivityBookingPanel", kNotice},
            {NoticeState10::kName, UiStates::ResearchChoice, u"ResearchChoicePanel", kNotice},
            {NoticeState09::kName, UiStates::StaffResearch, u"StaffResearchPanel", kNotice},
            {NoticeState14::kName, UiStates::JobOffer, u"JobOfferPanel", kNotice},
            {NoticeState02::kName, UiStates::GameCreation, u"GameCreationPanel", kCreation},
            {ChoicesState::kName, UiStates::DevelopmentStage, u"DevelopmentStagePanel", kChoices},
            {StaffSearchState::kName, UiStates::StaffSearch, u"StaffSearchScreen", nullptr},
            {ObjectState::kName, UiStates::FeatureBuild, u"FeatureBuildPanel", nullptr},
            {ReleaseState::kName, UiStates::ReleaseReport, u"ReleaseReportPanel", kRelease},
            {MidYearEventState::kName, UiStates::YearlyEventBooking, u"YearlyEventBookingPanel", kNotice},
            {NoticeState01::kName, UiStates::YearlyEventResult, u"YearlyEventResultPanel", kNotice},
            {NoticeState12::kName, UiStates::DesignBudget, u"DesignBudgetPanel", kNotice},
            {ScreenState15::kName, UiStates::PresetPicker, u"PresetPickerPanel", nullptr},
            {NoticeState15::kName, UiStates::HireCandidate, u"HireCandidatePanel", kNotice},
            {ErrorState::kName, UiStates::InGame, nullptr, nullptr},
            {CoverState::kName, UiStates::InGame, nullptr, nullptr},
            {PanelState::kName, UiStates::StaffList, u"StaffListPanel", nullptr},
            {NoticeState04::kName, UiStates::ProjectBoost, u"ProjectBoostPanel", kNotice},
            {ProgressState::kName, UiStates::InGame, nullptr, nullptr},
            {NoticeState07::kName, UiStates::FinalScore, u"FinalScorePanel", kNotice},
            {ReviewState::kName, UiStates::ReviewReveal, u"ReviewRevealPanel", kNotice},
            {SpareState24::kName, UiStates::InGame, nullptr, nullptr},
            {CallbackState::kName, UiStates::InGame, nullptr, kNotice},
            {NoticeState08::kName, UiStates::YearlyEventResult, u"YearlyEventResultPanel", kNotice},
            {SpareState27::kName, UiStates::InGame, nullptr, nullptr},
            {ScreenState28::kName, UiStates::NewCompany, u"NewCompanyPanel", nullptr},
        };

        constexpr const char16_t* kStateNames[] = {
            UiStates::InGame,           UiStates::NewGame,         UiStates::GamePicker,      UiStates::Title,
            UiStates::EndDialog,        UiStates::Office,          UiStates::StaffDismissal,  UiStates::JobList,
            UiStates::GameCreation,     UiStates::DevelopmentStage, UiStates::ReleaseReport,  UiStates::ReviewReveal,
            UiStates::YearlyEventBooking, UiStates::YearlyEventResult, UiStates::ActivityBooking, UiStates::ResearchChoice,
            UiStates::StaffResearch,    UiStates::JobOffer,        UiStates::StaffSearch,     UiStates::FeatureBuild,
            UiStates::DesignBudget,     UiStates::PresetPicker,    UiStates::HireCandidate,   UiStates::StaffList,
            UiStates::ProjectBoost,     UiStates::FinalScore,      UiStates::NewCompany,
        };
    }

    std::span<const UiStateRow> UiStateRows() { return kRows; }

    std::span<const char16_t* const> UiStateNames() { return kStateNames; }

    mrt::Ref<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>> CreateUiStates()
    {
        auto states = mrt::New<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>>();
        for (const char16_t* name : kStateNames)
            states->Add(mrt::New<UiScreenState>(mrt::Str(name)));
        return states;
    }

    void RegisterUiStateTableClasses(mrt::Assembly& assembly) { assembly.Register<UiScreenState>("Game", "UiScreenState"); }

    const UiStateRow* FindUiStateRow(const mrt::Ref<mrt::String>& flowState)
    {
        if (!flowState)
            return nullptr;
        for (const UiStateRow& row : kRows)
            if (mrt::String::Equals(flowState, mrt::Str(row.flowState)))
                return &row;
        return nullptr;
    }

    bool IsOpeningRecordOf(const UiStateRow& row, const mrt::Ref<mrt::Object>& argument)
    {
        if (!row.record || !argument)
            return false;
        const mrt::ClassInfo* type = argument->GetClass();
        return type && type->Name() == mrt::ToUtf8(mrt::Str(row.record));
    }

    bool EnterUiStateFor(TallowinCommonCore::AppStateMachine* host, const mrt::Ref<mrt::String>& flowState, const mrt::Ref<mrt::Object>& argument,
                         TallowinCommonCore::Logger* log)
    {
        const UiStateRow* row = FindUiStateRow(flowState);
        if (!row)
        {
            if (log)
                log->Error(kNoUiStateRowError + (flowState ? mrt::ToUtf8(flowState) : std::string("(none)")));
            return false;
        }
        if (host)
            host->ChangeState(mrt::Str(row->uiState), argument);
        return true;
    }
}
