#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "game/services/web/ScriptedWebTransport.h"
#include "game/services/web/TransferServiceStandIn.h"

namespace TransferServiceStandInTestsFile
{
    using Game::TransferServiceStandIn;
    using Game::WebRequest;
    using Game::WebResponse;

    class TransferServiceStandInTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            service = mrt::New<TransferServiceStandIn>();
            service->shape = {"https://transfer.test/api/{0}", "upload", "lookup", "code", "VZ-", 12};
            // The transfer folder is a level below the test folder, so tests can put files beside
            // it that must stay unreachable. The first upload creates it.
            service->folder = folder + "/transfer";
            service->countedCodes = true;
        }
        WebResponse Send(const WebRequest& request)
        {
            WebResponse answer;
            int calls = 0;
            service->Send(request, [&](const WebResponse& r) {
                answer = r;
                ++calls;
            });
            EXPECT_EQ(calls, 1);
            return answer;
        }
        WebResponse Upload(const std::string& bytes)
        {
            WebRequest r = WebRequest::Post(service->AddressOf("upload"));
            r.AddFile("main", bytes, "save.zip", "application/zip");
            return Send(r);
        }
        WebResponse Lookup(const std::string& code)
        {
            WebRequest r = WebRequest::Post(service->AddressOf("lookup"));
            r.AddText("code", code);
            return Send(r);
        }
        mrt::Ref<TransferServiceStandIn> service;
    };

    TEST_F(TransferServiceStandInTest, AnUploadedArchiveComesBackThroughItsCode)
    {
        const WebResponse first = Upload("PK first");
        ASSERT_FALSE(first.httpError);
        EXPECT_EQ(first.body, "VZ-000000001") << "counted codes fill the length after the prefix";
        EXPECT_EQ(Upload("PK second").body, "VZ-000000002");

        const WebResponse address = Lookup("VZ-000000001");
        ASSERT_FALSE(address.httpError);
        // rfind with position 0 can match only at the start, so this is a starts-with check.
        EXPECT_EQ(address.body.rfind("file://", 0), 0u) << address.body;
        const WebResponse archive = Send(WebRequest::Get(address.body));
        EXPECT_FALSE(archive.httpError || archive.networkError);
        EXPECT_EQ(archive.body, "PK first");

        // A second service on the same folder (another data folder) finds it too.
        auto other = mrt::New<TransferServiceStandIn>();
        // Only the shape and the folder are copied, so the archive can be found through the disk
        // alone and not through any state of the first service.
        other->shape = service->shape;
        other->folder = service->folder;
        WebResponse seen;
        other->Send(WebRequest::Get(address.body), [&](const WebResponse& r) { seen = r; });
        EXPECT_EQ(seen.body, "PK first");
    }

    TEST_F(TransferServiceStandInTest, RandomCodesHaveTheLengthAndOnlyCapitalsAndDigits)
    {
        service->countedCodes = false;
        const std::string code = Upload("PK").body;
        EXPECT_TRUE(service->IsWellFormedCode(code)) << code;
        // The first archive is still stored, so a second draw of the same code would be noticed by
        // Upload and drawn again.
        EXPECT_NE(code, Upload("PK").body);
    }

    TEST_F(TransferServiceStandInTest, LookupsOfCodesThatCouldLeaveTheFolderOrWereNeverIssuedAreUnknown)
    {
        Upload("PK");
        std::ofstream(folder + "/outside.zip") << "secret";
        // VZ-../../out has the right prefix and exactly 12 characters, so only the check of its
        // characters turns it down. VZ-000000009 is well formed and fails later, because no such
        // file exists. Both must get the same answer.
        for (const char* code : {"", "VZ-00000000", "VZ-0000000001", "VZ-00000002", "VZ-../../out", "VZ-00000/..", "XX-000000001",
                                 "VZ-000000009", "vz-000000001", "VZ-00000000a"})
        {
            const WebResponse r = Lookup(code);
            EXPECT_TRUE(r.httpError) << code;
            EXPECT_EQ(r.status, 404) << code;
            EXPECT_EQ(r.body, TransferServiceStandIn::kUnknownCode) << code;
        }
        EXPECT_EQ(Upload("").body, TransferServiceStandIn::kNoArchive);
    }

    TEST_F(TransferServiceStandInTest, DownloadsReadOnlyArchivesInsideTheFolder)
    {
        Upload("PK");
        std::filesystem::create_directories(folder + "/transfer/sub");
        std::ofstream(folder + "/transfer/sub/VZ-000000001.zip") << "nested";
        std::ofstream(folder + "/VZ-000000001.zip") << "outside";
        std::ofstream(folder + "/transfer/notes.txt") << "notes";
        // The link has a well-formed name inside the folder but leads outside it, so it is refused
        // only if links are resolved before the parent folder is compared.
        std::filesystem::create_symlink(folder + "/VZ-000000001.zip", folder + "/transfer/VZ-000000007.zip");
        const std::string inside = folder + "/transfer/VZ-000000001.zip";
        const std::string refused[] = {
            "file://" + folder + "/VZ-000000001.zip",
            "file://" + folder + "/transfer/../VZ-000000001.zip",
            "file://" + folder + "/transfer/sub/VZ-000000001.zip",
            "file://" + folder + "/transfer/notes.txt",
            "file://" + folder + "/transfer/VZ-000000007.zip",
            "file:///etc/passwd",
            "https://elsewhere.test/VZ-000000001.zip",
            "ftp://" + inside,
            inside,
        };
        for (const std::string& url : refused)
        {
            const WebResponse r = Send(WebRequest::Get(url));
            EXPECT_TRUE(r.networkError) << url;
            EXPECT_EQ(r.body, "") << url;
        }
        EXPECT_EQ(Send(WebRequest::Get("file://" + inside)).body, "PK");
        // A well-formed name in the right folder gets an HTTP error, not the network error of the
        // refused addresses above.
        EXPECT_TRUE(Send(WebRequest::Get("file://" + folder + "/transfer/VZ-000000003.zip")).httpError) << "inside but never stored";
        // Any other address of the service, or a form sent elsewhere, is not answered.
        EXPECT_TRUE(Send(WebRequest::Post("https://transfer.test/api/other")).networkError);
    }

    TEST(ScriptedWebTransport, HoldsRequestsUntilAnsweredInAnyOrder)
    {
        auto fake = mrt::New<Game::ScriptedWebTransport>();
        std::vector<std::string> answers;
        fake->Send(WebRequest::Get("https://a.test/1"), [&](const WebResponse& r) { answers.push_back("1:" + r.body); });
        fake->Send(WebRequest::Get("https://a.test/2"), [&](const WebResponse& r) { answers.push_back("2:" + r.body); });
        EXPECT_EQ(fake->PendingCount(), 2);
        // Index 1 answers the second request first; the call without an index then takes the one
        // still waiting.
        EXPECT_TRUE(fake->Answer(WebResponse::Ok("b"), 1));
        EXPECT_TRUE(fake->Answer(WebResponse::Ok("a")));
        EXPECT_FALSE(fake->Answer(WebResponse::Ok("none")));
        // An answer queued before the request is delivered by Send itself, so the third request
        // needs no Answer call.
        fake->Queue(WebResponse::Ok("c"));
        fake->Send(WebRequest::Get("https://a.test/3"), [&](const WebResponse& r) { answers.push_back("3:" + r.body); });
        EXPECT_EQ(answers, (std::vector<std::string>{"2:b", "1:a", "3:c"}));
        ASSERT_EQ(fake->sent.size(), 3u);
        EXPECT_EQ(fake->sent[2].url, "https://a.test/3");
    }
}
