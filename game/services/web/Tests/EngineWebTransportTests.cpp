// The game's save transfer over the engine's web requests, against a local
// server that hands every request to the transfer stand-in: the same
// results as over the stand-in directly; a network error reaches the
// game's error path with the engine's text.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/MonoManager.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "game/services/save/TransferTexts.h"
#include "game/services/save/WebRequests.h"
#include "game/services/web/EngineWebTransport.h"
#include "game/services/web/TransferServiceStandIn.h"
#include "managed/engine/VezozWebRequest/VezozWebRequestModule.h"
#include "managed/engine/VezozWebRequest/WWWTranscoder.h"
#include "testing/EngineTestEnvironment.h"

namespace EngineWebTransportTestsFile
{
    using Game::WebRequest;
    using Game::WebRequests;
    using Game::WebResponse;
    namespace Texts = Game::TransferTexts;

    // The game's tests start the engine without the web-request module's
    // assembly; this program adds it.
    void AddWebRequestModule(EngineStartOptions& options)
    {
        options.managedAssemblies.push_back(
            EngineManagedAssembly{VezozEngine::kVezozWebRequestModuleAssembly, &VezozEngine::RegisterVezozWebRequestModuleClasses});
    }
    // Constructed at namespace scope, so the hook is handed over during static initialisation,
    // before the tests run.
    const EngineTestSetup s_WebRequestSetup(&AddWebRequestModule);

    std::string Unescaped(const std::string& text)
    {
        // Decoding works on bytes, so a multi-byte UTF-8 character escaped one byte at a time
        // comes back whole.
        const std::vector<uint8_t> bytes = VezozEngine::WWWTranscoder::DecodeBytes(
            reinterpret_cast<const uint8_t*>(text.data()), text.size(), VezozEngine::WWWTranscoder::kUrlEscape, VezozEngine::WWWTranscoder::kUrlSpace);
        return std::string(bytes.begin(), bytes.end());
    }

    // The fields of an url-encoded form body.
    std::vector<ReceivedFormPart> UrlEncodedFields(const std::string& body)
    {
        std::vector<ReceivedFormPart> fields;
        size_t at = 0;
        while (at < body.size())
        {
            // Pairs are split before anything is unescaped, so an escaped separator inside a value
            // stays part of it. For "a=1&b" the first round takes "a=1" and moves to position 4;
            // the second finds no '&', takes "b" up to the end and gives it an empty value.
            size_t end = body.find('&', at);
            if (end == std::string::npos)
                end = body.size();
            const std::string pair = body.substr(at, end - at);
            const size_t equals = pair.find('=');
            fields.push_back({Unescaped(pair.substr(0, equals)), {}, {}, equals == std::string::npos ? std::string() : Unescaped(pair.substr(equals + 1))});
            at = end + 1;
        }
        return fields;
    }

    std::string TextOf(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }

