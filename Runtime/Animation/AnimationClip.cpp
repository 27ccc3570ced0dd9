/*
 * Holds an animation clip's curves, events and compiled muscle clip data, stores and loads them,
 * and tells users and controllers about changes. Duration, looping and average speed come from the
 * compiled data and are zero or false without it, while the time range also covers curves and
 * events and is cached. SetEvents and RemoveAllCurves end in NotifyClipChanged, which drops the
 * compiled data before listeners hear of the change. DispatchEventsInRange sends the events
 * between a player's previous and current time to one registered dispatcher.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Runtime/Animation/HumanCurveNames.h"
#include "Runtime/Animation/humanoid/ClipHumanPose.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(AnimationClip, &Motion::s_TypeRecord, "AnimationClip", "", 74, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

namespace animation_clip
{
AnimationEventDispatcher s_EventDispatcher = nullptr;
// Called with the clip after a change and with null when the clip is about to be destroyed, each
// time with the clip's user list.
AnimationClipUserCallback s_ClipUserCallback = nullptr;

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Cycles walked at most for one request: a jump across more fires the
// events of the last cycles only (a player never crosses that many in a
// frame; a damaged time or a near-zero length would otherwise spin).
inline constexpr double kMaxEventCycles = 1024;

// Reads only the first and last key, so the keys have to be in time order. A curve without keys
// leaves the range as it is.
template<class Curves>
void WidenByCurves(const Curves& curves, AnimationClip::TimeRange& range)
{
    for (const auto& record : curves)
    {
        const auto& keys = record.curve.GetArray();
        if (keys.empty())
            continue;
        range.start = std::min(range.start, keys.front().time);
        range.stop = std::max(range.stop, keys.back().time);
    }
}

bool IsAnimatorClass(const RuntimeTypeRecord* type)
{
    return type != nullptr && type->GetPersistentTypeID() == kAnimatorPersistentTypeID;
}

uint32_t AttributeHash(const core::string& attribute)
{
    return Crc32End(Crc32UpdateBytes(Crc32Begin(), attribute.c_str(), attribute.size()));
}

template<class Records, class Curve>
void AppendPathCurve(Records& records, const Curve& curve, const core::string& path)
{
    auto& record = records.emplace_back();
    record.curve = curve;
    record.path = path;
}

// Stored bindings must name no more values than the stored curves hold: the
// animator reads each binding's values from the clip's samples by its place.
void CheckStoredBindings(const AnimationClipBindingConstant& bindings, uint32_t muscleClipSize, ClipMuscleConstant* muscle)
{
    if (muscleClipSize == 0 || muscle == nullptr || muscle->m_Corrupt)
        return;
    // Counts of 3 and 4 add up to 7: a clip holding 7 curves or more passes, one holding 6 is
    // reported as corrupt. The 64-bit sum keeps many bindings from wrapping round to a small
    // number.
    uint64_t values = 0;
    for (const GenericBinding& binding : bindings.genericBindings)
        values += GetBindingValueCount(binding);
    if (values > GetClipCurveCount(*muscle))
        ReportCorruptClipData(muscle);
}

void Fire(AnimationEvent& event, Object* target, const AnimationEventRequest& request)
{
    if (s_EventDispatcher != nullptr)
        s_EventDispatcher(event, target, request);
}
} // namespace animation_clip

void SetAnimationEventDispatcher(AnimationEventDispatcher dispatcher)
{
    animation_clip::s_EventDispatcher = dispatcher;
}

void AnimationClip::SetClipUserCallback(AnimationClipUserCallback callback)
{
    animation_clip::s_ClipUserCallback = callback;
}

AnimationClip::AnimationClip(MemLabelId label)
    : Motion(label)
    , m_Allocator(4096, label)
    , m_RotationCurves(kMemAnimation)
    , m_EulerCurves(kMemAnimation)
    , m_PositionCurves(kMemAnimation)
    , m_ScaleCurves(kMemAnimation)
    , m_FloatCurves(kMemAnimation)
    , m_PPtrCurves(kMemAnimation)
    , m_Events(kMemAnimation)
{
    // Not computed from the start, so a clip made in code (never loaded)
    // answers its own range.
    InvalidateTimeRange();
}

AnimationClip::~AnimationClip()
{
    // Dependants are told while the clip's data still exists. Nodes left in either list are
    // unlinked, not deleted, as they would otherwise point into a list that is gone.
    ClearMuscleClip();
    while (ListNode<Object>* node = m_ClipUsers.first())
        node->RemoveFromList();
    while (ListNode<Object>* node = m_ControllerLinks.first())
        node->RemoveFromList();
}

void AnimationClip::CleanupBeforeDestroy()
{
    // The callback gets null for the clip but still receives the full user list, so it runs before
    // the users are unlinked. In the same way the delete message goes out before the controller
    // links are removed, because those links are how controllers are reached.
    if (animation_clip::s_ClipUserCallback != nullptr)
        animation_clip::s_ClipUserCallback(nullptr, m_ClipUsers);
    while (ListNode<Object>* node = m_ClipUsers.first())
        node->RemoveFromList();
    NotifyUsersOfChange(kMsgOnDidDeleteMotion);
    while (ListNode<Object>* node = m_ControllerLinks.first())
        node->RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void AnimationClip::AwakeAfterLoad(int)
{
    NotifyUsersOfChange(kMsgOnDidModifyMotion);
    InvalidateTimeRange();
    if (animation_clip::s_ClipUserCallback != nullptr)
        animation_clip::s_ClipUserCallback(this, m_ClipUsers);
}

void AnimationClip::Reset()
{
    Super::Reset();
    m_WrapMode = 0;
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base class stores the name, as the old one is lost then. A null name
    // counts as empty, and setting the same name again sends no message.
    const bool differs = std::strcmp(GetName(), name != nullptr ? name : "") != 0;
    Super::SetName(name);
    if (differs)
        NotifyUsersOfChange(kMsgOnDidModifyMotion);
}

// Users known to the base class are notified first, then the owner of each controller link, with
// this clip as the message's data so that the receiver can tell which clip changed.
void AnimationClip::NotifyUsersOfChange(const MessageIdentifier& message)
{
    NotifyUsers(message);
    for (ListNode<Object>* node = m_ControllerLinks.first(); node != nullptr;)
    {
        // A controller may unlink its own node while it hears the message.
        ListNode<Object>* next = m_ControllerLinks.nextOf(node);
        if (node->owner != nullptr)
        {
            MessageData data;
            data.type = AnimationClip::GetTypeStatic();
            data.value.pointerValue = this;
            SendMessageToSelf(*node->owner, message, data);
        }
        node = next;
    }
}

void AnimationClip::InvalidateTimeRange()
{
    // An empty range that the first min and max replace. GetTimeRange also takes exactly this pair
    // as the sign that nothing is cached.
    m_CachedRange = TimeRange{animation_clip::kInfinity, -animation_clip::kInfinity};
}

// Uses the compiled data alone: a clip that has only curves answers 0 here, though GetTimeRange
// gives their extent, and DispatchEventsInRange then doesn't cycle it.
float AnimationClip::GetDuration()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0, 0, 0);
    const float3& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed.x, speed.y, speed.z);
}

// Compiled data decides when there is some. Otherwise one float curve on an Animator is enough,
// provided its hashed attribute has an index of 14 or more.
bool AnimationClip::IsHumanClip()
{
    if (m_MuscleClip != nullptr)
        return HasHumanCurves(*m_MuscleClip);
    for (const FloatCurve& curve : m_FloatCurves)
        if (animation_clip::IsAnimatorClass(curve.classID) &&
            FindHumanCurveIndex(animation_clip::AttributeHash(curve.attribute)) > 13)
            return true;
    return false;
}

bool AnimationClip::GetLoopTime()
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

AnimationClipVector AnimationClip::CollectClips()
{
    AnimationClipVector clips(kMemDynamicArray);
    clips.push_back(AnimationClipPPtr(GetInstanceID()));
    return clips;
}

AnimationClip::TimeRange AnimationClip::GetTimeRange()
{
    using animation_clip::kInfinity;
    if (!(m_CachedRange.start == kInfinity && m_CachedRange.stop == -kInfinity))
        return m_CachedRange;
    TimeRange range{kInfinity, -kInfinity};
    if (!m_Legacy && m_MuscleClip != nullptr)
        range = TimeRange{m_MuscleClip->m_StartTime, m_MuscleClip->m_StopTime};
    animation_clip::WidenByCurves(m_RotationCurves, range);
    animation_clip::WidenByCurves(m_EulerCurves, range);
    animation_clip::WidenByCurves(m_PositionCurves, range);
    animation_clip::WidenByCurves(m_ScaleCurves, range);
    animation_clip::WidenByCurves(m_FloatCurves, range);
    // With a last key at 2 s and 50 samples a second, the stop becomes 2.02 s.
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        if (curve.curve.empty())
            continue;
        range.start = std::min(range.start, curve.curve.front().time);
        // The last object shows for one frame.
        range.stop = std::max(range.stop, curve.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Events are sorted by time, so the two ends suffice. An infinite or NaN time is passed
        // over to keep the range finite.
        if (std::isfinite(m_Events.front().time))
            range.start = std::min(range.start, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            range.stop = std::max(range.stop, m_Events.back().time);
    }
    // A clip with nothing in it answers 0 to 1. Caching the empty range instead would look like
    // having no cache at all.
    if (range.start == kInfinity && range.stop == -kInfinity)
        range = TimeRange{0, 1};
    m_CachedRange = range;
    return range;
}

void AnimationClip::SetEvents(const AnimationEvent* events, size_t count)
{
    m_Events.assign(events, events + count);
    // DispatchEventsInRange stops at the first event past its window and GetTimeRange reads only
    // the ends, so both need this order. The stable sort keeps events at the same time in the
    // order given.
    std::stable_sort(m_Events.begin(), m_Events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    NotifyClipChanged(true);
}

// Like the other adders, this only appends: the compiled data, the cached range and the listeners
// stay as they were until NotifyClipChanged runs.
void AnimationClip::AddRotationCurve(const AnimationCurveQuaternion& curve, const core::string& path)
{
    animation_clip::AppendPathCurve(m_RotationCurves, curve, path);
}

void AnimationClip::AddPositionCurve(const AnimationCurveVector3& curve, const core::string& path)
{
    animation_clip::AppendPathCurve(m_PositionCurves, curve, path);
}

void AnimationClip::AddScaleCurve(const AnimationCurveVector3& curve, const core::string& path)
{
    animation_clip::AppendPathCurve(m_ScaleCurves, curve, path);
}

void AnimationClip::AddEulerCurve(const AnimationCurveVector3& curve, const core::string& path)
{
    animation_clip::AppendPathCurve(m_EulerCurves, curve, path);
}

void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const core::string& path, const RuntimeTypeRecord* type,
                                  const core::string& attribute, const ScriptPPtr& script)
{
    FloatCurve& record = m_FloatCurves.emplace_back();
    record.curve = curve;
    record.path = path;
    record.classID = type;
    record.attribute = attribute;
    record.script = script;
}

void AnimationClip::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const core::string& path,
                                 const RuntimeTypeRecord* type, const core::string& attribute, const ScriptPPtr& script)
{
    PPtrCurve& record = m_PPtrCurves.emplace_back();
    record.curve = keys;
    record.path = path;
    record.classID = type;
    record.attribute = attribute;
    record.script = script;
}

// Events are kept, but the compiled data is released too, so duration and looping read 0 and false
// afterwards.
void AnimationClip::RemoveAllCurves()
{
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    NotifyClipChanged(true);
}

void AnimationClip::NotifyClipChanged(bool releaseCompiled)
{
    // Released first, so that nobody hearing the message picks up compiled data that no longer
    // matches the curves.
    if (releaseCompiled)
        ClearMuscleClip();
    NotifyUsersOfChange(kMsgOnDidModifyMotion);
    InvalidateTimeRange();
    if (animation_clip::s_ClipUserCallback != nullptr)
        animation_clip::s_ClipUserCallback(this, m_ClipUsers);
}

void AnimationClip::ClearMuscleClip()
{
    InvokeDependants(0);
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    // The muscle clip is built in this allocator, so one reset frees it whole and the pointer has
    // to be cleared along with it. The bindings go too, as they refer to values of the data just
    // freed.
    m_Allocator.Reset();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

// Fires the events in (previous, current] when time runs forwards and in [current, previous) when
// it runs backwards. With one end open, an event lying exactly on a frame's time fires once across
// two adjoining frames, not twice. Returns the number of cycles walked, not the number of events
// fired.
uint32_t AnimationClip::DispatchEventsInRange(const AnimationEventRequest& request, Object* target)
{
    const double p = request.previousTime;
    const double c = request.currentTime;
    // Equal times leave no interval, and a NaN time fails both comparisons, so both end here.
    if (!(p < c) && !(c < p))
        return 0;
    if (p < c && request.direction < 0)
        return 0;
    if (m_Events.empty())
        return 0;

    const double length = GetDuration();
    const bool cycles = GetLoopTime() && length > 0 && std::isfinite(p) && std::isfinite(c);
    // The cycles k whose shifted events k x L + t can lie between the two
    // times: each is walked once, however large the times.
    double firstCycle = 0;
    double finalCycle = 0;
    uint32_t count = 1;
    if (cycles)
    {
        // For length 2, events at 0.5 and 1.5 and a step from 1.8 to 4.6, the first cycle is
        // floor(0.3 / 2) = 0 and the last is min(2, floor(4.1 / 2)) = 2. The walk visits three
        // cycles and fires at 2.5, 3.5 and 4.5.
        const double low = std::min(p, c);
        const double high = std::max(p, c);
        const double earliest = m_Events.front().time;
        const double latest = m_Events.back().time;
        finalCycle = high >= length ? std::floor(high / length) : 0;
        firstCycle = std::max(0.0, std::floor((low - (std::isfinite(latest) ? latest : 0)) / length));
        const double lastCycle = std::min(finalCycle, std::floor((high - (std::isfinite(earliest) ? earliest : 0)) / length));
        // With length 2, a lone event at 1 and a step from 0 to 0.5, the last cycle is floor(-0.5
        // / 2) = -1, below the first, so nothing can fire.
        if (!(lastCycle >= firstCycle))
            return 0;
        // Counted in whole passes: far out, where adding 1 no longer changes
        // a double, the span is one pass.
        const double span = std::min(lastCycle - firstCycle, animation_clip::kMaxEventCycles - 1);
        count = (uint32_t)span + 1;
        // Set from the end so that a capped walk keeps the latest cycles: for cycles 0 to 5000 the
        // span is 1023, the count 1024 and the first cycle 3977.
        firstCycle = lastCycle - span;
    }

    if (p < c)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const double k = firstCycle + i;
            const double offset = k * length;
            // Where a loop wraps onto the last cycle, its start belongs to the
            // wrap unless the player asks for it.
            const bool skipZero = cycles && k == finalCycle && finalCycle >= 1 && !request.fireEventsAtWrap;
            for (AnimationEvent& event : m_Events)
            {
                // With length 2, a step from 1.9 to 2.1 skips an event at 0 in cycle 1. A step
                // from 1.9 to 4.1 still fires it at 2, since only the final cycle leaves it out.
                if (skipZero && event.time == 0)
                    continue;
                const double t = offset + event.time;
                if (t > c)
                    break;
                if (p < t)
                    animation_clip::Fire(event, target, request);
            }
        }
        return count;
    }

    // Cycles and events are walked from last to first, so they fire in the order time passes them.
    // For length 2, events at 0.5 and 1.5 and a step from 2.7 back to 1.2, the one at 2.5 fires
    // first, then the one at 1.5.
    for (uint32_t i = count; i > 0; --i)
    {
        const double offset = (firstCycle + (i - 1)) * length;
        for (size_t e = m_Events.size(); e > 0; --e)
        {
            AnimationEvent& event = m_Events[e - 1];
            const double t = offset + event.time;
            if (c <= t && t < p)
                animation_clip::Fire(event, target, request);
            if (t <= c)
                break;
        }
    }
    return count;
}

Object* ProduceAnimationClip(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceHelper<AnimationClip>(label, mode);
}

List<Object>* AnimationClipControllerLinks(Object& object)
{
    return object.Is<AnimationClip>() ? &static_cast<AnimationClip&>(object).GetControllerLinks() : nullptr;
}

void AnimationClip::RegisterType()
{
    RegisterTypeWithModule(s_TypeRecord, "Animation", &ProduceAnimationClip);
}

void RegisterAnimationClipTypes()
{
    // Motion comes first because the clip's type record names it as its base.
    RegisterMotionType();
    AnimationClip::RegisterType();
}

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out) const
{
    out.resize(m_RotationCurves.size());
    bool logged = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        out[i].CompressQuaternionCurve(curve);
        // Logged at most once a call, however many curves are affected, and the curve is
        // compressed all the same. The tolerance lets tiny deviations below zero pass.
        if (!logged && curve.curve.GetKeyCount() > 0 && curve.curve.GetKey(0).time < -0.00001f)
        {
            logged = true;
            core::string message = FormatString(
                "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as "
                "negative time keys are not supported in compressed animation clips!",
                GetName());
            LogStringWithInstanceID(message, GetInstanceID());
        }
    }
}

bool AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& in)
{
    m_RotationCurves.resize(in.size());
    bool whole = true;
    // The call stands before && whole so that it runs for each curve; the other way round, the
    // first failure would leave the rest undecoded.
    for (size_t i = 0; i < in.size(); ++i)
        whole = in[i].DecompressQuaternionCurve(m_RotationCurves[i]) && whole;
    return whole;
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    const bool leaveOut = (transfer.GetFlags() & kLeaveOutCompressedRotationCurves) != 0;
    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    // Unless the leave-out flag is set, both paths transfer the same two fields in the same order,
    // one of them empty, so the stored layout doesn't depend on m_Compressed.
    if (!m_Compressed)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kFieldMetaRecorded);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kFieldMetaRecorded);
        return;
    }
    QuaternionCurves unused(kMemTempAlloc);
    transfer.Transfer(unused, "m_RotationCurves", kFieldMetaRecorded);
    if (leaveOut)
        return;
    if (transfer.IsWriting())
        CompressRotationCurves(compressed);
    const bool found = transfer.Transfer(compressed, "m_CompressedRotationCurves", kFieldMetaRecorded);
    if (transfer.IsReading() && found && !DecompressRotationCurves(compressed))
        ErrorStringWithInstanceID(kCorruptClipDataMessage, GetInstanceID());
}

template<class TransferFunction>
void AnimationClip::ConvertOlderData(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadVisitor>)
    {
        // Root motion curves were once named for the motion.
        static const char* const kRenames[][2] = {{"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"},
                                                  {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
                                                  {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"},
                                                  {"MotionQ.w", "RootQ.w"}};
        if (transfer.IsVersionAtMost(4) && !IsHumanClip())
            for (FloatCurve& curve : m_FloatCurves)
            {
                if (!animation_clip::IsAnimatorClass(curve.classID))
                    continue;
                for (const auto& rename : kRenames)
                    if (curve.attribute == rename[0])
                    {
                        curve.attribute = rename[1];
                        break;
                    }
            }
        // Before the legacy flag, a clip said what played it: 1 was legacy.
        if (transfer.IsVersionAtMost(5))
        {
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
}

// The order of the calls is the stored layout. m_Compressed has to precede the rotation curves,
// which branch on it, and the version is what lets ConvertOlderData tell old data apart.
template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    TRANSFER(m_Legacy);
    transfer.Transfer(m_Compressed, "m_Compressed", kFieldMetaRecordedSize);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kFieldMetaRecordedSize);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_EulerCurves, "m_EulerCurves", kFieldMetaRecorded);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kFieldMetaRecorded);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kFieldMetaRecorded);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kFieldMetaRecorded);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kFieldMetaRecorded);
    TRANSFER(m_SampleRate);
    TRANSFER(m_WrapMode);
    TRANSFER(m_Bounds);
    // Placed after the float curves, which it may rename, and after m_Legacy, which it may
    // replace.
    if (transfer.IsReading())
        ConvertOlderData(transfer);

    RuntimeBaseAllocator* previous = nullptr;
    // Visitors that can switch allocator use m_Allocator for the muscle clip, so that
    // ClearMuscleClip can free it with one reset.
    if constexpr (requires { transfer.SetAllocator(&m_Allocator); })
    {
        previous = transfer.GetAllocator();
        transfer.SetAllocator(&m_Allocator);
    }
    TransferMuscleClip(transfer, m_MuscleClipSize, m_MuscleClip, m_Allocator);
    // Put back at once, so that the fields that follow aren't allocated from memory that
    // ClearMuscleClip resets.
    if constexpr (requires { transfer.SetAllocator(previous); })
        transfer.SetAllocator(previous);
    TRANSFER(m_ClipBindingConstant);
    // Compares the bindings with the muscle clip, so both have to be read by now.
    if (transfer.IsReading())
        animation_clip::CheckStoredBindings(m_ClipBindingConstant, m_MuscleClipSize, m_MuscleClip);
    transfer.Transfer(m_HasGenericRootTransform, "m_HasGenericRootTransform", kFieldMetaRecordedSize);
    transfer.Transfer(m_HasMotionFloatCurves, "m_HasMotionFloatCurves", kFieldMetaRecordedSize);
    transfer.Align();
    transfer.Transfer(m_Events, "m_Events", kFieldMetaRecorded);
    if (transfer.IsReading())
        InvalidateTimeRange();
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
