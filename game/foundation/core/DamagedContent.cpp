/*
 * Passes reports of unreadable content to one replaceable listener, and holds the content-due
 * flag.
 */
#include "game/foundation/core/DamagedContent.h"

#include <atomic>

namespace Game::DamagedContent
{
    namespace
    {
        std::atomic<Listener> s_Listener{nullptr};
        std::atomic<bool> s_ContentDue{false};
    }

    void SetListener(Listener listener) { s_Listener.store(listener); }

    void Report(VezozEngine::Object* asset, const std::string& what)
    {
        // Loaded once into a local, so a concurrent SetListener cannot clear it between test and
        // call.
        if (const Listener listener = s_Listener.load())
            listener(asset, what);
    }

    void SetContentDue(bool due) { s_ContentDue.store(due); }

    bool IsContentDue() { return s_ContentDue.load(); }
}
