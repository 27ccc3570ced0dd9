#pragma once

// The link through which a screen or a rule reaches one area of the
// director: made on first use and kept in the area's slot. It holds the
// director weakly, so a holder that outlives it reaches nothing.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/DirectorSeams.h"

namespace Game
{
    // Link has the fields `owner` (a weak IGameSession) and `area`.
    template <class Link, class Area> mrt::Ref<Link> AreaLinkIn(mrt::Ref<mrt::Object>& slot, IGameSession& owner, Area* area)
    {
        if (!slot)
        {
            auto link = mrt::New<Link>();
            link->owner = mrt::Ref<IGameSession>(&owner);
            link->area = area;
            slot = link;
        }
        return mrt::As<Link>(slot);
    }
}
