/*
 * Checks what a clip answers about time, speed, humanoid curves and events, and whom it tells when
 * it changes or dies. AnimationClipAccess plants a compiled form by hand, so a test can set the
 * start, stop and loop flag that the queries read. ClipUserProbe is a registered type that counts
 * the change and delete messages sent to it as a user of a clip; s_Setup hands its registration
 * hooks to the test environment. The event tests swap in Record as dispatcher and read the fired
 * times from s_Fired, a global that Advance empties before each dispatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Logging/LogSystem.h"
#include "testing/EngineTestEnvironment.h"

// Gives a clip a compiled form without building one, so the queries that
// read it can be tested on their own.
struct AnimationClipAccess
{
    // Call this after the clip's curves and events are in place, since a change to the curves may
    // drop the form: RemoveAllCurves does. The returned reference points into the clip and dies
    // with the form.
    static ClipMuscleConstant& Compile(AnimationClip& clip, float start, float stop, bool loop)
    {
        // An earlier form has to go before the pointer is overwritten, because tests compile the
        // same clip twice.
        clip.ClearMuscleClip();
        clip.m_MuscleClip = CreateDefaultClipMuscleConstant(nullptr, clip.m_Allocator);
        clip.m_MuscleClipSize = (uint32_t)kClipMuscleConstantFixedBlobSize;
        clip.m_MuscleClip->m_StartTime = start;
        clip.m_MuscleClip->m_StopTime = stop;
        clip.m_MuscleClip->m_LoopTime = loop;
        // The range is cached and the fields above were written directly, so without this call
        // GetTimeRange could still answer from the previous form.
        clip.InvalidateTimeRange();
        return *clip.m_MuscleClip;
    }
};

// Named, not anonymous: the test program may be built as one unit.
namespace animation_clip_tests
{
using animation_clip_test_support::ClipOwner;
using animation_clip_test_support::LogCapture;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Hears a clip's change messages as an animator or playable would.
class ClipUserProbe : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(ClipUserProbe, EditorExtension)
public:
    // The link carries the probe itself, which is how a message sent along the clip's user list
    // finds its receiver.
    explicit ClipUserProbe(MemLabelId label) : EditorExtension(label), link(this) {}
    UsageLink link;
    int modified = 0;
    int deleted = 0;
};
} // namespace animation_clip_tests

// The namespace is closed before this macro and reopened after it, so the record is defined at
// global scope under the qualified class name.
RUNTIME_TYPE_RECORD(animation_clip_tests::ClipUserProbe, &EditorExtension::s_TypeRecord, "ClipUserProbe", "", 932301,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace animation_clip_tests
{
// The receiver comes as a void pointer to an Object, so it is cast to Object first and only then
// down to the probe. A direct cast would be wrong wherever the two addresses differ.
void Modified(void* receiver, int, MessageData&)
{
    ++static_cast<ClipUserProbe*>(static_cast<Object*>(receiver))->modified;
}
void Deleted(void* receiver, int, MessageData&)
{
    ++static_cast<ClipUserProbe*>(static_cast<Object*>(receiver))->deleted;
}
void RegisterTypes()
{
    // Pairs the type record with the function that produces a probe, which
    // CreateObjectOfType<ClipUserProbe> in the tests relies on.
    RegisterTypeWithModule(ClipUserProbe::s_TypeRecord, "Core", ProduceHelper<ClipUserProbe>);
}
void RegisterMessages()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(ClipUserProbe::GetTypeStatic(), kMsgOnDidModifyMotion, &Modified, nullptr);
    handler.RegisterMessageCallback(ClipUserProbe::GetTypeStatic(), kMsgOnDidDeleteMotion, &Deleted, nullptr);
}
// Only queues the two hooks in the start options; nothing is registered until the environment
// calls them.
void AddTypes(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterTypes);
    options.registerMessageCallbacks.push_back(&RegisterMessages);
}
// A namespace-scope object is constructed during static initialization, so AddTypes is handed over
// before a test body runs.
const EngineTestSetup s_Setup(&AddTypes);


// Gives each key a value equal to its time: {0.5, 2} becomes the keys (0.5, 0.5) and (2, 2).
AnimationCurve FloatKeys(std::vector<float> times)
{
    AnimationCurve curve;
    for (float t : times)
        curve.GetArray().push_back(Keyframe(t, t));
    // The keys went straight into the array, behind the curve's back, so whatever it has cached
    // must be dropped.
    curve.InvalidateCache();
    return curve;
}

AnimationEvent Event(float time, const char* name = "Step")
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}

TEST(AnimationClip, AnEmptyClipSpansOneSecondAndCollectsItself)
{
    ClipOwner clip;
    const AnimationClip::TimeRange range = clip->GetTimeRange();
    EXPECT_EQ(range.start, 0.0f);
    EXPECT_EQ(range.stop, 1.0f);
    EXPECT_EQ(clip->GetLength(), 1.0f);
    const AnimationClipVector clips = clip->CollectClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].GetInstanceID(), clip->GetInstanceID());
    EXPECT_EQ(clip->GetTypeRecord()->GetPersistentTypeID(), 74);
}

TEST(AnimationClip, TimeRangeSpansCurvesAndEvents)
{
    // The keys span 0.5 to 2 in every row. In the first row the event at 3 moves the stop from 2
    // to 3. A legacy clip ignores the compiled 0 to 1, so its start stays 0.5, while a compiled
    // clip begins from 0 to 1 and the event stretches that to 0 to 3.
    const struct
    {
        const char* what;
        bool legacy;
        bool compiled;
        float eventTime;
        float start, stop;
    } cases[] = {
        {"legacy: keys and the event", true, false, 3, 0.5f, 3},
        {"legacy: an event at infinity is ignored", true, false, kInf, 0.5f, 2},
        {"legacy: a compiled form does not seed the range", true, true, 3, 0.5f, 3},
        {"compiled: its start and stop seed the range", false, true, 3, 0, 3},
        {"not legacy, nothing compiled", false, false, 3, 0.5f, 3},
    };
    for (const auto& c : cases)
    {
        ClipOwner clip;
        clip->SetLegacy(c.legacy);
        // Compiled once before the edits and again after them, so the row holds its form at the
        // query whether or not an edit dropped the first one.
        if (c.compiled)
            AnimationClipAccess::Compile(*clip.clip, 0, 1, false);
        clip->AddFloatCurve(FloatKeys({0.5f, 2}), "Body", nullptr, "m_Alpha");
        const AnimationEvent event = Event(c.eventTime);
        clip->SetEvents(&event, 1);
        if (c.compiled)
            AnimationClipAccess::Compile(*clip.clip, 0, 1, false);
        const AnimationClip::TimeRange range = clip->GetTimeRange();
        EXPECT_EQ(range.start, c.start) << c.what;
        EXPECT_EQ(range.stop, c.stop) << c.what;
    }
}

TEST(AnimationClip, ObjectCurvesShowTheirLastObjectForOneFrame)
{
    ClipOwner clip;
    clip->SetLegacy(true);
    clip->SetSampleRate(30);
    dynamic_array<PPtrKeyframe> keys;
    keys.push_back(PPtrKeyframe{0, PPtr<Object>()});
    keys.push_back(PPtrKeyframe{1, PPtr<Object>()});
    clip->AddPPtrCurve(keys, "Body", nullptr, "m_Sprite");
    clip->NotifyClipChanged(false);
    EXPECT_EQ(clip->GetTimeRange().start, 0.0f);
    // The last object key is at 1 and the rate is 30 frames a second, so the clip runs one frame
    // longer, to about 1.0333; otherwise the last object would have no time on screen.
    EXPECT_FLOAT_EQ(clip->GetTimeRange().stop, 1.0f + 1.0f / 30.0f);

    // The range is cached until a change says otherwise.
    clip->GetFloatCurves().push_back(FloatCurve());
    // This writes through the returned container, so the clip is not told, and the next query
    // still gives the old start of 0. After NotifyClipChanged the keys at -2 and 5 widen the range
    // on both sides.
    clip->GetFloatCurves().back().curve = FloatKeys({-2, 5});
    EXPECT_EQ(clip->GetTimeRange().start, 0.0f);
    clip->NotifyClipChanged(false);
    EXPECT_EQ(clip->GetTimeRange().start, -2.0f);
    EXPECT_EQ(clip->GetTimeRange().stop, 5.0f);
}

TEST(AnimationClip, WithoutACompiledFormQueriesAnswerZerosSilently)
{
    // Declared before the clip, so messages logged while the clip is created count too.
    LogCapture log;
    ClipOwner clip;
    EXPECT_EQ(clip->GetDuration(), 0.0f);
    EXPECT_EQ(clip->GetAverageAngularSpeed(), 0.0f);
    const Vector3f speed = clip->GetAverageSpeed();
    EXPECT_EQ(speed.x, 0.0f);
    EXPECT_EQ(speed.y, 0.0f);
    EXPECT_EQ(speed.z, 0.0f);
    EXPECT_FALSE(clip->GetLoopTime());
    EXPECT_EQ(clip->GetMuscleClipIfBuilt(), nullptr);
    EXPECT_FALSE(clip->IsMuscleClipBuilt());
    EXPECT_TRUE(LogCapture::s_Messages.empty());
}

TEST(AnimationClip, SpeedEstimateWeighsTheTurn)
{
    ClipOwner clip;
    ClipMuscleConstant& constant = AnimationClipAccess::Compile(*clip.clip, 0, 2, true);
    constant.m_AverageSpeed = float3(3, 4, 0);
    constant.m_AverageAngularSpeed = 2;
    // The length of (3, 4, 0) is 5 and the angular speed is 2: their product is 10, where a sum
    // would give 7.
    EXPECT_EQ(clip->GetSpeedEstimate(), 10.0f);
    EXPECT_EQ(clip->GetDuration(), 2.0f);
    EXPECT_TRUE(clip->GetLoopTime());
}

TEST(AnimationClip, RenamingToAnotherNameTellsTheUsers)
{
    ClipOwner clip;
    clip->SetName("Walk");
    ClipUserProbe* user = CreateObjectOfType<ClipUserProbe>();
    // The probe is linked after the first SetName, so that rename is not counted. Setting the
    // equal name again sends nothing, while "walk" counts as another name because the comparison
    // heeds case.
    clip->GetUsers().AddLink(user->link);
    clip->SetName("Walk");
    EXPECT_EQ(user->modified, 0);
    clip->SetName("walk");
    EXPECT_EQ(user->modified, 1);
    EXPECT_STREQ(clip->GetName(), "walk");

    DestroySingleObject(clip.clip);
    // The clip was destroyed by hand while its user still lives. Without this reset ClipOwner
    // would destroy it a second time.
    clip.clip = nullptr;
    EXPECT_EQ(user->deleted, 1);
    // The dying clip has taken the link off its list, so the user can be destroyed later without
    // reaching into a dead list.
    EXPECT_EQ(user->link.GetList(), nullptr);
    DestroySingleObject(user);
}

TEST(AnimationClip, HumanTestWithoutACompiledFormLooksAtAnimatorCurves)
{
    ClipOwner clip;
    // The animator class may stand as a placeholder here: its id is what counts.
    const RuntimeTypeRecord* animator = GetOrCreateByPersistentTypeID(95);
    ASSERT_NE(animator, nullptr);
    clip->AddFloatCurve(FloatKeys({0, 1}), "", animator, "RootT.x");
    EXPECT_FALSE(clip->IsHumanClip()) << "root channels are not humanoid";
    // The curves pile up on one clip, so each step adds just one new fact. The same muscle name
    // fails without the animator class and passes with it, which shows that both must match.
    clip->AddFloatCurve(FloatKeys({0, 1}), "", nullptr, "Spine Front-Back");
    EXPECT_FALSE(clip->IsHumanClip()) << "a muscle name on another class";
    clip->AddFloatCurve(FloatKeys({0, 1}), "", animator, "Spine Front-Back");
    EXPECT_TRUE(clip->IsHumanClip());
}

// ---------------------------------------------------------------- events

std::vector<double> s_Fired;
// The time recorded is the event's own time within the clip, not the player's time, so an event at
// 0.25 logs 0.25 in every cycle.
bool Record(AnimationEvent& event, Object*, const AnimationEventRequest&)
{
    s_Fired.push_back(event.time);
    return true;
}
struct FiredEvents
{
    FiredEvents()
    {
        s_Fired.clear();
        SetAnimationEventDispatcher(&Record);
    }
    // Resets the dispatcher to null rather than to an earlier one, so two of these must not be
    // nested.
    ~FiredEvents() { SetAnimationEventDispatcher(nullptr); }
};

// A looping clip of length 1 with events at 0, 0.25 and 0.5.
struct LoopingClip
{
    ClipOwner clip;
    LoopingClip(bool loop = true)
    {
        // Deliberately out of order, so that the sorting done by SetEvents shows in
        // EventsAreKeptInTimeOrder.
        const AnimationEvent events[] = {Event(0.5f), Event(0), Event(0.25f)};
        clip->SetEvents(events, 3);
        AnimationClipAccess::Compile(*clip.clip, 0, 1, loop);
    }
    // Returns the number of passes the dispatch made over the events. Direction is given apart
    // from the two times, so a test can make them disagree.
    uint32_t Advance(float from, float to, bool atWrap, float direction = 1)
    {
        s_Fired.clear();
        AnimationEventRequest request;
        request.previousTime = from;
        request.currentTime = to;
        request.fireEventsAtWrap = atWrap;
        request.direction = direction;
        return clip->DispatchEventsInRange(request, nullptr);
    }
};

TEST(AnimationClip, EventsAreKeptInTimeOrder)
{
    LoopingClip looping;
    const AnimationClip::Events& events = looping.clip->GetEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].time, 0.0f);
    EXPECT_EQ(events[1].time, 0.25f);
    EXPECT_EQ(events[2].time, 0.5f);
}

TEST(AnimationClip, ForwardEventsFireOncePerCycleCrossed)
{
    FiredEvents fired;
    LoopingClip looping;
    // The start is excluded and the end included: 0 to 0.25 fires only 0.25. From 0.9 to 2.5 two
    // cycle starts are crossed. Without the wrap flag the event at 0 is left out of the last cycle
    // entered, so 2.0 is missing, but it still fires in the cycle passed whole, so 1.0 stays.
    // Equal times fire nothing, even with the flag.
    const struct
    {
        float from, to;
        bool atWrap;
        std::vector<double> expected;
    } cases[] = {
        {0.9f, 2.5f, true, {1.0, 1.25, 1.5, 2.0, 2.25, 2.5}},
        {0.9f, 2.5f, false, {1.0, 1.25, 1.5, 2.25, 2.5}},
        {0.1f, 0.5f, false, {0.25, 0.5}},
        {0, 0.25f, false, {0.25}},
        {0.5f, 0.5f, true, {}},
    };
    for (const auto& c : cases)
    {
        looping.Advance(c.from, c.to, c.atWrap);
        ASSERT_EQ(s_Fired.size(), c.expected.size()) << c.from << " to " << c.to << " wrap " << c.atWrap;
        // Adding the whole cycles of the expected time turns the logged clip time into player
        // time: 0.25 logged for an expected 2.25 gives 0.25 + 2.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_DOUBLE_EQ(s_Fired[i] + std::floor(c.expected[i]), c.expected[i]);
    }
}

TEST(AnimationClip, LateTimesWalkOnlyTheCyclesCrossed)
{
    FiredEvents fired;
    LoopingClip looping;
    // A walk from cycle 0 would take a million passes here. The end is 1000001.125 in float, short
    // of the event at 0.25, so only the event at 0 fires.
    const uint32_t passes = looping.Advance(1e6f + 0.9f, 1e6f + 1.1f, true);
    EXPECT_LE(passes, 2u);
    // 1e6 + 0.9 is 1000000.875 in float: the cycle start 1000001 is crossed.
    ASSERT_EQ(s_Fired.size(), 1u);
    EXPECT_EQ(s_Fired[0], 0.0);

    // A tiny length over a long way costs a bounded walk.
    AnimationClipAccess::Compile(*looping.clip.clip, 0, 1e-6f, true);
    // A thousand seconds at a length of 1e-6 would be about a billion cycles; the walk stops at
    // 1024 passes instead.
    EXPECT_LE(looping.Advance(0, 1000, true), 1024u);
    // Far out, where a double no longer tells one cycle from the next.
    EXPECT_EQ(looping.Advance(1e30f, 2e30f, true), 1024u);
    EXPECT_EQ(looping.Advance(2e30f, 1e30f, true, -1), 1024u);
}

TEST(AnimationClip, BackwardEventsFireInReverseOrder)
{
    FiredEvents fired;
    LoopingClip looping;
    looping.Advance(0.6f, 0.1f, false, -1);
    EXPECT_EQ(s_Fired, (std::vector<double>{0.5, 0.25}));
    // Across a wrap, backwards: the later cycle first.
    looping.Advance(2.3f, 1.2f, false, -1);
    // From 2.3 down, the cycle starting at 2 gives 0.25 and 0, then the one starting at 1 gives
    // 0.5 and 0.25, since 1.25 still lies above 1.2.
    EXPECT_EQ(s_Fired, (std::vector<double>{0.25, 0.0, 0.5, 0.25}));
    // Forward in time while the player runs backwards: nothing.
    looping.Advance(0.1f, 0.6f, false, -1);
    EXPECT_TRUE(s_Fired.empty());
}

TEST(AnimationClip, ANonLoopingClipWalksOnce)
{
    FiredEvents fired;
    LoopingClip once(false);
    // The time runs on to 2.5, yet without looping the clip's end at 1 starts no new cycle, and
    // the wrap flag changes nothing.
    EXPECT_EQ(once.Advance(0.1f, 2.5f, true), 1u);
    EXPECT_EQ(s_Fired, (std::vector<double>{0.25, 0.5}));
}

// ---------------------------------------------------------------- changes

int s_Dependants[2];
// The code is used as an index, so it must be 0 or 1. In the test below 0 arrives when the
// compiled form is dropped and 1 when the clip itself is destroyed.
void CountDependant(void*, int code)
{
    ++s_Dependants[code];
}

TEST(AnimationClip, ClearingTheCompiledFormTellsItsHoldersAndFreesIt)
{
    ClipOwner clip;
    AnimationClipAccess::Compile(*clip.clip, 0, 1, false);
    s_Dependants[0] = s_Dependants[1] = 0;
    ObjectCallbackRegistration holder, gone;
    clip->GetDestructionCallbacks().Register(holder, nullptr, &CountDependant);
    // A holder that went before the change hears nothing of it.
    clip->GetDestructionCallbacks().Register(gone, nullptr, &CountDependant);
    gone.Release();
    ClipUserProbe* user = CreateObjectOfType<ClipUserProbe>();
    clip->GetUsers().AddLink(user->link);

    clip->RemoveAllCurves();
    // A count of 2 would mean that the released registration was still called.
    EXPECT_EQ(s_Dependants[0], 1);
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
    EXPECT_EQ(clip->GetAllocator().GetFirstBlock(), nullptr);
    EXPECT_EQ(user->modified, 1);

    DestroySingleObject(clip.clip);
    clip.clip = nullptr;
    EXPECT_EQ(s_Dependants[1], 1);
    // The clip lets go of the registration as it dies, so the holder may go out of scope
    // afterwards without a clip to unregister from.
    EXPECT_EQ(holder.owner, nullptr);
    DestroySingleObject(user);
}
} // namespace animation_clip_tests
