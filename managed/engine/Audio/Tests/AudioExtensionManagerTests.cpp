/*
 * Checks how the extension manager attaches spatializer and listener extensions and how it keeps
 * its update list. Recording classes are registered as game types, a definition names one of them,
 * and the manager attaches it on a play or during an update; the calls it then makes land in a
 * shared static log whose order the tests compare. That log outlives a test, so the fixture clears
 * it in its set-up, and tests clear it again when they want only the later calls. Other tests put
 * extensions straight into the list, with or without a playing source, to look at removal and stop
 * checks alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/Audio/Tests/AudioTestEngine.h"

namespace AudioExtensionManagerTestsFile
{
using namespace AudioTestEngine;
using Manager = VE::AudioExtensionManager;

// A spatializer extension that records what the manager asks of it.
class RecordingExtension : public VE::SourceExtension
{
    MRT_CLASS(RecordingExtension, VE::SourceExtension)
public:
    // Static, so the tests can read it without holding the instance that the manager creates, and
    // the listener extension can write to the same sequence.
    static inline std::vector<std::string> s_Calls;
    void WriteProperty(VE::PropertyName name, float value) override
    {
        // std::to_string prints a float with six decimals, so property 11 with 0.5f is logged as
        // "Write 11 0.500000"; the expected strings depend on that form.
        s_Calls.push_back("Write " + std::to_string(name.id) + " " + std::to_string(value));
    }
    void StartExtension() override { s_Calls.push_back("Start"); }
    void StopExtension() override { s_Calls.push_back("Stop"); }
    void UpdateExtension() override { s_Calls.push_back("Update"); }
};

class RecordingListenerExtension : public VE::ListenerExtension
{
    MRT_CLASS(RecordingListenerExtension, VE::ListenerExtension)
public:
    void UpdateExtension() override { RecordingExtension::s_Calls.push_back("ListenerUpdate"); }
};

// Not an extension at all.
class Unrelated : public VE::ScriptableObject
{
    MRT_CLASS(Unrelated, VE::ScriptableObject)
};

class AudioExtensions : public AudioEngineTest
{
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        // Namespace and name must match what Definition() passes, because a definition finds its
        // type by these strings.
        RegisterGameClass<RecordingExtension>("AudioExtensionTests", "RecordingExtension");
        RegisterGameClass<RecordingListenerExtension>("AudioExtensionTests", "RecordingListenerExtension");
        RegisterGameClass<Unrelated>("AudioExtensionTests", "Unrelated");
        RecordingExtension::s_Calls.clear();
    }

    // A definition for the current spatializer plug-in naming a type of the
    // game assembly.
    static mrt::Ref<VE::SpatializerDefinition> Definition(const char* typeName)
    {
        auto definition = mrt::New<VE::SpatializerDefinition>();
        // Takes the plug-in name that is current when the helper is called. The type name is not
        // checked here: "Missing" still gives a definition, and only resolving it fails.
        definition->pluginName = VE::PropertyName(VE::AudioSettings::GetSpatializerPluginName());
        definition->definition = mrt::New<VE::ExtensionDefinition>(mrt::Str("Game"), mrt::Str("AudioExtensionTests"), mrt::Str(typeName));
        return definition;
    }
    mrt::Ref<VE::AudioSource> Spatialized(bool spatialize)
    {
        mrt::Ref<VE::AudioSource> source = Source();
        Native(source).SetSpatialize(spatialize);
        return source;
    }
    // An extension in the update list whose source is gone.
    mrt::Ref<RecordingExtension> Orphan()
    {
        // ownerSource is left unset, so the first stop check that reaches this extension finds
        // nothing playing and removes it.
        mrt::Ref<RecordingExtension> extension = VE::ScriptableObject::CreateInstance<RecordingExtension>();
        Manager::AddToUpdateList(extension);
        return extension;
    }
    // An extension in the update list whose source plays.
    mrt::Ref<RecordingExtension> Playing()
    {
        mrt::Ref<VE::AudioSource> source = Source();
        source->set_clip(Clip());
        // A looping clip does not run out, so stop checks keep finding this source playing however
        // many updates pass.
        source->set_loop(true);
        source->Play();
        mrt::Ref<RecordingExtension> extension = VE::ScriptableObject::CreateInstance<RecordingExtension>();
        extension->ownerSource = source;
        sources.push_back(source);
        Manager::AddToUpdateList(extension);
        return extension;
    }

    // Keeps the sources of Playing() referenced. An extension holds its source only weakly
    // (ownerSource is read through Lock()), so without this a source could be gone once the helper
    // returns.
    std::vector<mrt::Ref<VE::AudioSource>> sources;
};

// Tries the direct attach calls, the play callback and an update with a listener present. With no
// definitions added, none of them may touch the source, the list or the log.
TEST_F(AudioExtensions, WithoutDefinitionsNothingIsAttached)
{
    mrt::Ref<VE::AudioSource> source = Spatialized(true);
    Listener();
    EXPECT_EQ(Manager::AttachSpatializerFor(source), nullptr);
    EXPECT_EQ(Manager::AttachDecoderFor(source), nullptr);
    VE::AudioSettings::InvokeOnAudioSourcePlay(source);
    Manager::RunUpdate();
    EXPECT_EQ(source->spatialExtension, nullptr);
    EXPECT_EQ(source->decoderExtension, nullptr);
    EXPECT_EQ(Manager::updateList->Count(), 0);
    EXPECT_TRUE(RecordingExtension::s_Calls.empty());
}

TEST_F(AudioExtensions, APlayingSpatializedSourceGetsItsExtensionWithTheEngineProperties)
{
    Manager::sourceSpatializerDefinitions->Add(Definition("RecordingExtension"));
    mrt::Ref<VE::AudioSource> source = Spatialized(true);
    // Property records are grouped by the id of the extension's type name, so this id decides
    // which records belong to the attached extension.
    const VE::PropertyName group(mrt::Str("RecordingExtension"));
    auto& records = Native(source).GetExtensionProperties().Records();
    // One record is in the extension's group and one in a foreign group, made by adding 1000 to
    // the id. Only the first may be written to the extension and then cleared; the second, with
    // property 12, has to survive at index 0.
    records.push_back(AudioExtensionProperty{group.id, 11, 0.5f});
    records.push_back(AudioExtensionProperty{group.id + 1000, 12, 0.75f});

    source->set_clip(Clip());
    source->Play();
    ASSERT_NE(source->spatialExtension, nullptr) << "the play callback attached it";
    EXPECT_EQ(source->spatialExtension->ownerSource.Lock(), source);
    EXPECT_EQ(source->spatialExtension->updateIndex, 0);
    // The order matters: the stored values are written before the start, so StartExtension()
    // already sees them.
    EXPECT_EQ(RecordingExtension::s_Calls, (std::vector<std::string>{"Write 11 0.500000", "Start"}));
    ASSERT_EQ(source->GetNumExtensionProperties(), 1) << "the extension's own group is cleared";
    EXPECT_EQ(source->ReadExtensionPropertyName(0).id, 12);

    RecordingExtension::s_Calls.clear();
    // The native manager's update reaches the managed one. The source is playing, so the stop
    // check adds no "Stop" to the log.
    manager->Update();
    EXPECT_EQ(RecordingExtension::s_Calls, (std::vector<std::string>{"Update"}));
    EXPECT_EQ(Manager::AttachSpatializerFor(source), source->spatialExtension) << "attached once";

    mrt::Ref<VE::AudioSource> plain = Spatialized(false);
    plain->set_clip(Clip());
    plain->Play();
    EXPECT_EQ(plain->spatialExtension, nullptr) << "a source that does not spatialize gets none";
}

TEST_F(AudioExtensions, TheListenerIsAskedForItsExtensionEveryUpdate)
{
    auto definition = Definition("RecordingListenerExtension");
    Manager::listenerDefinitions->Add(definition);
    mrt::Ref<VE::AudioListener> listener = Listener();
    // No play callback is involved: the first run attaches the extension and updates it in the
    // same pass, so two runs log two entries.
    Manager::RunUpdate();
    Manager::RunUpdate();
    ASSERT_NE(listener->spatialExtension, nullptr);
    EXPECT_EQ(listener->spatialExtension->ownerListener.Lock(), listener);
    EXPECT_EQ(RecordingExtension::s_Calls, (std::vector<std::string>{"ListenerUpdate", "ListenerUpdate"}));
}

TEST_F(AudioExtensions, ADefinitionThatCannotAttachGivesWayToTheNext)
{
    // The first two definitions fail at different steps: "Missing" resolves to no type, while
    // "Unrelated" resolves to a type that is not an extension. Neither may end the search.
    Manager::sourceSpatializerDefinitions->Add(Definition("Missing"));
    Manager::sourceSpatializerDefinitions->Add(Definition("Unrelated"));
    Manager::sourceSpatializerDefinitions->Add(Definition("RecordingExtension"));
    mrt::Ref<VE::AudioSource> source = Spatialized(true);
    mrt::Ref<VE::SourceExtension> extension = Manager::AttachSpatializerFor(source);
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE((mrt::Is<RecordingExtension>(extension)));
}

TEST_F(AudioExtensions, AttachingTwiceKeepsTheFirstAndAWrongTypeAttachesNothing)
{
    mrt::Ref<VE::AudioSource> source = Source();
    // A refused type leaves the field null, so the valid attach that follows still succeeds.
    EXPECT_EQ(source->AttachSpatialExtension(mrt::TypeOf<Unrelated>::Get()->GetTypeObject()), nullptr);
    EXPECT_EQ(source->spatialExtension, nullptr);
    mrt::Ref<VE::SourceExtension> first = source->AttachSpatialExtension(mrt::TypeOf<RecordingExtension>::Get()->GetTypeObject());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(source->AttachSpatialExtension(mrt::TypeOf<RecordingExtension>::Get()->GetTypeObject()), first);
    EXPECT_EQ(source->spatialExtension, first);
}

TEST_F(AudioExtensions, OnlyAFoundTypeIsKept)
{
    mrt::Ref<VE::ExtensionDefinition> definition = Definition("Later")->definition;
    EXPECT_EQ(definition->ResolveType(), nullptr);
    definition->typeName = mrt::Str("RecordingExtension");
    mrt::Ref<mrt::Type> found = definition->ResolveType();
    ASSERT_NE(found, nullptr) << "a failed lookup is tried again";
    // After a success the names are no longer consulted, so the definition goes on answering the
    // first type although it now says "Unrelated".
    definition->typeName = mrt::Str("Unrelated");
    EXPECT_EQ(definition->ResolveType(), found) << "a found type is kept";
    // Without an assembly the audio module is tried first, then every other.
    auto bare = mrt::New<VE::ExtensionDefinition>(nullptr, mrt::Str("VezozEngine"), mrt::Str("SourceExtension"));
    EXPECT_EQ(bare->ResolveType(), mrt::TypeOf<VE::SourceExtension>::Get()->GetTypeObject());
}

TEST_F(AudioExtensions, RemovalMovesTheLastIntoTheFreedPlace)
{
    // The list starts as a, b, c. Removing a moves c to place 0 and shortens the list to c, b, so
    // b keeps index 1 and only c's index is rewritten. Each updateIndex has to match the entry's
    // place for this to work.
    mrt::Ref<RecordingExtension> a = Orphan(), b = Orphan(), c = Orphan();
    Manager::RemoveFromUpdateList(a);
    ASSERT_EQ(Manager::updateList->Count(), 2);
    EXPECT_EQ((*Manager::updateList)[0], c);
    EXPECT_EQ(c->updateIndex, 0);
    EXPECT_EQ(b->updateIndex, 1);
    EXPECT_EQ(a->updateIndex, -1);
    // The index is -1 by now. If it had stayed 0, this second call would take out c, which has
    // moved there.
    Manager::RemoveFromUpdateList(a);
    EXPECT_EQ(Manager::updateList->Count(), 2) << "out of the list already";
}

TEST_F(AudioExtensions, EachUpdateChecksAnEighthOfThePlayingExtensionsAndOneMore)
{
    struct Case
    {
        int count;
        int checks;
    };
    // Every entry is an orphan, so each check removes one and the shrinkage counts the checks. The
    // number is count / 8 + 1 in integer division: 9 gives 1 + 1 = 2 and leaves 7, while 7 gives 0
    // + 1 = 1 and leaves 6.
    for (const Case& c : {Case{9, 2}, Case{8, 2}, Case{7, 1}, Case{1, 1}})
    {
        // The list is static, so survivors of the previous case would otherwise be counted in this
        // one.
        Manager::ResetStaticState();
        for (int i = 0; i < c.count; ++i)
            Orphan();
        Manager::RunUpdate();
        EXPECT_EQ(Manager::updateList->Count(), c.count - c.checks) << c.count << " extensions";
    }
}

TEST_F(AudioExtensions, AStopCheckThatRemovesTheLastWrapsToTheStart)
{
    Playing();
    Playing();
    mrt::Ref<RecordingExtension> stopped = Orphan();
    manager->Update();
    // Aims the single check of the next run (3 / 8 + 1 = 1) at the orphan in the last place.
    Manager::nextStopCheck = 2;
    RecordingExtension::s_Calls.clear();
    Manager::RunUpdate();
    EXPECT_EQ(stopped->updateIndex, -1);
    // All three are updated before the check runs, so the orphan gets one more "Update" ahead of
    // its "Stop". Two entries then remain and index 2 lies past the end, which is why the next
    // check has to begin at 0.
    EXPECT_EQ(RecordingExtension::s_Calls, (std::vector<std::string>{"Update", "Update", "Update", "Stop"}));
    Manager::RunUpdate();
    EXPECT_EQ(Manager::nextStopCheck, 1) << "the next check began at 0 and found a playing source";
}

TEST_F(AudioExtensions, DestroyingAnExtensionTakesItOffItsSourceAndTheList)
{
    Manager::sourceSpatializerDefinitions->Add(Definition("RecordingExtension"));
    mrt::Ref<VE::AudioSource> source = Spatialized(true);
    source->set_clip(Clip());
    source->Play();
    mrt::Ref<VE::SourceExtension> extension = source->spatialExtension;
    ASSERT_NE(extension, nullptr);
    // Drops the "Start" logged by the play, so that the final comparison shows exactly one "Stop".
    RecordingExtension::s_Calls.clear();
    DestroyNow(extension);
    EXPECT_EQ(source->spatialExtension, nullptr);
    EXPECT_EQ(Manager::updateList->Count(), 0);
    // The test still holds a reference, so the destroyed extension can be read; -1 marks it as out
    // of the list.
    EXPECT_EQ(extension->updateIndex, -1);
    EXPECT_EQ(RecordingExtension::s_Calls, (std::vector<std::string>{"Stop"}));
}

TEST_F(AudioExtensions, AOneShotOfAPlainClipLeavesTheManagerAlone)
{
    mrt::Ref<VE::AudioSource> source = Source();
    mrt::Ref<VE::AudioClip> clip = Clip();
    source->PlayOneShot(clip);
    EXPECT_FALSE(Manager::builtinsRegistered) << "the manager was not asked";
    EXPECT_EQ(Native(source).GetOneShotCount(), 1);
    manager->Update();
    // The clip at full scale: volume scale 1 and source volume 1.
    EXPECT_NEAR(Peak(Mix(256)), 0.5f, 2e-3f);
}

TEST_F(AudioExtensions, StartingAnExtensionPlaysItsSourceAtOnce)
{
    mrt::Ref<VE::AudioSource> source = Source();
    source->set_clip(Clip());
    // Empties the log so that the check below covers only the start and the update.
    TakeLog();
    source->StartExtension();
    manager->Update();
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_EQ(StartDelay(source), 0u);
    EXPECT_TRUE(TakeLog().empty()) << "no deprecation warning";
    source->StopExtension();
    EXPECT_FALSE(source->get_isPlaying());
}
}
