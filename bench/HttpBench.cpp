// A 16 MiB body fetched from a local server on 127.0.0.1: through the
// engine's request with a buffer handler (the platform transport, the shell's
// connection delegate and the URL connection's queue thread, the body
// delivered to the main thread's completion), against libcurl's easy
// interface fetching the same body into a std::vector on the calling thread.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "bench/BenchMain.h"

namespace
{
    // Sets the size of the served body, the length both benchmarks check for, and the bytes they
    // report: 16 * 1024 * 1024 = 16,777,216.
    constexpr size_t kBodyBytes = 16 * 1024 * 1024;

    // Both statics are built on the first call and shared by both benchmarks. s_Body comes first
    // because the handler reads it for each reply; statics are destroyed in reverse order, so the
    // body outlives the server.
    LocalHttpServer& Server()
    {
        static const std::string s_Body(kBodyBytes, 'v');
        static LocalHttpServer s_Server([](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, s_Body); });
        return s_Server;
    }

    void BM_HttpGet16MiB(benchmark::State& state)
    {
        // Done ahead of the loop so that installing the connection is not timed.
        IosShellInstallWWWConnection();
        const std::string url = Server().Url("/body");
        for (auto _ : state)
        {
            VezozWebRequest* request = VezozWebRequest::Create();
            request->SetUrl(core::string(url.c_str()));
            DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create(nullptr);
            request->SetDownloadHandler(buffer);
            // Drops this function's own reference. The pointer is still read below, so that read
            // has to come before request->Release().
            buffer->Release();
            request->Send();
            // The completion is delivered through the main thread's jobs, so this wait has to run
            // them itself; a plain sleep would never see the request finish. The 50 microsecond
            // pause sets how finely the end is noticed.
            while (!request->IsDone())
            {
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            // SkipWithError does not leave the loop body, so the release below still happens on a
            // short body.
            if (buffer->GetDataLength() != kBodyBytes)
                state.SkipWithError("short body");
            request->Release();
            // Runs whatever the finished request left queued, so that it is counted here and not
            // in the next iteration.
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBodyBytes);
    }

    // libcurl takes a return value other than size * count as a write error and aborts the
    // transfer, so the full count is returned after the append.
    size_t IntoVector(char* data, size_t size, size_t count, void* user)
    {
        auto& body = *static_cast<std::vector<char>*>(user);
        body.insert(body.end(), data, data + size * count);
        return size * count;
    }

    void BM_HttpGet16MiBCurlEasy(benchmark::State& state)
    {
        const std::string url = Server().Url("/body");
        for (auto _ : state)
        {
            // A new vector for each fetch, with no reserve, so its growth is part of the measured
            // time.
            std::vector<char> body;
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &IntoVector);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
            if (curl_easy_perform(easy) != CURLE_OK || body.size() != kBodyBytes)
                state.SkipWithError("transfer failed");
            curl_easy_cleanup(easy);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBodyBytes);
    }
}

// Wall time is used because much of the transfer runs on other threads, which the calling thread's
// CPU time would not show.
BENCHMARK(BM_HttpGet16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpGet16MiBCurlEasy)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_HttpGet16MiB", "BM_HttpGet16MiBCurlEasy");
    });
}
