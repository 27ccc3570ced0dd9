#pragma once

// Loads a group of scenes next to the first one and says once when the whole
// group is in: ScenesLoaded carries the group's scene names. It listens to
// the scene manager's loaded callback; a scene of the group that the build
// lacks is left out with an error, and a group that has nothing to load
// reports at once, so a listener waiting behind the overlay is never left
// waiting. The title group is the group the title screen stands on.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Scripting/SceneManager.h"

namespace Game
{
    class SceneGroupLoader final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SceneGroupLoader, TallowinCommonCore::CommonBehaviour)
    public:
        using Names = mrt::List<mrt::Ref<mrt::String>>;
        static constexpr const char* kMissingSceneError = "SceneGroupLoader: the build has no scene ";

        SceneGroupLoader();

        // The scenes the title screen stands on.
        mrt::Ref<Names> titleGroup;
        mrt::Event<void(mrt::Ref<Names>)> ScenesLoaded;

        void Awake();
        void OnDestroy();
        // A new group replaces one still loading: only the newest reports.
        void LoadGroup(const mrt::Ref<Names>& scenes);
        void LoadTitleGroup() { LoadGroup(titleGroup); }
        bool get_IsLoading() const { return !pending.empty(); }
        // The scene manager's loaded callback, and its scene's name.
        void OnSceneLoaded(VezozEngine::SceneManagement::Scene scene, VezozEngine::SceneManagement::LoadSceneMode mode);
        void OnLoadedName(const mrt::Ref<mrt::String>& name);
        // The director goes back to the title through this loader: it fills
        // the slot the director calls for the title's scenes.
        void AttachTo(mrt::Function<void()>& loadTitleScenes);
        // What the director calls for the title's scenes: this loader's title
        // group, while the loader lives.
        mrt::Function<void()> TitleGroupLoad();
        // Starts a scene's load; false when the build lacks it. Tests replace it.
        mrt::Function<bool(const mrt::Ref<mrt::String>& scene)> startLoad;

        static void Bind(mrt::ClassBuilder<SceneGroupLoader>& c);

    private:
        void Report();

        mrt::Ref<Names> group;
        std::vector<mrt::Ref<mrt::String>> pending;
        mrt::Ref<mrt::Delegate<void(VezozEngine::SceneManagement::Scene, VezozEngine::SceneManagement::LoadSceneMode)>> listener;
    };

    void RegisterSceneGroupLoaderClasses(mrt::Assembly& assembly);
}
