#pragma once

// The game data the model resolves saved ids against: every research item,
// the topics and the designated research items the company's tests read.
// The data loader fills it; later work adds its rules and unlocking.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"

namespace Game
{
    class GameDataRegistry final : public mrt::Object
    {
        MRT_CLASS(GameDataRegistry, mrt::Object)
    public:
        GameDataRegistry();

        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> researchItems;
        mrt::Ref<mrt::List<mrt::Ref<Topic>>> topics;
        // Designated items.
        mrt::Ref<ResearchItem> D2;
        mrt::Ref<ResearchItem> D72;
        mrt::Ref<ResearchItem> D73;
        mrt::Ref<ResearchItem> D74;
        mrt::Ref<ResearchItem> D78;
        mrt::Ref<ResearchItem> D80;
        mrt::Ref<ResearchItem> F8;
        mrt::Ref<ResearchItem> F9;
        // Designated for the availability lists: the item that opens the
        // locked genre, the three development items always offered first,
        // the three never offered and the templates of the lab projects.
        mrt::Ref<ResearchItem> GenreUnlockItem;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> AlwaysOfferedItems = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> ExcludedItems = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> LabProjectTemplates = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        // Unlocked by the company's first release.
        mrt::Ref<ResearchItem> FirstReleaseItemA;
        mrt::Ref<ResearchItem> FirstReleaseItemB;
        // The research item a sponsor pays for; also in the list of all items.
        mrt::Ref<ResearchItem> SponsorResearchItem;
        // The feature items; a loaded company finds its researched ones here too.
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> FeatureItems = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();

        const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& get_AllResearchItems() const { return researchItems; }
        // The first item with the id (ordinal), or null.
        mrt::Ref<ResearchItem> FindResearchItem(const mrt::Ref<mrt::String>& id) const;

        static void Bind(mrt::ClassBuilder<GameDataRegistry>& c);
    };
}
