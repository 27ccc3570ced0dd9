#pragma once

// The game's web door on the engine: each request goes out as one of the
// engine's web requests (a GET into memory, or a multipart form POST with
// the form's content type and the one header), and its outcome comes back
// once, from the frame in which the engine finishes it.

#include "game/model/data/WebTransport.h"

namespace Game
{
    class EngineWebTransport final : public IWebTransport
    {
        MRT_CLASS(EngineWebTransport, IWebTransport)
    public:
        // A request the engine refuses to set up or to start answers at once
        // with a network error of the engine's text.
        void Send(const WebRequest& request, Done done) override;
    };

    void RegisterEngineWebTransportClasses(mrt::Assembly& assembly);
}
