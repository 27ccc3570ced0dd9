/*
 * Starts an additive load for each usable name of a group and ticks the names off as the scene
 * manager reports them, raising ScenesLoaded when none is left. Two lists carry the state: the
 * group to report and the names still awaited. Awake subscribes to the scene manager before it
 * hands out the title load, so the callback is in place when that load runs, and OnDestroy
 * unsubscribes.
 */
#include "game/ui/widgets/SceneGroupLoader.h"

#include <algorithm>

#include "managed/common-framework/Core/Logger.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace SM = VezozEngine::SceneManagement;

    SceneGroupLoader::SceneGroupLoader() : titleGroup(mrt::New<Names>())
    {
        startLoad = [](const mrt::Ref<mrt::String>& scene) {
            return static_cast<bool>(SM::SceneManager::LoadSceneAsync(scene, SM::LoadSceneMode::Additive));
        };
    }

    void SceneGroupLoader::Awake()
    {
        listener = mrt::Delegate<void(SM::Scene, SM::LoadSceneMode)>::Create(mrt::RefTo(this), &SceneGroupLoader::OnSceneLoaded);
        SM::SceneManager::sceneLoaded.Add(listener);
        RunningGame::FeedTitleScenes(TitleGroupLoad());
    }

    mrt::Function<void()> SceneGroupLoader::TitleGroupLoad()
    {
        // Held weakly: the stored function does not keep the loader alive, and once the loader is
        // gone calling it does nothing.
        const mrt::WeakRef<SceneGroupLoader> self(mrt::RefTo(this));
        return [self] {
            if (const mrt::Ref<SceneGroupLoader> loader = self.Lock())
                loader->LoadTitleGroup();
        };
    }

    void SceneGroupLoader::AttachTo(mrt::Function<void()>& loadTitleScenes) { loadTitleScenes = TitleGroupLoad(); }

    void SceneGroupLoader::OnDestroy()
    {
        if (listener)
            SM::SceneManager::sceneLoaded.Remove(listener);
        listener = nullptr;
    }

    void SceneGroupLoader::LoadGroup(const mrt::Ref<Names>& scenes)
    {
        // A new list, not a cleared one, because listeners of the last report may still hold the
        // old one.
        group = mrt::New<Names>();
        pending.clear();
        if (scenes)
            for (const mrt::Ref<mrt::String>& scene : *scenes)
            {
                if (mrt::String::IsNullOrEmpty(scene))
                    continue;
                // The name becomes pending only after startLoad returns, so a replacement must not
                // report the scene from inside the call.
                if (startLoad && startLoad(scene))
                {
                    group->Add(scene);
                    pending.push_back(scene);
                }
                else
                    TallowinCommonCore::Logger::For<SceneGroupLoader>()->Error(mrt::Str(kMissingSceneError) + scene);
            }
        if (pending.empty())
            Report();
    }

    void SceneGroupLoader::OnSceneLoaded(SM::Scene scene, SM::LoadSceneMode) { OnLoadedName(scene.get_name()); }

    void SceneGroupLoader::OnLoadedName(const mrt::Ref<mrt::String>& name)
    {
        // One entry is removed per callback, so a name listed twice waits for two loads. Names not
        // awaited end here without a report.
        const auto it = std::find_if(pending.begin(), pending.end(), [&](const mrt::Ref<mrt::String>& p) { return mrt::String::Equals(p, name); });
        if (it == pending.end())
            return;
        pending.erase(it);
        if (pending.empty())
            Report();
    }

    void SceneGroupLoader::Report()
    {
        // A copy: a listener may start the next group.
        const mrt::Ref<Names> loaded = group ? group : mrt::New<Names>();
        ScenesLoaded.Invoke(loaded);
    }

    void SceneGroupLoader::Bind(mrt::ClassBuilder<SceneGroupLoader>& c)
    {
        c.Field("titleGroup", &SceneGroupLoader::titleGroup);
        c.Method("Awake", &SceneGroupLoader::Awake);
        c.Method("OnDestroy", &SceneGroupLoader::OnDestroy);
    }

    void RegisterSceneGroupLoaderClasses(mrt::Assembly& assembly) { assembly.Register<SceneGroupLoader>("Game", "SceneGroupLoader"); }
}
