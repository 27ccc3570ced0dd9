// The compiled form of a clip, built from its curves through the clip
// builder: the stores, the bindings, the flags of root and motion curves,
// the settings and the prepared start, stop and speed values.

#include <algorithm>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/HumanCurveNames.h"
#include "Runtime/Animation/humanoid/ClipMotion.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/Animation/kernels/ClipEncoding.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/BlobWriteVisitor.h"

namespace animation_clip_build
{
inline constexpr uint32_t kPositionAttribute = 1;
inline constexpr uint32_t kRotationAttribute = 2;
inline constexpr uint32_t kScaleAttribute = 3;
inline constexpr uint32_t kEulerAttribute = 4;
// Samples of the average speed.
inline constexpr int32_t kSpeedSamples = 20;

uint32_t Hash(const core::string& text)
{
    return Crc32End(Crc32UpdateBytes(Crc32Begin(), text.c_str(), text.size()));
}

GenericBinding TransformBinding(const core::string& path, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = Hash(path);
    binding.attribute = attribute;
    binding.typeID = kTransformPersistentTypeID;
    return binding;
}

// An Euler curve's binding carries the curve's rotation order in its custom
// type, so the animator turns its angles in that order (rotations ignore the
// custom type when clips share a value). An order outside the six is read as
// the default.
GenericBinding EulerBinding(const core::string& path, int32_t rotationOrder)
{
    GenericBinding binding = TransformBinding(path, kEulerAttribute);
    binding.customType =
        (uint8_t)(rotationOrder >= 0 && rotationOrder < kRotationOrderCount ? rotationOrder : kOrderDefault);
    return binding;
}

// A float curve on the animator naming a humanoid or motion channel binds to
// that channel; any other curve as the binding cache makes it: through the
// custom binding of its type that knows the property (material properties,
// blend shapes, layout values), else to its hashed property.
GenericBinding CurveBinding(const core::string& path, const RuntimeTypeRecord& type, const ScriptPPtr& script,
                            const core::string& attribute, bool objectCurve)
{
    GenericBinding binding;
    GetGenericBindingCache().CreateBinding(path, &type, PPtr<Object>(script.GetInstanceID()), attribute, objectCurve,
                                           binding);
    if (!objectCurve && binding.typeID == kAnimatorPersistentTypeID)
    {
        const int32_t channel = FindHumanCurveIndex(binding.attribute);
        if (channel >= 0)
        {
            binding.attribute = (uint32_t)channel;
            binding.customType = kAnimatorCurveCustomType;
        }
    }
    return binding;
}

// A copy of the curve whose weighted segments are replaced by keys at every
// frame inside them; false (out untouched) when no segment is weighted.
template<class T>
bool ResampleWeightedCurve(const AnimationCurveTpl<T>& curve, AnimationCurveTpl<T>& out, float sampleRate)
{
    dynamic_array<KeyframeTpl<T>> keys(kMemTempAlloc);
    if (!BakeWeightedSegments(curve, keys, sampleRate))
        return false;
    out = curve;
    out.GetArray().assign(keys.begin(), keys.end());
    out.InvalidateCache();
    return true;
}

// The curve as the builder takes it: resampled when weighted.
template<class T>
const AnimationCurveTpl<T>& Prepared(const AnimationCurveTpl<T>& curve, AnimationCurveTpl<T>& scratch, float rate)
{
    if (curve.HasWeightedKeys() && ResampleWeightedCurve(curve, scratch, rate))
        return scratch;
    return curve;
}

void CopySettings(const AnimationClipSettings& settings, ClipMuscleConstant& constant)
{
    constant.m_OrientationOffsetY = settings.m_OrientationOffsetY;
    constant.m_Level = settings.m_Level;
    constant.m_CycleOffset = settings.m_CycleOffset;
    constant.m_LoopTime = settings.m_LoopTime;
    constant.m_LoopBlend = settings.m_LoopBlend;
    constant.m_LoopBlendOrientation = settings.m_LoopBlendOrientation;
    constant.m_LoopBlendPositionY = settings.m_LoopBlendPositionY;
    constant.m_LoopBlendPositionXZ = settings.m_LoopBlendPositionXZ;
    constant.m_KeepOriginalOrientation = settings.m_KeepOriginalOrientation;
    constant.m_KeepOriginalPositionY = settings.m_KeepOriginalPositionY;
    constant.m_KeepOriginalPositionXZ = settings.m_KeepOriginalPositionXZ;
    constant.m_HeightFromFeet = settings.m_HeightFromFeet;
    constant.m_Mirror = settings.m_Mirror;
}
} // namespace animation_clip_build

void AnimationClip::EnsureMuscleClip()
{
    if (m_MuscleClip == nullptr)
        BuildMuscleClip();
}

