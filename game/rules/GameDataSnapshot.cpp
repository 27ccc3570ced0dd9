#include "game/rules/GameDataSnapshot.h"

namespace Game
{
    void GameDataSnapshot::CopyInto(GameDataRegistry* registry) const
    {
        if (!registry)
            return;
        registry->researchItems = researchItems ? researchItems : mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        registry->topics = topics ? topics : mrt::New<mrt::List<mrt::Ref<Topic>>>();
        registry->D2 = D2;
        registry->D72 = D72;
        registry->D73 = D73;
        registry->D74 = D74;
        registry->D78 = D78;
        registry->D80 = D80;
        registry->F8 = F8;
        registry->F9 = F9;
        registry->GenreUnlockItem = GenreUnlockItem;
        // The registry's lists are never null: the code walks them unguarded.
        registry->AlwaysOfferedItems = AlwaysOfferedItems ? AlwaysOfferedItems : mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        registry->ExcludedItems = ExcludedItems ? ExcludedItems : mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        registry->LabProjectTemplates = LabProjectTemplates ? LabProjectTemplates : mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        registry->FirstReleaseItemA = FirstReleaseItemA;
        registry->FirstReleaseItemB = FirstReleaseItemB;
        registry->SponsorResearchItem = SponsorResearchItem;
        registry->FeatureItems = FeatureItems ? FeatureItems : mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
    }

    void GameDataSnapshot::Bind(mrt::ClassBuilder<GameDataSnapshot>& c)
    {
        c.Field("researchItems", &GameDataSnapshot::researchItems);
        c.Field("topics", &GameDataSnapshot::topics);
        c.Field("D2", &GameDataSnapshot::D2);
        c.Field("D72", &GameDataSnapshot::D72);
        c.Field("D73", &GameDataSnapshot::D73);
        c.Field("D74", &GameDataSnapshot::D74);
        c.Field("D78", &GameDataSnapshot::D78);
        c.Field("D80", &GameDataSnapshot::D80);
        c.Field("F8", &GameDataSnapshot::F8);
        c.Field("F9", &GameDataSnapshot::F9);
        c.Field("GenreUnlockItem", &GameDataSnapshot::GenreUnlockItem);
        c.Field("AlwaysOfferedItems", &GameDataSnapshot::AlwaysOfferedItems);
        c.Field("ExcludedItems", &GameDataSnapshot::ExcludedItems);
        c.Field("LabProjectTemplates", &GameDataSnapshot::LabProjectTemplates);
        c.Field("FirstReleaseItemA", &GameDataSnapshot::FirstReleaseItemA);
        c.Field("FirstReleaseItemB", &GameDataSnapshot::FirstReleaseItemB);
        c.Field("SponsorResearchItem", &GameDataSnapshot::SponsorResearchItem);
        c.Field("FeatureItems", &GameDataSnapshot::FeatureItems);
    }

    void SeenIdList::Bind(mrt::ClassBuilder<SeenIdList>& c) { c.Field("ids", &SeenIdList::ids); }

    void MonthEntry::Bind(mrt::ClassBuilder<MonthEntry>& c) { c.Field("month", &MonthEntry::month); }

    void RegisterGameDataSnapshotClasses(mrt::Assembly& a)
    {
        a.Register<GameDataSnapshot>("Game", "GameDataSnapshot");
        a.Register<SeenIdList>("Game", "SeenIdList");
        a.Register<MonthEntry>("Game", "MonthEntry");
    }
}
