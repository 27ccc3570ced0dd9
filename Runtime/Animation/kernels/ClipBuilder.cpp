/*
 * Sorts animation curves into constant, dense and streamed storage and writes a clip from them.
 * The Add functions classify a curve by its keys and record its address, binding and key count
 * under its store and kind, while widening the clip's common time range. Assemble then walks those
 * groups, appends the bindings and fills one sub-clip per store that is in use. Curves are laid
 * out by store, then by kind, then in the order added, and the bindings, the data and the animator
 * curve indices all depend on that same order.
 */
#include "Runtime/Animation/kernels/ClipBuilder.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/kernels/ClipEncoding.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Floats per value, indexed by Kind. Counts and write positions are computed from this table, so a
// change to the order of the kinds has to be repeated here.
constexpr int kComponents[ClipBuilder::kKindCount] = {3, 4, 3, 3, 1, 1};

template<class T>
float SquaredLength(const T& v)
{
    float s = 0;
    for (int c = 0; c < CurveValueTraits<T>::kComponents; ++c)
        s += CurveValueTraits<T>::Get(v, c) * CurveValueTraits<T>::Get(v, c);
    return s;
}

// A sign of -1 measures the distance from a to the negated b, which lets a rotation be compared
// with both forms of the same quaternion.
template<class T>
float SquaredDistance(const T& a, const T& b, float sign = 1.0f)
{
    float s = 0;
    for (int c = 0; c < CurveValueTraits<T>::kComponents; ++c)
    {
        const float d = CurveValueTraits<T>::Get(a, c) - sign * CurveValueTraits<T>::Get(b, c);
        s += d * d;
    }
    return s;
}

// One infinite component is enough, since an infinite slope marks a key whose value steps instead
// of being interpolated.
template<class T>
bool HasInfiniteSlope(const KeyframeTpl<T>& key)
{
    for (int c = 0; c < CurveValueTraits<T>::kComponents; ++c)
        if (std::isinf(CurveValueTraits<T>::Get(key.inSlope, c)) || std::isinf(CurveValueTraits<T>::Get(key.outSlope, c)))
            return true;
    return false;
}

// Rejects NaN as well as infinite times, either of which would spoil the clip's time range.
bool ValidRange(float first, float last) { return std::isfinite(first) && std::isfinite(last); }

// The shared tail of the rules once a curve is known not constant: streamed
// when forced, stepped from its first key or small beside the frames it
// spans; else dense unless a later key steps or lies closer than a frame.
template<class T>
ClipCurveStore StreamedOrDense(const AnimationCurveTpl<T>& curve, float sampleRate, bool forceStreamed, int keyBytes,
                               int frameBytes)
{
    // The callers have dropped empty curves already, so the keys at 0 and n - 1 exist.
    const int n = curve.GetKeyCount();
    const float frames = (curve.GetKey(n - 1).time - curve.GetKey(0).time) * sampleRate;
    // Compares the size of the keys with that of the sampled frames. At 60 frames a second, a
    // vector curve of one second takes 60 * 12 = 720 bytes sampled: 2 keys cost 2 * 60 = 120 and
    // are streamed, 20 keys cost 1200 and go on to the checks below.
    if (forceStreamed || HasInfiniteSlope(curve.GetKey(0)) || (float)n * (float)keyBytes < frames * (float)frameBytes)
        return kClipCurveStreamed;
    if (n == 1)
        return kClipCurveDense;
    // Keys closer than a frame would be lost between samples. The 0.0005 second margin absorbs
    // rounding in key times: at 60 frames a second the frame is 0.01667 and only gaps below about
    // 0.01617 force streaming.
    const float frame = 1.0f / sampleRate;
    for (int i = 1; i < n; ++i)
        if (HasInfiniteSlope(curve.GetKey(i)) ||
            std::fabs(curve.GetKey(i).time - curve.GetKey(i - 1).time) - frame < -0.0005f)
            return kClipCurveStreamed;
    return kClipCurveDense;
}