void AnimationClip::BuildMuscleClip()
{
    using namespace animation_clip_build;
    ClearMuscleClip();
    if (IsLegacy())
        return;
    InvalidateTimeRange();
    const TimeRange range = GetTimeRange();

    m_HasGenericRootTransform = false;
    m_HasMotionFloatCurves = false;
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID == nullptr || curve.classID->GetPersistentTypeID() != kAnimatorPersistentTypeID)
            continue;
        const int32_t channel = FindHumanCurveIndex(Hash(curve.attribute));
        if (channel >= 0 && channel < human::kRootChannel)
        {
            m_HasMotionFloatCurves = true;
            break;
        }
    }

    ClipBuilder builder(m_SampleRate, m_UseHighQualityCurve, !m_Events.empty());
    // Resampled copies live until the builder has assembled the stores.
    dynamic_array<AnimationCurveVector3> vectorScratch(kMemTempAlloc);
    dynamic_array<AnimationCurveQuaternion> rotationScratch(kMemTempAlloc);
    dynamic_array<AnimationCurve> floatScratch(kMemTempAlloc);
    vectorScratch.resize(m_PositionCurves.size() + m_EulerCurves.size() + m_ScaleCurves.size());
    rotationScratch.resize(m_RotationCurves.size());
    floatScratch.resize(m_FloatCurves.size());
    size_t vectors = 0;
    for (const Vector3Curve& record : m_PositionCurves)
    {
        m_HasGenericRootTransform = m_HasGenericRootTransform || record.path.empty();
        builder.AddPositionCurve(Prepared(record.curve, vectorScratch[vectors++], m_SampleRate),
                                 TransformBinding(record.path, kPositionAttribute));
    }
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& record = m_RotationCurves[i];
        m_HasGenericRootTransform = m_HasGenericRootTransform || record.path.empty();
        builder.AddRotationCurve(Prepared(record.curve, rotationScratch[i], m_SampleRate),
                                 TransformBinding(record.path, kRotationAttribute));
    }
    for (const Vector3Curve& record : m_EulerCurves)
    {
        m_HasGenericRootTransform = m_HasGenericRootTransform || record.path.empty();
        builder.AddEulerCurve(Prepared(record.curve, vectorScratch[vectors++], m_SampleRate),
                              EulerBinding(record.path, record.curve.m_RotationOrder));
    }
    for (const Vector3Curve& record : m_ScaleCurves)
        builder.AddScaleCurve(Prepared(record.curve, vectorScratch[vectors++], m_SampleRate),
                              TransformBinding(record.path, kScaleAttribute));
    for (size_t i = 0; i < m_FloatCurves.size(); ++i)
    {
        const FloatCurve& record = m_FloatCurves[i];
        if (record.classID == nullptr)
        {
            const core::string path = record.path.empty() ? core::string() : " (" + record.path + ")";
            ErrorStringWithInstanceID(FormatString("Can't use curve '%s'%s in clip '%s', because curve type is invalid.",
                                                   record.attribute.c_str(), path.c_str(), GetName()),
                                      GetInstanceID());
            continue;
        }
        builder.AddFloatCurve(Prepared(record.curve, floatScratch[i], m_SampleRate),
                              CurveBinding(record.path, *record.classID, record.script, record.attribute, false));
    }
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.classID == nullptr)
        {
            const core::string path = record.path.empty() ? core::string() : "(" + record.path + ")";
            ErrorStringWithInstanceID(FormatString("Can't use curve '%s' %s in clip '%s', because curve type is invalid.",
                                                   record.attribute.c_str(), path.c_str(), GetName()),
                                      GetInstanceID());
            continue;
        }
        builder.AddObjectCurve(record.curve,
                               CurveBinding(record.path, *record.classID, record.script, record.attribute, true));
    }

    if (builder.IsEmpty())
    {
        m_MuscleClip = CreateDefaultClipMuscleConstant(nullptr, m_Allocator);
        m_MuscleClipSize = 0;
        return;
    }
    Clip* clip = NewEmptyClip(m_Allocator);
    if (clip == nullptr || !builder.Assemble(*clip, m_ClipBindingConstant, m_Allocator))
    {
        ClearMuscleClip();
        return;
    }
    // Every built form has a streamed part, if only its end frame.
    if (clip->m_StreamedClip.data.size() == 0)
    {
        StreamedClipBuilder empty(0, 0);
        WriteStreamedClip(empty, clip->m_StreamedClip, m_Allocator);
    }
    ClipMuscleConstant* constant = CreateDefaultClipMuscleConstant(clip, m_Allocator);
    if (constant == nullptr)
    {
        ClearMuscleClip();
        return;
    }
    std::copy(builder.GetAnimatorCurveIndices(), builder.GetAnimatorCurveIndices() + human::kCurveCount,
              constant->m_IndexArray.begin());

    // The clip plays over its whole range: the settings are never filled
    // from anywhere else here, and their stored default of (0, 1) would cut
    // every longer clip to its first second.
    constant->m_StartTime = range.start;
    constant->m_StopTime = range.stop;
    CopySettings(m_AnimationClipSettings, *constant);
    m_MuscleClip = constant;

    dynamic_array<uint8_t> blob(kMemDynamicArray);
    {
        BlobWriteVisitor writer(blob);
        writer.Write(*constant);
    }
    m_MuscleClipSize = (uint32_t)blob.size();

    PrepareClipStartStop(*constant, HasHumanCurves(*constant));
    ComputeClipAverageSpeed(*constant, kSpeedSamples);
    InvalidateTimeRange();
}
