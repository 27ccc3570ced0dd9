#pragma once

// What a save slot holds: the director record (the flow state and the
// company's save record), and the slot summary the slot list shows.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class CompanySaveRecord;
    class Contract;
    class DecisionState;
    class EngineProject;
    class GameRunInfo;
    class ResearchItem;
    class UiState;

    // One development area's interview rating and per-game value.
    class AreaValueRecord final : public mrt::Object
    {
        MRT_CLASS(AreaValueRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        double rating = 0;
        double value = 0;
        // The experience the area earned in the company's games (what its
        // levels and the research unlocks read); none in records written
        // before it was kept, which leave the area's experience as it is.
        mrt::Nullable<double> experience;
        static void Bind(mrt::ClassBuilder<AreaValueRecord>& c);
    };

    // A research item's per-game counter.
    class ItemCounterRecord final : public mrt::Object
    {
        MRT_CLASS(ItemCounterRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        int32_t counter = 0;
        static void Bind(mrt::ClassBuilder<ItemCounterRecord>& c);
    };

    // A queued development item.
    class PendingItemRecord final : public mrt::Object
    {
        MRT_CLASS(PendingItemRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> Id;
        double LastWorkMs = 0;
        double Progress = 0;
        mrt::Ref<mrt::String> Kind;
        mrt::Ref<mrt::String> Assignee;
        // 0 when the item has no duration of its own.
        double DurationOverride = 0;
        static void Bind(mrt::ClassBuilder<PendingItemRecord>& c);
    };

    class DirectorRecord final : public mrt::Object
    {
        MRT_CLASS(DirectorRecord, mrt::Object)
    public:
        using Items = mrt::List<mrt::Ref<ResearchItem>>;

        // Read back as a contract: a member of a plain object type would come
        // back as the text's tree, and the running contract would be lost.
        mrt::Ref<Contract> contract;
        mrt::Ref<EngineProject> engine;
        mrt::Ref<ResearchItem> labProjectA;
        mrt::Ref<Items> researchRuns;
        mrt::Ref<ResearchItem> labProjectB;
        mrt::Ref<GameRunInfo> runInfo;
        double elapsed = 0;
        double savedSpeed = 1.0;
        bool pausedByGame = false;
        mrt::Ref<mrt::String> companyLabel;
        int32_t staffActions = 0;
        int32_t creationStep = 0;
        // Written for the record's reader; a load never restores it.
        bool pausedByInterface = false;
        double speed = 1.0;
        mrt::Ref<UiState> interfaceState;
        // Missing in records older than the version field.
        mrt::Nullable<int32_t> formatVersion;
        mrt::Ref<mrt::List<mrt::Ref<AreaValueRecord>>> areaValues;
        mrt::Ref<ResearchItem> currentItem;
        mrt::Ref<CompanySaveRecord> company;
        mrt::Ref<mrt::List<mrt::Ref<ItemCounterRecord>>> itemCounters;
        mrt::Ref<mrt::List<mrt::Ref<PendingItemRecord>>> pendingItems;
        // The command menu's running work and the decision on offer; none in
        // records written before they were kept.
        mrt::Ref<mrt::Object> firstJob;
        mrt::Ref<mrt::Object> secondJob;
        mrt::Ref<mrt::Object> runningActivity;
        mrt::Ref<DecisionState> decisionState;

        static void Bind(mrt::ClassBuilder<DirectorRecord>& c);
    };

    // The slot list's line for one save.
    class SlotSummary final : public mrt::Object
    {
        MRT_CLASS(SlotSummary, mrt::Object)
    public:
        mrt::Ref<mrt::String> slot;
        mrt::Ref<mrt::String> companyName;
        double cash = 0;
        int64_t audience = 0;
        double week = 0;
        // Milliseconds since 1970 on the game's clock.
        double saveTime = 0;
        mrt::Ref<mrt::String> saveTimeText;
        int32_t officeLevel = 1;
        bool revenueShareActive = false;
        static void Bind(mrt::ClassBuilder<SlotSummary>& c);
    };

    void RegisterDirectorRecordClasses(mrt::Assembly& assembly);
}