// The order of the tests matters: an unusable time range drops the curve, and a constant one is
// stored as constant even when streaming is forced.
template<class T>
ClipCurveStore ClassifyVectorLike(const AnimationCurveTpl<T>& curve, float sampleRate, bool forceStreamed, bool rotation)
{
    const int n = curve.GetKeyCount();
    if (n == 0 || !ValidRange(curve.GetKey(0).time, curve.GetKey(n - 1).time))
        return kClipCurveDropped;
    bool constant = true;
    const T& first = curve.GetKey(0).value;
    for (int i = 0; i < n && constant; ++i)
    {
        const KeyframeTpl<T>& k = curve.GetKey(i);
        // Slopes count too, because two equal keys with non-zero slopes still curve between them.
        // The limit is on squared length, so 1e-12 means a length of 1e-6, the same tolerance
        // ClassifyFloatCurve uses.
        const bool flat = SquaredLength(k.inSlope) <= 1e-12f && SquaredLength(k.outSlope) <= 1e-12f;
        // A quaternion and its negation are the same rotation, so a curve that merely flips sign
        // is still constant.
        const bool same = SquaredDistance(k.value, first) <= 1e-12f ||
                          (rotation && SquaredDistance(k.value, first, -1.0f) <= 1e-12f);
        constant = flat && same;
    }
    if (constant)
        return kClipCurveConstant;
    return rotation ? StreamedOrDense(curve, sampleRate, forceStreamed, 76, 16)
                    : StreamedOrDense(curve, sampleRate, forceStreamed, 60, 12);
}

// Writes as many floats as the type has components; the caller advances its own write position by
// the same number.
template<class T>
void FirstValue(const AnimationCurveTpl<T>& curve, float* out)
{
    for (int c = 0; c < CurveValueTraits<T>::kComponents; ++c)
        out[c] = CurveValueTraits<T>::Get(curve.GetKey(0).value, c);
}
} // namespace

ClipCurveStore ClassifyVector3Curve(const AnimationCurveVector3& curve, float sampleRate, bool forceStreamed)
{
    return ClassifyVectorLike(curve, sampleRate, forceStreamed, false);
}

ClipCurveStore ClassifyQuaternionCurve(const AnimationCurveQuaternion& curve, float sampleRate, bool forceStreamed)
{
    return ClassifyVectorLike(curve, sampleRate, forceStreamed, true);
}

ClipCurveStore ClassifyFloatCurve(const AnimationCurve& curve, float sampleRate, bool forceStreamed)
{
    const int n = curve.GetKeyCount();
    if (n == 0 || !ValidRange(curve.GetKey(0).time, curve.GetKey(n - 1).time))
        return kClipCurveDropped;
    bool constant = true;
    for (int i = 0; i < n && constant; ++i)
    {
        const Keyframe& k = curve.GetKey(i);
        constant = std::fabs(k.value - curve.GetKey(0).value) <= 1e-6f && std::fabs(k.inSlope) <= 1e-6f &&
                   std::fabs(k.outSlope) <= 1e-6f;
    }
    if (constant)
        return kClipCurveConstant;
    return StreamedOrDense(curve, sampleRate, forceStreamed, 28, 4);
}

// The time range starts inverted, from plus to minus infinity, so that the first accepted curve
// sets both ends. It stays that way while no curve has been accepted.
ClipBuilder::ClipBuilder(float sampleRate, bool forceStreamed, bool hasEvents)
    : m_HasEvents(hasEvents)
    , m_ForceStreamed(forceStreamed)
    , m_StartTime(std::numeric_limits<float>::infinity())
    , m_StopTime(-std::numeric_limits<float>::infinity())
    , m_SampleRate(sampleRate)
{
    for (int32_t& i : m_AnimatorCurveIndices)
        i = -1;
    for (Group& g : m_Groups)
        for (dynamic_array<Entry>& kind : g.kinds)
            kind.set_memory_label(kMemTempAlloc);
}

// Keeps the curve's address, not a copy, so the curve must stay alive and in place until Assemble
// has run. The type is lost in the void pointer and recovered from the kind, which therefore has
// to match the curve.
void ClipBuilder::Accept(ClipCurveStore store, Kind kind, const void* curve, const GenericBinding& binding,
                         uint32_t keys, float first, float last)
{
    if (store == kClipCurveDropped)
        return;
    m_Groups[store].kinds[kind].push_back(Entry{curve, binding, keys});
    // The range spans the curves of all stores, not just those that will be sampled.
    m_StartTime = std::min(m_StartTime, first);
    m_StopTime = std::max(m_StopTime, last);
}

template<class T>
ClipCurveStore ClipBuilder::AddCurve(ClipCurveStore store, Kind kind, const AnimationCurveTpl<T>& curve,
                                     const GenericBinding& binding)
{
    if (store != kClipCurveDropped)
        Accept(store, kind, &curve, binding, (uint32_t)curve.GetKeyCount(), curve.GetRange().first, curve.GetRange().second);
    return store;
}

ClipCurveStore ClipBuilder::AddPositionCurve(const AnimationCurveVector3& curve, const GenericBinding& binding)
{
    return AddCurve(ClassifyVector3Curve(curve, m_SampleRate, m_ForceStreamed), kPosition, curve, binding);
}

ClipCurveStore ClipBuilder::AddRotationCurve(const AnimationCurveQuaternion& curve, const GenericBinding& binding)
{
    return AddCurve(ClassifyQuaternionCurve(curve, m_SampleRate, m_ForceStreamed), kRotation, curve, binding);
}

