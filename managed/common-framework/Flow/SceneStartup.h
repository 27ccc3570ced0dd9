#pragma once

// The component of the first scene that brings the game's other scenes in:
// it reads the scene list from its data text, loads the scenes additively in
// one of three ways, reports progress, keeps the persistent objects across
// later loads, announces the end of start-up and activates the named scene.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace TallowinCommonCore
{
    enum class SceneLoadMode : int32_t
    {
        Immediate = 0,
        AsyncAdditive = 1,
        OnePerFrame = 2,
    };

    class SceneEntry final : public mrt::Object
    {
        MRT_CLASS(SceneEntry, mrt::Object)
    public:
        SceneEntry() : name(mrt::String::Empty()), path(mrt::String::Empty()) {}
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::String> path;
        mrt::Ref<mrt::String> get_Path() const { return path; }
        static void Bind(mrt::ClassBuilder<SceneEntry>& c);
    };

    class SceneStartupData final : public mrt::Object
    {
        MRT_CLASS(SceneStartupData, mrt::Object)
    public:
        SceneStartupData() : scenes(mrt::New<mrt::List<mrt::Ref<SceneEntry>>>()) {}
        mrt::Ref<mrt::List<mrt::Ref<SceneEntry>>> scenes;
        static void Bind(mrt::ClassBuilder<SceneStartupData>& c);
    };

    class SceneStartup : public CommonBehaviour
    {
        MRT_CLASS(SceneStartup, CommonBehaviour)
    public:
        SceneStartup();

        // The scene files' suffix and folder, as scene paths are written in
        // the data.
        static constexpr std::u16string_view kSceneSuffix = u".scene";
        static constexpr std::u16string_view kSceneFolder = u"Assets/Scenes/";

        SceneLoadMode mode = SceneLoadMode::Immediate;
        mrt::Ref<mrt::String> instructions;
        mrt::Ref<mrt::String> data;
        mrt::Ref<mrt::String> startupScene;
        mrt::Ref<mrt::String> activeScene;

        mrt::Event<void(float)> ProgressChanged;
        mrt::Event<void()> Finished;

        float get_Progress() const { return m_Progress; }
        void set_Progress(float value);

        void Awake();
        void Start();
        void Finish();

        static mrt::Ref<mrt::String> GetSceneName(const mrt::Ref<SceneEntry>& entry);
        bool IsStartupSceneEntry(const mrt::Ref<SceneEntry>& entry) const;

        mrt::Enumerator LoadScenesAsync(mrt::Ref<SceneStartupData> scenes);
        mrt::Enumerator LoadScenesOneByOne(mrt::Ref<SceneStartupData> scenes);

        static void Bind(mrt::ClassBuilder<SceneStartup>& c);

    private:
        mrt::Ref<SceneStartupData> m_Data;
        float m_Progress = 0.0f;
    };
}