    class EngineWebTransportTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            RegisterVezozWebRequestBindings();
            IosShellInstallWWWConnection();
            // The fixture's script manager lists the assemblies most tests
            // need; the web-request module's classes are looked up too.
            MonoManager& scripts = GetMonoManager();
            // Looked up first so that the name is not added twice when the manager already lists
            // it.
            if (scripts.FindAssemblyIndex(VezozEngine::kVezozWebRequestModuleAssembly) < 0)
            {
                scripts.GetAssemblyNames().push_back(VezozEngine::kVezozWebRequestModuleAssembly);
                scripts.LoadAssemblies();
            }
            FillVezozWebRequestScriptingClasses();
            // The pattern is static and outlives the fixture, so TearDown puts the old value back
            // for later tests.
            savedPattern = WebRequests::addressPattern;
            service = mrt::New<Game::TransferServiceStandIn>();
            service->shape = {"https://transfer.test/api/{0}", Texts::kUploadEndpoint, Texts::kLookupEndpoint, Texts::kCodeField, "VZ-", 12};
            service->folder = folder + "/transfer";
            // Makes the codes predictable: the first upload gets VZ-000000001, which the test
            // compares with.
            service->countedCodes = true;
            requests = NewGameObject("Transfer")->AddComponent<WebRequests>();
            requests->transport = mrt::New<Game::EngineWebTransport>();
        }
        void TearDown() override
        {
            WebRequests::addressPattern = savedPattern;
            SetShellConnectionFactory(nullptr);
            Fixture::TearDown();
        }

        // The stand-in's answer to a request as the server received it; a
        // lookup's file address is given out as an address of this server.
        HttpReply Serve(const ReceivedHttpRequest& received, const LocalHttpServer& server)
        {
            std::lock_guard<std::mutex> lock(serving);
            WebResponse answer;
            if (received.method == "GET" && received.target.rfind("/archive/", 0) == 0)
            {
                const size_t index = std::stoul(received.target.substr(9));
                service->Send(WebRequest::Get(index < archives.size() ? archives[index] : std::string()), [&](const WebResponse& r) { answer = r; });
            }
            else
            {
                // The last path segment names the endpoint, whatever the address pattern puts
                // before it.
                const std::string endpoint = received.target.substr(received.target.rfind('/') + 1);
                WebRequest forwarded = WebRequest::Post(service->AddressOf(endpoint));
                std::vector<ReceivedFormPart> parts;
                bool closed = false;
                const std::string* type = received.Header("Content-Type");
                // A form is accepted in either encoding; a missing type, an unreadable body or a
                // multipart body left unclosed gets a 400.
                if (type != nullptr && *type == "application/x-www-form-urlencoded")
                    parts = UrlEncodedFields(received.body);
                else if (type == nullptr || !ReadMultipartForm(*type, received.body, parts, closed) || !closed)
                    return HttpReply::Make(400, "not a form");
                for (const ReceivedFormPart& part : parts)
                {
                    if (part.fileName.empty())
                        forwarded.AddText(part.name, part.contents);
                    else
                        forwarded.AddFile(part.name, part.contents, part.fileName, part.contentType);
                }
                service->Send(forwarded, [&](const WebResponse& r) { answer = r; });
                // A successful lookup answers with the address of the file. That address is kept
                // and replaced by one on this server, so the download also passes through the
                // engine: the first becomes "/archive/0", which the GET branch above maps back.
                if (endpoint == Texts::kLookupEndpoint && !answer.httpError && !answer.networkError)
                {
                    archives.push_back(answer.body);
                    answer.body = server.Url("/archive/" + std::to_string(archives.size() - 1));
                }
            }
            // A network error has no form of its own in an HTTP reply, so it goes out as status
            // 502 with its text.
            if (answer.networkError)
                return HttpReply::Make(502, answer.error);
            return HttpReply::Make(answer.httpError ? (int)answer.status : 200, answer.body);
        }

        // Frames pass until the condition holds (ten seconds at most).
        template <class Condition> static bool Until(Condition done)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done() && std::chrono::steady_clock::now() < deadline)
            {
                // Completions are delivered by main-thread jobs, so sleeping alone would run into
                // the deadline.
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Asked once more, so a condition met by the last round of jobs still counts.
            return done();
        }

        WebRequests::TextCallback Collect(std::vector<std::string>& into)
        {
            // Holds a reference to the caller's vector, which therefore has to outlive the
            // request.
            return mrt::Action<mrt::Ref<mrt::String>>::FromCallable([&into](mrt::Ref<mrt::String> s) { into.push_back(TextOf(s)); });
        }

        std::string savedPattern;
        std::mutex serving;
        std::vector<std::string> archives;
        mrt::Ref<Game::TransferServiceStandIn> service;
        mrt::Ref<WebRequests> requests;
    };

    TEST_F(EngineWebTransportTest, ASaveGoesUpAndComesBackThroughTheEngine)
    {
        // The handler needs the server that is constructed with it, so it goes through a pointer
        // that is filled in before the first request is sent.
        LocalHttpServer* self = nullptr;
        LocalHttpServer server([&](const ReceivedHttpRequest& r, size_t) { return Serve(r, *self); });
        self = &server;
        WebRequests::addressPattern = server.Url("/api/{0}");

        auto package = mrt::New<Game::SaveSlotPackage>();
        package->metadata = mrt::Str("{\"slotKey\":\"1\"}");
        package->mainText = mrt::Str("main \xC3\xA9");
        package->part2 = mrt::Str("two");
        std::vector<std::string> codes, failures;
        requests->Post(package, Collect(codes), Collect(failures));
        // Waits for either outcome, so a failure ends the wait at once instead of using up the ten
        // seconds.
        ASSERT_TRUE(Until([&] { return !codes.empty() || !failures.empty(); }));
        ASSERT_TRUE(failures.empty()) << failures[0];
        EXPECT_EQ(codes, std::vector<std::string>{"VZ-000000001"});

        std::vector<mrt::Ref<Game::SaveSlotPackage>> packages;
        requests->Get(mrt::Str(codes[0]),
                      mrt::Action<mrt::Ref<Game::SaveSlotPackage>>::FromCallable([&](mrt::Ref<Game::SaveSlotPackage> p) { packages.push_back(p); }),
                      Collect(failures));
        ASSERT_TRUE(Until([&] { return !packages.empty() || !failures.empty(); }));
        ASSERT_TRUE(failures.empty()) << failures[0];
        ASSERT_EQ(packages.size(), 1u);
        EXPECT_EQ(TextOf(packages[0]->metadata), "{\"slotKey\":\"1\"}");
        // The character outside ASCII is two bytes in UTF-8 and shows that the text survives the
        // upload and the download.
        EXPECT_EQ(TextOf(packages[0]->mainText), "main \xC3\xA9");
        EXPECT_EQ(TextOf(packages[0]->part2), "two");
        // Not set in the package, and it comes back as null, not as an empty text.
        EXPECT_EQ(TextOf(packages[0]->part1), "<null>");

        // An unknown code: the service's refusal is what the game shows.
        failures.clear();
        // Both lists are emptied, or the wait below would end at once on the earlier result.
        packages.clear();
        requests->Get(mrt::Str("VZ-000000099"), mrt::Action<mrt::Ref<Game::SaveSlotPackage>>::FromCallable([&](mrt::Ref<Game::SaveSlotPackage> p) { packages.push_back(p); }),
                      Collect(failures));
        ASSERT_TRUE(Until([&] { return !packages.empty() || !failures.empty(); }));
        EXPECT_EQ(failures, std::vector<std::string>{Game::TransferServiceStandIn::kUnknownCode});
    }

    TEST_F(EngineWebTransportTest, ANetworkErrorReachesTheGameWithTheEnginesText)
    {
        // Nothing is expected to listen on this port, so the connection itself fails and no HTTP
        // status is involved.
        WebRequests::addressPattern = "http://127.0.0.1:1/api/{0}";
        std::vector<std::string> codes, failures;
        requests->Post(mrt::New<Game::SaveSlotPackage>(), Collect(codes), Collect(failures));
        ASSERT_TRUE(Until([&] { return !codes.empty() || !failures.empty(); }));
        EXPECT_TRUE(codes.empty());
        EXPECT_EQ(failures, std::vector<std::string>{"Cannot connect to destination host"});

        // An address the engine refuses before anything is sent answers at once.
        WebResponse refused;
        // Counted because the answer has to come exactly once, and before Send returns: nothing is
        // waited for here.
        int calls = 0;
        mrt::New<Game::EngineWebTransport>()->Send(WebRequest::Get("http://bad host/"), [&](const WebResponse& r) {
            refused = r;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(refused.networkError);
        EXPECT_FALSE(refused.error.empty());
    }
}
