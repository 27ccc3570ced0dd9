/*
 * Accepts loopback connections on one thread and serves each on a thread of its own, plain or
 * through TLS. Stream hides that difference and keeps bytes that arrived early, ReadRequest takes
 * one request at a time from it, and Serve records the request, calls the handler and writes the
 * reply until either side ends the connection. Requests and the thread list are shared under
 * m_Lock, while an atomic stop flag ends the waits. The multipart reader works apart from the
 * server, on a body already received.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{
    // The byte stream of one connection, plain or through TLS.
    struct Stream
    {
        int socket = -1;
        TlsContext* tls = nullptr;
        // Bytes received but not yet used. One receive may hold the end of one request and the
        // start of the next, so this has to last for the whole connection.
        std::string pending;
        // Set by the first write that makes no progress; later writes then do nothing and Serve
        // leaves its loop.
        bool broken = false;
        // Must be set before the first Receive, which reads it without a null check.
        const std::atomic<bool>* stop = nullptr;

        // Waits out the socket's short time-outs until the server stops.
        ssize_t Receive(void* buffer, size_t length)
        {
            for (;;)
            {
                // Run gives the socket a receive time-out of 100 ms, so an idle recv returns
                // regularly with EAGAIN and the stop flag is looked at. Without that time-out, a
                // client holding an idle connection would block the server's destructor.
                const ssize_t n = recv(socket, buffer, length, 0);
                if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || stop->load())
                    return n;
            }
        }

        static size_t SocketRead(void* user, uint8_t* buffer, size_t length, TlsErrorState* state)
        {
            const ssize_t n = static_cast<Stream*>(user)->Receive(buffer, length);
            // The TLS layer learns of an orderly close and of a failed receive in the same way,
            // through the raised error; the 0 alone is not the signal.
            if (n <= 0)
            {
                TlsErrorStateRaise(state, kTlsErrorStreamClosed);
                return 0;
            }
            return (size_t)n;
        }
        static size_t SocketWrite(void* user, const uint8_t* data, size_t length, TlsErrorState* state)
        {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return. Otherwise SIGPIPE
            // would by default end the whole test process.
            const ssize_t n = send(static_cast<Stream*>(user)->socket, data, length, MSG_NOSIGNAL);
            if (n <= 0)
            {
                TlsErrorStateRaise(state, kTlsErrorStreamClosed);
                return 0;
            }
            return (size_t)n;
        }

        // False at the end of the stream.
        bool Fill()
        {
            char buffer[16384];
            size_t n = 0;
            if (tls != nullptr)
            {
                TlsErrorState state = TlsErrorStateCreate();
                n = TlsContextRead(tls, reinterpret_cast<uint8_t*>(buffer), sizeof(buffer), &state);
                // Any TLS error counts as the end of the stream, so callers handle a single kind
                // of failure for both transports.
                if (state.code != 0)
                    n = 0;
            }
            else
            {
                const ssize_t r = Receive(buffer, sizeof(buffer));
                n = r > 0 ? (size_t)r : 0;
            }
            if (n == 0)
                return false;
            pending.append(buffer, n);
            return true;
        }

        bool ReadLine(std::string& line)
        {
            for (;;)
            {
                // The search covers all pending bytes after each fill, so a line end split between
                // two receives is still found.
                const size_t end = pending.find("\r\n");
                if (end != std::string::npos)
                {
                    line = pending.substr(0, end);
                    pending.erase(0, end + 2);
                    return true;
                }
                if (!Fill())
                    return false;
            }
        }

        bool ReadBytes(size_t count, std::string& out)
        {
            while (pending.size() < count)
                if (!Fill())
                    return false;
            // Appends to the output and does not replace it, which lets the chunks of a chunked
            // body be joined by repeated calls.
            out.append(pending, 0, count);
            pending.erase(0, count);
            return true;
        }

        void Write(const std::string& bytes)
        {
            size_t done = 0;
            // A write may take only part of the bytes. If 4 of 10 go out, the next round starts at
            // offset 4 with 6 left. A result of 0 marks the stream broken, which also stops this
            // loop from spinning.
            while (!broken && done < bytes.size())
            {
                size_t n = 0;
                if (tls != nullptr)
                {
                    TlsErrorState state = TlsErrorStateCreate();
                    n = TlsContextWrite(tls, reinterpret_cast<const uint8_t*>(bytes.data()) + done, bytes.size() - done,
                                        &state);
                    if (state.code != 0)
                        n = 0;
                }
                else
                {
                    const ssize_t r = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                    n = r > 0 ? (size_t)r : 0;
                }
                if (n == 0)
                    broken = true;
                done += n;
            }
        }
    };

    // Returns false when the stream ends early or the request line lacks two spaces; Serve then
    // drops the connection without recording the request.
    bool ReadRequest(Stream& stream, ReceivedHttpRequest& request)
    {
        std::string line;
        if (!stream.ReadLine(line))
            return false;
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the method is the first 3 characters
        // and the target is the 2 characters from position 4.
        const size_t first = line.find(' ');
        const size_t second = line.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            return false;
        request.method = line.substr(0, first);
        request.target = line.substr(first + 1, second - first - 1);
        for (;;)
        {
            if (!stream.ReadLine(line))
                return false;
            if (line.empty())
                break;
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ')
                ++value;
            request.headers.emplace_back(line.substr(0, colon), line.substr(value));
        }
        // Chunked encoding is looked at first and returns from its own loop, so a Content-Length
        // sent beside it is ignored.
        const std::string* encoding = request.Header("Transfer-Encoding");
        if (encoding != nullptr && strcasecmp(encoding->c_str(), "chunked") == 0)
        {
            request.chunked = true;
            for (;;)
            {
                if (!stream.ReadLine(line))
                    return false;
                // Parsing stops at the first character that is not a hex digit, so "1a;x" reads as
                // 26. A line with no digits gives 0 and ends the body.
                const size_t size = strtoul(line.c_str(), nullptr, 16);
                if (size == 0)
                {
                    // Takes the empty line after the last chunk, so that it is not read as the
                    // next request line on a kept-alive connection.
                    stream.ReadLine(line);
                    return true;
                }
                request.chunkSizes.push_back(size);
                // ReadLine here consumes the line end that follows the chunk's data, leaving the
                // next size line at the front.
                if (!stream.ReadBytes(size, request.body) || !stream.ReadLine(line))
                    return false;
            }
        }
        if (const std::string* length = request.Header("Content-Length"))
            return stream.ReadBytes(strtoul(length->c_str(), nullptr, 10), request.body);
        return true;
    }
} // namespace

const std::string* ReceivedHttpRequest::Header(const char* name) const
{
    // The first match wins when a name is repeated. The pointer leads into the headers vector and
    // is valid only while that vector is unchanged.
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name) == 0)
            return &header.second;
    return nullptr;
}

namespace
{
    // The value of a header parameter such as name="x" or boundary=y.
    std::string FormParameter(const std::string& header, const char* parameter)
    {
        // For "name", the header form-data; filename="a"; name="b" first matches inside filename,
        // where the character before is "e". That match is passed over, the next one follows a
        // space, and the result is b.
        const std::string key = std::string(parameter) + "=";
        size_t at = 0;
        while ((at = header.find(key, at)) != std::string::npos)
        {
            // A whole parameter name only: "name" is not the end of "filename".
            if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';')
                break;
            at += key.size();
        }
        if (at == std::string::npos)
            return {};
        at += key.size();
        if (at < header.size() && header[at] == '"')
            return header.substr(at + 1, header.find('"', at + 1) - at - 1);
        // Without a semicolon find gives npos, and the huge count that results makes substr stop
        // at the end of the header.
        return header.substr(at, header.find(';', at) - at);
    }
}

bool ReadMultipartForm(const std::string& contentType, const std::string& body, std::vector<ReceivedFormPart>& parts, bool& closed)
{
    // Both outputs are reset before the boundary is looked up, so a false return leaves no parts
    // from an earlier call.
    parts.clear();
    closed = false;
    const std::string boundary = FormParameter(contentType, "boundary");
    if (boundary.empty())
        return false;
    const std::string delimiter = "--" + boundary;
    size_t at = body.find(delimiter);
    while (at != std::string::npos)
    {
        at += delimiter.size();
        if (body.compare(at, 4, "--\r\n") == 0)
        {
            // The closing delimiter must be the last thing in the body; bytes after it leave
            // closed false although the parts are kept.
            closed = at + 4 == body.size();
            break;
        }
        // A malformed continuation ends the parsing but not with false: the function still returns
        // true with the parts found so far, so callers must check closed as well.
        if (body.compare(at, 2, "\r\n") != 0)
            break;
        const size_t headersEnd = body.find("\r\n\r\n", at + 2);
        if (headersEnd == std::string::npos)
            break;
        ReceivedFormPart part;
        for (size_t line = at + 2; line < headersEnd;)
        {
            const size_t end = std::min(body.find("\r\n", line), headersEnd);
            const std::string header = body.substr(line, end - line);
            const size_t colon = header.find(':');
            const std::string name = header.substr(0, colon);
            const std::string value = colon == std::string::npos ? std::string() : header.substr(colon + 2);
            if (strcasecmp(name.c_str(), "Content-Type") == 0)
                part.contentType = value;
            else if (strcasecmp(name.c_str(), "Content-Disposition") == 0)
            {
                part.name = FormParameter(value, "name");
                part.fileName = FormParameter(value, "filename");
            }
            line = end + 2;
        }
        // The line break before a delimiter belongs to the delimiter, not to the contents. With
        // "hi\r\n--b" after the headers, the contents are "hi".
        const size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
        part.contents = body.substr(headersEnd + 4, next == std::string::npos ? std::string::npos : next - headersEnd - 4);
        parts.push_back(std::move(part));
        // Skips that line break so the next round starts on the dashes, just as the first one did.
        // Without another delimiter the part takes the rest of the body and the loop ends with
        // closed false.
        at = next == std::string::npos ? next : next + 2;
    }
    return true;
}

HttpReply HttpReply::Make(int status, const std::string& body, std::vector<std::pair<std::string, std::string>> headers)
{
    HttpReply reply;
    reply.bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    // A Content-Length from the caller, in any letter case, suppresses the computed one, so a test
    // can announce a length that differs from the body.
    bool hasLength = false;
    for (const auto& header : headers)
    {
        reply.bytes += header.first + ": " + header.second + "\r\n";
        hasLength = hasLength || strcasecmp(header.first.c_str(), "Content-Length") == 0;
    }
    if (!hasLength)
        reply.bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    reply.bytes += "\r\n" + body;
    return reply;
}

// The identity is kept by pointer, so it must outlive the server.
LocalHttpServer::LocalHttpServer(Handler handler, const HttpsIdentity* tls) : m_Handler(std::move(handler)), m_Tls(tls)
{
    m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname reads it back. This and listen
    // happen before the thread starts, so the port is final, and clients can already queue, when
    // the constructor returns.
    address.sin_port = 0;
    bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_Listen, 16);
    socklen_t length = sizeof(address);
    getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The order matters: the flag ends Run, Run joins the connection threads before it returns,
    // and only then is the listening socket closed, since Run polls it until the end.
    m_Stop.store(true);
    m_Thread.join();
    close(m_Listen);
}

void LocalHttpServer::JoinConnections()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The list is taken out under the lock but joined without it. Serve needs the same lock to
        // record a request, so joining while holding it could deadlock.
        threads.swap(m_ConnectionThreads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return (m_Tls != nullptr ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(m_Port) + path;
}

std::vector<ReceivedHttpRequest> LocalHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests;
}

void LocalHttpServer::Run()
{
    while (!m_Stop.load())
    {
        pollfd listening{m_Listen, POLLIN, 0};
        // The wait of 20 ms bounds how long a stop request goes unnoticed when nobody connects.
        if (poll(&listening, 1, 20) <= 0)
            continue;
        const int connection = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        m_Connections.fetch_add(1);
        // Kept-alive connections end when the server does.
        timeval timeout{0, 100000};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        std::lock_guard<std::mutex> lock(m_Lock);
        // The socket is closed here, after Serve, so each of Serve's early returns is covered.
        m_ConnectionThreads.emplace_back([this, connection] {
            Serve(connection);
            close(connection);
        });
    }
    JoinConnections();
}

void LocalHttpServer::Serve(int socket)
{
    Stream stream;
    stream.socket = socket;
    stream.stop = &m_Stop;
    if (m_Tls != nullptr)
    {
        TlsErrorState state = TlsErrorStateCreate();
        // The TLS context is given the address of this local stream for its callbacks, so the
        // stream must stay in place until the context is freed.
        stream.tls = TlsContextCreateServer(m_Tls->range, {&Stream::SocketRead, &Stream::SocketWrite, &stream},
                                            m_Tls->chain, m_Tls->key, &state);
        if (stream.tls == nullptr)
            return;
        TlsContextHandshake(stream.tls, &state);
        if (state.code != 0)
        {
            TlsContextFree(stream.tls);
            return;
        }
    }
    while (!m_Stop.load())
    {
        ReceivedHttpRequest request;
        if (!ReadRequest(stream, request))
            break;
        size_t index;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // The index counts requests over all connections, in the order they were completely
            // read. The request is stored before the handler runs, so a handler that looks at
            // Requests finds its own.
            index = m_Requests.size();
            m_Requests.push_back(request);
        }
        // Called without the lock and on the connection's thread, so with several connections the
        // handler may run concurrently and must guard any state it shares.
        const HttpReply reply = m_Handler(request, index);
        stream.Write(reply.bytes);
        if (reply.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
        stream.Write(reply.rest);
        if (reply.close || stream.broken)
            break;
    }
    if (stream.tls != nullptr)
        TlsContextFree(stream.tls);
}
