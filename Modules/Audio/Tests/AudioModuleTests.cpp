/*
 * Checks the audio manager's stored settings and the audio module that answers through IAudio. The
 * settings are clamped by CheckConsistency, then written and read back both as a plain buffer and
 * through a type tree, including a record in the older layout. The module is taken through its
 * life: with a manager but no kit, without a manager, after cleanup, and initialised again with a
 * counting object receiving the player loop's steps. Manager and module are global, so a test has
 * to leave them as it found them.
 */
#include "Modules/Audio/AudioModule.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "Runtime/Utilities/GUID.h"

namespace
{
    // A record as version 1 stored it: no requested buffer size of its own.
    struct OldAudioManager
    {
        // This 0.5 and the 512 of m_DSPBufferSize are the values looked for after the old record
        // has been read.
        float m_Volume = 0.5f;
        float rolloff = 1.0f, doppler = 1.0f;
        int32_t speakerMode = 2, sampleRate = 0, m_DSPBufferSize = 512, virtualVoices = 512, realVoices = 32;
        static const char* GetTypeString() { return "AudioManager"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version goes into the type tree built from this method and marks the record as
            // the older layout.
            transfer.SetVersion(1);
            transfer.Transfer(m_Volume, "m_Volume");
            transfer.Transfer(rolloff, "Rolloff Scale");
            transfer.Transfer(doppler, "Doppler Factor");
            transfer.Transfer(speakerMode, "Default Speaker Mode");
            transfer.Transfer(sampleRate, "m_SampleRate");
            transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
            transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
            transfer.Transfer(realVoices, "m_RealVoiceCount");
        }
    };

    // Gives each test a new global manager. SetUp insists that none is left over, and a test that
    // destroys the manager itself makes another before TearDown.
    class AudioManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(GetAudioManagerPtr(), nullptr);
            manager = CreateAudioManager();
        }
        void TearDown() override { DestroyAudioManager(); }
        AudioManager* manager = nullptr;
    };

    // File-level counters keep their values between uses, so the test sets them to 0 before it
    // runs any step.
    int s_FixedUpdates = 0;
    int s_Updates = 0;
    // Counts the two calls the player loop makes on whichever IAudio is installed.
    class CountingAudio : public IAudio
    {
    public:
        void FixedUpdate() override { ++s_FixedUpdates; }
        void Update() override { ++s_Updates; }
    };

    // Runs one step the way the loop reaches it, from name to index to callback. A failed ASSERT
    // leaves only this helper, so the calling test goes on.
    void RunStep(const char* name)
    {
        const int32_t index = FindPlayerLoopSystemIndex(name);
        ASSERT_GE(index, 0) << name;
        PlayerLoopSystemCallback callback = GetPlayerLoopSystemCallback(index);
        ASSERT_NE(callback, nullptr) << name;
        callback();
    }
}

TEST_F(AudioManagerTest, ClampsKeepEachSettingInItsRange)
{
    struct Case
    {
        const char* field;
        int32_t AudioManager::*member;
        int32_t stored;
        int32_t kept;
    };
    // Each row stores a value outside the range and expects the nearest limit: 300 real voices
    // become 255, and 0 becomes 1.
    const Case cases[] = {
        {"m_RealVoiceCount", &AudioManager::m_RealVoiceCount, 0, 1},
        {"m_RealVoiceCount", &AudioManager::m_RealVoiceCount, 300, 255},
        {"Default Speaker Mode", &AudioManager::m_SpeakerMode, 0, 1},
        {"Default Speaker Mode", &AudioManager::m_SpeakerMode, 9, 7},
        {"m_SampleRate", &AudioManager::m_SampleRate, 200000, 96000},
        {"m_DSPBufferSize", &AudioManager::m_DSPBufferSize, 9000, 8192},
        {"m_VirtualVoiceCount", &AudioManager::m_VirtualVoiceCount, 0, 1},
        {"m_RequestedDSPBufferSize", &AudioManager::m_RequestedDSPBufferSize, -1, 0},
    };
    for (const Case& c : cases)
    {
        // Restores the defaults, so no row sees what the one before it stored.
        manager->Reset();
        // The dot binds tighter than the ->* operator, so this reads as manager->*(c.member).
        manager->*c.member = c.stored;
        manager->CheckConsistency();
        EXPECT_EQ(manager->*c.member, c.kept) << c.field << " " << c.stored;
    }
    manager->m_Volume = -0.5f;
    manager->m_RolloffScale = 11.0f;
    manager->CheckConsistency();
    EXPECT_EQ(manager->m_Volume, 0.0f);
    EXPECT_EQ(manager->m_RolloffScale, 10.0f);
}

