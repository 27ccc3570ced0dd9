#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"
#include "Modules/VezozWebRequest/Public/WebRequestTransport.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlatformFolders.h"

namespace
{
    namespace fs = std::filesystem;

    // Records the size of each piece it is given, accepting up to a limit.
    class PieceRecorder final : public DownloadHandler
    {
    public:
        uint32_t ReceiveData(const void*, uint32_t length) override
        {
            pieces.push_back(length);
            const uint32_t accepted = length < acceptLimit ? length : acceptLimit;
            m_ReceivedBytes.fetch_add(accepted);
            return accepted;
        }
        void ReserveForContentLength(uint64_t size) override { reserved = size; }
        void CompleteContent() override {}
        const uint8_t* GetData() override { return nullptr; }
        uint64_t GetCapacity() override { return 0; }
        uint64_t GetDataLength() override { return 0; }
        float GetProgress() override { return 0; }

        std::vector<uint32_t> pieces;
        uint64_t reserved = 0;
        uint32_t acceptLimit = 0xFFFFFFFFu;
    };

    struct Outcome
    {
        int32_t result;
        int64_t status;
    };

    Outcome Fetch(const std::string& url, DownloadHandler* download, int32_t method = kWebRequestGet)
    {
        TransportVFS transport;
        TransferDescriptor descriptor;
        descriptor.url = core::string(url);
        descriptor.method = method;
        descriptor.download = download;
        const int32_t result = transport.Start(descriptor);
        return Outcome{result, transport.GetResponseCode()};
    }
}

