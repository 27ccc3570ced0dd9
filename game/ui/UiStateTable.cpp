/*
 * Decides which UI state belongs to each flow state, and which type of record opens its panel. The
 * lookups only read a constant table, while EnterUiStateFor takes the row it finds and asks a
 * state machine for the change. The machine's states come from a second list of names in
 * CreateUiStates, so a UI state used in a row must stand in that list as well, or the machine has
 * no such state to enter.
 */
#include "game/ui/UiStateTable.h"

#include "game/flow/GameFlowStates.h"
#include "game/ui/UiStates.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

namespace Game
{
    namespace
    {
        // These are compared as text with the class name that a record reports. If a record class
        // is renamed, its constant has to follow, or IsOpeningRecordOf refuses the record.
        constexpr const char16_t* kNoticeRecord = u"NoticeArgs";
        constexpr const char16_t* kCreationRecord = u"CreationPromptArgs";
        constexpr const char16_t* kChoicesRecord = u"ChoicesArgs";
        constexpr const char16_t* kReleaseRecord = u"ReleaseArgs";

        // In the declaration order of the flow states. States the flow only
        // passes through keep the main screen.
        constexpr UiStateRow kUiStateRowTable[] = {
            {StartState::kName, UiStateNames::InGame, u"MainScreenPanel", nullptr},
            {GameOverState::kName, UiStateNames::EndDialog, u"GameEndDialog", nullptr},
            // The staff details' notice lists the staff on their cards.
            {NoticeState11::kName, UiStateNames::StaffList, u"StaffListPanel", kNoticeRecord},
            {NoticeState10::kName, UiStateNames::ResearchChoice, u"ResearchChoicePanel", kNoticeRecord},
            {NoticeState09::kName, UiStateNames::StaffResearch, u"StaffResearchPanel", kNoticeRecord},
            {NoticeState14::kName, UiStateNames::JobOffer, u"JobOfferPanel", kNoticeRecord},
            {NoticeState02::kName, UiStateNames::GameCreation, u"GameCreationPanel", kCreationRecord},
            {ChoicesState::kName, UiStateNames::DevelopmentStage, u"DevelopmentStagePanel", kChoicesRecord},
            {StaffSearchState::kName, UiStateNames::StaffSearch, u"StaffSearchScreen", nullptr},
            {ObjectState::kName, UiStateNames::FeatureBuild, u"FeatureBuildPanel", nullptr},
            {ReleaseState::kName, UiStateNames::ReleaseReport, u"ReleaseReportPanel", kReleaseRecord},
            {MidYearEventState::kName, UiStateNames::YearlyEventBooking, u"YearlyEventBookingPanel", kNoticeRecord},
            {NoticeState01::kName, UiStateNames::YearlyEventResult, u"YearlyEventResultPanel", kNoticeRecord},
            {NoticeState12::kName, UiStateNames::DesignBudget, u"DesignBudgetPanel", kNoticeRecord},
            {ScreenState15::kName, UiStateNames::PresetPicker, u"PresetPickerPanel", kNoticeRecord},
            {NoticeState15::kName, UiStateNames::HireCandidate, u"HireCandidatePanel", kNoticeRecord},
            {ErrorState::kName, UiStateNames::InGame, nullptr, nullptr},
            {CoverState::kName, UiStateNames::InGame, nullptr, nullptr},
            {PanelState::kName, UiStateNames::StaffList, u"StaffListPanel", nullptr},
            {NoticeState04::kName, UiStateNames::ProjectBoost, u"ProjectBoostPanel", kNoticeRecord},
            {ProgressState::kName, UiStateNames::InGame, nullptr, nullptr},
            {NoticeState07::kName, UiStateNames::FinalScore, u"FinalScorePanel", kNoticeRecord},
            {ReviewState::kName, UiStateNames::ReviewReveal, u"ReviewRevealPanel", kNoticeRecord},
            {SpareState24::kName, UiStateNames::InGame, nullptr, nullptr},
            {CallbackState::kName, UiStateNames::InGame, nullptr, kNoticeRecord},
            {NoticeState08::kName, UiStateNames::YearlyEventResult, u"YearlyEventResultPanel", kNoticeRecord},
            {SpareState27::kName, UiStateNames::InGame, nullptr, nullptr},
            {ScreenState28::kName, UiStateNames::NewCompany, u"NewCompanyPanel", nullptr},
        };

