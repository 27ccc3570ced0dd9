/*
 * Builds the ready-made responses and keeps the current transport in a single slot shared by
 * Current and SetCurrent. Storing null only empties the slot; the next call of Current then fills
 * it with a new offline transport.
 */
#include "game/model/data/WebTransport.h"

namespace Game
{
    namespace
    {
        mrt::Ref<IWebTransport>& CurrentWebTransportSlot()
        {
            // Created at the first call, so its use does not depend on the order in which static
            // objects are set up.
            static mrt::Ref<IWebTransport> s_Current;
            return s_Current;
        }
    }

    const WebFormField* WebRequest::FindField(const std::string& name) const
    {
        // The first field of that name wins. The pointer leads into the form, so adding a field
        // afterwards can invalidate it.
        for (const WebFormField& f : form)
            if (f.name == name)
                return &f;
        return nullptr;
    }

    WebResponse WebResponse::Ok(std::string body)
    {
        WebResponse r;
        r.status = 200;
        r.hasBody = true;
        r.body = std::move(body);
        return r;
    }

    WebResponse WebResponse::HttpError(int64_t status, std::string body)
    {
        WebResponse r;
        r.status = status;
        r.httpError = true;
        // Status 404 gives the error "HTTP/1.1 404"; networkError stays false.
        r.error = "HTTP/1.1 " + std::to_string(status);
        r.hasBody = true;
        r.body = std::move(body);
        return r;
    }

    WebResponse WebResponse::NetworkError(std::string error)
    {
        WebResponse r;
        r.networkError = true;
        r.error = std::move(error);
        // The body counts as received but is empty, and the status stays 0.
        r.hasBody = true;
        return r;
    }

    void OfflineWebTransport::Send(const WebRequest&, Done done)
    {
        // The answer arrives before Send returns, so a caller must have its own state ready
        // beforehand.
        if (done)
            done(WebResponse::NetworkError(kOfflineError));
    }

    mrt::Ref<IWebTransport> WebTransports::Current()
    {
        mrt::Ref<IWebTransport>& slot = CurrentWebTransportSlot();
        if (!slot)
            slot = mrt::New<OfflineWebTransport>();
        return slot;
    }

    void WebTransports::SetCurrent(const mrt::Ref<IWebTransport>& transport) { CurrentWebTransportSlot() = transport; }

    void RegisterWebTransportClasses(mrt::Assembly& a)
    {
        a.Register<IWebTransport>("Game", "IWebTransport").Abstract();
        a.Register<OfflineWebTransport>("Game", "OfflineWebTransport");
    }
}
