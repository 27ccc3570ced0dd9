#pragma once

// The game-data snapshot read from a data text and poured into the running
// registry, and the small records other parts fill and read.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/GameDataRegistry.h"

namespace Game
{
    // Mirrors the registry's data fields; the registry's derived lists have
    // no counterpart.
    class GameDataSnapshot final : public mrt::Object
    {
        MRT_CLASS(GameDataSnapshot, mrt::Object)
    public:
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> researchItems;
        mrt::Ref<mrt::List<mrt::Ref<Topic>>> topics;
        mrt::Ref<ResearchItem> D2;
        mrt::Ref<ResearchItem> D72;
        mrt::Ref<ResearchItem> D73;
        mrt::Ref<ResearchItem> D74;
        mrt::Ref<ResearchItem> D78;
        mrt::Ref<ResearchItem> D80;
        mrt::Ref<ResearchItem> F8;
        mrt::Ref<ResearchItem> F9;
        mrt::Ref<ResearchItem> GenreUnlockItem;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> AlwaysOfferedItems;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> ExcludedItems;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> LabProjectTemplates;
        mrt::Ref<ResearchItem> FirstReleaseItemA;
        mrt::Ref<ResearchItem> FirstReleaseItemB;
        mrt::Ref<ResearchItem> SponsorResearchItem;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> FeatureItems;

        // Replaces every registry field with this snapshot's, nulls included,
        // so the registry keeps its identity and shows exactly the text read.
        void CopyInto(GameDataRegistry* registry) const;

        static void Bind(mrt::ClassBuilder<GameDataSnapshot>& c);
    };

    // Ids the player has already seen; the save layer makes it on demand.
    class SeenIdList final : public mrt::Object
    {
        MRT_CLASS(SeenIdList, mrt::Object)
    public:
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> ids = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        static void Bind(mrt::ClassBuilder<SeenIdList>& c);
    };

    // One month of a year's figures; its creator sets the index (0 to 11).
    class MonthEntry final : public mrt::Object
    {
        MRT_CLASS(MonthEntry, mrt::Object)
    public:
        int32_t month = 0;
        static void Bind(mrt::ClassBuilder<MonthEntry>& c);
    };

    void RegisterGameDataSnapshotClasses(mrt::Assembly& assembly);
}
