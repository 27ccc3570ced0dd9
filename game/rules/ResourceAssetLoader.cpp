/*
 * Turns office level numbers into lists of asset names, and loads and unloads named assets on
 * request. The full name, extension included, is the key in Loaded, while the shortened path goes
 * only to Source. A name has to go through LoadAsync before GetAsset can return it, and Unload
 * drops its key again. CoroutineHost must be set before the first non-empty load, while Settings
 * may stay null. A name that fails is logged and skipped, so the rest of its batch, the finishing
 * event and the callback still follow.
 */
#include "game/rules/ResourceAssetLoader.h"

#include <mutex>
#include <string>

#include "game/foundation/core/GameConfig.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Resources.h"

namespace Game
{
    namespace
    {
        mrt::Ref<AssetNames> Names(std::initializer_list<const char*> names)
        {
            mrt::Ref<AssetNames> list = mrt::New<AssetNames>(static_cast<int32_t>(names.size()));
            for (const char* n : names)
                list->Add(mrt::Str(n));
            return list;
        }

        // A null name becomes empty text, which lets LoadRoutine report a null list element
        // through the same call as a real name.
        mrt::Ref<mrt::String> Text(const char* prefix, const mrt::Ref<mrt::String>& name, const char* suffix = "")
        {
            return mrt::String::FromUtf8(std::string(prefix) + (name ? name->ToUtf8() : std::string()) + suffix);
        }

        // A reference can be set although the engine object behind it has been destroyed, so the
        // engine's own conversion is asked instead of testing the Ref.
        bool Alive(const mrt::Ref<VezozEngine::Object>& o) { return VezozEngine::Object::op_Implicit(o); }

        // The wrapper of one engine load.
        class EngineResourceLoad final : public IResourceLoad
        {
            MRT_CLASS(EngineResourceLoad, IResourceLoad)
        public:
            // The request is used unchecked below, so it must not be null;
            // EngineResourceSource::LoadAsync tests it before making the wrapper.
            explicit EngineResourceLoad(mrt::Ref<VezozEngine::ResourceRequest> r) : request(std::move(r)) {}
            bool IsDone() override { return request->get_isDone(); }
            mrt::Ref<VezozEngine::Object> GetAsset() override { return request->get_asset(); }
            mrt::Ref<VezozEngine::ResourceRequest> request;
        };
    }

    // The office's asset groups: shared pieces, then the rooms of office levels 2, 3 and 4.
    AssetGroups::AssetGroups()
        : Log(TallowinCommonCore::Logger::For<AssetGroups>()),
          Group1(Names({"Office/Shared/office_backdrop.prefab"})),
          Group2(Names({"Office/Level2/room.prefab", "Office/Level2/desk_row.prefab", "Office/Level2/window_wall.prefab",
                        "Office/Level2/plant_corner.prefab", "Office/Level2/coffee_machine.prefab", "Office/Level2/floor.png",
                        "Office/Level2/wall.png", "Office/Level2/shelf.prefab"})),
          Group3(Names({"Office/Level3/room.prefab", "Office/Level3/desk_row.prefab", "Office/Level3/meeting_table.prefab",
                        "Office/Level3/server_rack.prefab", "Office/Level3/lounge.prefab", "Office/Level3/floor.png",
                        "Office/Level3/wall.png", "Office/Level3/whiteboard.prefab"})),
          Group4(Names({"Office/Level4/room.prefab", "Office/Level4/desk_row.prefab", "Office/Level4/lab_a.prefab",
                        "Office/Level4/lab_b.prefab", "Office/Level4/lab_a_door.prefab", "Office/Level4/lab_b_door.prefab",
                        "Office/Level4/reception.prefab", "Office/Level4/lounge.prefab", "Office/Level4/elevator.prefab",
                        "Office/Level4/floor.png", "Office/Level4/wall.png", "Office/Level4/lab_floor.png",
                        "Office/Level4/skyline.png"}))
    {
    }

