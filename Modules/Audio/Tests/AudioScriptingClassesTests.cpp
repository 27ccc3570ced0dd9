/*
 * Checks the table through which the audio engine finds the managed classes and methods it calls.
 * Entries are looked up by the first get after a release, and only while the module assembly is
 * listed, so the tests choose the list, release the table and then get it. ListedStandIn is a
 * local of the test body and has restored the former list by the time TearDown releases the table
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Modules/Audio/Public/AudioScriptingClasses.h"
#include "Modules/Audio/Tests/AudioSettingsRecorder.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace AudioScriptingClassesTestsFile
{
using AudioTest::AudioSettings;

// The stand-in module assembly (only the settings' three callbacks) listed
// as the program's one loaded assembly.
struct ListedStandIn
{
    // The address of the member list is published, so this object must stay in place until its
    // destructor puts the previous list back.
    ListedStandIn() : previous(GetScriptingLoadedAssemblies())
    {
        list.Add("VezozEngine.AudioModule.dll", 4, mrt::Registry::Get().FindAssembly("VezozEngine.AudioModule.dll"));
        SetScriptingLoadedAssemblies(&list);
    }
    ~ListedStandIn() { SetScriptingLoadedAssemblies(previous); }
    ScriptingLoadedAssemblies* previous;
    ScriptingLoadedAssemblies list;
};

class AudioClassTable : public audiotest::AudioSourceTest
{
protected:
    void TearDown() override
    {
        ReleaseAudioScriptingClasses();
        AudioSourceTest::TearDown();
    }
    // Matches whole messages, so an error with any extra text is not counted.
    int Count(const std::string& text) const { return int(std::count(log.errors.begin(), log.errors.end(), text)); }
};

TEST_F(AudioClassTable, MissingEntriesAreReportedOnceAndTheRestStillServe)
{
    ListedStandIn listed;
    ReleaseAudioScriptingClasses();
    log.Clear();
    AudioScriptingClasses& table = GetAudioScriptingClasses();
    EXPECT_EQ(Count("Unable to find method InvokePCMReaderCallback_Internal in [VezozEngine.AudioModule.dll]VezozEngine.AudioClip"), 1);
    EXPECT_EQ(Count("Unable to find method InvokeSampleFramesAvailable in "
                    "[VezozEngine.AudioModule.dll]VezozEngine.Experimental.Audio.AudioSampleProvider"),
              1);
    EXPECT_EQ(Count("Unable to find type [VezozEngine.AudioModule.dll]VezozEngine.Audio.AudioClipPlayable"), 1);
    for (const std::string& error : log.errors)
        EXPECT_EQ(error.find("WebCamDevice"), std::string::npos) << "the optional entry is not reported";
    // This method is bound by the test's AudioSettings, so its entry is filled although others
    // failed.
    EXPECT_NE(table.audioSettings_InvokeOnAudioManagerUpdate, nullptr);

    // Read by position from now on: a second get looks nothing up.
    log.Clear();
    EXPECT_EQ(&GetAudioScriptingClasses(), &table);
    AudioSettings::Clear();
    // The update reaches the callback through the table entry filled by the first get.
    manager->Update();
    EXPECT_EQ(AudioSettings::s_Updates, 1);
    EXPECT_TRUE(log.errors.empty());

    // After the release the next get looks every entry up again.
    ReleaseAudioScriptingClasses();
    GetAudioScriptingClasses();
    EXPECT_EQ(Count("Unable to find method InvokePCMReaderCallback_Internal in [VezozEngine.AudioModule.dll]VezozEngine.AudioClip"), 1);
}

TEST_F(AudioClassTable, AnEmptyEntryCallsNothingAndTheUpdateGoesOn)
{
    ListedStandIn listed;
    ReleaseAudioScriptingClasses();
    // The get returns a reference to the shared table, so emptying the entry here is what the
    // manager sees in its next update. The entry for source plays is left filled, which is why
    // that callback still counts 1 below.
    GetAudioScriptingClasses().audioSettings_InvokeOnAudioManagerUpdate = nullptr;
    AudioSettings::Clear();
    AudioClip* clip = Clip();
    AudioSource* source = Source(clip);
    source->Play();
    manager->Update();
    EXPECT_EQ(AudioSettings::s_Updates, 0);
    EXPECT_EQ(AudioSettings::s_SourcePlays, 1);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioClassTable, WithoutTheModuleAssemblyNothingIsLookedUp)
{
    ReleaseAudioScriptingClasses();
    log.Clear();
    // The get still answers a table, with empty entries and no error logged.
    const AudioScriptingClasses& table = GetAudioScriptingClasses();
    EXPECT_EQ(table.audioSettings_InvokeOnAudioManagerUpdate, nullptr);
    EXPECT_TRUE(log.errors.empty());
}
}
