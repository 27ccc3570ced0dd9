// A server's answer comes from outside: any bytes played as the response to
// the URL connection through a socket pair (status line, headers, a sized or
// chunked body, redirects, challenges) end the transfer in exactly one of a
// redirect, a completion or a failure, and nothing reaches the delegate after it.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/UrlConnection/UrlConnection.h"

namespace
{
    struct Recorder final : urlconnection::ConnectionDelegate
    {
        void WillRedirect(const urlconnection::Response& redirect) override
        {
            const std::string* location = redirect.Header("Location");
            if (location == nullptr || location->rfind("http", 0) != 0)
                std::abort();
            End();
        }
        void DidReceiveResponse(const urlconnection::Response&) override { Event(); ++responses; }
        void DidReceiveData(const uint8_t*, size_t length) override
        {
            Event();
            if (responses != 1 || length == 0)
                std::abort();
        }
        void DidFail(int64_t, const std::string&) override { End(); }
        void DidFinishLoading() override
        {
            if (responses != 1)
                std::abort();
            End();
        }
        void DidSendBodyData(uint64_t, uint64_t, uint64_t) override { Event(); }
        urlconnection::ChallengeAnswer AuthenticationChallenge(const urlconnection::Response&, int32_t failures,
                                                               urlconnection::Credential& credential) override
        {
            Event();
            if (failures > 0)
                return urlconnection::ChallengeAnswer::kCancel;
            credential.user = "user";
            credential.password = "pw";
            return urlconnection::ChallengeAnswer::kUseCredential;
        }

        void Event()
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (ends != 0)
                std::abort();
        }
        void End()
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (++ends != 1)
                std::abort();
            m_Ended.notify_all();
        }
        bool Await()
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            return m_Ended.wait_for(lock, std::chrono::seconds(10), [&] { return ends != 0; });
        }

        std::mutex m_Lock;
        std::condition_variable m_Ended;
        int ends = 0;
        int responses = 0;
    };

    // Plays the input once for each connection the client opens (a challenge
    // answered with a credential opens a second one).
    void Serve(int socket, const std::vector<uint8_t>& response)
    {
        char buffer[4096];
        // The request first, up to the end of its header block.
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t n = recv(socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, (size_t)n);
        }
        size_t done = 0;
        while (done < response.size())
        {
            const ssize_t n = send(socket, response.data() + done, response.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        shutdown(socket, SHUT_WR);
        while (recv(socket, buffer, sizeof(buffer), 0) > 0)
        {
        }
        close(socket);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> response(data, data + size);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    std::thread server([&] { Serve(pair[1], response); });

    Recorder recorder;
    urlconnection::Request request;
    request.url = "http://127.0.0.1:9/fuzz";
    request.connectedSocket = pair[0];
    request.timeoutSeconds = 2;
    {
        urlconnection::Connection connection(request, &recorder);
        connection.Start();
        if (!recorder.Await())
            std::abort();
        connection.Detach();
    }
    server.join();
    return 0;
}
