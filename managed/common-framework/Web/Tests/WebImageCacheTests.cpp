/*
 * Runs WebImageCache end to end against a local HTTP server, with real files in the persistent
 * data folder and the index in PlayerPrefs. The fixture puts a recording graphics device and the
 * web-request classes in place and clears earlier files and index, so each test starts with an
 * empty cache. A test then starts loads, lets Until run frames until a callback or the pending
 * list shows the end, and checks callbacks, files, index and log. Take empties the log, so a call
 * to it just before a step limits the count to that step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "managed/common-framework/Web/WebImageCache.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/ImageConversion/ImageConversion.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/engine/VezozWebRequest/VezozWebRequestModule.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace webimagecache
{
    namespace fs = std::filesystem;
    using TallowinCommonCore::WebImageCache;
    using VezozEngine::Texture2D;
    using VezozEngine::WWW;


    // A null array becomes an empty string, so a failed read shows up as a mismatch. Passing the
    // length keeps the zero bytes that PNG data contains.
    std::string Bytes(const mrt::Ref<mrt::Array<uint8_t>>& array)
    {
        return array ? std::string(static_cast<const char*>(array->Data()), (size_t)array->LongLength()) : std::string();
    }

    class WebImageCacheTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // Textures are made on a device that takes every format.
            savedCaps = GetGraphicsCaps();
            // This is a reference to the global capabilities, so the copy in savedCaps has to be
            // taken first for TearDown to put back.
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.textureFormats.assign(80, true);
            caps.formats.assign(kGraphicsFormatCount, GraphicsFormatCaps{0xFFFFFFFFu, true, true});
            caps.maxTextureSize = 16384;
            previousDevice = SetGfxDevice(&device);

            RegisterVezozWebRequestBindings();
            IosShellInstallWWWConnection();
            // The web-request module's classes are scripts the engine looks up.
            MonoManager& scripts = GetMonoManager();
            // An index below 0 means the module is not listed yet; the check keeps a repeated
            // SetUp from adding its name twice. The class lookup after this block needs the
            // assemblies to be loaded.
            if (scripts.FindAssemblyIndex(VezozEngine::kVezozWebRequestModuleAssembly) < 0)
            {
                scripts.GetAssemblyNames().push_back(VezozEngine::kVezozWebRequestModuleAssembly);
                scripts.LoadAssemblies();
            }
            FillVezozWebRequestScriptingClasses();

            VezozEngine::PlayerPrefs::DeleteKey(mrt::Str(WebImageCache::kIndexKey));
            // The folder has to be known before RemoveCachedFiles, which lists it.
            folder = mrt::ToUtf8(VezozEngine::Application::get_persistentDataPath());
            RemoveCachedFiles();
            // Encoding waits until the device is in place because Pixels creates a texture. The
            // servers reply with these bytes.
            png = Bytes(VezozEngine::ImageConversion::EncodeToPNG(Pixels()));
        }
        void TearDown() override
        {
            RemoveCachedFiles();
            VezozEngine::PlayerPrefs::DeleteKey(mrt::Str(WebImageCache::kIndexKey));
            SetShellConnectionFactory(nullptr);
            // The device is a member of the fixture, so the global pointer must stop referring to
            // it before the fixture is destroyed.
            SetGfxDevice(previousDevice);
            GetGraphicsCaps() = savedCaps;
            Fixture::TearDown();
        }

        mrt::Ref<Texture2D> Pixels()
        {
            // Width and height differ, so a test can tell them apart. The 8 pixels fill 4 by 2,
            // and their red runs from 0 to 210 and stays within a byte.
            mrt::Ref<Texture2D> texture = Texture2D::New(4, 2, VezozEngine::TextureFormat::RGBA32, false);
            auto pixels = mrt::Array<VezozEngine::Color32>::New(8);
            for (int32_t i = 0; i < 8; ++i)
                (*pixels)[i] = VezozEngine::Color32(uint8_t(i * 30), 10, 200, 255);
            texture->SetPixels32(pixels);
            texture->Apply();
            return texture;
        }

        std::vector<std::string> CachedFilesOnDisk() const
        {
            std::vector<std::string> files;
            std::error_code ec;
            // With the error code, a folder that cannot be opened gives an empty list and no
            // exception. The rfind from position 0 is a test for the name's beginning.
            for (const auto& entry : fs::directory_iterator(folder, ec))
                if (entry.path().filename().string().rfind("webimage_", 0) == 0)
                    files.push_back(entry.path().string());
            return files;
        }
        void RemoveCachedFiles() const
        {
            // The names are collected first, so nothing is deleted while the directory is being
            // walked.
            for (const std::string& file : CachedFilesOnDisk())
                fs::remove(file);
        }

        mrt::Ref<WebImageCache> NewCache()
        {
            return NewGameObject("Images")->AddComponent<WebImageCache>();
        }

        // Frames run until the condition holds (ten seconds at most).
        template <class Condition> bool Until(Condition done)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done() && std::chrono::steady_clock::now() < deadline)
            {
                // Downloads need both the main-thread part of background jobs and ordinary frames
                // to move on; the short sleep leaves time to the other threads.
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                Frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The condition is asked once more, so one met in the very last frame still counts. On
            // a timeout this returns false and the caller's assertion fails.
            return done();
        }

        // Both results are recorded so that a wait can end on either. An unexpected failure then
        // shows in the next assertion and not as a ten-second timeout.
        struct Outcome
        {
            std::vector<std::pair<mrt::Ref<Texture2D>, mrt::Ref<WWW>>> loaded;
            std::vector<mrt::Ref<WWW>> failed;
        };
        mrt::Ref<WebImageCache::ImageLoadedHandler> OnLoaded(Outcome& outcome)
        {
            // The callback holds a reference to the outcome, which therefore has to live until the
            // load has ended.
            return WebImageCache::ImageLoadedHandler::FromCallable(
                [&outcome](mrt::Ref<Texture2D> t, mrt::Ref<WWW> w) { outcome.loaded.emplace_back(t, w); });
        }
        mrt::Ref<WebImageCache::ImageFailedHandler> OnFailed(Outcome& outcome)
        {
            return WebImageCache::ImageFailedHandler::FromCallable([&outcome](mrt::Ref<WWW> w) { outcome.failed.push_back(w); });
        }

        GraphicsCaps savedCaps;
        RenderTargetRecordingDevice device;
        GfxDevice* previousDevice = nullptr;
        std::string folder;
        std::string png;
    };

TEST_F(WebImageCacheTest, OneDownloadServesTwoCallersAndItsCopyServesTheNextRun)
{
    LocalHttpServer server([&](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, png, {{"Content-Type", "image/png"}}); });
    const std::string url = server.Url("/art/cover.png");
    const mrt::Ref<WebImageCache> cache = NewCache();
    Outcome first, second;
    cache->LoadImage(mrt::Str(url), OnLoaded(first), OnFailed(first), false);
    // No frame runs between the two calls, so the second one arrives while the first download is
    // still pending.
    cache->LoadImage(mrt::Str(url), OnLoaded(second), OnFailed(second), false);
    ASSERT_TRUE(Until([&] { return first.loaded.size() + first.failed.size() > 0 && second.loaded.size() + second.failed.size() > 0; }));
    ASSERT_EQ(first.loaded.size(), 1u);
    ASSERT_EQ(second.loaded.size(), 1u);
    // One request; each waiter reads its texture from it.
    EXPECT_EQ(first.loaded[0].second.Get(), second.loaded[0].second.Get());
    EXPECT_EQ(first.loaded[0].first->get_width(), 4);
    EXPECT_EQ(second.loaded[0].first->get_width(), 4);
    EXPECT_EQ(server.Requests().size(), 1u);
    const std::vector<std::string> files = CachedFilesOnDisk();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("_cover.png"), std::string::npos);
    EXPECT_TRUE(cache->IsCached(mrt::Str(url)));
    // These eight bytes are the PNG signature.
    EXPECT_EQ(Bytes(cache->LoadCachedBytes(mrt::Str(url))).substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Kept to show below that neither serving from the file nor losing it rewrites the stored
    // index.
    const std::string index = mrt::ToUtf8(VezozEngine::PlayerPrefs::GetString(mrt::Str(WebImageCache::kIndexKey)));

    // The next run reads the index back and serves the URL from its file.
    const mrt::Ref<WebImageCache> again = NewCache();
    EXPECT_TRUE(again->IsCached(mrt::Str(url)));
    Outcome cached;
    again->LoadImage(mrt::Str(url), OnLoaded(cached), OnFailed(cached), false);
    ASSERT_TRUE(Until([&] { return cached.loaded.size() + cached.failed.size() > 0; }));
    ASSERT_EQ(cached.loaded.size(), 1u);
    // The file address shows that the texture came from disk, and the request count staying at 1
    // confirms it.
    EXPECT_EQ(mrt::ToUtf8(cached.loaded[0].second->get_url()), "file://" + files[0]);
    EXPECT_EQ(cached.loaded[0].first->get_height(), 2);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(CachedFilesOnDisk().size(), 1u);
    EXPECT_EQ(mrt::ToUtf8(VezozEngine::PlayerPrefs::GetString(mrt::Str(WebImageCache::kIndexKey))), index);

    // A file removed behind the cache's back: the entry goes, the stored
    // index changes only with the next save.
    std::filesystem::remove(files[0]);
    EXPECT_FALSE(again->IsCached(mrt::Str(url)));
    EXPECT_EQ(again->get_CachedFiles()->Count(), 0);
    EXPECT_EQ(mrt::ToUtf8(VezozEngine::PlayerPrefs::GetString(mrt::Str(WebImageCache::kIndexKey))), index);
    Take();
    // For a URL no longer cached the result is an empty array, not null, and one log entry is
    // written. The Take before it drops earlier entries so that only this one is counted.
    EXPECT_EQ(again->LoadCachedBytes(mrt::Str(url))->Length(), 0);
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_THROW(again->IsCached(nullptr), mrt::ArgumentNullException::Throwable);
}

// The stored index is outside data: an entry naming a file the cache did not
// write (a device that never ends, another folder's file, a way out of the
// folder) is dropped with one warning before anything reads it.
TEST_F(WebImageCacheTest, AStoredIndexNamingFilesOutsideTheCacheKeepsOnlyItsOwn)
{
    const std::string own = folder + WebImageCache::kFileSeparator + "1_cover.png";
    std::ofstream(own, std::ios::binary) << png;
    // Five URLs stand against four files, which leaves "e" without one. The fourth path starts
    // like one of the cache's own files but climbs out through "..", so comparing the beginning
    // alone would accept it.
    const std::string stored = "{\"urls\":[\"a\",\"b\",\"c\",\"d\",\"e\"],\"files\":[\"" + own + "\",\"/dev/zero\",\"/etc/hostname\",\"" +
                               folder + WebImageCache::kFileSeparator + "1_x/../../secret\"]}";
    // The index has to be stored before the component is created, because the cache reads it at
    // that point and the log is taken right after.
    VezozEngine::PlayerPrefs::SetString(mrt::Str(WebImageCache::kIndexKey), mrt::Str(stored));
    Take();
    const mrt::Ref<WebImageCache> cache = NewCache();
    const std::vector<CoreTest::Entry> log = Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("named 3 files outside the cache"), std::string::npos) << log[0].text;
    // "a" and "e" remain; "b", "c" and "d" are the three the warning counts.
    EXPECT_EQ(cache->get_CachedFiles()->Count(), 2) << "its own file and the URL without one";
    EXPECT_TRUE(cache->IsCached(mrt::Str("a")));
    EXPECT_EQ(Bytes(cache->LoadCachedBytes(mrt::Str("a"))), png);
    for (const char* gone : {"b", "c", "d"})
        EXPECT_FALSE(cache->IsCached(mrt::Str(gone))) << gone;
}

TEST_F(WebImageCacheTest, FailuresAreLoggedAndKeepNothing)
{
    LocalHttpServer server([&](const ReceivedHttpRequest& r, size_t) {
        // Every other target gets a valid image, so the long name further down can fail only after
        // its download has succeeded.
        return r.target == "/missing.png" ? HttpReply::Make(404, "none") : HttpReply::Make(200, png);
    });
    const mrt::Ref<WebImageCache> cache = NewCache();
    Outcome missing;
    Take();
    cache->LoadImage(mrt::Str(server.Url("/missing.png")), OnLoaded(missing), OnFailed(missing), false);
    ASSERT_TRUE(Until([&] { return missing.loaded.size() + missing.failed.size() > 0; }));
    EXPECT_EQ(missing.failed.size(), 1u);
    std::vector<CoreTest::Entry> log = Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find(server.Url("/missing.png")), std::string::npos);
    EXPECT_NE(log[0].text.find("404 Not Found"), std::string::npos);
    EXPECT_TRUE(CachedFilesOnDisk().empty());
    EXPECT_EQ(mrt::ToUtf8(VezozEngine::PlayerPrefs::GetString(mrt::Str(WebImageCache::kIndexKey))), "");

    // A name no file can have: the write fails, the index is stored without it.
    const std::string tooLong = server.Url("/" + std::string(300, 'a'));
    Outcome unkept;
    cache->LoadImage(mrt::Str(tooLong), nullptr, OnFailed(unkept), false);
    // Without a loaded callback nothing would mark success in the outcome, so the wait watches the
    // pending downloads instead.
    ASSERT_TRUE(Until([&] { return cache->get_PendingDownloads()->Count() == 0; }));
    log = Take();
    // One warning for the missing callback, one error for the file.
    ASSERT_EQ(log.size(), 2u);
    // The download itself worked, so a failed write is only logged and does not reach the failure
    // callback.
    EXPECT_TRUE(unkept.failed.empty());
    EXPECT_FALSE(cache->IsCached(mrt::Str(tooLong)));
    EXPECT_EQ(mrt::ToUtf8(VezozEngine::PlayerPrefs::GetString(mrt::Str(WebImageCache::kIndexKey))), "{\"urls\":[],\"files\":[]}");
}
} // namespace webimagecache
