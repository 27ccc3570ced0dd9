#pragma once

// A transport for tests: every request is recorded and held until the test
// answers it, so a test decides the order of answers and can keep two
// requests running at once. Answers queued beforehand go out at once.

#include <deque>
#include <vector>

#include "game/model/data/WebTransport.h"

namespace Game
{
    class ScriptedWebTransport final : public IWebTransport
    {
        MRT_CLASS(ScriptedWebTransport, IWebTransport)
    public:
        std::vector<WebRequest> sent;

        void Send(const WebRequest& request, Done done) override;

        // The next requests are answered at once, in this order.
        void Queue(WebResponse response) { queued.push_back(std::move(response)); }
        int PendingCount() const { return static_cast<int>(pending.size()); }
        // Answers the oldest held request (index 0) or the one at index;
        // false when there is none.
        bool Answer(const WebResponse& response, int index = 0);

    private:
        struct Held
        {
            WebRequest request;
            Done done;
        };
        std::deque<WebResponse> queued;
        std::vector<Held> pending;
    };

    void RegisterScriptedWebTransportClasses(mrt::Assembly& assembly);
}
