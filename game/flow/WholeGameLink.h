#pragma once

// A link over the whole running game rather than one of its areas: it holds
// the director weakly, so a holder that outlives the game reaches nothing.

#include "game/flow/GameDirector.h"

namespace Game
{
    // The game the link was made for, null once it is gone.
    inline mrt::Ref<GameDirector> LinkedGame(const mrt::WeakRef<IGameSession>& owner)
    {
        return mrt::Ref<GameDirector>(AsGameDirector(owner.Lock().Get()));
    }

    // Link has the field `owner` (a weak IGameSession); null for a session
    // that is not the game's director.
    template <class Link> mrt::Ref<Link> NewWholeGameLink(IGameSession* session)
    {
        if (!AsGameDirector(session))
            return nullptr;
        auto link = mrt::New<Link>();
        link->owner = mrt::Ref<IGameSession>(session);
        return link;
    }

    // The same link made on first use and kept in the game's slot.
    template <class Link> mrt::Ref<Link> WholeGameLinkIn(mrt::Ref<mrt::Object>& slot, IGameSession& owner)
    {
        if (!slot)
            slot = NewWholeGameLink<Link>(&owner);
        return mrt::As<Link>(slot);
    }
}
