#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/common-framework/Localization/FrameworkComponents.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/engine/Application/Application.h"

// This file's own names: its test program compiles as one unit.
namespace FrameworkComponentsTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    class AudioSettings final : public JsonSettingsFile
    {
        MRT_CLASS(AudioSettings, JsonSettingsFile)
    public:
        mrt::Ref<mrt::String> get_FileName() override { return mrt::Str(fileName); }
        float volume = 0.75f;
        mrt::Ref<mrt::String> device = mrt::Str("speaker");
        std::string fileName;
        static void Bind(mrt::ClassBuilder<AudioSettings>& c)
        {
            c.Field("volume", &AudioSettings::volume);
            c.Field("device", &AudioSettings::device);
        }
    };

    class ComponentsTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<AudioSettings>("Game", "AudioSettings");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            LocaTest::UseFrameworkScripts();
            TimerStack::set_starts(mrt::New<DateTimeStack>());
            DelayedSelfDestroy::quitting = false;
        }
        void TearDown() override
        {
            DelayedSelfDestroy::quitting = false;
            if (!settingsFile.empty())
                std::filesystem::remove(settingsFile);
            Fixture::TearDown();
        }
        std::string settingsFile;
    };
}

TEST_F(ComponentsTest, EndingAnEmptyTimerStackWritesOneErrorAndChangesNothing)
{
    TimerStack::End();
    EXPECT_EQ(Count(kLogTypeError), 1u);
    EXPECT_EQ(TimerStack::get_starts()->Count(), 0);
    TimerStack::Begin();
    TimerStack::Begin();
    TimerStack::End();
    EXPECT_EQ(TimerStack::get_starts()->Count(), 1);
    EXPECT_EQ(Count(kLogTypeError), 1u);
}

TEST_F(ComponentsTest, LoadingSettingsWithoutAFileWritesThemAndReadsThemBackUnchanged)
{
    mrt::Ref<AudioSettings> settings = NewGameObject("Settings")->AddComponent<AudioSettings>();
    settings->fileName = "vezoz-settings-" + std::to_string(::getpid()) + ".json";
    settings->volume = 0.5f;
    const std::string path = mrt::ToUtf8(settings->get_FilePath());
    const std::string dataPath = mrt::ToUtf8(VezozEngine::Application::get_dataPath());
    EXPECT_EQ(path, std::filesystem::path(dataPath).parent_path().string() + "/" + settings->fileName) << "beside the data folder";
    settingsFile = path;
    std::filesystem::remove(path);

    settings->Load();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(settings->volume, 0.5f);
    EXPECT_EQ(mrt::ToUtf8(settings->device), "speaker");
    std::stringstream written;
    written << std::ifstream(path).rdbuf();
    EXPECT_NE(written.str().find("\"volume\": 0.5"), std::string::npos) << written.str();

    std::ofstream(path) << "{\"volume\": 0.25, \"device\": \"headphones\"}";
    settings->Load();
    EXPECT_EQ(settings->volume, 0.25f) << "an existing file is read over the fields";
    EXPECT_EQ(mrt::ToUtf8(settings->device), "headphones");
}

TEST_F(ComponentsTest, ADelayedSelfDestroyEndsItsObjectAfterTheDelayUnlessQuitting)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Spark");
    mrt::Ref<DelayedSelfDestroy> timer = go->AddComponent<DelayedSelfDestroy>();
    timer->delay = 0.25f;
    Frame(0.1f);
    EXPECT_TRUE(VezozEngine::Object::op_Implicit(go));
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_FALSE(VezozEngine::Object::op_Implicit(go)) << "destroyed after its delay";

    mrt::Ref<VezozEngine::GameObject> kept = NewGameObject("Kept");
    kept->AddComponent<DelayedSelfDestroy>()->delay = 0.1f;
    DelayedSelfDestroy::quitting = true;
    for (int i = 0; i < 4; ++i)
        Frame(0.1f);
    EXPECT_TRUE(VezozEngine::Object::op_Implicit(kept)) << "nothing is destroyed while the application quits";
}

TEST_F(ComponentsTest, ErrorOnAwakeReportsOnlyWhenSwitchedOn)
{
    NewGameObject("Speaker")->AddComponent<ErrorOnAwake>();
    EXPECT_EQ(Count(kLogTypeError, "No sound is played"), 1u);
    mrt::Ref<VezozEngine::GameObject> quiet = NewGameObject("Quiet");
    quiet->SetActive(false);
    quiet->AddComponent<ErrorOnAwake>()->reportError = false;
    quiet->SetActive(true);
    EXPECT_EQ(Count(kLogTypeError, "No sound is played"), 1u);
}

TEST_F(ComponentsTest, LabelledValuesGroupTheirNumberOnRequest)
{
    mrt::Ref<LabelledValue> grouped = LabelledValue::Create(mrt::Str("a"), nullptr, 1234567, true);
    EXPECT_EQ(mrt::ToUtf8(grouped->text), "1,234,567");
    EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::String>(grouped->first)), "a");
    EXPECT_EQ(mrt::ToUtf8(LabelledValue::Create(nullptr, nullptr, -1234, false)->text), "-1234");
}

}  // namespace FrameworkComponentsTestsFile
