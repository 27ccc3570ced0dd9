#include "ScriptedConnection.h"

#include <chrono>

#include "Modules/VezozWebRequest/Public/TransportiPhone.h"

namespace
{
    ScriptedConnections* s_Current = nullptr;
}

class ScriptedConnection final : public ShellConnection
{
public:
    ScriptedConnection(TransportiPhone* transport, std::vector<ScriptedEvent> events, ScriptedHop* hop)
        : m_Transport(transport), m_Events(std::move(events)), m_Hop(hop)
    {
    }
    ~ScriptedConnection() override { Join(); }

    void Start(const uint8_t* body, uint32_t length, int32_t timeoutSeconds, bool) override
    {
        m_Hop->hasBody = body != nullptr;
        m_Hop->bodyLength = length;
        if (body != nullptr)
            m_Hop->body.assign(reinterpret_cast<const char*>(body), length);
        m_Hop->timeoutSeconds = timeoutSeconds;
        m_Thread = std::thread([this] { Play(); });
    }
    // A cancelled connection still delivers what it has under way, as the
    // shell's does; the transport must ignore it.
    void Cancel() override { m_Cancelled.store(true); }
    void Cleanup() override { Join(); }

private:
    void Join()
    {
        if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
            m_Thread.join();
    }

    void Play()
    {
        for (const ScriptedEvent& e : m_Events)
        {
            switch (e.kind)
            {
                case ScriptedEvent::kStatus: m_Transport->OnResponseStatus(e.number); break;
                case ScriptedEvent::kHeader: m_Transport->OnResponseHeader(e.name.c_str(), e.value.c_str()); break;
                case ScriptedEvent::kResponse: m_Transport->OnResponse(e.number); break;
                case ScriptedEvent::kData:
                    m_Transport->OnData(e.value.data(), (uint32_t)e.value.size(), e.number);
                    break;
                case ScriptedEvent::kFailure: m_Transport->OnFailure(e.number); break;
                case ScriptedEvent::kFinished: m_Transport->OnFinished(); break;
                case ScriptedEvent::kPullBody:
                    for (;;)
                    {
                        uint32_t size = 1024;
                        const uint8_t* chunk = m_Transport->GetBodyChunk(size);
                        if (size == 0 || chunk == nullptr)
                            break;
                        m_Hop->body.append(reinterpret_cast<const char*>(chunk), size);
                        m_Transport->AdvanceBody(size);
                        ++m_Hop->bodyChunks;
                    }
                    break;
                case ScriptedEvent::kStall:
                    std::this_thread::sleep_for(std::chrono::milliseconds(e.number));
                    break;
            }
        }
    }

    TransportiPhone* m_Transport;
    std::vector<ScriptedEvent> m_Events;
    ScriptedHop* m_Hop;
    std::thread m_Thread;
    std::atomic<bool> m_Cancelled{false};
};

ScriptedConnections::ScriptedConnections(Script script) : m_Script(std::move(script))
{
    m_Hops.reserve(4096); // hops are written through pointers while they play
    s_Current = this;
    SetShellConnectionFactory(&Create);
}

ScriptedConnections::~ScriptedConnections()
{
    SetShellConnectionFactory(nullptr);
    s_Current = nullptr;
}

std::vector<ScriptedHop> ScriptedConnections::Hops()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Hops;
}

size_t ScriptedConnections::HopCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Hops.size();
}

ShellConnection* ScriptedConnections::Create(TransportiPhone* transport, const char* method,
                                             const HeaderHelper& headers, const char* url)
{
    ScriptedConnections& self = *s_Current;
    std::vector<ScriptedEvent> events;
    ScriptedHop* hop;
    {
        std::lock_guard<std::mutex> lock(self.m_Lock);
        ScriptedHop asked;
        asked.method = method;
        asked.url = url;
        for (const HeaderEntry& entry : headers.GetEntries())
            asked.headers.emplace_back(entry.name.c_str(), entry.value.c_str());
        self.m_Hops.push_back(asked);
        hop = &self.m_Hops.back();
        events = self.m_Script(self.m_Hops.size() - 1, asked);
    }
    return new ScriptedConnection(transport, std::move(events), hop);
}

std::vector<ScriptedEvent> ScriptedConnections::Reply(int64_t status, const std::string& body,
                                                      std::vector<std::pair<std::string, std::string>> headers)
{
    std::vector<ScriptedEvent> events;
    events.push_back({ScriptedEvent::kStatus, status});
    for (auto& h : headers)
        events.push_back({ScriptedEvent::kHeader, 0, h.first, h.second});
    events.push_back({ScriptedEvent::kResponse, (int64_t)body.size()});
    if (!body.empty())
        events.push_back({ScriptedEvent::kData, (int64_t)body.size(), "", body});
    events.push_back({ScriptedEvent::kFinished});
    return events;
}

std::vector<ScriptedEvent> ScriptedConnections::Redirect(int64_t status, const std::string& location)
{
    std::vector<ScriptedEvent> events;
    events.push_back({ScriptedEvent::kStatus, status});
    if (!location.empty())
        events.push_back({ScriptedEvent::kHeader, 0, "Location", location});
    events.push_back({ScriptedEvent::kResponse, 0});
    // Without a location the hop is no redirect to the transport: it ends normally.
    if (location.empty())
        events.push_back({ScriptedEvent::kFinished});
    return events;
}
