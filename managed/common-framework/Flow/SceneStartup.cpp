/*
 * Turns a JSON list of scenes into additive scene loads and then hands over to the listeners and
 * the chosen active scene. Awake parses the text into m_Data, removes the start-up scene's own
 * entries and picks a loading path by mode. The two coroutine modes call Finish after their last
 * scene, while the immediate mode loads in Awake and leaves Finish to Start.
 */
#include "managed/common-framework/Flow/SceneStartup.h"

#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/JSONSerialize/JsonUtility.h"
#include "managed/engine/Scripting/AsyncOperation.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/SceneManager.h"

namespace TallowinCommonCore
{
    using VezozEngine::SceneManagement::LoadSceneMode;
    using VezozEngine::SceneManagement::SceneManager;

    void SceneEntry::Bind(mrt::ClassBuilder<SceneEntry>& c)
    {
        c.Serializable();
        c.Field("name", &SceneEntry::name);
        c.Field("path", &SceneEntry::path);
    }

    void SceneStartupData::Bind(mrt::ClassBuilder<SceneStartupData>& c)
    {
        c.Serializable();
        c.Field("scenes", &SceneStartupData::scenes);
    }

    // The start-up scene is named without folder or suffix, because IsStartupSceneEntry adds the
    // suffix itself.
    SceneStartup::SceneStartup()
        : instructions(mrt::Str(u"List the scenes to load in Data as JSON: {\"scenes\": [{\"name\": \"Office\", "
                                u"\"path\": \"Assets/Scenes/Office.scene\"}]}. Entries naming the start-up scene are "
                                u"skipped. Mode picks how they load; Active Scene names the scene made active at the end.")),
          data(mrt::String::Empty()), startupScene(mrt::Str(u"Startup"))
    {
    }

    void SceneStartup::set_Progress(float value)
    {
        m_Progress = value;
        ProgressChanged.Invoke(value);
    }

    // Cuts the fixed folder and suffix out of the path: Assets/Scenes/Office.scene gives Office,
    // and Assets/Scenes/Town/Shop.scene gives Town/Shop. The entry's name field plays no part.
    mrt::Ref<mrt::String> SceneStartup::GetSceneName(const mrt::Ref<SceneEntry>& entry)
    {
        if (!entry || !entry->path)
            mrt::ThrowNullReference();
        return entry->path->Replace(kSceneSuffix, u"")->Replace(kSceneFolder, u"");
    }

    // Compares the end of the path, so with Startup it looks for Startup.scene and the folder
    // before it does not matter.
    bool SceneStartup::IsStartupSceneEntry(const mrt::Ref<SceneEntry>& entry) const
    {
        if (!entry || !entry->path)
            mrt::ThrowNullReference();
        const mrt::Ref<mrt::String> suffix = mrt::String::Concat(startupScene, mrt::Str(kSceneSuffix));
        return entry->path->EndsWith(suffix->View());
    }

    void SceneStartup::Awake()
    {
        m_Data = VezozEngine::JsonUtility::FromJson<SceneStartupData>(data);
        if (!m_Data || !m_Data->scenes)
            mrt::ThrowNullReference();
        mrt::List<mrt::Ref<SceneEntry>>& scenes = *m_Data->scenes;
        // Runs from the end because RemoveAt shifts later entries down: with three entries i takes
        // 2, 1, 0, and with none the body is skipped.
        for (int32_t i = scenes.Count(); i-- > 0;)
            if (IsStartupSceneEntry(scenes[i]))
                scenes.RemoveAt(i);
        switch (mode)
        {
        case SceneLoadMode::OnePerFrame:
            StartCoroutine(LoadScenesOneByOne(m_Data));
            break;
        case SceneLoadMode::AsyncAdditive:
            StartCoroutine(LoadScenesAsync(m_Data));
            break;
        default:
            for (const auto items = scenes.ToArray(); const mrt::Ref<SceneEntry>& entry : *items)
                SceneManager::LoadScene(GetSceneName(entry), LoadSceneMode::Additive);
            break;
        }
    }

