#pragma once

// Images fetched by URL with a copy of each kept on the device: a cached URL
// is read back from its PNG file, another one downloads through the WWW
// front, and requests for one URL at once share one download. The index of
// URLs and files lives in the player preferences between runs.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/VezozWebRequestWWW/WWW.h"

namespace TallowinCommonCore
{
    // The index as it is stored: URLs and their files, in step.
    class WebImageCacheIndex final : public mrt::Object
    {
        MRT_CLASS(WebImageCacheIndex, mrt::Object)
    public:
        WebImageCacheIndex();
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> urls;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> files;
        static void Bind(mrt::ClassBuilder<WebImageCacheIndex>& c);
    };

    class WebImageCache : public CommonBehaviour
    {
        MRT_CLASS(WebImageCache, CommonBehaviour)
    public:
        using ImageLoadedHandler = mrt::Delegate<void(mrt::Ref<VezozEngine::Texture2D>, mrt::Ref<VezozEngine::WWW>)>;
        using ImageFailedHandler = mrt::Delegate<void(mrt::Ref<VezozEngine::WWW>)>;
        using Files = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>;
        using Downloads = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<VezozEngine::WWW>>;

        // The preferences key of the index, and the texts of the cached
        // files' names and their local addresses.
        static constexpr const char* kIndexKey = "WebImageCacheIndex";
        static constexpr const char* kLocalFilePrefix = "file://";
        static constexpr const char* kFileSeparator = "/webimage_";
        static constexpr const char* kFileJoiner = "_";

        WebImageCache();

        mrt::Ref<Files> get_CachedFiles() const { return CachedFiles; }
        void set_CachedFiles(const mrt::Ref<Files>& value) { CachedFiles = value; }
        mrt::Ref<Downloads> get_PendingDownloads() const { return PendingDownloads; }
        void set_PendingDownloads(const mrt::Ref<Downloads>& value) { PendingDownloads = value; }

        // At the component's wake-up.
        void LoadIndex();
        void LoadImage(const mrt::Ref<mrt::String>& url, const mrt::Ref<ImageLoadedHandler>& loaded, const mrt::Ref<ImageFailedHandler>& failed,
                       bool unloadUnusedAssets);
        // A cached URL whose file is gone loses its entry.
        bool IsCached(const mrt::Ref<mrt::String>& url);
        mrt::Ref<mrt::Array<uint8_t>> LoadCachedBytes(const mrt::Ref<mrt::String>& url);
        void SaveToCache(const mrt::Ref<mrt::String>& url, const mrt::Ref<VezozEngine::Texture2D>& texture);
        mrt::Enumerator DownloadImage(mrt::Ref<mrt::String> url, mrt::Ref<ImageLoadedHandler> loaded, mrt::Ref<ImageFailedHandler> failed, bool cache);

        static void Bind(mrt::ClassBuilder<WebImageCache>& c);

    private:
        void StoreIndex();

        mrt::Ref<Files> CachedFiles;
        mrt::Ref<Downloads> PendingDownloads;
    };

    void RegisterWebClasses(mrt::Assembly& assembly);
} // namespace TallowinCommonCore
