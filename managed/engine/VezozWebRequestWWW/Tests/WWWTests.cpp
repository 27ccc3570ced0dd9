/*
 * Runs the WWW class against a local HTTP server and a scratch file, and checks its text, error
 * and texture results while running, finished, failed or disposed. The fixture adds the
 * web-request bindings and the iOS connection to the engine fixture, and its Wait helper pumps
 * main-thread jobs until a download ends. The requests of the first test share one list of
 * received requests, so their order fixes the indexes used in the checks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <string>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"
#include "Runtime/File/PlatformFolders.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/engine/VezozWebRequestWWW/WWW.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace wwwfacade
{
    void FillOptions(EngineStartOptions& options) { AddEngineAssemblies(options); }
    const EngineTestSetup s_Setup(&FillOptions);

    class WWWFacade : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            RegisterVezozWebRequestBindings();
            webrequesttest::ListModuleAssembly(mrt::Registry::Get().FindAssembly("VezozEngine.VezozWebRequestModule.dll"));
            IosShellInstallWWWConnection();
        }
        void TearDown() override
        {
            SetShellConnectionFactory(nullptr);
            EngineTest::EngineFixture::TearDown();
        }
        // Polls the way a coroutine yielding the download would.
        static void Wait(VezozEngine::WWW& www)
        {
            // At least 10000 sleeps of 1 ms, about ten seconds, bound the wait, so a stuck
            // download ends in a failed check and not in a hang.
            for (int i = 0; i < 10000 && www.get_keepWaiting(); ++i)
            {
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Runs jobs queued since the last pass, and also serves a download that was done
            // before the loop began.
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        }
    };
} // namespace wwwfacade

using wwwfacade::WWWFacade;

TEST_F(WWWFacade, TextErrorAndTheOrderOfTheirRules)
{
    // Declared before the server whose callback writes to it, so it is destroyed after the server.
    std::vector<ReceivedHttpRequest> received;
    LocalHttpServer server([&](const ReceivedHttpRequest& r, size_t) {
        received.push_back(r);
        return r.target == "/missing" ? HttpReply::Make(404, "gone") : HttpReply::Make(200, "body of " + r.method);
    });

    const mrt::Ref<VezozEngine::WWW> missing = mrt::New<VezozEngine::WWW>(mrt::Str(server.Url("/missing")));
    // Read in the frame it was made: one error, no text.
    TakeLog();
    EXPECT_EQ("", mrt::ToUtf8(missing->get_text()));
    // The log was emptied just before, so the one entry is what get_text logs for a web download
    // that is still running.
    EXPECT_EQ(1u, TakeLog().size());
    EXPECT_EQ(nullptr, missing->get_error());
    Wait(*missing);
    // An HTTP error status keeps its body: only get_error looks at the code.
    EXPECT_EQ("gone", mrt::ToUtf8(missing->get_text()));
    EXPECT_EQ("404 Not Found", mrt::ToUtf8(missing->get_error()));

    // Null post bytes make the four-argument form a GET.
    auto headers = mrt::New<VezozEngine::WWW::Headers>();
    headers->Add(mrt::Str("X-Game"), mrt::Str("1"));
    const mrt::Ref<VezozEngine::WWW> get = mrt::New<VezozEngine::WWW>(mrt::Str(server.Url("/a")), nullptr, headers);
    Wait(*get);
    EXPECT_EQ("body of GET", mrt::ToUtf8(get->get_text()));
    EXPECT_EQ(nullptr, get->get_error());
    // ASSERT stops the test if a request is missing, as the index below would run past the list;
    // the 2 counts /missing and /a.
    ASSERT_EQ(2u, received.size());
    ASSERT_NE(nullptr, received[1].Header("X-Game"));
    EXPECT_FALSE(received[1].chunked);

    auto bytes = mrt::Array<uint8_t>::New(3);
    const mrt::Ref<VezozEngine::WWW> post = mrt::New<VezozEngine::WWW>(mrt::Str(server.Url("/p")), bytes);
    Wait(*post);
    EXPECT_EQ("body of POST", mrt::ToUtf8(post->get_text()));
    ASSERT_EQ(3u, received.size());
    EXPECT_EQ("application/x-www-form-urlencoded", *received[2].Header("Content-Type"));
    EXPECT_EQ(3u, received[2].body.size());

    // A network error: no text, no texture, the request's own message.
    const mrt::Ref<VezozEngine::WWW> refused = mrt::New<VezozEngine::WWW>(mrt::Str("http://127.0.0.1:1/"));
    Wait(*refused);
    EXPECT_EQ("", mrt::ToUtf8(refused->get_text()));
    // Null and not the 2 by 2 texture, which is the answer for a download that is still running.
    EXPECT_EQ(nullptr, refused->get_texture());
    EXPECT_EQ("Cannot connect to destination host", mrt::ToUtf8(refused->get_error()));

    EXPECT_THROW(mrt::New<VezozEngine::WWW>(mrt::Str(server.Url("/b")), nullptr, nullptr), mrt::NullReferenceException::Throwable);

    post->Dispose();
    // After Dispose keepWaiting answers false so that a coroutine can end, while the other getters
    // throw through Request().
    EXPECT_FALSE(post->get_keepWaiting());
    EXPECT_THROW(post->get_isDone(), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(post->get_text(), mrt::NullReferenceException::Throwable);
    EXPECT_EQ("a+b", mrt::ToUtf8(VezozEngine::WWW::EscapeURL(mrt::Str("a b"))));
    EXPECT_EQ("a b", mrt::ToUtf8(VezozEngine::WWW::UnEscapeURL(mrt::Str("a+b"))));
}

TEST_F(WWWFacade, AFileDownloadIsWaitedFor)
{
    // The player's folders of this test alone: a fresh home has none yet.
    webrequesttest::ScratchFolders folders;
    const std::string path = std::string(GetPlatformFolders().GetDocumentsPath().c_str()) + "/www-facade.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fputs("saved text", file);
    // Closing flushes the text to the file before the request reads it.
    std::fclose(file);
    const mrt::Ref<VezozEngine::WWW> www = mrt::New<VezozEngine::WWW>(mrt::Str("file://" + path));
    // Clears older entries, so the empty log below shows that get_text waited without the error
    // that an unfinished web download would log.
    TakeLog();
    EXPECT_EQ("saved text", mrt::ToUtf8(www->get_text()));
    EXPECT_TRUE(TakeLog().empty());
    std::remove(path.c_str());
}
