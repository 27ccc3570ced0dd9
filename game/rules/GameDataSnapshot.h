#pragma once

// The game-data snapshot read from a data text and poured into the running
// registry, and the small records other parts fill and read.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/GameDataRegistry.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    class ExperienceLevels;
    class IViewRegistry;
    class ITutorialHints;
    class MonthEntry;

    // The registry's data fields as a text gives them (GameDataFields), and
    // what the loader reads besides; the registry's derived lists have no
    // counterpart.
    class GameDataSnapshot final : public mrt::Object, public GameDataFields
    {
        MRT_CLASS(GameDataSnapshot, mrt::Object)
    public:
        using Slots = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>;
        static constexpr int32_t kDesignatedSlots = 81;
        static constexpr int32_t kFeatureSlots = 11;

        // The data fields are GameDataFields; these are the snapshot's own.
        mrt::Ref<Items> FeatureItems;
        // The research items of the rules' designated slots: slot name ("D1"
        // to "D81", "F1" to "F11") to the id of a research item; a slot not
        // named stays empty.
        mrt::Ref<Slots> designatedIds;
        // The ids of the research items offered as options of a design (the
        // design pages list them); the rest are not.
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> optionalIds;
        // The office's staff actions in the catalogue's 23 slots, in slot
        // order (a record without an id for an empty slot); not a registry
        // field: the application root gives them to the catalogue.
        mrt::Ref<Items> StaffActions;
        // The slot's id, or null.
        mrt::Ref<mrt::String> DesignatedId(char kind, int32_t number) const;

        // Replaces every registry field with this snapshot's, nulls included,
        // so the registry keeps its identity and shows exactly the text read.
        void CopyInto(GameDataRegistry* registry) const;

        // Services the application root holds.
        static mrt::Ref<ExperienceLevels> GetExperienceLevels();
        static mrt::Ref<IViewRegistry> GetViewRegistry();
        static mrt::Ref<ITutorialHints> GetTutorial();
        // Declared for the data's readers and never implemented.
        void ApplyTo(GameDataRegistry* registry);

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

    // A research list and its companion records; made through reflection.
    class ResearchListRecord final : public mrt::Object
    {
        MRT_CLASS(ResearchListRecord, mrt::Object)
    public:
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> items = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        mrt::Ref<mrt::List<mrt::Ref<MonthEntry>>> entries = mrt::New<mrt::List<mrt::Ref<MonthEntry>>>();
        static void Bind(mrt::ClassBuilder<ResearchListRecord>& c);
    };

    // A record without fields of its own.
    class EmptyRecord final : public mrt::Object
    {
        MRT_CLASS(EmptyRecord, mrt::Object)
    public:
        static void Bind(mrt::ClassBuilder<EmptyRecord>&) {}
    };

    // Restarts a sibling behaviour two frames after its object is enabled
    // again, so the sibling starts over from its own set-up.
    class DelayedRestarter final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(DelayedRestarter, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::Behaviour> Target;
        // The first other behaviour of the object; never the restarter itself,
        // which would restart itself every other frame.
        void Start();
        void OnEnable();
        static void Bind(mrt::ClassBuilder<DelayedRestarter>& c);
    };

    void RegisterGameDataSnapshotClasses(mrt::Assembly& assembly);
}