ClipCurveStore ClipBuilder::AddEulerCurve(const AnimationCurveVector3& curve, const GenericBinding& binding)
{
    return AddCurve(ClassifyVector3Curve(curve, m_SampleRate, m_ForceStreamed), kEuler, curve, binding);
}

ClipCurveStore ClipBuilder::AddScaleCurve(const AnimationCurveVector3& curve, const GenericBinding& binding)
{
    return AddCurve(ClassifyVector3Curve(curve, m_SampleRate, m_ForceStreamed), kScale, curve, binding);
}

// Curves bound to a transform are refused here with a warning, before they are classified;
// transform values go in through the position, rotation, Euler and scale functions.
ClipCurveStore ClipBuilder::AddFloatCurve(const AnimationCurve& curve, const GenericBinding& binding)
{
    if (binding.typeID == kTransformPersistentTypeID)
    {
        WarningString(kGenericCurveOnTransformMessage);
        return kClipCurveDropped;
    }
    return AddCurve(ClassifyFloatCurve(curve, m_SampleRate, m_ForceStreamed), kFloat, curve, binding);
}

// Not classified like the others: the values are object references, which cannot be interpolated,
// so these curves are streamed with stepped keys. The keys must be in time order, since the first
// and last give the time range.
ClipCurveStore ClipBuilder::AddObjectCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding)
{
    if (keys.empty() || binding.typeID == kTransformPersistentTypeID)
        return kClipCurveDropped;
    Accept(kClipCurveStreamed, kObject, &keys, binding, (uint32_t)keys.size(), keys.front().time, keys.back().time);
    return kClipCurveStreamed;
}

// Counts single float curves, not bindings: two positions, a rotation and a float make 2 * 3 + 4 +
// 1 = 11.
uint32_t ClipBuilder::GetCurveCount(ClipCurveStore store) const
{
    uint32_t n = 0;
    for (int k = 0; k < kKindCount; ++k)
        n += (uint32_t)m_Groups[store].kinds[k].size() * (uint32_t)kComponents[k];
    return n;
}

// Number of key values over all components, used to size the streamed builder: a position curve
// with 5 keys adds 15.
uint32_t ClipBuilder::GetValueCount(ClipCurveStore store) const
{
    uint32_t n = 0;
    for (int k = 0; k < kKindCount; ++k)
        for (const Entry& e : m_Groups[store].kinds[k])
            n += e.keys * (uint32_t)kComponents[k];
    return n;
}

uint64_t ClipBuilder::GetBindingCount() const
{
    uint64_t n = 0;
    for (const Group& g : m_Groups)
        for (const dynamic_array<Entry>& kind : g.kinds)
            n += kind.size();
    return n;
}

// A clip that carries events but no curves does not count as empty.
bool ClipBuilder::IsEmpty() const { return !m_HasEvents && GetBindingCount() == 0; }

// Finds where each animator float curve lands in the flat order of float curves across the stores.
// The indices are cleared first, so slots without a curve hold -1, and a later curve for the same
// slot replaces an earlier one.
void ClipBuilder::ComputeAnimatorCurveIndices()
{
    for (int32_t& i : m_AnimatorCurveIndices)
        i = -1;
    uint32_t base = 0;
    for (int s = 0; s < 3; ++s)
    {
        const Group& g = m_Groups[s];
        // Floats follow the transform kinds within a store. With one position, one rotation and
        // two floats in the first store, the floats get 7 and 8 and the next store starts at 9.
        uint32_t at = base;
        for (int k = 0; k < kFloat; ++k)
            at += (uint32_t)g.kinds[k].size() * (uint32_t)kComponents[k];
        for (const Entry& e : g.kinds[kFloat])
        {
            // The attribute is used as an array index below, so it is checked against the slot
            // count first.
            if (e.binding.typeID == kAnimatorPersistentTypeID && e.binding.customType == kAnimatorCurveCustomType &&
                e.binding.attribute < kAnimatorCurveSlotCount)
                m_AnimatorCurveIndices[e.binding.attribute] = (int32_t)at;
            ++at;
        }
        base += GetCurveCount((ClipCurveStore)s);
    }
}

