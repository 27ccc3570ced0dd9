/*
 * Holds game data in a form that can be copied into the live registry, and answers lookups of
 * designated ids. CopyInto fills the registry first and then marks its optional research items.
 * The service getters go through the running root services, so those must be up before a call.
 * Alongside stand small records bound by field name and a component that restarts a neighbouring
 * behaviour after a delay.
 */
#include "game/rules/GameDataSnapshot.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"
#include "Platform/Injection/Container.h"

namespace Game
{
    void GameDataSnapshot::CopyInto(GameDataRegistry* registry) const
    {
        if (!registry)
            return;
        CopyDataFieldsInto(*registry);
        // The registry shares this list instead of getting its own, so a change through one shows
        // in the other. A missing list becomes an empty one.
        registry->FeatureItems = FeatureItems ? FeatureItems : mrt::New<Items>();
        // Works on the registry's items, so it has to follow the field copy. Flags are only set
        // here, never cleared.
        if (optionalIds)
            for (const mrt::Ref<ResearchItem>& item : *registry->researchItems)
                if (item && item->Id && optionalIds->Contains(item->Id))
                    item->OptionFlag = true;
    }

    void GameDataSnapshot::Bind(mrt::ClassBuilder<GameDataSnapshot>& c)
    {
        BindDataFields(c);
        c.Field("FeatureItems", &GameDataSnapshot::FeatureItems);
        c.Field("designatedIds", &GameDataSnapshot::designatedIds);
        c.Field("optionalIds", &GameDataSnapshot::optionalIds);
        c.Field("StaffActions", &GameDataSnapshot::StaffActions);
    }

    // The key is the kind letter followed by the number, so 'a' and 12 look up "a12". Without a
    // table or an entry the result is null.
    mrt::Ref<mrt::String> GameDataSnapshot::DesignatedId(char kind, int32_t number) const
    {
        mrt::Ref<mrt::String> id;
        if (designatedIds)
            designatedIds->TryGetValue(mrt::Str(std::string(1, kind) + std::to_string(number)), id);
        return id;
    }

    mrt::Ref<ExperienceLevels> GameDataSnapshot::GetExperienceLevels()
    {
        // Asks for the binding before resolving, so the caller gets null when there is no
        // container or it has no ExperienceLevels.
        const mrt::Ref<injection::Container> c = IRootServices::Running()->GetContainer();
        return c && c->HasBinding(mrt::TypeOf<ExperienceLevels>::Get()) ? c->Resolve<ExperienceLevels>() : nullptr;
    }

    mrt::Ref<IViewRegistry> GameDataSnapshot::GetViewRegistry() { return IRootServices::Running()->GetViewRegistry(); }

    mrt::Ref<ITutorialHints> GameDataSnapshot::GetTutorial() { return IRootServices::Running()->GetTutorial(); }

    // Always throws; CopyInto is the call that fills a registry.
    void GameDataSnapshot::ApplyTo(GameDataRegistry*) { mrt::Throw<mrt::NotImplementedException>("GameDataSnapshot.ApplyTo"); }

    void ResearchListRecord::Bind(mrt::ClassBuilder<ResearchListRecord>& c)
    {
        c.Field("items", &ResearchListRecord::items);
        c.Field("entries", &ResearchListRecord::entries);
    }

    void DelayedRestarter::Start()
    {
        const auto behaviours = GetComponents<VezozEngine::Behaviour>();
        if (!behaviours)
            return;
        // Takes the first behaviour on the object other than this one, as the component must not
        // choose itself for the restart. If there is none, Target stays as it was.
        for (const mrt::Ref<VezozEngine::Behaviour>& behaviour : *behaviours)
            if (behaviour && behaviour.Get() != this)
            {
                Target = behaviour;
                return;
            }
    }

    void DelayedRestarter::OnEnable()
    {
        if (!Target || VezozEngine::Object::op_Equality(Target, nullptr))
            return;
        // The delayed call captures this local reference and not the component, so it keeps the
        // behaviour referenced and is unaffected if Target changes in the meantime.
        const mrt::Ref<VezozEngine::Behaviour> target = Target;
        IRootServices::RunAfterFrames([target] { StaticHelpers::RestartBehaviour(target); });
    }

    void DelayedRestarter::Bind(mrt::ClassBuilder<DelayedRestarter>& c)
    {
        c.Field("Target", &DelayedRestarter::Target);
        c.Method("Start", &DelayedRestarter::Start);
        c.Method("OnEnable", &DelayedRestarter::OnEnable);
    }

    void SeenIdList::Bind(mrt::ClassBuilder<SeenIdList>& c) { c.Field("ids", &SeenIdList::ids); }

    void MonthEntry::Bind(mrt::ClassBuilder<MonthEntry>& c) { c.Field("month", &MonthEntry::month); }

    void RegisterGameDataSnapshotClasses(mrt::Assembly& a)
    {
        a.Register<GameDataSnapshot>("Game", "GameDataSnapshot");
        a.Register<SeenIdList>("Game", "SeenIdList");
        a.Register<MonthEntry>("Game", "MonthEntry");
        a.Register<ResearchListRecord>("Game", "ResearchListRecord");
        a.Register<EmptyRecord>("Game", "EmptyRecord");
        a.Register<DelayedRestarter>("Game", "DelayedRestarter");
    }
}
