/*
 * Drives a SceneGroupLoader without loading real scenes: startLoad is swapped for a recorder that
 * notes each requested name and refuses "missing", and the engine's answer is imitated by calling
 * OnLoadedName through Loaded. Requests gather in started and finished groups in reports, as
 * comma-joined names, so a test can compare order as well as content. A group is requested first,
 * then its scenes are announced one by one, with reports checked in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/ui/widgets/SceneGroupLoader.h"

namespace SceneGroupLoaderTestsFile
{
    using namespace WidgetTest;
    using Game::SceneGroupLoader;
    using Names = SceneGroupLoader::Names;
    using TallowinCommonCore::LogLevel;

    class SceneGroupLoaderTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            WidgetFixture::SetUp();
            const mrt::Ref<VE::GameObject> go = NewGameObject("Scene Groups");
            // The object stays inactive until startLoad is replaced, so the component is never
            // active with its own way of starting a load.
            go->SetActive(false);
            loader = go->AddComponent<SceneGroupLoader>();
            loader->startLoad = [this](const mrt::Ref<mrt::String>& scene) {
                started.push_back(mrt::ToUtf8(scene));
                // The result says whether the load could be started; a refused name is logged as
                // an error and does not hold up its group.
                return mrt::ToUtf8(scene) != "missing";
            };
            go->SetActive(true);
            loader->ScenesLoaded.Add(mrt::Delegate<void(mrt::Ref<Names>)>::FromCallable([this](mrt::Ref<Names> names) {
                std::string line;
                // The list is dereferenced unchecked, so the loader must hand over a list even for
                // a null group; an empty one gives the line "".
                for (const mrt::Ref<mrt::String>& name : *names)
                    line += (line.empty() ? "" : ",") + mrt::ToUtf8(name);
                reports.push_back(line);
            }));
        }
        void TearDown() override
        {
            loader = nullptr;
            WidgetFixture::TearDown();
        }
        static mrt::Ref<Names> Group(std::initializer_list<const char*> names)
        {
            auto list = mrt::New<Names>();
            for (const char* n : names)
                list->Add(mrt::Str(n));
            return list;
        }
        // The scene manager's callback as the engine raises it.
        void Loaded(const char* name) { loader->OnLoadedName(mrt::Str(name)); }

        mrt::Ref<SceneGroupLoader> loader;
        std::vector<std::string> started;
        std::vector<std::string> reports;
    };

    TEST_F(SceneGroupLoaderTest, TheGroupReportsOnceWhenItsLastSceneIsIn)
    {
        loader->LoadGroup(Group({"title", "title_props"}));
        EXPECT_EQ(started, (std::vector<std::string>{"title", "title_props"}));
        EXPECT_TRUE(loader->get_IsLoading());
        Loaded("office");
        Loaded("title");
        EXPECT_TRUE(reports.empty()) << "a scene of no group, then one of two";
        Loaded("title_props");
        EXPECT_EQ(reports, std::vector<std::string>{"title,title_props"});
        Loaded("title_props");
        EXPECT_EQ(reports.size(), 1u) << "a scene loaded again does not report the group twice";
    }

    TEST_F(SceneGroupLoaderTest, AGroupWithNothingToLoadReportsAtOnce)
    {
        const struct
        {
            mrt::Ref<Names> group;
            int errors;
        } cases[] = {{Group({}), 0}, {nullptr, 0}, {Group({"missing"}), 1}};
        for (const auto& c : cases)
        {
            // Both records are emptied per case, so that the one report and the error count belong
            // to this group alone.
            reports.clear();
            logged.clear();
            loader->LoadGroup(c.group);
            EXPECT_EQ(reports, std::vector<std::string>{""});
            EXPECT_FALSE(loader->get_IsLoading());
            EXPECT_EQ(Count(LogLevel::Error), c.errors);
        }
    }

    TEST_F(SceneGroupLoaderTest, ANewGroupReplacesOneStillLoading)
    {
        loader->LoadGroup(Group({"office"}));
        loader->LoadGroup(Group({"title"}));
        Loaded("office");
        EXPECT_TRUE(reports.empty());
        Loaded("title");
        EXPECT_EQ(reports, std::vector<std::string>{"title"});
    }

    TEST_F(SceneGroupLoaderTest, TheDirectorReturnsToTheTitleThroughTheLoader)
    {
        const mrt::Ref<Game::GameDirector> director = mrt::New<Game::GameDirector>();
        // Nothing passes the names along here: the director raises LoadTitleScenes, and the
        // attached loader supplies its titleGroup.
        loader->titleGroup = Group({"title"});
        loader->AttachTo(director->LoadTitleScenes);
        director->ReturnToTitle();
        EXPECT_EQ(started, std::vector<std::string>{"title"});
    }
}