    // Marks the wanted groups first and then walks them from 1 to 4, so repeats collapse and the
    // order of the request is lost. For 3, 1, 3, 7 it logs the 7 and returns the one name of
    // Group1 followed by the eight of Group3. The list is new on each call, so a caller may change
    // it without touching the groups.
    mrt::Ref<AssetNames> AssetGroups::Collect(const int32_t* numbers, int32_t count)
    {
        mrt::Ref<AssetNames> result = mrt::New<AssetNames>();
        if (count == 0)
        {
            Log->Error(kNoGroupsError);
            return result;
        }
        // Slot 0 stays unused so that a group number is its own index.
        bool wanted[5] = {false, false, false, false, false};
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t n = numbers[i];
            if (n < 1 || n > 4)
                Log->Error(std::string(kGroupRangeError) + std::to_string(n));
            else
                wanted[n] = true;
        }
        // Points at the fields rather than copying them; a group set to null is skipped without a
        // log line.
        const mrt::Ref<AssetNames>* groups[5] = {nullptr, &Group1, &Group2, &Group3, &Group4};
        for (int32_t g = 1; g <= 4; ++g)
            if (wanted[g] && *groups[g])
                for (const mrt::Ref<mrt::String>& name : **groups[g])
                    result->Add(name);
        return result;
    }

    mrt::Ref<AssetNames> AssetGroups::GetAssetNames(const mrt::Ref<mrt::Array<int32_t>>& groups)
    {
        if (!groups || groups->Length() == 0)
            return Collect(nullptr, 0);
        // Taking the address of element 0 needs at least one element, which is why the empty array
        // is turned away above.
        return Collect(&(*groups)[0], groups->Length());
    }

    mrt::Ref<AssetNames> AssetGroups::GetAssetNames(const mrt::Ref<mrt::List<int32_t>>& groups)
    {
        // Collect wants contiguous numbers, so the list is copied. A null list leaves the vector
        // empty and ends in the same logged error as an empty one; Collect does not touch the
        // pointer when the count is 0.
        std::vector<int32_t> numbers;
        if (groups)
            for (int32_t n : *groups)
                numbers.push_back(n);
        return Collect(numbers.data(), static_cast<int32_t>(numbers.size()));
    }

    void AssetGroups::Bind(mrt::ClassBuilder<AssetGroups>& c)
    {
        c.Field("Log", &AssetGroups::Log);
        c.Field("Group1", &AssetGroups::Group1);
        c.Field("Group2", &AssetGroups::Group2);
        c.Field("Group3", &AssetGroups::Group3);
        c.Field("Group4", &AssetGroups::Group4);
    }

    // A null request is passed on as null, which LoadRoutine takes as a failed load and does not
    // wait for.
    mrt::Ref<IResourceLoad> EngineResourceSource::LoadAsync(const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::Type>& type)
    {
        mrt::Ref<VezozEngine::ResourceRequest> request = VezozEngine::Resources::LoadAsync(path, type);
        return request ? mrt::Ref<IResourceLoad>(mrt::New<EngineResourceLoad>(request)) : nullptr;
    }

    void EngineResourceSource::UnloadAsset(const mrt::Ref<VezozEngine::Object>& asset) { VezozEngine::Resources::UnloadAsset(asset); }

    void EngineResourceSource::UnloadUnusedAssets() { VezozEngine::Resources::UnloadUnusedAssets(); }

    // The engine source is a starting value: Source is a public field, so another IResourceSource
    // can be put in before loading. CoroutineHost and Settings are not filled here.
    ResourceAssetLoader::ResourceAssetLoader()
        : Log(TallowinCommonCore::Logger::For<ResourceAssetLoader>()), Source(mrt::New<EngineResourceSource>()),
          Loaded(mrt::New<LoadedAssets>()),
          // Images, sounds and the pieces the office swaps at run time: several are group names too.
          AlternativeTypeNames(Names({"Office/Level2/floor.png", "Office/Level2/wall.png", "Office/Level3/floor.png",
                                      "Office/Level3/wall.png", "Office/Level4/floor.png", "Office/Level4/wall.png",
                                      "Office/Level4/lab_floor.png", "Office/Level4/skyline.png", "Office/Shared/sky_day.png",
                                      "Office/Shared/sky_evening.png", "Office/Shared/sky_night.png", "Office/Shared/street.png",
                                      "Office/Shared/clouds.png", "Office/Shared/logo_frame.png", "Office/Shared/poster_a.png",
                                      "Office/Shared/poster_b.png", "Office/Shared/award_shelf.png"}))
    {
    }

    // The list decides, not the extension, and it holds full names, so pass the name before
    // ResourcePathOf has shortened it. "Office/Level4/lab_floor.png" is listed and loads as
    // Object; a ".png" name left off the list would be requested as a GameObject.
    mrt::Ref<mrt::Type> ResourceAssetLoader::GetAssetType(const mrt::Ref<mrt::String>& name) const
    {
        if (AlternativeTypeNames && AlternativeTypeNames->Contains(name))
            return mrt::TypeOf<VezozEngine::Object>::Get()->GetTypeObject();
        return mrt::TypeOf<VezozEngine::GameObject>::Get()->GetTypeObject();
    }

    // Takes the extensions out wherever they occur: "Office/Level2/floor.png" becomes
    // "Office/Level2/floor". Names that differ only in extension share a path but remain separate
    // keys in Loaded. Null gives an empty path.
    mrt::Ref<mrt::String> ResourceAssetLoader::ResourcePathOf(const mrt::Ref<mrt::String>& name)
    {
        mrt::Ref<mrt::String> path = name ? name : mrt::String::Empty();
        for (const char16_t* removed : kRemovedFromPath)
            path = path->Replace(removed, u"");
        return path;
    }

    // Never starts a load; both failures return null and differ only in the log. A destroyed asset
    // keeps its key, so LoadAsync goes on skipping the name until Unload has removed it.
    mrt::Ref<VezozEngine::Object> ResourceAssetLoader::GetAsset(const mrt::Ref<mrt::String>& name)
    {
        mrt::Ref<VezozEngine::Object> asset;
        if (name && Loaded->TryGetValue(name, asset))
        {
            if (Alive(asset))
                return asset;
            Log->Error(Text(kDeadAssetError, name));
            return nullptr;
        }
        Log->Error(Text(kNotLoadedPrefix, name, kNotLoadedSuffix));
        return nullptr;
    }

    void ResourceAssetLoader::LoadAsync(const mrt::Ref<AssetNames>& names, const mrt::Ref<TallowinCommonCore::Action>& callback)
    {
        // Nothing to load counts as done: the callback runs before this returns, with no events
        // and no need for CoroutineHost. PreloadDefaults relies on this to reach its second list
        // when the first is empty.
        if (!names || names->Count() == 0)
        {
            TallowinCommonCore::CommonUtils::SafeInvoke(callback);
            return;
        }
        TallowinCommonCore::CommonUtils::SafeInvokeWithArg(Current(loadStarted), names);
        CoroutineHost->StartCoroutine(LoadRoutine(names, callback));
    }

    // Arguments come by value because the coroutine outlives the call that started it, and
    // references could dangle after a yield. The list itself is still shared with the caller and
    // its count is read on each pass, so leave it unchanged while the batch runs.
    mrt::Enumerator ResourceAssetLoader::LoadRoutine(mrt::Ref<AssetNames> names, mrt::Ref<TallowinCommonCore::Action> callback)
    {
        for (int32_t i = 0; i < names->Count(); ++i)
        {
            const mrt::Ref<mrt::String> name = (*names)[i];
            if (!name)
            {
                Log->Error(Text(kMissingAssetError, name));
                continue;
            }
            // Checked when the name's turn comes, so repeats inside one batch are caught too: in
            // a, b, a the last one finds the key its first load stored.
            if (Loaded->ContainsKey(name))
            {
                Log->Error(Text(kAlreadyLoadedPrefix, name, kAlreadyLoadedSuffix));
                continue;
            }
            mrt::Ref<IResourceLoad> load = Source->LoadAsync(ResourcePathOf(name), GetAssetType(name));
            // Hands control back to the host until the load is done, so names load one after
            // another. A null load skips the wait and ends in the missing-asset error below.
            while (load && !load->IsDone())
                co_yield nullptr;
            mrt::Ref<VezozEngine::Object> asset = load ? load->GetAsset() : nullptr;
            if (Alive(asset))
                Loaded->Set(name, asset);
            else
                Log->Error(Text(kMissingAssetError, name));
        }
        // Handlers receive the requested names, not the successes, so a name in the list may be
        // absent from Loaded. They run before the callback, and a callback that starts another
        // batch does so before the sweep below.
        TallowinCommonCore::CommonUtils::SafeInvokeWithArg(Current(loadFinished), names);
        TallowinCommonCore::CommonUtils::SafeInvoke(callback);
        Source->UnloadUnusedAssets();
    }

    // Finishes within the call, unlike loading, so both events fire before it returns. A null or
    // empty list raises neither event and skips the sweep.
    void ResourceAssetLoader::Unload(const mrt::Ref<AssetNames>& names)
    {
        if (!names || names->Count() == 0)
            return;
        TallowinCommonCore::CommonUtils::SafeInvokeWithArg(Current(unloadStarted), names);
        for (const mrt::Ref<mrt::String>& name : *names)
        {
            mrt::Ref<VezozEngine::Object> asset;
            // A name listed twice is found only the first time; the second falls to the branch
            // below, which stays silent unless Settings asks for the report.
            if (name && Loaded->TryGetValue(name, asset))
            {
                if (Alive(asset))
                    Source->UnloadAsset(asset);
                else
                    Log->Error(Text(kDeadOnUnloadError, name));
                // The key goes even when the asset was already destroyed, which is what allows the
                // name to be loaded again.
                Loaded->Remove(name);
            }
            else if (Settings && Settings->ReportMissingOnUnload)
                Log->Error(Text(kNotLoadedPrefix, name, kNotLoadedOnUnloadSuffix));
        }
        TallowinCommonCore::CommonUtils::SafeInvokeWithArg(Current(unloadFinished), names);
        Source->UnloadUnusedAssets();
    }

    void ResourceAssetLoader::Preload(const mrt::Ref<AssetNames>& names) { LoadAsync(names, mrt::Action<>::FromCallable([] {})); }

    void ResourceAssetLoader::PreloadDefaults()
    {
        if (!Settings)
            return;
        // The second list starts when the first is in, so a name in both is caught as loaded.
        mrt::Ref<AssetNames> second = Settings->PreloadListB;
        // The lambda holds a counted reference, so the loader stays alive until the first batch
        // calls back.
        mrt::Ref<ResourceAssetLoader> self(this);
        LoadAsync(Settings->PreloadListA, mrt::Action<>::FromCallable([self, second] { self->Preload(second); }));
    }

    // Copies the delegate under the lock and lets the caller invoke it after release. Invoking it
    // inside would deadlock a handler that adds or removes handlers, since the mutex is not
    // recursive. The slot comes by reference so that it is read under the lock.
    mrt::Ref<ResourceAssetLoader::Batch> ResourceAssetLoader::Current(const mrt::Ref<Batch>& slot)
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        return slot;
    }

    // Reading and replacing the slot under one lock keeps two simultaneous additions from losing a
    // handler.
    void ResourceAssetLoader::AddHandler(mrt::Ref<Batch>& slot, const mrt::Ref<Batch>& handler)
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        slot = Batch::Combine(slot, handler);
    }

    void ResourceAssetLoader::RemoveHandler(mrt::Ref<Batch>& slot, const mrt::Ref<Batch>& handler)
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        slot = Batch::Remove(slot, handler);
    }

    void ResourceAssetLoader::Bind(mrt::ClassBuilder<ResourceAssetLoader>& c)
    {
        c.Field("Log", &ResourceAssetLoader::Log);
        c.Field("CoroutineHost", &ResourceAssetLoader::CoroutineHost);
        c.Field("Settings", &ResourceAssetLoader::Settings);
        c.Field("Source", &ResourceAssetLoader::Source);
        c.Field("Loaded", &ResourceAssetLoader::Loaded);
        c.Field("AlternativeTypeNames", &ResourceAssetLoader::AlternativeTypeNames);
        c.Method("LoadAsync", &ResourceAssetLoader::LoadAsync);
        c.Method("Unload", &ResourceAssetLoader::Unload);
        c.Method("GetAsset", &ResourceAssetLoader::GetAsset);
        c.Method("PreloadDefaults", &ResourceAssetLoader::PreloadDefaults);
    }

    // EngineResourceLoad sits in the unnamed namespace above, so its registration has to be in
    // this source file.
    void RegisterResourceAssetLoaderClasses(mrt::Assembly& a)
    {
        a.Register<AssetGroups>("Game", "AssetGroups");
        a.Register<IResourceLoad>("Game", "IResourceLoad").Abstract();
        a.Register<IResourceSource>("Game", "IResourceSource").Abstract();
        a.Register<EngineResourceSource>("Game", "EngineResourceSource");
        a.Register<EngineResourceLoad>("Game", "EngineResourceLoad");
        a.Register<ResourceAssetLoader>("Game", "ResourceAssetLoader");
    }
}
