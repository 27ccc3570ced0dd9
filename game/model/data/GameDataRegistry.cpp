#include "game/model/data/GameDataRegistry.h"

namespace Game
{
    GameDataRegistry::GameDataRegistry()
        : researchItems(mrt::New<mrt::List<mrt::Ref<ResearchItem>>>()), topics(mrt::New<mrt::List<mrt::Ref<Topic>>>())
    {
    }

    mrt::Ref<ResearchItem> GameDataRegistry::FindResearchItem(const mrt::Ref<mrt::String>& id) const
    {
        if (researchItems)
            for (const mrt::Ref<ResearchItem>& item : *researchItems)
                if (item && mrt::String::Equals(item->Id, id))
                    return item;
        return nullptr;
    }

    void GameDataRegistry::Bind(mrt::ClassBuilder<GameDataRegistry>& c)
    {
        c.Field("researchItems", &GameDataRegistry::researchItems);
        c.Field("topics", &GameDataRegistry::topics);
        c.Field("D2", &GameDataRegistry::D2);
        c.Field("D72", &GameDataRegistry::D72);
        c.Field("D73", &GameDataRegistry::D73);
        c.Field("D74", &GameDataRegistry::D74);
        c.Field("D78", &GameDataRegistry::D78);
        c.Field("D80", &GameDataRegistry::D80);
        c.Field("F8", &GameDataRegistry::F8);
        c.Field("F9", &GameDataRegistry::F9);
        c.Field("GenreUnlockItem", &GameDataRegistry::GenreUnlockItem);
        c.Field("AlwaysOfferedItems", &GameDataRegistry::AlwaysOfferedItems);
        c.Field("ExcludedItems", &GameDataRegistry::ExcludedItems);
        c.Field("LabProjectTemplates", &GameDataRegistry::LabProjectTemplates);
        c.Field("FirstReleaseItemA", &GameDataRegistry::FirstReleaseItemA);
        c.Field("FirstReleaseItemB", &GameDataRegistry::FirstReleaseItemB);
        c.Field("SponsorResearchItem", &GameDataRegistry::SponsorResearchItem);
    }
}