// Bindings are appended in store, kind and entry order, the order in which the data is written
// below. Returns false as soon as a sub-clip cannot be made; the bindings and the sub-clips
// finished before that stay as they are.
bool ClipBuilder::Assemble(Clip& clip, AnimationClipBindingConstant& bindings, RuntimeBaseAllocator& allocator)
{
    ComputeAnimatorCurveIndices();
    for (const Group& g : m_Groups)
        for (const dynamic_array<Entry>& kind : g.kinds)
            for (const Entry& e : kind)
                bindings.genericBindings.push_back(e.binding);

    // Constants: each curve's first key.
    const Group& constants = m_Groups[kClipCurveConstant];
    const uint32_t constantCount = GetCurveCount(kClipCurveConstant);
    if (constantCount != 0)
    {
        float* values = static_cast<float*>(allocator.Allocate(4ull * constantCount, 4));
        if (values == nullptr)
            return false;
        // The expression (at += 3) - 3 passes the current position and moves the pointer on in one
        // step. The kinds must be visited in the order of the bindings, and together they fill
        // exactly constantCount floats, as object curves are never stored as constant.
        float* at = values;
        for (const Entry& e : constants.kinds[kPosition])
            FirstValue(*static_cast<const AnimationCurveVector3*>(e.curve), (at += 3) - 3);
        for (const Entry& e : constants.kinds[kRotation])
            FirstValue(*static_cast<const AnimationCurveQuaternion*>(e.curve), (at += 4) - 4);
        for (int k : {kEuler, kScale})
            for (const Entry& e : constants.kinds[k])
                FirstValue(*static_cast<const AnimationCurveVector3*>(e.curve), (at += 3) - 3);
        for (const Entry& e : constants.kinds[kFloat])
            FirstValue(*static_cast<const AnimationCurve*>(e.curve), at++);
        clip.m_ConstantClip.data.Assign(values, constantCount);
    }

    const Group& dense = m_Groups[kClipCurveDense];
    const uint32_t denseCount = GetCurveCount(kClipCurveDense);
    if (denseCount != 0)
    {
        // Sampled over the range of the whole clip, so a dense curve shorter than the clip still
        // gets frames for all of it.
        if (!CreateDenseClip(clip.m_DenseClip, denseCount, allocator, m_StartTime, m_StopTime, m_SampleRate))
            return false;
        // Index of the entry's first component. A rotation after one position starts at 3 and
        // takes up 3 to 6.
        uint32_t at = 0;
        for (int k : {kPosition, kRotation, kEuler, kScale, kFloat})
            for (const Entry& e : dense.kinds[k])
            {
                if (k == kRotation)
                    SampleQuaternionCurve(clip.m_DenseClip, at, *static_cast<const AnimationCurveQuaternion*>(e.curve));
                else if (k == kFloat)
                    SampleFloatCurve(clip.m_DenseClip, at, *static_cast<const AnimationCurve*>(e.curve));
                else
                    SampleVector3Curve(clip.m_DenseClip, at, *static_cast<const AnimationCurveVector3*>(e.curve));
                at += (uint32_t)kComponents[k];
            }
    }

    const Group& streamed = m_Groups[kClipCurveStreamed];
    const uint32_t streamedCount = GetCurveCount(kClipCurveStreamed);
    if (streamedCount != 0)
    {
        // Both sizes include the object curves, which are added last to the same builder.
        StreamedClipBuilder builder(streamedCount, GetValueCount(kClipCurveStreamed));
        uint32_t at = 0;
        for (int k : {kPosition, kRotation, kEuler, kScale, kFloat})
            for (const Entry& e : streamed.kinds[k])
            {
                if (k == kRotation)
                    AddQuaternionCurveKeys(builder, at, *static_cast<const AnimationCurveQuaternion*>(e.curve));
                else if (k == kFloat)
                    AddFloatCurveKeys(builder, at, *static_cast<const AnimationCurve*>(e.curve));
                else
                    AddVector3CurveKeys(builder, at, *static_cast<const AnimationCurveVector3*>(e.curve));
                at += (uint32_t)kComponents[k];
            }
        dynamic_array<float> times(kMemTempAlloc), indices(kMemTempAlloc);
        // Object curves come after the floats, continuing the same index. Their keys hold
        // positions in pptrCurveMapping, since the stream stores floats.
        for (const Entry& e : streamed.kinds[kObject])
        {
            const dynamic_array<PPtrKeyframe>& keys = *static_cast<const dynamic_array<PPtrKeyframe>*>(e.curve);
            times.resize_uninitialized(keys.size());
            indices.resize_uninitialized(keys.size());
            for (size_t i = 0; i < keys.size(); ++i)
            {
                times[i] = keys[i].time;
                // Read before the push, so it is the place the new entry will get: with 3 entries
                // present, two keys receive 3 and 4. Repeated objects are not merged. Whole
                // numbers up to 16777216 are exact in a float.
                indices[i] = (float)bindings.pptrCurveMapping.size();
                bindings.pptrCurveMapping.push_back(keys[i].value);
            }
            AddSteppedCurveKeys(builder, at++, times.data(), indices.data(), (uint32_t)keys.size());
        }
        if (!WriteStreamedClip(builder, clip.m_StreamedClip, allocator))
            return false;
    }
    return true;
}
