/*
 * Adapts a URL connection to the transport's shell interface: calls from the transport go down to
 * the connection, and the delegate callbacks come back as IosTransport reports. The request is
 * built in the constructor and completed in Start, where the whole body is collected before the
 * connection exists. Each response is reported as status, headers and then expected length, which
 * later data reports repeat. A redirect is reported like a response and then cancelled, so this
 * class does not follow it.
 */
#include "Modules/VezozWebRequest/Tests/LoopbackConnection.h"

#include <cstdio>
#include <memory>
#include <strings.h>
#include <string>

#include "Modules/VezozWebRequest/Public/ShellConnection.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Platform/UrlConnection/UrlConnection.h"

namespace
{
    // The size asked for in each step when gathering a streamed body; a shorter piece also marks
    // its end.
    constexpr uint32_t kPiece = 1024;

    class LoopbackConnection final : public ShellConnection, public urlconnection::ConnectionDelegate
    {
    public:
        LoopbackConnection(TransportiPhone* transport, const char* method, const HeaderHelper& headers, const char* url)
            : m_Transport(transport)
        {
            // A null method becomes GET and a null URL an empty string, since constructing a
            // std::string from null is not allowed.
            m_Request.method = method != nullptr ? method : "GET";
            m_Request.url = url != nullptr ? url : "";
            for (const HeaderEntry& entry : headers.GetEntries())
                m_Request.headers.emplace_back(std::string(entry.name.c_str()), std::string(entry.value.c_str()));
        }
        ~LoopbackConnection() override { Cleanup(); }

        void Start(const uint8_t* body, uint32_t bodyLength, int32_t timeoutSeconds, bool) override
        {
            // A length without a pointer is the sign of a streamed body, which is then pulled from
            // the transport. A length of 0 means no body, whatever the pointer is.
            if (bodyLength != 0 && body != nullptr)
                m_Request.body.assign(body, body + bodyLength);
            else if (bodyLength != 0)
                GatherStreamedBody();
            if (!m_Request.body.empty())
            {
                // The caller's Content-Length entries are dropped in favour of the size actually
                // gathered. Going backwards keeps the indexes still to be visited valid while
                // entries are erased.
                for (size_t i = m_Request.headers.size(); i-- > 0;)
                    if (strcasecmp(m_Request.headers[i].first.c_str(), "Content-Length") == 0)
                        m_Request.headers.erase(m_Request.headers.begin() + (ptrdiff_t)i);
                char text[24];
                std::snprintf(text, sizeof(text), "%zu", m_Request.body.size());
                m_Request.headers.emplace_back("Content-Length", text);
            }
            // Zero and negative time-outs are both passed on as 0, which also keeps a negative
            // value from becoming a huge unsigned one.
            m_Request.timeoutSeconds = timeoutSeconds > 0 ? (uint64_t)timeoutSeconds : 0;
            // Stored in the member before it is started, because WillRedirect reaches the
            // connection through that member.
            m_Connection = std::make_unique<urlconnection::Connection>(m_Request, this);
            m_Connection->Start();
        }
        void Cancel() override
        {
            if (m_Connection != nullptr)
                m_Connection->Cancel();
        }
        void Cleanup() override
        {
            // Detach has to come before the release, while the connection still exists. The
            // pointer is null afterwards, so the destructor can repeat an earlier Cleanup without
            // effect.
            if (m_Connection != nullptr)
                m_Connection->Detach();
            m_Connection.reset();
        }

        void WillRedirect(const urlconnection::Response& redirect) override
        {
            Report(redirect);
            m_Connection->Cancel();
        }
        void DidReceiveResponse(const urlconnection::Response& response) override { Report(response); }
        void DidReceiveData(const uint8_t* bytes, size_t length) override
        {
            IosTransportReceivedData(m_Transport, bytes, (uint32_t)length, m_ExpectedLength);
        }
        void DidFail(int64_t platformCode, const std::string& reason) override
        {
            // A failure gives two reports, the error first and then the finish; a successful load
            // gives only the finish.
            IosTransportFailed(m_Transport, platformCode, reason.c_str());
            IosTransportFinished(m_Transport);
        }
        void DidFinishLoading() override { IosTransportFinished(m_Transport); }
        void DidSendBodyData(uint64_t, uint64_t totalWritten, uint64_t) override
        {
            IosTransportSentBody(m_Transport, totalWritten);
        }

    private:
        void GatherStreamedBody()
        {
            for (;;)
            {
                uint32_t size = 0;
                const uint8_t* piece = IosTransportNextUploadChunk(m_Transport, kPiece, size);
                // For 2500 bytes in full pieces the sizes are 1024, 1024 and 452, and the short
                // one ends the loop. For 2048 bytes there is no short piece, so a further call
                // returning 0 ends it.
                if (size == 0)
                    return;
                m_Request.body.insert(m_Request.body.end(), piece, piece + size);
                // Reported as consumed only after the copy, because the piece points to memory
                // this class does not own.
                IosTransportUploadConsumed(m_Transport, size);
                if (size < kPiece)
                    return;
            }
        }
        void Report(const urlconnection::Response& response)
        {
            IosTransportReceivedStatus(m_Transport, response.status);
            for (const auto& header : response.headers)
                IosTransportReceivedHeader(m_Transport, header.first.c_str(), header.second.c_str());
            const bool redirect = response.status >= 300 && response.status <= 399;
            // Zero stands for no usable length. A 200 with 500 bytes gives 500, while an unknown
            // length of -1 or any status from 300 to 399 gives 0.
            m_ExpectedLength = response.expectedContentLength >= 1 && !redirect ? response.expectedContentLength : 0;
            IosTransportReceivedResponse(m_Transport, m_ExpectedLength);
        }

        TransportiPhone* m_Transport;
        urlconnection::Request m_Request;
        std::unique_ptr<urlconnection::Connection> m_Connection;
        int64_t m_ExpectedLength = 0;
    };

    ShellConnection* CreateLoopbackConnection(TransportiPhone* transport, const char* method, const HeaderHelper& headers,
                                              const char* url)
    {
        // Returns a raw pointer from new; nothing in this class deletes it, so ownership passes to
        // the caller.
        return new LoopbackConnection(transport, method, headers, url);
    }
} // namespace

void InstallLoopbackConnection() { SetShellConnectionFactory(&CreateLoopbackConnection); }
