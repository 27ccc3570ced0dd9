#pragma once

// Which UI state, and so which panel, each flow state of the game opens. The
// UI controller enters flow states by name with the flow's opening record;
// the screen-state host then shows the row's UI state with that record.

#include <span>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Flow/AppState.h"

namespace TallowinCommonCore
{
    class AppStateMachine;
    class Logger;
}

namespace Game
{
    struct UiStateRow
    {
        const char16_t* flowState;
        const char16_t* uiState;
        // The panel class the UI state shows; null where the state keeps the
        // main screen.
        const char16_t* panel;
        // The flow's opening record the state is entered with; null: none.
        const char16_t* record;
    };

    // One row per flow state of game/flow/GameFlowStates.h.
    std::span<const UiStateRow> UiStateRows();
    const UiStateRow* FindUiStateRow(const mrt::Ref<mrt::String>& flowState);

    // Whether the argument is the row's opening record (a panel treats any
    // other argument as a missing request).
    bool IsOpeningRecordOf(const UiStateRow& row, const mrt::Ref<mrt::Object>& argument);

    // Switches the host to the UI state of the flow state, handing it the
    // argument. A flow state without a row logs one error naming it and
    // leaves the host where it is.
    bool EnterUiStateFor(TallowinCommonCore::AppStateMachine* host, const mrt::Ref<mrt::String>& flowState, const mrt::Ref<mrt::Object>& argument,
                         TallowinCommonCore::Logger* log);

    // A UI state of the screen-state host: its views are its elements.
    class UiScreenState final : public TallowinCommonCore::AppState
    {
        MRT_CLASS(UiScreenState, TallowinCommonCore::AppState)
    public:
        explicit UiScreenState(const mrt::Ref<mrt::String>& name) : AppState(name) {}
        static void Bind(mrt::ClassBuilder<UiScreenState>&) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override {}
        void OnExit() override {}
    };

    // Every UI state name the host knows, the in-game state first.
    std::span<const char16_t* const> UiStateNames();
    // A new state of each of those names, in that order.
    mrt::Ref<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>> CreateUiStates();

    void RegisterUiStateTableClasses(mrt::Assembly& assembly);

    inline constexpr const char* kNoUiStateRowError = "UiStateTable: no UI state for the flow state ";
}