TEST_F(AudioManagerTest, RecordRoundTripsAndVersionOneRequestsTheStoredBufferSize)
{
    manager->m_Volume = 0.25f;
    manager->m_SpeakerMode = 5;
    manager->m_SampleRate = 44100;
    manager->m_DSPBufferSize = 256;
    manager->m_SpatializerPlugin = "Spatial";
    manager->m_AmbisonicDecoderPlugin = "Deco";
    manager->m_DisableAudio = true;
    manager->m_VirtualizeEffects = false;
    manager->m_RequestedDSPBufferSize = 1024;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*manager, bytes);
    // Eight 4-byte values, "Spatial" and "Deco" padded to 4, the two bools
    // padded to 4, the requested size.
    EXPECT_EQ(bytes.size(), 32u + 12u + 8u + 4u + 4u);
    // The bools start at 32 + 12 + 8 = 52, and bytes 54 and 55 are padding. 1024 is 0x400, stored
    // low byte first, so byte 56 is 0 and byte 57 is 4.
    EXPECT_EQ(bytes[52], 1u);
    EXPECT_EQ(bytes[53], 0u);
    EXPECT_EQ(bytes[56], 0u);
    EXPECT_EQ(bytes[57], 4u) << "1024 after the padding";
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ(tree.GetNode(0).m_Version, 2);
    // The strings' arrays and the second bool align; the first bool does not.
    struct Field
    {
        const char* name;
        const char* type;
        bool aligned;
    };
    const Field fields[] = {{"m_SpatializerPlugin", "string", true},
                            {"m_AmbisonicDecoderPlugin", "string", true},
                            {"m_DisableAudio", "bool", false},
                            {"m_VirtualizeEffects", "bool", true}};
    for (const Field& field : fields)
    {
        TypeTreeIterator node = tree.Root().FirstChild();
        // Ends on a null iterator when no child has the name, which the assertion below reports.
        while (node && std::string(node.Name()) != field.name)
            node = node.NextSibling();
        ASSERT_TRUE(node) << field.name;
        EXPECT_STREQ(node.Type(), field.type);
        // A string carries the align flag on its array child, a bool on its own node.
        const TypeTreeIterator aligned = std::string(field.type) == "string" ? node.FirstChild() : node;
        EXPECT_EQ((aligned.GetNode().m_MetaFlag & kFieldMetaAlignBytes) != 0, field.aligned) << field.name;
    }
    // Pass 0 reads the bytes in the current layout, pass 1 matches the same bytes through the
    // tree.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Without this the second pass would find the values left by the first and prove nothing.
        manager->Reset();
        if (pass == 0)
            ReadObjectFromBuffer(*manager, bytes);
        else
            ASSERT_TRUE(ReadValueWithTypeTree(*manager, "AudioManager", tree, bytes));
        EXPECT_EQ(manager->m_Volume, 0.25f) << pass;
        EXPECT_EQ(manager->m_SpeakerMode, 5) << pass;
        EXPECT_EQ(manager->m_SampleRate, 44100) << pass;
        EXPECT_EQ(manager->m_DSPBufferSize, 256) << pass;
        EXPECT_EQ(manager->m_SpatializerPlugin, "Spatial") << pass;
        EXPECT_EQ(manager->m_AmbisonicDecoderPlugin, "Deco") << pass;
        EXPECT_TRUE(manager->m_DisableAudio) << pass;
        EXPECT_FALSE(manager->m_VirtualizeEffects) << pass;
        EXPECT_EQ(manager->m_RequestedDSPBufferSize, 1024) << pass;
    }

    OldAudioManager old;
    // Fills the same tree again, now with the old layout, so the current one is no longer
    // available from here on.
    BuildTypeTreeForValue(old, "AudioManager", tree);
    dynamic_array<uint8_t> oldBytes(kMemTempAlloc);
    WriteObjectToVector(old, oldBytes);
    manager->Reset();
    ASSERT_TRUE(ReadValueWithTypeTree(*manager, "AudioManager", tree, oldBytes));
    EXPECT_EQ(manager->m_Volume, 0.5f);
    // The old record has no such field; 512 is its m_DSPBufferSize.
    EXPECT_EQ(manager->m_RequestedDSPBufferSize, 512);
}

