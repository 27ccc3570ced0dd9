/*
 * Loads images by URL and keeps a PNG copy of each download in the persistent data folder.
 * LoadIndex must run first, at wake-up, to fill CachedFiles from the player preferences. LoadImage
 * then asks IsCached and starts the DownloadImage coroutine with either the remote address or the
 * local file's address. A first download ends in SaveToCache, which writes the file, adds the
 * entry and stores the index again. CachedFiles maps URLs to file paths and PendingDownloads maps
 * addresses to running requests; both are shared by all calls on one component.
 */
#include "managed/common-framework/Web/WebImageCache.h"

#include <string>

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/IO.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/ImageConversion/ImageConversion.h"
#include "managed/engine/JSONSerialize/JsonUtility.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Scripting/Resources.h"

namespace TallowinCommonCore
{
    namespace
    {
        const mrt::Ref<Logger>& CacheLog()
        {
            // Made at the first call rather than at program start, so it does not depend on the
            // initialisation order of other static objects.
            static const mrt::Ref<Logger> s_Log = Logger::For<WebImageCache>();
            return s_Log;
        }

        // A file the cache itself names: in the persistent data folder, its
        // name after the cache's prefix and holding no further folder.
        bool IsCacheFile(const mrt::Ref<mrt::String>& path)
        {
            // With a data folder of /data/app the prefix is /data/app/webimage_, so
            // /data/app/webimage_12_cat.png passes. A path equal to the bare prefix fails the size
            // test, and /data/app/webimage_12/../x fails because a slash follows the prefix.
            if (!path)
                return false;
            const std::string text = mrt::ToUtf8(path);
            const std::string prefix = mrt::ToUtf8(VezozEngine::Application::get_persistentDataPath()) + WebImageCache::kFileSeparator;
            return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
                   text.find_first_of("/\\", prefix.size()) == std::string::npos;
        }

        // The parts are UTF-8 text, so managed strings go through ToUtf8 before they are passed
        // in.
        mrt::Ref<mrt::String> Joined(std::initializer_list<std::string> parts)
        {
            std::string text;
            for (const std::string& part : parts)
                text += part;
            return mrt::Str(text);
        }
    }

    // Both lists exist from the start so that StoreIndex can add to them at once.
    WebImageCacheIndex::WebImageCacheIndex()
        : urls(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), files(mrt::New<mrt::List<mrt::Ref<mrt::String>>>())
    {
    }

    void WebImageCacheIndex::Bind(mrt::ClassBuilder<WebImageCacheIndex>& c)
    {
        // The serializer reaches the two lists through these bindings. An index stored by an
        // earlier run is read back by the same field names, so renaming one loses the stored
        // entries.
        c.Serializable();
        c.Field("urls", &WebImageCacheIndex::urls);
        c.Field("files", &WebImageCacheIndex::files);
    }

    WebImageCache::WebImageCache() : CachedFiles(mrt::New<Files>()), PendingDownloads(mrt::New<Downloads>()) {}

    // An empty preference leaves CachedFiles as it is; any other text replaces it as a whole, with
    // an empty dictionary if the text yields no index.
    void WebImageCache::LoadIndex()
    {
        const mrt::Ref<mrt::String> stored = VezozEngine::PlayerPrefs::GetString(mrt::Str(kIndexKey), mrt::Str(""));
        if (mrt::String::IsNullOrEmpty(stored))
            return;
        const auto index = VezozEngine::JsonUtility::FromJson<WebImageCacheIndex>(stored);
        auto files = mrt::New<Files>();
        // The stored index is outside data: a file it names is read back
        // whole, so an entry naming any file but one of the cache's own (a
        // device, another folder's file) is dropped.
        int32_t dropped = 0;
        // The lists are tested as well as the index, since they come from the stored text.
        if (index && index->urls && index->files)
            for (int32_t i = 0; i < index->urls->Count(); ++i)
                if ((*index->urls)[i])
                {
                    // A files list shorter than the urls list gives a null path. Such an entry is
                    // kept here and is removed by IsCached when its URL is first asked for.
                    const mrt::Ref<mrt::String> file = i < index->files->Count() ? (*index->files)[i] : nullptr;
                    if (file && !IsCacheFile(file))
                        ++dropped;
                    else
                        files->Set((*index->urls)[i], file);
                }
        if (dropped > 0)
            CacheLog()->WarningMessage(LogCategory::General, Joined({"WebImageCache: the stored index named ", std::to_string(dropped),
                                                                     " files outside the cache; their entries are dropped"}));
        CachedFiles = files;
    }

