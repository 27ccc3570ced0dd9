#pragma once

// The research as the selection screens use it: the runs they start (a
// research bought from a list, a topic's, the custom engine from its
// parts), the runs in progress, the topic-research item, and for a staff
// member's own research the staff actions on offer and the member the
// screens selected. The director's research answers it, asked each time: the
// catalogue comes with the game's data, after the screens wake, and a new
// game or a load selects another member.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class ResearchItem;
    class StaffActionCatalog;

    class IResearchDesk : public mrt::Object
    {
        MRT_CLASS(IResearchDesk, mrt::Object)
    public:
        using ResearchItems = mrt::List<mrt::Ref<ResearchItem>>;

        // Pays the item and runs a copy of it under the kind's label.
        virtual void StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind) = 0;
        virtual void StartTopicResearch(const mrt::Ref<mrt::String>& topicId) = 0;
        // The game data's topic-research item; null before the data is read.
        virtual mrt::Ref<ResearchItem> GetTopicResearchItem() = 0;
        // The runs in progress; null without a running game.
        virtual mrt::Ref<ResearchItems> GetActiveResearch() = 0;
        // Pays the parts and starts building the engine of that name.
        virtual void StartEngineDevelopment(const mrt::Ref<mrt::String>& name, const mrt::Ref<ResearchItems>& parts) = 0;
        // The staff action catalogue; null until the game's data is wired.
        virtual mrt::Ref<StaffActionCatalog> GetStaffActions() = 0;
        // The id of the staff member the screens selected; null for none.
        virtual mrt::Ref<mrt::String> GetSelectedMemberId() = 0;
    };
}
