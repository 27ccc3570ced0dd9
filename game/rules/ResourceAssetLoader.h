#pragma once

// Assets the office needs only at some office levels: named groups of them,
// and a loader that brings them in from the resource folders in the
// background, keeps them by name and lets them go again. The engine's calls
// sit behind IResourceSource so the loader runs without the player data.

#include <mutex>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class GameConfig;

    using AssetNames = mrt::List<mrt::Ref<mrt::String>>;

    class AssetGroups final : public mrt::Object
    {
        MRT_CLASS(AssetGroups, mrt::Object)
    public:
        static constexpr const char* kNoGroupsError = "AssetGroups: no asset group was asked for";
        static constexpr const char* kGroupRangeError = "AssetGroups: asset group numbers run from 1 to 4, ignoring ";

        AssetGroups();

        mrt::Ref<TallowinCommonCore::Logger> Log;
        mrt::Ref<AssetNames> Group1;
        mrt::Ref<AssetNames> Group2;
        mrt::Ref<AssetNames> Group3;
        mrt::Ref<AssetNames> Group4;

        // The names of the groups asked for, in group order, each group once.
        mrt::Ref<AssetNames> GetAssetNames(const mrt::Ref<mrt::Array<int32_t>>& groups);
        mrt::Ref<AssetNames> GetAssetNames(const mrt::Ref<mrt::List<int32_t>>& groups);

        static void Bind(mrt::ClassBuilder<AssetGroups>& c);

    private:
        mrt::Ref<AssetNames> Collect(const int32_t* numbers, int32_t count);
    };

    // A background load that is under way.
    class IResourceLoad : public mrt::Object
    {
        MRT_CLASS(IResourceLoad, mrt::Object)
    public:
        virtual bool IsDone() = 0;
        // The loaded asset, or null.
        virtual mrt::Ref<VezozEngine::Object> GetAsset() = 0;
    };

    class IResourceSource : public mrt::Object
    {
        MRT_CLASS(IResourceSource, mrt::Object)
    public:
        // Null when no load could be started.
        virtual mrt::Ref<IResourceLoad> LoadAsync(const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::Type>& type) = 0;
        virtual void UnloadAsset(const mrt::Ref<VezozEngine::Object>& asset) = 0;
        virtual void UnloadUnusedAssets() = 0;
    };

    // The engine's resource folders.
    class EngineResourceSource final : public IResourceSource
    {
        MRT_CLASS(EngineResourceSource, IResourceSource)
    public:
        mrt::Ref<IResourceLoad> LoadAsync(const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::Type>& type) override;
        void UnloadAsset(const mrt::Ref<VezozEngine::Object>& asset) override;
        void UnloadUnusedAssets() override;
    };

    class ResourceAssetLoader final : public mrt::Object
    {
        MRT_CLASS(ResourceAssetLoader, mrt::Object)
    public:
        using Batch = mrt::Action<mrt::Ref<AssetNames>>;
        using LoadedAssets = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<VezozEngine::Object>>;

        static constexpr const char* kDeadAssetError = "ResourceAssetLoader: the loaded asset has been destroyed: ";
        static constexpr const char* kNotLoadedPrefix = "ResourceAssetLoader: the asset '";
        static constexpr const char* kNotLoadedSuffix = "' is not loaded";
        static constexpr const char* kAlreadyLoadedPrefix = "ResourceAssetLoader: the asset '";
        static constexpr const char* kAlreadyLoadedSuffix = "' is already loaded, skipping it";
        static constexpr const char* kMissingAssetError = "ResourceAssetLoader: no resource could be loaded for ";
        static constexpr const char* kDeadOnUnloadError = "ResourceAssetLoader: the asset to unload has been destroyed: ";
        static constexpr const char* kNotLoadedOnUnloadSuffix = "' is not loaded and cannot be unloaded";
        // Asset names carry their file extension; resource paths do not.
        static constexpr const char16_t* kRemovedFromPath[2] = {u".prefab", u".png"};

        ResourceAssetLoader();

        mrt::Ref<TallowinCommonCore::Logger> Log;
        mrt::Ref<VezozEngine::MonoBehaviour> CoroutineHost;
        mrt::Ref<GameConfig> Settings;
        mrt::Ref<IResourceSource> Source;
        mrt::Ref<LoadedAssets> Loaded;
        mrt::Ref<AssetNames> AlternativeTypeNames;

        void add_LoadStarted(const mrt::Ref<Batch>& handler) { AddHandler(loadStarted, handler); }
        void remove_LoadStarted(const mrt::Ref<Batch>& handler) { RemoveHandler(loadStarted, handler); }
        void add_LoadFinished(const mrt::Ref<Batch>& handler) { AddHandler(loadFinished, handler); }
        void remove_LoadFinished(const mrt::Ref<Batch>& handler) { RemoveHandler(loadFinished, handler); }
        void add_UnloadStarted(const mrt::Ref<Batch>& handler) { AddHandler(unloadStarted, handler); }
        void remove_UnloadStarted(const mrt::Ref<Batch>& handler) { RemoveHandler(unloadStarted, handler); }
        void add_UnloadFinished(const mrt::Ref<Batch>& handler) { AddHandler(unloadFinished, handler); }
        void remove_UnloadFinished(const mrt::Ref<Batch>& handler) { RemoveHandler(unloadFinished, handler); }

        // Game objects by default; the alternative names load as any engine object (images, sounds).
        mrt::Ref<mrt::Type> GetAssetType(const mrt::Ref<mrt::String>& name) const;
        static mrt::Ref<mrt::String> ResourcePathOf(const mrt::Ref<mrt::String>& name);
        mrt::Ref<VezozEngine::Object> GetAsset(const mrt::Ref<mrt::String>& name);
        void LoadAsync(const mrt::Ref<AssetNames>& names, const mrt::Ref<TallowinCommonCore::Action>& callback);
        void Unload(const mrt::Ref<AssetNames>& names);
        void PreloadDefaults();
        // The generic preload: one batch without a completion callback of its own.
        void Preload(const mrt::Ref<AssetNames>& names);

        static void Bind(mrt::ClassBuilder<ResourceAssetLoader>& c);

    private:
        mrt::Enumerator LoadRoutine(mrt::Ref<AssetNames> names, mrt::Ref<TallowinCommonCore::Action> callback);
        mrt::Ref<Batch> Current(const mrt::Ref<Batch>& slot);
        void AddHandler(mrt::Ref<Batch>& slot, const mrt::Ref<Batch>& handler);
        void RemoveHandler(mrt::Ref<Batch>& slot, const mrt::Ref<Batch>& handler);

        std::mutex handlerLock;
        mrt::Ref<Batch> loadStarted;
        mrt::Ref<Batch> loadFinished;
        mrt::Ref<Batch> unloadStarted;
        mrt::Ref<Batch> unloadFinished;
    };

    void RegisterResourceAssetLoaderClasses(mrt::Assembly& a);
}