    void SceneStartup::Start()
    {
        // Must leave out the same modes that start a coroutine in Awake; one missing here would
        // finish twice, now and again from its coroutine.
        if (mode != SceneLoadMode::OnePerFrame && mode != SceneLoadMode::AsyncAdditive)
            Finish();
    }

    mrt::Enumerator SceneStartup::LoadScenesAsync(mrt::Ref<SceneStartupData> scenes)
    {
        co_yield nullptr;
        std::vector<mrt::Ref<VezozEngine::AsyncOperation>> operations;
        for (const auto items = scenes->scenes->ToArray(); const mrt::Ref<SceneEntry>& entry : *items)
        {
            // A scene the build lacks has no operation (the scene manager
            // has reported it): it is skipped, so start-up still finishes.
            if (mrt::Ref<VezozEngine::AsyncOperation> operation = SceneManager::LoadSceneAsync(GetSceneName(entry), LoadSceneMode::Additive))
                operations.push_back(operation);
        }
        size_t lastDone = 0;
        // With no operations both sides are 0, so the loop and its division are skipped. With
        // four, one finished scene reports 0.25; if two more finish by the next frame, a single
        // report of 0.75 follows.
        while (lastDone != operations.size())
        {
            co_yield nullptr;
            size_t done = 0;
            for (const mrt::Ref<VezozEngine::AsyncOperation>& operation : operations)
                done += operation->get_isDone() ? 1 : 0;
            if (done != lastDone)
            {
                lastDone = done;
                ProgressChanged.Invoke(static_cast<float>(done) / static_cast<float>(operations.size()));
            }
        }
        co_yield nullptr;
        Finish();
    }

    mrt::Enumerator SceneStartup::LoadScenesOneByOne(mrt::Ref<SceneStartupData> scenes)
    {
        co_yield nullptr;
        const mrt::Ref<mrt::Array<mrt::Ref<SceneEntry>>> entries = scenes->scenes->ToArray();
        int32_t loaded = 0;
        for (const mrt::Ref<SceneEntry>& entry : *entries)
        {
            SceneManager::LoadScene(GetSceneName(entry), LoadSceneMode::Additive);
            ++loaded;
            ProgressChanged.Invoke(static_cast<float>(loaded) / static_cast<float>(entries->Length()));
            // Yields after the last scene too, so that it gets a frame before Finish runs.
            co_yield nullptr;
        }
        Finish();
    }

    // Persistent roots are marked before Finished is raised, so a listener that loads another
    // scene does not lose them. The active scene is set after the listeners have run, and a null
    // or empty name skips that step.
    void SceneStartup::Finish()
    {
        for (const auto items = VezozEngine::Resources::FindObjectsOfTypeAll<PersistentRoot>(); const mrt::Ref<PersistentRoot>& keep : *items)
            VezozEngine::Object::DontDestroyOnLoad(keep->get_gameObject());
        Finished.Invoke();
        if (!mrt::String::IsNullOrEmpty(activeScene))
            SceneManager::SetActiveScene(SceneManager::GetSceneByName(activeScene));
    }

    void SceneStartup::Bind(mrt::ClassBuilder<SceneStartup>& c)
    {
        c.Field("mode", &SceneStartup::mode);
        c.Field("instructions", &SceneStartup::instructions);
        c.Field("data", &SceneStartup::data);
        c.Field("startupScene", &SceneStartup::startupScene);
        c.Field("activeScene", &SceneStartup::activeScene);
        c.Field("progress", &SceneStartup::m_Progress).Private();
        c.Method("Awake", &SceneStartup::Awake);
        c.Method("Start", &SceneStartup::Start);
        c.Method("LoadScenesAsync", &SceneStartup::LoadScenesAsync);
        c.Method("LoadScenesOneByOne", &SceneStartup::LoadScenesOneByOne);
    }
}