    void WebImageCache::StoreIndex()
    {
        // The dictionary is flattened into two lists; adding to both in the same step keeps
        // position i of one belonging to position i of the other, as LoadIndex expects.
        const auto index = mrt::New<WebImageCacheIndex>();
        for (const auto& entry : *CachedFiles)
        {
            index->urls->Add(entry.Key);
            index->files->Add(entry.Value);
        }
        VezozEngine::PlayerPrefs::SetString(mrt::Str(kIndexKey), VezozEngine::JsonUtility::ToJson(index));
    }

    // Not a pure query: it may remove an entry, so it must not be called while iterating over
    // CachedFiles. A null url raises ArgumentNullException.
    bool WebImageCache::IsCached(const mrt::Ref<mrt::String>& url)
    {
        if (!url)
            mrt::Throw<mrt::ArgumentNullException>("key");
        mrt::Ref<mrt::String> path;
        if (!CachedFiles->TryGetValue(url, path))
            return false;
        if (path && mrt::IO::File::Exists(path))
            return true;
        // Only the dictionary in memory changes. The stored index keeps the entry until the next
        // StoreIndex, and after a restart before that this check removes it again.
        CachedFiles->Remove(url);
        return false;
    }

    void WebImageCache::LoadImage(const mrt::Ref<mrt::String>& url, const mrt::Ref<ImageLoadedHandler>& loaded,
                                  const mrt::Ref<ImageFailedHandler>& failed, bool unloadUnusedAssets)
    {
        if (unloadUnusedAssets)
            VezozEngine::Resources::UnloadUnusedAssets();
        if (!loaded)
            CacheLog()->WarningMessage(LogCategory::General, mrt::Str("WebImageCache: no callback for a loaded image; the image loads anyway"));
        if (!failed)
            CacheLog()->WarningMessage(LogCategory::General, mrt::Str("WebImageCache: no callback for a failed image; a failure is only logged"));
        mrt::Ref<mrt::String> requestUrl = url;
        bool cache = true;
        // From here on a null url raises, through IsCached.
        if (IsCached(url))
        {
            mrt::Ref<mrt::String> path;
            CachedFiles->TryGetValue(url, path);
            requestUrl = Joined({kLocalFilePrefix, mrt::ToUtf8(path)});
            cache = false;
        }
        StartCoroutine(DownloadImage(requestUrl, loaded, failed, cache));
    }

    // The parameters are taken by value because the coroutine outlives the call that starts it;
    // references to the caller's variables would dangle after the first suspension.
    mrt::Enumerator WebImageCache::DownloadImage(mrt::Ref<mrt::String> url, mrt::Ref<ImageLoadedHandler> loaded, mrt::Ref<ImageFailedHandler> failed,
                                                 bool cache)
    {
        mrt::Ref<VezozEngine::WWW> request;
        // A second caller for the same address waits on the request already running and does not
        // save, as the first caller does that. Both still get their own callbacks.
        if (PendingDownloads->TryGetValue(url, request))
            cache = false;
        else
        {
            request = mrt::New<VezozEngine::WWW>(url);
            PendingDownloads->Set(url, request);
        }
        // The error and the texture are read only after the coroutine is resumed.
        co_yield mrt::Ref<mrt::Object>(request);
        if (mrt::String::IsNullOrEmpty(request->get_error()))
        {
            const mrt::Ref<VezozEngine::Texture2D> texture = request->get_texture();
            // Saved before the callback runs, so after a successful write the loaded handler
            // already finds the URL cached.
            if (cache)
                SaveToCache(url, texture);
            if (texture)
            {
                if (loaded)
                    loaded->Invoke(texture, request);
            }
            else
            {
                CacheLog()->ErrorMessage(LogCategory::General, Joined({"WebImageCache: the download of ", mrt::ToUtf8(url), " gave no image"}));
                if (failed)
                    failed->Invoke(request);
            }
        }
        else
        {
            CacheLog()->ErrorMessage(LogCategory::Notice, Joined({"WebImageCache: the download of ", mrt::ToUtf8(url), " failed: ",
                                                                  mrt::ToUtf8(request->get_error())}));
            if (failed)
                failed->Invoke(request);
        }
        // The entry stays in place while the callbacks run, and is removed after success and
        // failure alike.
        PendingDownloads->Remove(url);
    }