TEST_F(AudioManagerTest, ModuleInitialisesOnceAnswersWithoutAKitAndCleansUp)
{
    // The engine's start registered and initialised the module.
    RegisterAudioModule();
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    // A second initialisation must keep the object that is already installed.
    InitializeAudioModule();
    EXPECT_EQ(GetIAudio(), audio);

    // No kit system yet: every query answers as for a missing one.
    EXPECT_EQ(audio->GetDSPClock(), 0u);
    EXPECT_EQ(audio->GetOutputSampleRate(), 0);
    EXPECT_EQ(audio->GetDSPBufferSize(), 0);
    EXPECT_EQ(audio->GetNumOutputDrivers(), 0);
    EXPECT_FALSE(audio->IsAudioDisabled());
    // The manager's setting shows through the module even though no kit is running.
    manager->m_DisableAudio = true;
    EXPECT_TRUE(audio->IsAudioDisabled());
    GUID device;
    device.data[0] = 7;
    audio->SetRequestedDevice(device);
    EXPECT_EQ(manager->GetRequestedDevice().data[0], 7u);

    // No manager at all (a failed load): the last four answer false,
    // nothing, 0 and true, the others 0 or nothing.
    DestroyAudioManager();
    EXPECT_FALSE(audio->SelectOutputDevice(device));
    audio->SetRequestedDevice(device);
    EXPECT_EQ(audio->GetNumOutputDrivers(), 0);
    EXPECT_TRUE(audio->IsAudioDisabled());
    EXPECT_EQ(audio->GetDSPClock(), 0u);
    EXPECT_EQ(audio->GetOutputSampleRate(), 0);
    // These calls have no result to check; they only have to return without a manager.
    audio->AwakeManagerFromLoad(0);
    audio->SetPause(true);
    audio->FixedUpdate();
    audio->Update();

    CleanupAudioModule();
    EXPECT_EQ(GetIAudio(), nullptr);
    // A callback left in the loop would still run after the module is gone.
    for (const char* step : {"FixedUpdate/AudioFixedUpdate", "PostLateUpdate/UpdateAudio", "PostLateUpdate/UpdateVideoTextures"})
        EXPECT_EQ(GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex(step)), nullptr) << step;
    CleanupAudioModule(); // without initialisation: nothing

    // The update step runs in a frame without updates; the fixed step does
    // not, and the video step waits for a valid device.
    InitializeAudioModule();
    IAudio* module = GetIAudio();
    CountingAudio counting;
    // The counting object is a local, so the real module is kept aside and put back before the
    // test ends.
    SetIAudio(&counting);
    s_FixedUpdates = s_Updates = 0;
    // The expected counts hold only while updates are off: the audio step runs anyway, the fixed
    // step does not.
    ASSERT_FALSE(PlayerLoopUpdatesEnabled());
    RunStep("PostLateUpdate/UpdateAudio");
    RunStep("FixedUpdate/AudioFixedUpdate");
    RunStep("PostLateUpdate/UpdateVideoTextures");
    EXPECT_EQ(s_Updates, 1);
    EXPECT_EQ(s_FixedUpdates, 0);
    SetIAudio(module);
    // TearDown destroys a manager, so one is made again. The module is left initialised, as the
    // test found it.
    manager = CreateAudioManager();
}
