#pragma once

// Where the analytics transport may send: only to the URLs of the connect
// settings (events, old events, configuration, crash reports) and to
// endpoints a configuration document names on one of their origins. Plain
// http goes only to 127.0.0.1 or ::1; everything leaving the machine goes
// over TLS with the peer checked. Nothing is allowed until the policy is
// configured, so a player whose settings carry no URL sends nothing.

#include <mutex>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

class EndpointPolicy
{
public:
    struct Origin
    {
        core::string scheme;
        core::string host;
        int port = 0;
        bool operator==(const Origin& other) const
        {
            return scheme == other.scheme && host == other.host && port == other.port;
        }
    };

    // Scheme and host lower-cased, the port filled in; false for anything
    // but an http or https URL with a host (and no user part).
    static bool ParseOrigin(const core::string& url, Origin& origin);
    // https anywhere, http only to this machine's loopback addresses.
    static bool IsTransportAllowed(const Origin& origin);

    // Replaces the allowed URLs; empty ones are left out.
    void Configure(const std::vector<core::string>& urls);
    // Allows one more URL, until the next Configure.
    void Allow(const core::string& url);
    // From the loaded connect settings (nothing without them).
    void ConfigureFromConnectSettings();
    void Clear();

    // The URL as configured or accepted (a query may follow), over an
    // allowed transport.
    bool AllowsRequest(const core::string& url) const;
    // A document's endpoint: kept (and then allowed) only on the origin of
    // a configured URL; answers the endpoint to use, the current one otherwise.
    core::string AcceptDocumentEndpoint(const core::string& proposed, const core::string& current);

    // The three endpoints of a read "connect" section (a fresh document or
    // the cached copy): each stays as it was unless the policy accepts it.
    void FilterDocumentEndpoints(core::string& configEndPoint, core::string& eventsEndPoint,
                                 core::string& eventsNewEndPoint, const core::string& previousConfig,
                                 const core::string& previousEvents, const core::string& previousNewEvents);

private:
    void AddLocked(const core::string& url);

    mutable std::mutex m_Lock;
    std::vector<core::string> m_Allowed;
    std::vector<Origin> m_Origins;
};

// The analytics module's policy, which every REST client consults.
EndpointPolicy& GetAnalyticsEndpointPolicy();