    void WebImageCache::SaveToCache(const mrt::Ref<mrt::String>& url, const mrt::Ref<VezozEngine::Texture2D>& texture)
    {
        // The last segment ends the file name: a/b/cat.png at tick 12 becomes webimage_12_cat.png.
        // Taking only that segment keeps the URL's forward slashes out of the name, which
        // IsCacheFile requires at the next load. The tick count separates images whose last
        // segments are equal.
        const std::vector<mrt::Ref<mrt::String>> segments = url->Split(u'/');
        if (segments.empty())
        {
            CacheLog()->ErrorMessage(LogCategory::General, Joined({"WebImageCache: ", mrt::ToUtf8(url), " names no file to keep"}));
            return;
        }
        const mrt::Ref<mrt::String> path =
            Joined({mrt::ToUtf8(VezozEngine::Application::get_persistentDataPath()), kFileSeparator,
                    std::to_string(mrt::DateTime::get_Now().get_Ticks()), kFileJoiner, mrt::ToUtf8(segments.back())});
        try
        {
            // The data is PNG whatever extension the URL's name carries. The entry is set only
            // after the write, so a failed write adds no entry.
            mrt::IO::File::WriteAllBytes(path, VezozEngine::ImageConversion::EncodeToPNG(texture));
            CachedFiles->Set(url, path);
        }
        catch (const mrt::Exception::Throwable& e)
        {
            CacheLog()->ErrorMessage(LogCategory::Notice, Joined({"WebImageCache: the image ", texture ? mrt::ToUtf8(texture->get_name()) : std::string(),
                                                                  " could not be kept: ", mrt::ToUtf8(e.Get()->GetMessage())}));
        }
        // Reached after a failed write too; the index then also records entries that IsCached has
        // removed since the last store.
        StoreIndex();
    }

    // An uncached URL gives an empty array rather than null, with an error logged. An empty file
    // is logged too, but what was read is still returned.
    mrt::Ref<mrt::Array<uint8_t>> WebImageCache::LoadCachedBytes(const mrt::Ref<mrt::String>& url)
    {
        if (!IsCached(url))
        {
            CacheLog()->ErrorMessage(LogCategory::General, Joined({"WebImageCache: ", mrt::ToUtf8(url), " is not cached"}));
            return mrt::Array<uint8_t>::New(0);
        }
        mrt::Ref<mrt::String> path;
        CachedFiles->TryGetValue(url, path);
        mrt::Ref<mrt::Array<uint8_t>> bytes = mrt::IO::File::ReadAllBytes(path);
        if (!bytes || bytes->Length() == 0)
            CacheLog()->ErrorMessage(LogCategory::General, Joined({"WebImageCache: the cached file ", mrt::ToUtf8(path), " is empty"}));
        return bytes;
    }

    void WebImageCache::Bind(mrt::ClassBuilder<WebImageCache>& c)
    {
        // LoadIndex is bound under the name of the engine's wake-up message, which is how it comes
        // to run without a call from this class.
        c.Method("Awake", &WebImageCache::LoadIndex);
        c.Method("LoadImage", &WebImageCache::LoadImage);
        c.Method("IsCached", &WebImageCache::IsCached);
        c.Method("LoadCachedBytes", &WebImageCache::LoadCachedBytes);
        c.Method("DownloadImage", &WebImageCache::DownloadImage);
    }

    void RegisterWebClasses(mrt::Assembly& assembly)
    {
        assembly.Register<WebImageCacheIndex>("TallowinCommonCore", "WebImageCacheIndex");
        assembly.Register<WebImageCache>("TallowinCommonCore", "WebImageCache");
    }
} // namespace TallowinCommonCore
