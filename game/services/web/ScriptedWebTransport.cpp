/*
 * Records each request, then answers it from the queue if a response is waiting or holds it for
 * Answer.
 */
#include "game/services/web/ScriptedWebTransport.h"

namespace Game
{
    void ScriptedWebTransport::Send(const WebRequest& request, Done done)
    {
        sent.push_back(request);
        if (!queued.empty())
        {
            const WebResponse response = std::move(queued.front());
            // Removed before the callback runs, so a request sent from inside it gets the next
            // queued response.
            queued.pop_front();
            if (done)
                done(response);
            return;
        }
        pending.push_back({request, std::move(done)});
    }

    bool ScriptedWebTransport::Answer(const WebResponse& response, int index)
    {
        // An index outside the held requests changes nothing.
        if (index < 0 || index >= static_cast<int>(pending.size()))
            return false;
        // Taken out first: the answer may send the next request.
        Held held = std::move(pending[static_cast<size_t>(index)]);
        pending.erase(pending.begin() + index);
        if (held.done)
            held.done(response);
        return true;
    }

    void RegisterScriptedWebTransportClasses(mrt::Assembly& a) { a.Register<ScriptedWebTransport>("Game", "ScriptedWebTransport"); }
}
