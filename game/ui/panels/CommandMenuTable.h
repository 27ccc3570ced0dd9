#pragma once

// The command menu's commands, one row each: its caption key, its icon, the
// UI state its screen shows in, when the menu offers it and what a tap runs.
// The menu reads the first columns to lay its buttons out, the command
// actions the last two to run a tapped one; a row's position is its button.

#include <cstdint>
#include <span>

#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Character;
    class Company;
    class CompanyProgress;
    class GameDataRegistry;
    class MainCommandActions;
    class MainScreenPanel;

    // The company's and the tapped member's commands, by button.
    enum class MainCommand : int32_t
    {
        Project,
        NewGame,
        Sequel,
        Expansion,
        Item,
        ChoiceA,
        ChoiceB,
        Office,
        ReleasedGames,
        AcceptOffer,
        StaffTask,
        ReleasedGameWork,
        StaffDetails,
        SendToRest,
        Dismiss,
        BuildEngine,
    };

    // The commands of a contract work mode, by button.
    enum class ModeCommand : int32_t
    {
        CancelJob,
        JobList,
        SideJob,
    };

    // What the menu knows as it opens; each menu fills what its rows read.
    struct CommandMenuFacts
    {
        const Company* company = nullptr;
        const GameDataRegistry* data = nullptr;
        const CompanyProgress* progress = nullptr;
        // The member the menu opened for (the founder in the garage), or none.
        const Character* member = nullptr;
        // ---- the main menu ----
        // The company's commands are offered: no member was tapped, or the
        // company is still in the garage.
        bool companyCommands = false;
        // No game is being created, no activity runs and a member is free.
        bool idle = false;
        bool memberAvailable = false;
        double elapsedMs = 0.0;
        // ---- the work mode's menu ----
        mrt::Nullable<int32_t> workMode;
        bool jobRunning = false;
        // The contract board has offers for the work mode (asked only while
        // no job runs: the board makes its offers when first asked).
        bool jobsOffered = false;
        // A side job can start in the first slot.
        bool sideJobOpen = false;
    };

    // Whether the menu offers a command. A hidden one still shows while the
    // debug switch offers every command; a left-out one never does.
    enum class CommandOffer : uint8_t
    {
        Hidden,
        Shown,
        LeftOut,
    };

    template <class Id>
    struct CommandRow
    {
        Id id;
        const char16_t* textKey;
        const char16_t* iconName;
        // The UI state the command's screen shows in; none for the commands
        // that open no screen of their own.
        const char16_t* state;
        CommandOffer (*offer)(const CommandMenuFacts& facts);
        // The caption's one format argument; none for a caption without one.
        mrt::Ref<mrt::String> (*argument)(const CommandMenuFacts& facts);
        void (MainCommandActions::*run)(MainScreenPanel& panel);
    };

    std::span<const CommandRow<MainCommand>> MainCommandRows();
    std::span<const CommandRow<ModeCommand>> ModeCommandRows();
}
