/*
 * Checks what an update computes for sources and listeners and what of it reaches the kit. The
 * tests move a transform, run an update and compare the parameter cache, the playing channel or
 * the kit's own listener with worked values. Velocities come from the change in position between
 * two updates, so one update has to set the starting position first. Frame updates and fixed steps
 * are driven separately, because the velocity mode decides which of the two moves an object on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Modules/Audio/Tests/AudioSourceTestSupport.h"

namespace AudioSourceUpdateTestsFile
{
namespace
{
using namespace audiotest;

using AudioSourceUpdate = AudioSourceTest;

// Returns an empty string when the group has no parent, so a detached group fails the comparison
// and does not crash.
std::string ParentName(audiokit::ChannelGroup* group)
{
    audiokit::ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    char name[64] = {};
    if (parent)
        parent->getName(name, sizeof(name));
    return name;
}

// The logarithmic mode gives min / (min + scale * (distance - min)), at most 1: scale 2 at
// distance 2 gives 1 / 3. The linear mode gives (max - distance) / (max - min), no lower than 0:
// for 1..11 at 6 it is 5 / 10. Equal linear distances, a custom maximum of 0 and the unknown mode
// 7 are all expected to give 1.
TEST_F(AudioSourceUpdate, RolloffGainsByMode)
{
    AudioSource* source = Source();
    struct Case
    {
        int mode;
        float minDistance, maxDistance, rolloffScale, distance, gain;
    } cases[] = {
        {AudioSource::kRolloffLogarithmic, 1, 500, 1, 0.5f, 1.0f},
        {AudioSource::kRolloffLogarithmic, 1, 500, 1, 2, 0.5f},
        {AudioSource::kRolloffLogarithmic, 1, 500, 1, 10, 0.1f},
        {AudioSource::kRolloffLogarithmic, 1, 500, 2, 2, 1.0f / 3.0f},
        {AudioSource::kRolloffLogarithmic, 1, 500, 1, 0, 1.0f}, // min / 0.000001, clamped
        {AudioSource::kRolloffLinear, 5, 5, 1, 0, 1.0f},
        {AudioSource::kRolloffLinear, 5, 5, 1, 100, 1.0f},
        {AudioSource::kRolloffLinear, 1, 11, 1, 6, 0.5f},
        {AudioSource::kRolloffLinear, 1, 11, 1, 12, 0.0f},
        {AudioSource::kRolloffCustom, 0, 0, 1, 3, 1.0f},
        {7, 1, 500, 1, 100, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The maximum is set twice because each setter is limited by the other value. Going from
        // 1..11 to 0..0, the first call stops at the old minimum 1, then the minimum drops to 0,
        // and only the last call reaches 0.
        source->SetMaxDistance(c.maxDistance);
        source->SetMinDistance(c.minDistance);
        source->SetMaxDistance(c.maxDistance);
        source->SetRolloffMode(c.mode);
        manager->m_RolloffScale = c.rolloffScale;
        EXPECT_FLOAT_EQ(source->ComputeRolloffAttenuation(c.distance), c.gain)
            << c.mode << " " << c.minDistance << ".." << c.maxDistance << " at " << c.distance;
    }
    // The custom curve is read at distance / MaxDistance.
    source->SetMinDistance(0);
    source->SetMaxDistance(10);
    source->SetRolloffMode(AudioSource::kRolloffCustom);
    AnimationCurve& curve = source->GetCustomCurve(0);
    // The component already has keys from its reset, and they would mix with the two added here.
    curve.RemoveKeys(0, curve.GetKeyCount());
    curve.AddKey(Keyframe(0.0f, 1.0f));
    curve.AddKey(Keyframe(1.0f, 0.2f));
    // 10 / 10 is curve time 1, the key with value 0.2.
    EXPECT_FLOAT_EQ(source->ComputeRolloffAttenuation(10), 0.2f);
}

TEST_F(AudioSourceUpdate, ReverbSendBecomesTheRoomLevel)
{
    AudioSource* source = Source();
    struct Case
    {
        float mix;
        bool bypass;
        int room;
    } cases[] = {{1.1f, false, 1000}, {0.5f, false, -602}, {0.0f, false, -10000}, {1.0f, true, -10000}, {1.0f, false, 0}};
    for (const Case& c : cases)
    {
        source->SetReverbZoneMix(c.mix);
        source->SetBypassReverbZones(c.bypass);
        // The room level is read from the cache, which the setters' new values reach through this
        // call.
        source->UpdateParameterCache();
        EXPECT_EQ(source->GetParameterCache().reverbRoomLevel, c.room) << c.mix << " " << c.bypass;
    }
}

TEST_F(AudioSourceUpdate, WithoutAListenerTheDistanceIsZero)
{
    AudioSource* source = Source();
    // Far from the origin, so a distance of 0 shows that the source's own position is not used in
    // place of a listener's.
    TransformOf(*source).SetPosition(Vector3f(30, 0, 0));
    source->SetSpread(180.0f);
    source->UpdateParameterCache();
    const AudioSource::ParameterCache& cache = source->GetParameterCache();
    EXPECT_EQ(cache.distance, 0.0f);
    EXPECT_EQ(cache.relativePosition, Vector3f(0, 0, 1));
    EXPECT_EQ(cache.distanceAttenuation, 1.0f);
    EXPECT_EQ(cache.spread, 180.0f) << "a spread key of 0.5";
    EXPECT_EQ(cache.speakerCount, 2);
}

TEST_F(AudioSourceUpdate, DopplerUsesThisUpdatesLevelAndATwoDimensionalSourceHasNone)
{
    AudioListener* listener = Listener();
    (void)listener;
    AudioSource* source = Source(Clip());
    // An added component starts from its reset values: 2D.
    EXPECT_EQ(source->GetSpatialBlend(), 0.0f);
    // Without this the source would stay 2D, and the 3D values checked on the channel at the end
    // would not apply.
    source->SetSpatialBlend(1.0f);
    Transform& transform = TransformOf(*source);
    transform.SetPosition(Vector3f(0, 0, 10));
    // Records the starting position of 10. The second update then sees a move of -1 in 0.02 s,
    // which is -50.
    source->UpdateParameterCache();
    transform.SetPosition(Vector3f(0, 0, 9));
    source->UpdateParameterCache();
    const AudioSource::ParameterCache& cache = source->GetParameterCache();
    EXPECT_FLOAT_EQ(cache.velocity.z, -50.0f) << "1 unit in a step of 0.02 s";
    EXPECT_FLOAT_EQ(cache.distance, 9.0f);
    EXPECT_FLOAT_EQ(cache.dopplerPitch, (340.0f + 50.0f) / 340.0f) << "approaching at 50: the level of this update";
    // The default rolloff is logarithmic with a minimum distance of 1, so distance 9 gives 1 / (1
    // + 8).
    EXPECT_FLOAT_EQ(cache.distanceAttenuation, 1.0f / 9.0f);

    // For a 2D source the channel gets a gain and doppler pitch of 1, although the source is still
    // 9 units away.
    source->SetSpatialBlend(0.0f);
    source->Play();
    manager->Update();
    SoundChannelInstance* channel = source->GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    EXPECT_FLOAT_EQ(channel->m_DistanceGain, 1.0f);
    EXPECT_FLOAT_EQ(channel->m_DopplerPitch, 1.0f);
    EXPECT_FLOAT_EQ(channel->GetBuffer().panlevel, 0.0f);

    // The same channel follows the blend while it plays: back at 3D it gets the gain of 1 / 9
    // again.
    source->SetSpatialBlend(1.0f);
    manager->Update();
    EXPECT_FLOAT_EQ(channel->m_DistanceGain, 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(channel->GetBuffer().panlevel, 1.0f);
}

TEST_F(AudioSourceUpdate, InFixedModeTheVelocityIsOverTheFixedStep)
{
    AudioSource* source = Source(Clip());
    source->SetVelocityUpdateMode(AudioSource::kVelocityFixed);
    source->Play();
    manager->Update();
    // Taken from the cache, so the move is exactly one unit from what the last update saw.
    const Vector3f before = source->GetParameterCache().position;
    TransformOf(*source).SetPosition(before + Vector3f(1, 0, 0));
    manager->Update();
    EXPECT_EQ(source->GetParameterCache().position, before) << "no channel update outside the fixed step";
    // FixedUpdate runs inside the fixed phase, so the move is divided by the fixed step: 1 / 0.02
    // = 50. The phase is switched back afterwards because the time manager may outlive this test.
    time->SetInFixedPhase(true);
    manager->FixedUpdate();
    time->SetInFixedPhase(false);
    EXPECT_FLOAT_EQ(Magnitude(source->GetParameterCache().velocity), 50.0f);
}

// Normally the dry group feeds the wet group, which feeds one of four output groups. Bypassing the
// source's effects moves the dry group straight to the output.
TEST_F(AudioSourceUpdate, RoutingFollowsTheBypassAndListenerVolumeFlags)
{
    AudioSource* source = Source(Clip());
    source->Play();
    audiokit::ChannelGroup* dry = source->GetDryGroup();
    audiokit::ChannelGroup* wet = source->GetWetGroup();
    ASSERT_NE(dry, nullptr);
    ASSERT_NE(wet, nullptr);
    EXPECT_EQ(ParentName(dry), "ASrcWetGroup");
    EXPECT_EQ(ParentName(wet), "FX_UseVol");
    source->SetBypassEffects(true);
    EXPECT_EQ(ParentName(dry), "FX_UseVol");
    EXPECT_EQ(ParentName(wet), "FX_UseVol") << "the wet group stays and gets nothing";
    source->SetBypassEffects(false);
    EXPECT_EQ(ParentName(dry), "ASrcWetGroup");
    // The listener bypass picks FX or NoFX and the volume flag picks UseVol or IgnoreVol. The two
    // are independent, so all four pairs are tried.
    struct Case
    {
        bool bypassListener, ignoreVolume;
        const char* output;
    } cases[] = {{false, false, "FX_UseVol"}, {false, true, "FX_IgnoreVol"}, {true, false, "NoFX_UseVol"}, {true, true, "NoFX_IgnoreVol"}};
    for (const Case& c : cases)
    {
        // The setters move the group at once, so no update is needed before the check.
        source->SetBypassListenerEffects(c.bypassListener);
        source->SetIgnoreListenerVolume(c.ignoreVolume);
        EXPECT_EQ(ParentName(wet), c.output);
    }
}

TEST_F(AudioSourceUpdate, TheListenerGivesTheKitUnitOrientationAndItsVelocity)
{
    AudioListener* listener = Listener();
    Transform& transform = TransformOf(*listener);
    // A scaled transform would give axes of length 3 if they were passed on as they are. The kit
    // must receive length 1.
    transform.SetLocalScale(Vector3f(3, 3, 3));
    // Sets the starting position, so the next move of 1 unit in 0.02 s gives a velocity of 50.
    listener->DoUpdate();
    EXPECT_EQ(listener->GetVelocity(), Vector3f(0, 0, 0)) << "a listener that does not move";
    transform.SetPosition(Vector3f(1, 0, 0));
    manager->Update();
    EXPECT_EQ(listener->GetVelocityUpdateMode(), AudioSource::kVelocityDynamic);
    EXPECT_FLOAT_EQ(Magnitude(listener->GetVelocity()), 50.0f);
    audiokit::Vector position, velocity, forward, up;
    ASSERT_EQ(kit->get3DListenerAttributes(0, &position, &velocity, &forward, &up), audiokit::kOk);
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(velocity.x, 50.0f);
    EXPECT_FLOAT_EQ(forward.z, 1.0f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
    EXPECT_FLOAT_EQ(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z, 1.0f);
    EXPECT_EQ(manager->GetActiveListener(), listener);
    // The newest listener takes over as the active one, and disabling it hands the role back to
    // the first.
    AudioListener* second = Listener();
    EXPECT_EQ(manager->GetActiveListener(), second) << "the last one linked";
    second->SetEnabled(false);
    EXPECT_EQ(manager->GetActiveListener(), listener);
}
}
}

namespace AudioSourceUpdateTestsFile
{
namespace
{
TEST_F(AudioSourceUpdate, ACallOnAChannelWhoseKitChannelIsGoneIsLoggedAndTheUpdateGoesOn)
{
    AudioSource* source = Source(Clip());
    source->SetSpatialBlend(1.0f);
    source->Play();
    manager->Update();
    SoundChannelInstance* channel = source->GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    // The kit's channel ends behind the instance's back: without its end
    // callback the instance does not hear of it.
    channel->GetFMODChannel()->setCallback(nullptr);
    channel->GetFMODChannel()->stop();
    log.Clear();
    // Gives the update a new position to compute, which the cache check at the end looks for.
    TransformOf(*source).SetPosition(Vector3f(0, 0, 4));
    source->UpdateChannels();
    // The search needs an equal string, so the path, the number and the text of the call must all
    // match what is logged.
    const std::string expected = "./Modules/Audio/Public/AudioSource.cpp(2603) : Error executing channel.set3DAttributes(&position, "
                                 "&velocity) (An invalid object handle was used.)";
    // Searches the whole list instead of taking the first entry, since other calls on the dead
    // channel may log errors too.
    EXPECT_NE(std::find(log.errors.begin(), log.errors.end(), expected), log.errors.end());
    EXPECT_EQ(source->GetParameterCache().position, Vector3f(0, 0, 4)) << "the cache was still computed";
    log.Clear();
}
}
}

namespace AudioSourceUpdateTestsFile
{
namespace
{
// The body is on the listener's parent and not on the listener, and that is enough to put the
// listener in the fixed step. The source has no body above it, so its automatic mode resolves to
// dynamic.
TEST_F(AudioSourceUpdate, UnderARigidBodySourcesAndListenersUpdateInTheFixedStep)
{
    GameObject* body = CreateGameObjectWithComponents("Body", "Transform", "Rigidbody", nullptr);
    gameObjects.push_back(body);
    AudioListener* listener = Listener();
    AudioSource* source = Source(Clip());
    TransformOf(*listener).SetParent(body->QueryTransform());
    source->SetVelocityUpdateMode(AudioSource::kVelocityAuto);
    source->Play();
    // The modes are compared after this update. It also stores the listener's starting position.
    manager->Update();
    EXPECT_EQ(listener->GetVelocityUpdateMode(), AudioSource::kVelocityFixed) << "its parent has the body";
    EXPECT_EQ(source->GetVelocityUpdateMode(), AudioSource::kVelocityDynamic);

    // Moves the listener through its parent. A frame update must leave its stored position alone,
    // and the fixed step then gives 1 / 0.02 = 50.
    body->QueryTransform()->SetPosition(Vector3f(0, 1, 0));
    manager->Update();
    EXPECT_EQ(listener->GetPosition(), Vector3f(0, 0, 0)) << "no frame update";
    time->SetInFixedPhase(true);
    manager->FixedUpdate();
    time->SetInFixedPhase(false);
    EXPECT_EQ(listener->GetPosition(), Vector3f(0, 1, 0));
    EXPECT_FLOAT_EQ(listener->GetVelocity().y, 50.0f);
}

// The physics interface's velocity of a rigid body on the source's own game
// object: (1, 2, 3) for every body.
struct FixedVelocityPhysics : IPhysics
{
    void GetRigidbodyVelocity(const Vezoz::Component&, float velocity[3]) override
    {
        velocity[0] = 1.0f;
        velocity[1] = 2.0f;
        velocity[2] = 3.0f;
    }
};

// A source on a rigid body takes the body's velocity from the physics
// interface; one without a body its transform's motion.
TEST_F(AudioSourceUpdate, ASourceOnARigidBodyTakesTheBodysVelocity)
{
    IPhysics* previous = GetIPhysics();
    FixedVelocityPhysics physics;
    SetIPhysics(&physics);
    AudioSource* plain = Source();
    plain->UpdateParameterCache();
    EXPECT_EQ(plain->GetParameterCache().velocity, Vector3f(0, 0, 0)) << "it did not move";
    GameObject* body = CreateGameObjectWithComponents("Body", "Transform", "Rigidbody", nullptr);
    gameObjects.push_back(body);
    // The source joins an object that already has its body, so the body is there when the velocity
    // is computed.
    AudioSource* onBody = static_cast<AudioSource*>(AddComponentByName(*body, "AudioSource", nullptr));
    ASSERT_NE(onBody, nullptr);
    onBody->UpdateParameterCache();
    // Can come before the last check, because the velocity is already stored in the cache.
    SetIPhysics(previous);
    EXPECT_EQ(onBody->GetParameterCache().velocity, Vector3f(1, 2, 3));
}
}
}
