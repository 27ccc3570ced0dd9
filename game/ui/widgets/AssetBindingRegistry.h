#pragma once

// Feeds the asset bindings below it from the run-time asset loader: when the
// loader announces loaded assets, each key's bindings get the asset; when it
// announces released ones, they are cleared. Assets the scene itself left in
// a binding are reported (on the root's debug text) and taken out, so that
// scenes stay free of such references.

#include <string>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/AssetBindings.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class ResourceAssetLoader;

    class AssetBindingRegistry final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(AssetBindingRegistry, TallowinCommonCore::CommonBehaviour)
    public:
        using Bindings = std::vector<mrt::Ref<RuntimeAssetBinding>>;
        using KeyList = mrt::List<mrt::Ref<mrt::String>>;

        static constexpr const char* kSceneAssetWarning = "AssetBindingRegistry: a binding holds an asset from the scene; it is taken out.";
        static constexpr const char* kReportPrefix = "scene asset on ";
        static constexpr const char* kReportMiddle = ": ";
        static constexpr const char* kReportEnd = "\n";
        static constexpr const char* kDisabledError = "AssetBindingRegistry: disabled; its bindings get no more assets.";

        mrt::Ref<mrt::String> report;

        // Awake: collects, sorts, sets up and groups the bindings; Start:
        // reports and waits for the loader.
        void Awake() { Build(); }
        void Start() { Begin(); }
        void OnDisable();
        void OnDestroy();

        void Build();
        void Begin();
        void OnAssetsAvailable(const mrt::Ref<KeyList>& keys);
        void OnAssetsReleased(const mrt::Ref<KeyList>& keys);
        static bool IsNull(const mrt::Ref<VezozEngine::Object>& o) { return !VezozEngine::Object::op_Implicit(o); }
        // The bindings of the key in the sorted order; null when it has none.
        const Bindings* BindingsOf(const mrt::Ref<mrt::String>& key) const;
        // Subscribes to the loader's announcements (the wait's end).
        void Subscribe(const mrt::Ref<ResourceAssetLoader>& loader);

        static void Bind(mrt::ClassBuilder<AssetBindingRegistry>& c);

    private:
        std::vector<std::pair<std::u16string, Bindings>> bindingsByKey;
    };

    void RegisterAssetBindingRegistryClasses(mrt::Assembly& assembly);
}
