#pragma once

// A shell connection for tests: each hop plays a script of callbacks on the
// connection's own thread, in the order the shell promises.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozWebRequest/Public/ShellConnection.h"

struct ScriptedEvent
{
    enum Kind
    {
        kStatus,
        kHeader,
        kResponse,
        kData,
        kFailure,
        kFinished,
        kStall,
        // Streams the body through the transport, 1024 bytes at a time.
        kPullBody,
    };
    ScriptedEvent(Kind k, int64_t n = 0, std::string eventName = {}, std::string eventValue = {})
        : kind(k), number(n), name(std::move(eventName)), value(std::move(eventValue))
    {
    }

    Kind kind;
    int64_t number;
    std::string name;
    std::string value;
};

// What one hop was asked to do.
struct ScriptedHop
{
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    bool hasBody = false;
    std::string body;
    uint32_t bodyLength = 0;
    int bodyChunks = 0;
    int32_t timeoutSeconds = 0;

    const std::string* Header(const std::string& name) const
    {
        for (const auto& h : headers)
            if (h.first == name)
                return &h.second;
        return nullptr;
    }
};

class ScriptedConnections
{
public:
    // The script of hop number n (0 based) of the given request.
    using Script = std::function<std::vector<ScriptedEvent>(size_t hop, const ScriptedHop& asked)>;

    explicit ScriptedConnections(Script script);
    ~ScriptedConnections();

    std::vector<ScriptedHop> Hops();
    size_t HopCount();

    // Scripts for the common answers.
    static std::vector<ScriptedEvent> Reply(int64_t status, const std::string& body,
                                            std::vector<std::pair<std::string, std::string>> headers = {});
    static std::vector<ScriptedEvent> Redirect(int64_t status, const std::string& location);

    // Installed as the shell factory while this object lives.
    static ShellConnection* Create(TransportiPhone* transport, const char* method, const HeaderHelper& headers,
                                   const char* url);

private:
    friend class ScriptedConnection;
    std::mutex m_Lock;
    Script m_Script;
    std::vector<ScriptedHop> m_Hops;
};
