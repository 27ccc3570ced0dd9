/*
 * Checks the values an AudioSource starts with, the limits its setters keep, and what survives
 * when its record is written and read back. StoredSource stands in for the older record layouts:
 * Read turns one into a type tree and bytes, then loads both into a real AudioSource, so the tests
 * can look at the converted result. The current layout is written by the source itself instead.
 * Objects made through the fixture's Make belong to the fixture, which destroys them before the
 * base teardown. The last two tests write seed files and skip themselves unless an environment
 * variable names a target folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/SoundKitTest.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/FuzzSeedFile.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace AudioSourceRecordTestsFile
{
namespace
{
using namespace audiotest;

// A reference as a serialized file stores it.
struct StoredReference
{
    // A fileID of 0 with pathID 10 names the object that the seed writer maps to (0, 10), so the
    // default fileID is right for an object of the same file.
    int32_t fileID = 0;
    int64_t pathID = 0;
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The order of these two calls is the order of the bytes, and the tree is built from the
        // same calls.
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

// An older stored source record: the component's game object (in scene
// files), the behaviour's flag, then the fields of the version.
struct StoredSource
{
    // Selects the layout that Transfer writes. The tests here set it to 1, 2 or 3, because a
    // version 4 record comes from a real AudioSource.
    int version = 4;
    // Decides whether m_GameObject is part of the record. The scene seeds turn it on, while Read
    // is used with it off.
    bool inScene = false;
    StoredReference gameObject;
    uint8_t enabled = 1;
    PPtr<AudioClip> clip;
    bool playOnAwake = false;
    float volume = 0.5f, pitch = 1.0f;
    // Only the version 1 branch writes these three. Later layouts carry distances and curves
    // instead.
    float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
    bool loop = true;
    // Not part of a version 1 record, so a value set here has no effect there. For version 2 the
    // maximum of 100 is the divisor that the curve test relies on.
    float minDistance = 1.0f, maxDistance = 100.0f;
    AnimationCurve rolloff, panLevel, spread, reverbMix;

    static const char* GetTypeString() { return "AudioSource"; }
    // One function serves both for building the type tree and for writing the bytes, so the two
    // agree as long as version and inScene stay the same between the two passes.
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        if (inScene)
            transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The flag is a single byte, so the padding has to follow it before the next field.
        // Leaving out an Align here would shift what comes after it.
        transfer.Align();
        if (version == 1)
        {
            transfer.Transfer(clip, "m_audioClip");
            transfer.Transfer(playOnAwake, "m_PlayOnAwake");
            transfer.Align();
            transfer.Transfer(volume, "m_Volume");
            transfer.Transfer(pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(loop, "Loop");
            transfer.Align();
            // A version 1 record ends at Loop. It has no MaxDistance or curves, so the reader has
            // to work with the distance its new source already has.
            return;
        }
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
        transfer.Transfer(minDistance, "MinDistance");
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(rolloff, "rolloffCustomCurve");
        transfer.Transfer(panLevel, "panLevelCustomCurve");
        transfer.Transfer(spread, "spreadCustomCurve");
        transfer.Transfer(reverbMix, "reverbZoneMixCustomCurve");
    }
};

class AudioSourceRecord : public SoundKitTest
{
protected:
    // Destroys in order of creation, and calls the base teardown last so that the objects are gone
    // by then.
    void TearDown() override
    {
        for (Object* object : objects)
            DestroySingleObject(object);
        SoundKitTest::TearDown();
    }
    // The new object goes into the list that TearDown destroys, so a test must not destroy it
    // itself.
    template<class T>
    T* Make()
    {
        T* object = CreateObjectOfType<T>();
        objects.push_back(object);
        return object;
    }
    // Fills the clip's fields directly and loads no sound. The load type and the format are
    // parameters because SetPitch looks at the clip to decide whether a negative pitch is allowed.
    AudioClip* Clip(int loadType = AudioClip::kDecompressOnLoad, int format = 0)
    {
        AudioClip* clip = Make<AudioClip>();
        clip->m_Resource = Resource("mem:/sounds/tone.pcm");
        clip->m_LoadType = loadType;
        clip->m_CompressionFormat = format;
        clip->m_Frequency = 8000;
        clip->m_Channels = 1;
        return clip;
    }
    // Loads an older record the way a file with its own type tree is loaded. The bytes are matched
    // to the source's fields through the tree, and CheckConsistency runs afterwards, so the tests
    // see the state after both steps. The source belongs to the fixture.
    AudioSource* Read(StoredSource& stored)
    {
        AudioSource* source = Make<AudioSource>();
        TypeTree tree;
        // The tree and the bytes must come from the same unchanged value, because version and
        // inScene decide which fields appear in each.
        BuildTypeTreeForValue(stored, "AudioSource", tree);
        dynamic_array<uint8_t> data(kMemTempAlloc);
        WriteObjectToVector(stored, data);
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(ReadValueWithTypeTree(*source, "AudioSource", tree, data));
        source->CheckConsistency();
        return source;
    }
    std::vector<Object*> objects;
};

// A source that was only constructed and one that was Reset differ: the blend goes from 1 to 0,
// and the rolloff curve from no keys to two. Code that needs the reset values has to call Reset or
// add the source as a component.
TEST_F(AudioSourceRecord, ConstructionAndResetGiveTheirDefaults)
{
    AudioSource* source = Make<AudioSource>();
    EXPECT_EQ(source->GetSpatialBlend(), 1.0f);
    EXPECT_EQ(source->GetReverbZoneMix(), 1.0f);
    EXPECT_EQ(source->GetSpread(), 0.0f);
    EXPECT_EQ(source->GetCustomCurve(0).GetKeyCount(), 0);
    EXPECT_TRUE(source->IsPausedFlag());
    EXPECT_TRUE(source->GetPlayOnAwake());
    EXPECT_EQ(source->GetPriority(), 128);
    EXPECT_EQ(source->GetMaxDistance(), 500.0f);
    // Adds one record first, so that the count of 0 after Reset shows that Reset empties the list.
    source->GetExtensionProperties().Records().push_back({1, 2, 3.0f});
    source->Reset();
    EXPECT_EQ(source->GetSpatialBlend(), 0.0f);
    EXPECT_EQ(source->GetReverbZoneMix(), 1.0f);
    // Fatal, because the next lines read key 1, which exists only when there are two keys.
    ASSERT_EQ(source->GetCustomCurve(0).GetKeyCount(), 2);
    EXPECT_EQ(source->GetCustomCurve(0).GetKey(1).time, 1.0f);
    EXPECT_EQ(source->GetCustomCurve(0).GetKey(1).value, 0.0f);
    EXPECT_EQ(source->GetExtensionProperties().GetCount(), 0);
}

// Each row drives one setter with a value outside its range and reads back the limit. The rows
// share one source, so a row starts from what the earlier ones left. "min over max" gets 500
// because that is still the default maximum distance.
TEST_F(AudioSourceRecord, SettersClampToTheirRanges)
{
    AudioSource* source = Make<AudioSource>();
    struct Case
    {
        // Printed when a row fails, since the loop reports the same line for all of them.
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing. The setters for
        // priority take an int, so those rows convert inside the lambda.
        void (*set)(AudioSource&, float);
        float (*get)(const AudioSource&);
        float value, expected;
    } cases[] = {
        {"spread 400", [](AudioSource& s, float v) { s.SetSpread(v); }, [](const AudioSource& s) { return s.GetSpread(); }, 400.0f, 360.0f},
        {"spread -5", [](AudioSource& s, float v) { s.SetSpread(v); }, [](const AudioSource& s) { return s.GetSpread(); }, -5.0f, 0.0f},
        {"min over max", [](AudioSource& s, float v) { s.SetMinDistance(v); }, [](const AudioSource& s) { return s.GetMinDistance(); }, 600.0f, 500.0f},
        {"min negative", [](AudioSource& s, float v) { s.SetMinDistance(v); }, [](const AudioSource& s) { return s.GetMinDistance(); }, -1.0f, 0.0f},
        {"priority 300", [](AudioSource& s, float v) { s.SetPriority(int(v)); }, [](const AudioSource& s) { return float(s.GetPriority()); }, 300.0f, 256.0f},
        {"priority -1", [](AudioSource& s, float v) { s.SetPriority(int(v)); }, [](const AudioSource& s) { return float(s.GetPriority()); }, -1.0f, 0.0f},
        {"volume 2", [](AudioSource& s, float v) { s.SetVolume(v); }, [](const AudioSource& s) { return s.GetVolume(); }, 2.0f, 1.0f},
        {"doppler 9", [](AudioSource& s, float v) { s.SetDopplerLevel(v); }, [](const AudioSource& s) { return s.GetDopplerLevel(); }, 9.0f, 5.0f},
        {"pan -3", [](AudioSource& s, float v) { s.SetPanStereo(v); }, [](const AudioSource& s) { return s.GetPanStereo(); }, -3.0f, -1.0f},
        {"blend 2", [](AudioSource& s, float v) { s.SetSpatialBlend(v); }, [](const AudioSource& s) { return s.GetSpatialBlend(); }, 2.0f, 1.0f},
        {"reverb mix 2", [](AudioSource& s, float v) { s.SetReverbZoneMix(v); }, [](const AudioSource& s) { return s.GetReverbZoneMix(); }, 2.0f, 1.1f},
    };
    for (const Case& c : cases)
    {
        c.set(*source, c.value);
        EXPECT_FLOAT_EQ(c.get(*source), c.expected) << c.what;
    }
    // 400 is limited to 360 degrees, and 360 / 360 puts a key value of 1 into curve 2.
    source->SetSpread(400.0f);
    EXPECT_EQ(source->GetCustomCurve(2).GetKey(0).value, 1.0f) << "stored as a fraction of a turn";
    // The table left the minimum at 0, so it is raised to 1 first. A maximum of 0.5 is then lifted
    // to that minimum, which keeps the maximum from falling below it.
    source->SetMinDistance(1.0f);
    source->SetMaxDistance(0.5f);
    EXPECT_EQ(source->GetMaxDistance(), 1.0f);
}

// A refused pitch must leave the old value in place and log exactly one warning that carries the
// source's instance ID.
TEST_F(AudioSourceRecord, RefusedPitchesLogTheirWarningAndKeepThePitch)
{
    AudioSource* source = Make<AudioSource>();
    // A value that none of the refused cases uses and that is not the usual 1, so an unchanged
    // pitch can be told from a reset one.
    source->SetPitch(1.5f);
    struct Case
    {
        float pitch;
        const char* warning;
    } cases[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {std::nanf(""), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
        {-1.0f, "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for AudioClips which are "
                "stored in an uncompressed format or will be decompressed at load time."},
    };
    // Needed for the negative case: this clip is compressed in memory with a format other than 0.
    // Infinity and NaN are refused whatever the clip.
    source->SetAudioClip(Clip(AudioClip::kCompressedInMemory, 2));
    for (const Case& c : cases)
    {
        // Without this the count of one warning would include those of the earlier cases.
        log.Clear();
        source->SetPitch(c.pitch);
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_EQ(log.warnings[0], c.warning);
        EXPECT_EQ(log.warningIDs[0], source->GetInstanceID());
        EXPECT_EQ(source->GetPitch(), 1.5f);
    }
    // A PCM clip may play backwards.
    source->SetAudioClip(Clip(AudioClip::kCompressedInMemory, 0));
    // Drops the last refused case's warning, so an empty list proves that this call logged
    // nothing.
    log.Clear();
    source->SetPitch(-1.0f);
    EXPECT_TRUE(log.warnings.empty());
    EXPECT_EQ(source->GetPitch(), -1.0f);
}

TEST_F(AudioSourceRecord, ExtensionPropertiesClearByNameAndReadZeroOutOfRange)
{
    AudioSource* source = Make<AudioSource>();
    AudioListener* listener = Make<AudioListener>();
    // Sources and listeners hold the same kind of property list, so the same checks run on both.
    for (AudioExtensionProperties* properties : {&source->GetExtensionProperties(), &listener->GetExtensionProperties()})
    {
        auto& records = properties->Records();
        for (AudioExtensionProperty r : {AudioExtensionProperty{7, 1, 1.0f}, {8, 2, 2.0f}, {7, 3, 3.0f}, {9, 4, 4.0f}, {7, 5, 5.0f}})
            records.push_back(r);
        // No record has the name 42, so all five stay.
        properties->Clear(42);
        EXPECT_EQ(properties->GetCount(), 5);
        // With five records the valid indices are 0 to 4. Index 5 and index -1 both read as zero
        // instead of failing.
        EXPECT_EQ(properties->ReadExtensionName(5), 0);
        EXPECT_EQ(properties->ReadPropertyName(-1), 0);
        EXPECT_EQ(properties->ReadValue(5), 0.0f);
        // Three of the five records are named 7, which leaves two. Removal fills gaps from the
        // end, so the order of the remaining records is not kept.
        properties->Clear(7);
        ASSERT_EQ(properties->GetCount(), 2);
        // The last record (7) is dropped, then the fourth moves into the
        // third's place, then it moves into the first's.
        EXPECT_EQ(properties->ReadPropertyName(0), 4);
        // The record named 8 was never moved, so it is still at index 1.
        EXPECT_EQ(properties->ReadPropertyName(1), 2);
        EXPECT_EQ(properties->ReadValue(0), 4.0f);
    }
}

// Writes one source and reads the same bytes twice, once by the direct binary path and once
// through the type tree. Most fields get a value different from the default, so a field that is
// skipped or read at the wrong place shows up.
TEST_F(AudioSourceRecord, TheCurrentRecordRoundTripsInBinaryAndThroughItsTypeTree)
{
    AudioClip* clip = Clip();
    AudioSource* source = Make<AudioSource>();
    source->SetAudioClip(clip);
    source->SetVolume(0.25f);
    source->SetPitch(2.0f);
    source->SetLoop(true);
    source->SetSpatializePostEffects(true);
    source->SetPriority(7);
    source->SetDopplerLevel(3.0f);
    source->SetMaxDistance(40.0f);
    source->SetMinDistance(4.0f);
    source->SetPanStereo(-0.5f);
    source->SetRolloffMode(AudioSource::kRolloffLinear);
    source->SetBypassReverbZones(true);
    source->SetSpatialBlend(0.75f);
    source->SetSpread(90.0f);
    source->SetReverbZoneMix(0.5f);
    // A source that was only constructed has an empty rolloff curve, so this makes exactly one
    // key, the count checked on the copy.
    source->GetCustomCurve(0).AddKey(Keyframe(0.5f, 0.5f));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    // Pass 0 reads the stream directly and pass 1 reads by the tree. Any difference between the
    // two points to the tree or its reader.
    for (int pass = 0; pass < 2; ++pass)
    {
        // A new object for each pass, so that a field the second read misses cannot keep a value
        // from the first.
        AudioSource* copy = Make<AudioSource>();
        if (pass == 0)
            ReadObjectFromBuffer(*copy, bytes);
        else
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "AudioSource", tree, bytes));
        // Compares pointers: the stored reference has to resolve to the very clip that is still
        // alive, not to an equal one.
        EXPECT_EQ(copy->GetAudioClip(), clip) << pass;
        EXPECT_EQ(copy->GetVolume(), 0.25f);
        EXPECT_EQ(copy->GetPitch(), 2.0f);
        EXPECT_TRUE(copy->GetLoop());
        EXPECT_TRUE(copy->GetSpatializePostEffects());
        // Mute was left off while flags around it were set, which would reveal flags that are
        // swapped in the record.
        EXPECT_FALSE(copy->GetMute());
        EXPECT_EQ(copy->GetPriority(), 7);
        EXPECT_EQ(copy->GetDopplerLevel(), 3.0f);
        EXPECT_EQ(copy->GetMinDistance(), 4.0f);
        EXPECT_EQ(copy->GetMaxDistance(), 40.0f);
        EXPECT_EQ(copy->GetPanStereo(), -0.5f);
        EXPECT_EQ(copy->GetRolloffMode(), AudioSource::kRolloffLinear);
        EXPECT_TRUE(copy->GetBypassReverbZones());
        EXPECT_FALSE(copy->GetBypassEffects());
        EXPECT_EQ(copy->GetSpatialBlend(), 0.75f);
        EXPECT_EQ(copy->GetSpread(), 90.0f);
        EXPECT_EQ(copy->GetReverbZoneMix(), 0.5f);
        ASSERT_EQ(copy->GetCustomCurve(0).GetKeyCount(), 1);
        // Only records of older versions are marked as converted, so the current one must not be.
        EXPECT_FALSE(copy->WasConvertedFromOlderVersion());
    }
}

// In version 2 the curve times are world distances. Reading divides them by MaxDistance, here 100,
// and multiplies the slopes by it, because a slope is value per unit of time.
TEST_F(AudioSourceRecord, AVersionTwoRecordScalesItsCurvesByTheMaximumDistance)
{
    StoredSource stored;
    stored.version = 2;
    // Time 50 becomes 50 / 100 = 0.5. The slopes 0.02 and -0.01 become 0.02 * 100 = 2 and -0.01 *
    // 100 = -1, so the curve keeps its shape.
    Keyframe key(50.0f, 0.5f);
    key.inSlope = 0.02f;
    key.outSlope = -0.01f;
    stored.rolloff.AddKey(Keyframe(0.0f, 1.0f));
    stored.rolloff.AddKey(key);
    stored.panLevel.AddKey(Keyframe(0.0f, 1.0f));
    stored.panLevel.AddKey(Keyframe(100.0f, 0.0f));
    // The same keys as the pan level curve, but this curve keeps its times: key 1 stays at 100
    // while the pan level's moves to 1.
    stored.reverbMix.AddKey(Keyframe(0.0f, 1.0f));
    stored.reverbMix.AddKey(Keyframe(100.0f, 0.0f));
    AudioSource* source = Read(stored);
    const Keyframe& scaled = source->GetCustomCurve(0).GetKey(1);
    EXPECT_FLOAT_EQ(scaled.time, 0.5f);
    EXPECT_FLOAT_EQ(scaled.inSlope, 2.0f);
    EXPECT_FLOAT_EQ(scaled.outSlope, -1.0f);
    EXPECT_FLOAT_EQ(source->GetCustomCurve(1).GetKey(1).time, 1.0f);
    EXPECT_FLOAT_EQ(source->GetCustomCurve(3).GetKey(1).time, 100.0f) << "the reverb mix is not scaled";
    EXPECT_TRUE(source->WasConvertedFromOlderVersion());
}

// With a version 3 record the clip's m_Legacy3D decides the outcome. For a 2D clip the stored pan
// level and reverb mix of 1 both become 0, and for a 3D clip they stay 1.
TEST_F(AudioSourceRecord, AVersionThreeRecordOfAnOldTwoDimensionalClipStaysTwoDimensional)
{
    for (bool legacy3D : {false, true})
    {
        // The flag has to be set before Read, because the conversion looks at the clip while the
        // source is loaded.
        AudioClip* clip = Clip();
        clip->m_Legacy3D = legacy3D;
        StoredSource stored;
        stored.version = 3;
        stored.clip = clip;
        // Both curves say 1, so a result of 0 can only come from the conversion and not from the
        // stored data.
        stored.panLevel.AddKey(Keyframe(0.0f, 1.0f));
        stored.reverbMix.AddKey(Keyframe(0.0f, 1.0f));
        AudioSource* source = Read(stored);
        EXPECT_TRUE(source->WasConvertedFromOlderVersion());
        EXPECT_EQ(source->GetSpatialBlend(), legacy3D ? 1.0f : 0.0f);
        EXPECT_EQ(source->GetReverbZoneMix(), legacy3D ? 1.0f : 0.0f);
    }
}

// A version 1 record has a rolloff factor in place of a curve. Conversion samples 1 / (1 + factor
// * (distance - 1)), limits each value to the range from minVolume to maxVolume, and stores it as
// a custom curve over distance / MaxDistance. MaxDistance is not in the record, so the source's
// default of 500 applies.
TEST_F(AudioSourceRecord, AVersionOneRecordRebuildsTheCustomRolloffAtTheNormalisedDistance)
{
    StoredSource stored;
    stored.version = 1;
    stored.volume = 1.0f;
    // With a factor of 0.5 both limits are reached: distance 0 gives 2, cut to 0.9, and distance
    // 500 gives 1 / 250.5, raised to 0.1.
    stored.rolloffFactor = 0.5f;
    stored.minVolume = 0.1f;
    stored.maxVolume = 0.9f;
    AudioSource* source = Read(stored);
    EXPECT_EQ(source->GetRolloffMode(), AudioSource::kRolloffCustom);
    EXPECT_EQ(source->GetVolume(), 1.0f);
    EXPECT_TRUE(source->GetLoop());
    const AnimationCurve& curve = source->GetCustomCurve(0);
    // Time 0, then 0.1 doubling below MaxDistance 500 (13 keys), then 500;
    // all over 500.
    ASSERT_EQ(curve.GetKeyCount(), 1 + 13 + 1);
    EXPECT_FLOAT_EQ(curve.GetKey(0).value, 0.9f) << "1 / (1 - r) = 2, limited to the maximum volume";
    // Key n, for n from 1 to 13, is at 0.1 * 2^(n - 1). Key 13 is therefore at 409.6, and the next
    // doubling, 819.2, would pass 500.
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 0.1f / 500.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(14).time, 1.0f);
    // The formula gives about 0.004 here, so the maximum picks the lower limit of 0.1.
    EXPECT_FLOAT_EQ(curve.GetKey(14).value, std::max(0.1f, 1.0f / (499.0f * 0.5f + 1.0f)));
    // At world distance 3.2 (key 6): 1 / (2.2 * 0.5 + 1).
    EXPECT_FLOAT_EQ(curve.GetKey(6).time, 3.2f / 500.0f);
    EXPECT_NEAR(curve.GetKey(6).value, 1.0f / 2.1f, 1e-6f);
    // The gain falls with distance, so a slope of zero or above would mean that the slopes were
    // not computed.
    EXPECT_LT(curve.GetKey(6).inSlope, 0.0f);
    // Two keys at the same time would fail here, for example if the end key repeated the last
    // doubled one.
    for (int i = 1; i < curve.GetKeyCount(); ++i)
        EXPECT_LT(curve.GetKey(i - 1).time, curve.GetKey(i).time);
    // Takes a world distance: 3.2 is divided by 500 before the curve is read, which lands on key
    // 6. The tolerance is wider because the value passes through curve evaluation.
    EXPECT_NEAR(source->ComputeRolloffAttenuation(3.2f), 1.0f / 2.1f, 1e-5f);
}

// The scene-load fuzz target's seeds with sources of every record version
// and a listener: VZ_WRITE_AUDIO_SCENE_SEEDS=<dir> writes them
// (fuzz/corpus/SceneLoadSync/level-audio-source-v* are made this way).
TEST_F(AudioSourceRecord, SceneLoadFuzzSeeds)
{
    // Without the variable the test skips, so a normal run writes no files.
    const char* dir = std::getenv("VZ_WRITE_AUDIO_SCENE_SEEDS");
    if (dir == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    for (int version = 1; version <= 4; ++version)
    {
        // The list of component names ends with nullptr. This object is not in the fixture's list,
        // so the loop destroys it itself.
        GameObject* go = CreateGameObjectWithComponents("Speaker", "Transform", "AudioSource", "AudioListener", nullptr);
        AudioSource* source = go->QueryComponent<AudioSource>();
        AudioListener* listener = go->QueryComponent<AudioListener>();
        SerializedFileWriter writer;
        writer.AddExternal("sharedassets0.assets");
        // Each object gets its path ID before the first one is added. References between the
        // objects can then be written as these IDs, and AddObject below has to use the same
        // numbers.
        writer.MapReference(go->GetInstanceID(), 0, 10);
        writer.MapReference(go->QueryTransform()->GetInstanceID(), 0, 11);
        writer.MapReference(source->GetInstanceID(), 0, 12);
        writer.MapReference(listener->GetInstanceID(), 0, 13);
        writer.AddObject(10, *go);
        writer.AddObject(11, *go->QueryTransform());
        // The class writes its own current layout. The older ones have to be built from
        // StoredSource.
        if (version == 4)
        {
            source->SetMaxDistance(50.0f);
            source->GetCustomCurve(0).AddKey(Keyframe(0.5f, 0.25f));
            writer.AddObject(12, *source);
        }
        else
        {
            StoredSource stored;
            stored.version = version;
            stored.inScene = true;
            // The ID given to the game object above, which ties the stored source to its owner.
            stored.gameObject.pathID = 10;
            stored.rolloff.AddKey(Keyframe(0.0f, 1.0f));
            stored.rolloff.AddKey(Keyframe(50.0f, 0.0f));
            stored.panLevel.AddKey(Keyframe(0.0f, 1.0f));
            stored.spread.AddKey(Keyframe(0.0f, 0.0f));
            stored.reverbMix.AddKey(Keyframe(0.0f, 1.0f));
            TypeTree tree;
            BuildTypeTreeForValue(stored, "AudioSource", tree);
            dynamic_array<uint8_t> data(kMemTempAlloc);
            WriteObjectToVector(stored, data);
            // The older layout goes into the file as raw bytes with its own tree. The returned
            // type index links the two, so a reader knows which fields to expect.
            const int type = writer.AddType(82, &tree);
            writer.AddObject(12, type, data.data(), data.size());
        }
        writer.AddObject(13, *listener);
        const std::vector<uint8_t> bytes = writer.Write();
        // The objects may go only now, since the writer has already produced the bytes.
        DestroyObjectHighLevel(go, true);
        const std::string name = "level-audio-source-v" + std::to_string(version);
        // EXPECT lets the loop go on to the other versions when one file cannot be written.
        EXPECT_TRUE(WriteFuzzSeed(dir, name, 0, bytes.data(), bytes.size())) << name;
    }
}

// The record fuzz targets' seeds, each record in its binary form read by the
// stream (mode 0) and by the class's type tree (mode 1):
// VZ_WRITE_AUDIO_RECORD_SEEDS=<fuzz/corpus> writes them into the folders
// AudioSourceRead, AudioListenerRead and AudioClipRead there.
TEST_F(AudioSourceRecord, RecordFuzzSeeds)
{
    const char* corpus = std::getenv("VZ_WRITE_AUDIO_RECORD_SEEDS");
    if (corpus == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    // The three objects come from Make, directly or through Clip, so the fixture cleans them up.
    AudioClip* clip = Clip(AudioClip::kStreaming);
    clip->m_Length = 1.5f;
    clip->m_Resource.m_Offset = 64;
    clip->m_Resource.m_Size = 4096;
    AudioSource* source = Make<AudioSource>();
    source->SetAudioClip(clip);
    source->SetVolume(0.25f);
    source->SetMaxDistance(40.0f);
    source->SetRolloffMode(AudioSource::kRolloffCustom);
    source->GetCustomCurve(0).AddKey(Keyframe(0.0f, 1.0f));
    source->GetCustomCurve(0).AddKey(Keyframe(1.0f, 0.0f));
    source->GetCustomCurve(1).AddKey(Keyframe(0.5f, 0.5f));
    AudioListener* listener = Make<AudioListener>();
    // Holding the objects as Object* lets one loop write records of three classes.
    const struct { const char* folder; const char* name; Object* object; } records[] = {
        {"AudioSourceRead", "source", source},
        {"AudioListenerRead", "listener", listener},
        {"AudioClipRead", "clip", clip},
    };
    for (const auto& r : records)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // One buffer feeds all three seeds of a record. The binary and type tree seeds differ only
        // in the mode number passed along.
        WriteObjectToBuffer(*r.object, bytes);
        const std::string dir = std::string(corpus) + "/" + r.folder;
        EXPECT_TRUE(WriteFuzzSeed(dir, std::string(r.name) + "-binary", 0, bytes.data(), bytes.size())) << r.name;
        EXPECT_TRUE(WriteFuzzSeed(dir, std::string(r.name) + "-typetree", 1, bytes.data(), bytes.size())) << r.name;
        // Cut short inside the record: the read stops at the end of the bytes.
        EXPECT_TRUE(WriteFuzzSeed(dir, std::string(r.name) + "-truncated", 0, bytes.data(), bytes.size() / 2)) << r.name;
    }
}
}
}