        // InGame stays first, and each name appears once, as each entry becomes a state of the
        // machine. The list is wider than the table: MainMenu, Title and Office, for example, have
        // no row, so following the flow doesn't lead to them.
        constexpr const char16_t* kUiStateNameList[] = {
            UiStateNames::InGame,           UiStateNames::MainMenu,        UiStateNames::NewGame,         UiStateNames::GamePicker,      UiStateNames::Title,
            UiStateNames::EndDialog,        UiStateNames::Office,          UiStateNames::StaffDismissal,  UiStateNames::JobList,
            UiStateNames::GameCreation,     UiStateNames::DevelopmentStage, UiStateNames::ReleaseReport,  UiStateNames::ReviewReveal,
            UiStateNames::YearlyEventBooking, UiStateNames::YearlyEventResult, UiStateNames::ActivityBooking, UiStateNames::ResearchChoice,
            UiStateNames::StaffResearch,    UiStateNames::JobOffer,        UiStateNames::StaffSearch,     UiStateNames::FeatureBuild,
            UiStateNames::DesignBudget,     UiStateNames::PresetPicker,    UiStateNames::HireCandidate,   UiStateNames::StaffList,
            UiStateNames::ProjectBoost,     UiStateNames::FinalScore,      UiStateNames::NewCompany,
        };
    }

    // A view of static data, so the span and pointers to its rows stay valid for the whole run.
    std::span<const UiStateRow> UiStateRows() { return kUiStateRowTable; }

    // Shares its name with the type that holds the constants. C++ allows this for a function and a
    // class, and in front of :: only the type is found.
    std::span<const char16_t* const> UiStateNames() { return kUiStateNameList; }

    // Makes new state objects on each call, so two machines built from it don't share states or
    // the panels bound to them.
    mrt::Ref<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>> CreateUiStates()
    {
        auto states = mrt::New<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>>();
        for (const char16_t* name : kUiStateNameList)
            states->Add(mrt::New<UiScreenState>(mrt::Str(name)));
        return states;
    }

    void RegisterUiStateTableClasses(mrt::Assembly& assembly) { assembly.Register<UiScreenState>("Game", "UiScreenState"); }

    // Goes through the rows in order and compares the names as text. The first match wins, so a
    // second row for the same flow state would never be reached. The pointer leads into the static
    // table and must not be freed.
    const UiStateRow* FindUiStateRow(const mrt::Ref<mrt::String>& flowState)
    {
        if (!flowState)
            return nullptr;
        for (const UiStateRow& row : kUiStateRowTable)
            if (mrt::String::Equals(flowState, mrt::Str(row.flowState)))
                return &row;
        return nullptr;
    }

    // Asks for the exact class: an object of a derived class reports its own name and is refused.
    // A review row takes a NoticeArgs but not a ReleaseArgs.
    bool IsOpeningRecordOf(const UiStateRow& row, const mrt::Ref<mrt::Object>& argument)
    {
        // A row without a record type, such as the one for StaffSearchState, accepts no argument
        // at all.
        if (!row.record || !argument)
            return false;
        const mrt::ClassInfo* type = argument->GetClass();
        // The table holds UTF-16 text and the class name is narrow, so the row's side is converted
        // before the two are compared.
        return type && type->Name() == mrt::ToUtf8(mrt::Str(row.record));
    }

    // The result tells whether the flow state has a row, not whether a machine changed: with a row
    // and a null host it is still true. The argument is handed on as it is; comparing it with the
    // row's record type is left to IsOpeningRecordOf.
    bool EnterUiStateFor(TallowinCommonCore::AppStateMachine* host, const mrt::Ref<mrt::String>& flowState, const mrt::Ref<mrt::Object>& argument,
                         TallowinCommonCore::Logger* log)
    {
        const UiStateRow* row = FindUiStateRow(flowState);
        if (!row)
        {
            // The log may be null, and then the result alone reports the missing row. A null flow
            // state is written as (none), since it has no text to convert.
            if (log)
                log->Error(kNoUiStateRowError + (flowState ? mrt::ToUtf8(flowState) : std::string("(none)")));
            return false;
        }
        // Only asks for the change. The machine carries it out over its next frames, so its
        // current state may still be the old one when this returns.
        if (host)
            host->ChangeState(mrt::Str(row->uiState), argument);
        return true;
    }
}
