#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the connection's tests, on a free
// port, one connection at a time on its own thread. Each request (its body
// read whole, sized or chunked) goes to the handler, whose reply is written
// as it stands; https wraps the socket in the TLS layer's server context.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Modules/VezozWebRequest/Tls/TlsInterface.h"

struct ReceivedHttpRequest
{
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool chunked = false;
    // The sizes of the body's chunks as they came.
    std::vector<size_t> chunkSizes;

    // Null when absent; names compare ignoring case.
    const std::string* Header(const char* name) const;
};

// One part of a multipart form-data body as the server reads it.
struct ReceivedFormPart
{
    std::string name;
    // Empty for a plain field.
    std::string fileName;
    std::string contentType;
    std::string contents;
};

// The parts of a multipart form-data body under the boundary of its content
// type header (quoted or not); closed tells whether the closing delimiter
// ended the body. False when the content type names no boundary.
bool ReadMultipartForm(const std::string& contentType, const std::string& body, std::vector<ReceivedFormPart>& parts, bool& closed);

struct HttpReply
{
    // Written first; empty with close set closes without answering.
    std::string bytes;
    // Then a pause, then the rest.
    int pauseMs = 0;
    std::string rest;
    bool close = false;

    static HttpReply Make(int status, const std::string& body,
                          std::vector<std::pair<std::string, std::string>> headers = {});
};

// The server's TLS identity: its chain and key, and the protocol range.
struct HttpsIdentity
{
    TlsCertList chain = nullptr;
    TlsKey key = nullptr;
    TlsProtocolRange range{2, 2};
};

class LocalHttpServer
{
public:
    using Handler = std::function<HttpReply(const ReceivedHttpRequest& request, size_t index)>;

    explicit LocalHttpServer(Handler handler, const HttpsIdentity* tls = nullptr);
    ~LocalHttpServer();

    uint16_t Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" + path, or "https://localhost:<port>" + path.
    std::string Url(const std::string& path) const;
    std::vector<ReceivedHttpRequest> Requests();
    size_t ConnectionCount() const { return m_Connections.load(); }

private:
    void Run();
    void Serve(int socket);
    void JoinConnections();

    Handler m_Handler;
    const HttpsIdentity* m_Tls;
    int m_Listen = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<size_t> m_Connections{0};
    std::mutex m_Lock;
    std::vector<ReceivedHttpRequest> m_Requests;
    std::vector<std::thread> m_ConnectionThreads;
    std::thread m_Thread;
};
