#pragma once

// The game's one way to the network. Every web call of the game (the save
// transfer, the newsletter) is a request of this shape handed to the
// current transport, which answers once, later or at once. Screens and the
// model see only this seam; the transports themselves live with the
// services (game/services/web).

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // One field of a multipart form: a text, or a file's bytes.
    struct WebFormField
    {
        std::string name;
        std::string value;
        bool isFile = false;
        std::string fileName;
        std::string contentType;
    };

    struct WebRequest
    {
        // "POST" (a form: url-encoded, or multipart once it holds a file) or
        // "GET" (the body to memory).
        std::string method;
        std::string url;
        std::vector<WebFormField> form;
        // At most one header; empty name for none.
        std::string headerName;
        std::string headerValue;

        static WebRequest Post(std::string url) { return WebRequest{"POST", std::move(url), {}, {}, {}}; }
        static WebRequest Get(std::string url) { return WebRequest{"GET", std::move(url), {}, {}, {}}; }
        void AddText(std::string name, std::string value) { form.push_back({std::move(name), std::move(value), false, {}, {}}); }
        void AddFile(std::string name, std::string bytes, std::string fileName, std::string contentType)
        {
            form.push_back({std::move(name), std::move(bytes), true, std::move(fileName), std::move(contentType)});
        }
        // The text field of that name; null when the form has none.
        const WebFormField* FindField(const std::string& name) const;
    };

    struct WebResponse
    {
        int64_t status = 0;
        // The transport's own error text ("" when the exchange went through).
        std::string error;
        bool httpError = false;
        bool networkError = false;
        // A body was received (a download handler exists), possibly empty.
        bool hasBody = false;
        std::string body;

        static WebResponse Ok(std::string body);
        static WebResponse HttpError(int64_t status, std::string body);
        static WebResponse NetworkError(std::string error);
    };

    class IWebTransport : public mrt::Object
    {
        MRT_CLASS(IWebTransport, mrt::Object)
    public:
        using Done = mrt::Function<void(const WebResponse&)>;
        // Calls done exactly once.
        virtual void Send(const WebRequest& request, Done done) = 0;
    };

    // Until a real transport is set, every request fails as if the network
    // were down: nothing is sent and nothing is claimed as sent.
    class OfflineWebTransport final : public IWebTransport
    {
        MRT_CLASS(OfflineWebTransport, IWebTransport)
    public:
        static constexpr const char* kOfflineError = "No network connection is available.";
        void Send(const WebRequest& request, Done done) override;
    };

    struct WebTransports
    {
        // Never null: the offline transport unless one is set.
        static mrt::Ref<IWebTransport> Current();
        // Null goes back to the offline transport.
        static void SetCurrent(const mrt::Ref<IWebTransport>& transport);
    };

    void RegisterWebTransportClasses(mrt::Assembly& assembly);
}