TEST(WebRequestUrls, LocalFileRule)
{
    const struct
    {
        const char* url;
        bool local;
    } cases[] = {
        {"file:///abs/path", true},   {"FILE:///abs/path", true},        {"file://localhost/abs", true},
        {"file://LocalHost/abs", true}, {"file://127.0.0.1/abs", true},  {"file:////x", false},
        {"file://otherhost/x", false}, {"https://example.test/", false}, {"file:/x", false},
        {"file://", false},            {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.local, IsLocalFileUrl(c.url)) << c.url;
    EXPECT_FALSE(IsLocalFileUrl(nullptr));
}

TEST(WebRequestUrls, FileUrlToPathAndMediaUrls)
{
    const struct
    {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///abs/path", "/abs/path"},
        {"file://LOCALHOST/abs/path", "/abs/path"},
        {"file://127.0.0.1/abs", "/abs"},
        {"file://otherhost/x", "otherhost/x"},
        {"/plain/path", "/plain/path"},
        {"https://example.test/a", "https://example.test/a"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.path, FileUrlToPath(core::string(c.url)).c_str()) << c.url;

    EXPECT_STREQ("https://example.test/clip.mp4", ResolveMediaUrl(core::string("https://example.test/clip.mp4")).c_str());
    EXPECT_STREQ("rtsp://host/x", ResolveMediaUrl(core::string("rtsp://host/x")).c_str());
    EXPECT_EQ(ToAbsoluteFilePath(core::string("clips/intro.mp4")), ResolveMediaUrl(core::string("clips/intro.mp4")));
    EXPECT_EQ(ToAbsoluteFilePath(core::string("/abs/x")), ResolveMediaUrl(core::string("file:///abs/x")));
}

TEST(TransportVFS, ReadsAFileInPiecesOf32KiB)
{
    webrequesttest::ScratchFolders folders;
    const std::string path = folders.Write("documents/large.bin", 100000);
    const std::string urls[] = {"file://" + path, "file://localhost" + path, "FILE://LocalHost" + path};
    for (const std::string& url : urls)
    {
        PieceRecorder recorder;
        const Outcome outcome = Fetch(url, &recorder);
        EXPECT_EQ(0, outcome.result) << url;
        EXPECT_EQ(200, outcome.status);
        EXPECT_EQ(100000u, recorder.reserved);
        EXPECT_EQ((std::vector<uint32_t>{32768, 32768, 32768, 1696}), recorder.pieces) << url;
    }

    // The whole body lands in a buffer handler, with no handler the read still succeeds.
    DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create(nullptr);
    EXPECT_EQ(0, Fetch("file://" + path, buffer).result);
    EXPECT_EQ(100000u, buffer->GetDataLength());
    EXPECT_EQ('a' + 99999 % 26, buffer->GetData()[99999]);
    buffer->Release();
    EXPECT_EQ(0, Fetch("file://" + path, nullptr).result);
}

TEST(TransportVFS, FailuresAnswerLikeTheServerWould)
{
    webrequesttest::ScratchFolders folders;
    const std::string inside = folders.Write("caches/small.txt", 10);
    const std::string outside = folders.Write("outside/secret.txt", 10);
    const std::string bundled = folders.Write("bundle/Data.txt", 10);

    const struct
    {
        std::string url;
        int32_t method;
        int32_t result;
        int64_t status;
    } cases[] = {
        {"file://" + inside, kWebRequestGet, 0, 200},
        {"file://" + bundled, kWebRequestGet, 0, 200},
        {"file://" + inside, kWebRequestPost, 36, 0},
        {"file://" + inside, kWebRequestHead, 36, 0},
        {"file://" + (folders.root / "caches/missing.txt").string(), kWebRequestGet, 10, 404},
        // Only the player's own folders are readable, however the path is spelled.
        {"file://" + outside, kWebRequestGet, 10, 404},
        {"file://" + (folders.root / "caches/../outside/secret.txt").string(), kWebRequestGet, 10, 404},
        {"file:///etc/passwd", kWebRequestGet, 10, 404},
        // The folder itself is no file.
        {"file://" + (folders.root / "caches").string(), kWebRequestGet, 10, 404},
    };
    for (const auto& c : cases)
    {
        DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create(nullptr);
        const Outcome outcome = Fetch(c.url, buffer, c.method);
        EXPECT_EQ(c.result, outcome.result) << c.url;
        EXPECT_EQ(c.status, outcome.status) << c.url;
        EXPECT_EQ(c.result == 0 ? 10u : 0u, buffer->GetDataLength()) << c.url;
        buffer->Release();
    }

    // A link from inside to outside reads nothing either.
    fs::create_symlink(outside, folders.root / "documents/link.txt");
    EXPECT_EQ(10, Fetch("file://" + (folders.root / "documents/link.txt").string(), nullptr).result);
}

TEST(TransportVFS, AHandlerThatRefusesBytesAborts)
{
    webrequesttest::ScratchFolders folders;
    const std::string large = folders.Write("documents/large.bin", 100000);
    const std::string small = folders.Write("documents/small.bin", 100);
    for (const std::string& path : {large, small})
    {
        PieceRecorder recorder;
        recorder.acceptLimit = 50;
        EXPECT_EQ(kWebErrorAborted, Fetch("file://" + path, &recorder).result) << path;
        EXPECT_EQ(1u, recorder.pieces.size());
    }

    TransportVFS aborted;
    aborted.Abort();
    EXPECT_EQ(kWebErrorAborted, aborted.GetResult());
    TransferDescriptor descriptor;
    descriptor.url = core::string("file://" + small);
    EXPECT_EQ(kWebErrorAborted, aborted.Start(descriptor));
    EXPECT_EQ(0, aborted.GetFinalResult());
    EXPECT_TRUE(aborted.IsSynchronous());
}

TEST(TransportVFS, AFileRequestEndsInTheStateOfItsAnswer)
{
    webrequesttest::ScratchFolders folders;
    const std::string path = folders.Write("documents/save.txt", 40000);
    const struct
    {
        std::string url;
        int32_t method;
        int64_t result;
        int32_t state;
        int64_t status;
    } cases[] = {
        {"file://" + path, kWebRequestGet, 0, kWebRequestDone, 200},
        {"file://" + path, kWebRequestPost, kWebErrorInvalidMethod, kWebRequestNetworkError, 0},
        {"file://" + (folders.root / "documents/none.txt").string(), kWebRequestGet, kWebErrorGenericHttpError,
         kWebRequestHttpError, 404},
    };
    for (const auto& c : cases)
    {
        VezozWebRequest* request = VezozWebRequest::Create();
        request->SetUrl(core::string(c.url));
        request->SetMethod(c.method);
        DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create(nullptr);
        request->SetDownloadHandler(buffer);
        ASSERT_EQ(0, request->Send());
        for (int i = 0; i < 5000 && !request->IsDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(c.result, request->GetResult()) << c.url;
        EXPECT_EQ(c.state, request->GetState()) << c.url;
        EXPECT_EQ(c.status, request->GetResponseCode()) << c.url;
        EXPECT_EQ(c.result == 0 ? 40000u : 0u, buffer->GetDataLength());
        EXPECT_EQ(c.result == 0, buffer->IsDone());
        buffer->Release();
        request->Release();
    }
}
