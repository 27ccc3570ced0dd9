/*
 * Groups the bindings below its object by asset key and passes the loader's announcements on to
 * the matching group. Build has to run before Begin: it fills the groups the handlers search and
 * writes the report Begin adds to the root's debug text. Begin then starts a wait that subscribes
 * as soon as the root has a loader. From that point the loader drives everything, handing over
 * lists of keys.
 */
#include "game/ui/widgets/AssetBindingRegistry.h"

#include <algorithm>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/flow/AppRoot.h"
#include "game/rules/ResourceAssetLoader.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/GenericSingleton.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        const mrt::Ref<TallowinCommonCore::Logger>& RegistryLog()
        {
            static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<AssetBindingRegistry>();
            return s_Log;
        }

        // Looked up again at each use instead of being kept, so callers must allow for a null
        // root.
        mrt::Ref<AppRoot> LiveAppRoot() { return TallowinCommonCore::GenericSingleton<AppRoot>::get_Instance(); }

        // A null key is treated as the empty one, so bindings without a key form a group of their
        // own and sorting needs no null check.
        std::u16string BindingKey(const mrt::Ref<mrt::String>& key) { return key ? std::u16string(key->View()) : std::u16string(); }

        // Waits one kit step at a time for the root's loader, then subscribes.
        class LoaderWait final : public corokit::ICoroutine
        {
        public:
            // The weak reference keeps a pending wait from holding the registry alive.
            explicit LoaderWait(mrt::WeakRef<AssetBindingRegistry> registry) : registry(std::move(registry)) {}
            bool MoveNext() override
            {
                mrt::Ref<AssetBindingRegistry> self = registry.Lock();
                // Two different ends are checked: the managed object may be gone, or it may still
                // be referenced after its engine object was destroyed. Either one stops the wait.
                if (!self || !VE::Object::op_Implicit(self))
                    return false;
                mrt::Ref<AppRoot> root = LiveAppRoot();
                if (!root || !root->AssetLoader)
                    return true;
                // Returning false right after this ends the wait, so one wait subscribes at most
                // once.
                self->Subscribe(root->AssetLoader);
                return false;
            }
            float get_Current() override { return corokit::CoroutineScheduler::WaitForOneFrame; }
            void Dispose() override {}
            void Reset() override {}

        private:
            mrt::WeakRef<AssetBindingRegistry> registry;
        };
    }

    void AssetBindingRegistry::Build()
    {
        // Emptied first so that a repeated Build does not add the same bindings a second time.
        bindingsByKey.clear();
        mrt::Ref<mrt::List<mrt::Ref<RuntimeAssetBinding>>> found = mrt::New<mrt::List<mrt::Ref<RuntimeAssetBinding>>>();
        get_gameObject()->GetComponentsInChildren<RuntimeAssetBinding>(true, found);
        Bindings all;
        for (int32_t i = 0; i < found->Count(); ++i)
            all.push_back((*found)[i]);
        // By key, ordinal; bindings of one key in hierarchy order.
        std::stable_sort(all.begin(), all.end(), [](const mrt::Ref<RuntimeAssetBinding>& a, const mrt::Ref<RuntimeAssetBinding>& b) {
            return BindingKey(a->key) < BindingKey(b->key);
        });
        // Setup finishes for all bindings before the first one is asked for its asset or cleared.
        for (const auto& binding : all)
            binding->Setup();
        for (const auto& binding : all)
        {
            const std::u16string key = BindingKey(binding->key);
            // Groups are made in sorted order and keep the order within a key: keys a, a, b give a
            // group of two for a, then a group of one for b.
            auto entry = std::find_if(bindingsByKey.begin(), bindingsByKey.end(), [&](const auto& e) { return e.first == key; });
            if (entry == bindingsByKey.end())
                bindingsByKey.emplace_back(key, Bindings{binding});
            else
                entry->second.push_back(binding);
        }
        std::u16string text;
        for (const auto& binding : all)
        {
            if (!binding->get_HasAsset())
                continue;
            // The warning text is the same each time; the object and asset concerned are named
            // only in the report.
            RegistryLog()->Warning(mrt::Str(kSceneAssetWarning));
            // Fetched before Clear takes it out, as the report line needs its text. For an object
            // named Icon the line starts "scene asset on Icon: ".
            mrt::Ref<VE::Object> asset = binding->GetAsset();
            text += mrt::Str(kReportPrefix)->View();
            text += binding->get_gameObject()->get_name()->View();
            text += mrt::Str(kReportMiddle)->View();
            text += asset ? asset->ToString()->View() : std::u16string_view(u"null");
            text += mrt::Str(kReportEnd)->View();
            binding->Clear();
        }
        // With nothing found this is an empty string and not null.
        report = mrt::String::New(text);
    }

    void AssetBindingRegistry::Begin()
    {
        // Without a root there is no place for the report and no loader to wait for, so the wait
        // is not started.
        mrt::Ref<AppRoot> root = LiveAppRoot();
        if (!root)
            return;
        // Appends, so text already on the root stays; a null on either side counts as empty.
        root->debugText = mrt::String::Concat(root->debugText ? root->debugText : mrt::String::Empty(), report ? report : mrt::String::Empty());
        CoroutineKitRunner::Install();
        corokit::CoroutineScheduler::Run(std::make_shared<LoaderWait>(mrt::WeakRef<AssetBindingRegistry>(mrt::Ref<AssetBindingRegistry>(this))));
    }

    void AssetBindingRegistry::Subscribe(const mrt::Ref<ResourceAssetLoader>& loader)
    {
        // The handlers hold the registry weakly, so the loader does not keep it alive, and an
        // announcement that arrives after its destruction does nothing.
        mrt::WeakRef<AssetBindingRegistry> weak{mrt::Ref<AssetBindingRegistry>(this)};
        loader->add_LoadFinished(ResourceAssetLoader::Batch::FromCallable([weak](mrt::Ref<AssetNames> keys) {
            if (mrt::Ref<AssetBindingRegistry> self = weak.Lock(); self && VE::Object::op_Implicit(self))
                self->OnAssetsAvailable(keys);
        }));
        loader->add_UnloadFinished(ResourceAssetLoader::Batch::FromCallable([weak](mrt::Ref<AssetNames> keys) {
            if (mrt::Ref<AssetBindingRegistry> self = weak.Lock(); self && VE::Object::op_Implicit(self))
                self->OnAssetsReleased(keys);
        }));
    }

    // The result points into bindingsByKey, so it must not be kept across a Build, which clears
    // that list.
    const AssetBindingRegistry::Bindings* AssetBindingRegistry::BindingsOf(const mrt::Ref<mrt::String>& key) const
    {
        const std::u16string k = BindingKey(key);
        for (const auto& e : bindingsByKey)
        {
            if (e.first == k)
                return &e.second;
        }
        return nullptr;
    }

    void AssetBindingRegistry::OnAssetsAvailable(const mrt::Ref<KeyList>& keys)
    {
        if (!keys)
            return;
        mrt::Ref<AppRoot> root = LiveAppRoot();
        for (int32_t i = 0; i < keys->Count(); ++i)
        {
            const Bindings* bindings = BindingsOf((*keys)[i]);
            if (!bindings)
                continue;
            // Fetched once per key and shared by its bindings. If the root or its loader is gone,
            // the bindings are still called, with null.
            mrt::Ref<VE::Object> asset = root && root->AssetLoader ? root->AssetLoader->GetAsset((*keys)[i]) : nullptr;
            for (const auto& binding : *bindings)
                binding->Apply(asset);
        }
    }

    void AssetBindingRegistry::OnAssetsReleased(const mrt::Ref<KeyList>& keys)
    {
        if (!keys)
            return;
        // Releasing needs neither root nor loader: the keys alone tell which bindings to clear,
        // and keys without bindings are passed over.
        for (int32_t i = 0; i < keys->Count(); ++i)
        {
            if (const Bindings* bindings = BindingsOf((*keys)[i]))
            {
                for (const auto& binding : *bindings)
                    binding->Clear();
            }
        }
    }

    void AssetBindingRegistry::OnDisable() { RegistryLog()->Error(mrt::Str(kDisabledError)); }

    void AssetBindingRegistry::OnDestroy() { RegistryLog()->Error(mrt::Str(kDisabledError)); }

    void AssetBindingRegistry::Bind(mrt::ClassBuilder<AssetBindingRegistry>& c)
    {
        c.Method("Awake", &AssetBindingRegistry::Awake);
        c.Method("Start", &AssetBindingRegistry::Start);
        c.Method("OnDisable", &AssetBindingRegistry::OnDisable);
        c.Method("OnDestroy", &AssetBindingRegistry::OnDestroy);
    }

    void RegisterAssetBindingRegistryClasses(mrt::Assembly& a) { a.Register<AssetBindingRegistry>("Game", "AssetBindingRegistry"); }
}
