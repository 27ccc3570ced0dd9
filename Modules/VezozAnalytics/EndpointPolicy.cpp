/*
 * Decides whether a URL may be contacted by reducing it to scheme, host and port and comparing it
 * with stored entries. Two lists, full URLs and their origins, grow and are cleared together under
 * one mutex. AllowsRequest checks the URLs, while AcceptDocumentEndpoint checks the origins and
 * adds a matching new URL to both lists. Configure replaces everything, including endpoints
 * accepted since the last call.
 */
#include "Modules/VezozAnalytics/EndpointPolicy.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>

#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
    // Changes only A to Z, whatever the locale; other bytes pass through as they are.
    core::string LowerAscii(const core::string& text)
    {
        core::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
        return lower;
    }
}

bool EndpointPolicy::ParseOrigin(const core::string& url, Origin& origin)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == core::string::npos)
        return false;
    origin.scheme = LowerAscii(url.substr(0, schemeEnd));
    if (origin.scheme != "http" && origin.scheme != "https")
        return false;
    const size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == core::string::npos)
        authorityEnd = url.size();
    // A backslash is refused below as well, because some URL parsers treat it as a slash and would
    // see a different host.
    const core::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // A user part could make the host look like another one.
    if (authority.empty() || authority.find('@') != core::string::npos || authority.find('\\') != core::string::npos)
        return false;
    core::string host;
    core::string port;
    // An IPv6 address contains colons, so the port is looked for only after the bracket.
    // "[::1]:8080" gives host "[::1]", brackets kept, and port "8080".
    if (authority[0] == '[')
    {
        const size_t close = authority.find(']');
        if (close == core::string::npos)
            return false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size())
        {
            if (authority[close + 1] != ':')
                return false;
            port = authority.substr(close + 2);
        }
    }
    else
    {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != core::string::npos)
            port = authority.substr(colon + 1);
    }
    if (host.empty())
        return false;
    origin.host = LowerAscii(host);
    if (port.empty())
        origin.port = origin.scheme == "https" ? 443 : 80;
    else
    {
        // Five digits at most keep atoi far from overflow, and the digits-only test refuses signs
        // such as "+80". The range check then catches values like 99999.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != core::string::npos)
            return false;
        origin.port = std::atoi(port.c_str());
        if (origin.port <= 0 || origin.port > 65535)
            return false;
    }
    return true;
}

// The host is compared as text with no name lookup, so "localhost" over http is refused.
bool EndpointPolicy::IsTransportAllowed(const Origin& origin)
{
    if (origin.scheme == "https")
        return true;
    return origin.scheme == "http" && (origin.host == "127.0.0.1" || origin.host == "[::1]");
}

// The caller must hold m_Lock. A URL that cannot be parsed or uses a refused transport is dropped
// without notice.
void EndpointPolicy::AddLocked(const core::string& url)
{
    Origin origin;
    if (url.empty() || !ParseOrigin(url, origin) || !IsTransportAllowed(origin))
        return;
    if (std::find(m_Allowed.begin(), m_Allowed.end(), url) != m_Allowed.end())
        return;
    m_Allowed.push_back(url);
    m_Origins.push_back(origin);
}

// Clearing and refilling happen under one lock, so a concurrent AllowsRequest does not see a
// half-filled list.
void EndpointPolicy::Configure(const std::vector<core::string>& urls)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Allowed.clear();
    m_Origins.clear();
    for (const core::string& url : urls)
        AddLocked(url);
}

void EndpointPolicy::Allow(const core::string& url)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    AddLocked(url);
}

void EndpointPolicy::ConfigureFromConnectSettings()
{
    std::vector<core::string> urls;
    if (const VezozConnectSettings* settings = GetVezozConnectSettings())
    {
        urls = {settings->m_EventUrl, settings->m_EventOldUrl, settings->m_ConfigUrl,
                settings->m_CrashReportingSettings.m_EventUrl};
        // The crash reports' upload address under the crash service.
        const PlayerSettings* player = GetPlayerSettingsIfLoaded();
        if (!settings->m_CrashReportingSettings.m_EventUrl.empty() && player != nullptr)
            urls.push_back(CrashReportUploadUrl(settings->m_CrashReportingSettings.m_EventUrl, player->cloudProjectId));
    }
    // Also runs with an empty list when no settings are loaded, which removes earlier entries.
    Configure(urls);
}

void EndpointPolicy::Clear() { Configure({}); }

bool EndpointPolicy::AllowsRequest(const core::string& url) const
{
    Origin origin;
    if (!ParseOrigin(url, origin) || !IsTransportAllowed(origin))
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    // A query may follow (the configuration request carries its parameters).
    for (const core::string& allowed : m_Allowed)
        if (url == allowed || (url.size() > allowed.size() && std::strncmp(url.c_str(), allowed.c_str(), allowed.size()) == 0 &&
                               url[allowed.size()] == '?' && allowed.find('?') == core::string::npos))
            return true;
    return false;
}

core::string EndpointPolicy::AcceptDocumentEndpoint(const core::string& proposed, const core::string& current)
{
    Origin origin;
    if (proposed.empty() || !ParseOrigin(proposed, origin) || !IsTransportAllowed(origin))
        return current;
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const Origin& known : m_Origins)
        if (known == origin)
        {
            bool listed = false;
            for (const core::string& allowed : m_Allowed)
                listed = listed || allowed == proposed;
            if (!listed)
            {
                m_Allowed.push_back(proposed);
                m_Origins.push_back(origin);
            }
            // The return must directly follow the insertion, because push_back on m_Origins can
            // invalidate the loop running over it.
            return proposed;
        }
    return current;
}

void EndpointPolicy::FilterDocumentEndpoints(core::string& configEndPoint, core::string& eventsEndPoint,
                                             core::string& eventsNewEndPoint, const core::string& previousConfig,
                                             const core::string& previousEvents, const core::string& previousNewEvents)
{
    // Each endpoint is judged separately, so refusing one leaves the other two unaffected.
    configEndPoint = AcceptDocumentEndpoint(configEndPoint, previousConfig);
    eventsEndPoint = AcceptDocumentEndpoint(eventsEndPoint, previousEvents);
    eventsNewEndPoint = AcceptDocumentEndpoint(eventsNewEndPoint, previousNewEvents);
}

EndpointPolicy& GetAnalyticsEndpointPolicy()
{
    // Created on first use, which C++ makes thread-safe, and shared by all callers.
    static EndpointPolicy s_Policy;
    return s_Policy;
}
