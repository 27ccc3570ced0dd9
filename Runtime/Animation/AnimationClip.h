#pragma once

// The animation asset: curves that animate the properties of objects below
// an animated root, a sample rate, a wrap mode, bounds and events. A legacy
// clip is sampled curve by curve (and may be edited while the game runs);
// every other clip plays through its compiled form, a ClipMuscleConstant in
// the clip's own allocator, read with the clip or built on first use.
// Changes drop what was derived from the curves (the compiled form, the
// cached time range) and tell the users.

#include <cstdint>

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Animation/constants/ClipCurveRecords.h"
#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/DynamicArray.h"

// The pass option of the shader preloading leaves a compressed clip's
// quantised rotation curves out of every pass (the same bit, by design).
inline constexpr uint32_t kLeaveOutCompressedRotationCurves = kShaderPreloadOnly;

// Settings copied into a compiled form. Nothing stores or changes them in
// this system, so every form built at run time gets these values.
struct AnimationClipSettings
{
    PPtr<Object> m_AdditiveReferencePoseClip;
    float m_AdditiveReferencePoseTime = 0;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    bool m_HasAdditiveReferencePose = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
    bool m_Mirror = false;
};

// One question of a player to a clip: which events did the time cross
// between two evaluations. The state and clip information travel to every
// fired event.
struct AnimationEventRequest
{
    float previousTime = 0;
    float currentTime = 0;
    // Negative: the player runs backwards.
    float direction = 1;
    // An event at time 0 fires where a loop wraps onto the current cycle.
    bool fireEventsAtWrap = false;
    const void* stateInfo = nullptr;
    const void* clipInfo = nullptr;
};

class AnimationClip;

// Delivers one due event to the target (the animation module installs it);
// while unset, due events go nowhere.
typedef bool (*AnimationEventDispatcher)(AnimationEvent& event, Object* target, const AnimationEventRequest& request);
void SetAnimationEventDispatcher(AnimationEventDispatcher dispatcher);

// Told about every change of a clip, and with a null clip when it goes, so
// that legacy states holding the clip (the clip-user list) forget it.
typedef void (*AnimationClipUserCallback)(AnimationClip* clip, List<Object>& clipUsers);

class AnimationClip : public Motion
{
    DECLARE_RUNTIME_TYPE(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<QuaternionCurve> QuaternionCurves;
    typedef dynamic_array<Vector3Curve> Vector3Curves;
    typedef dynamic_array<FloatCurve> FloatCurves;
    typedef dynamic_array<PPtrCurve> PPtrCurves;
    typedef dynamic_array<AnimationEvent> Events;

    explicit AnimationClip(MemLabelId label);
    ~AnimationClip() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override {}
    void Reset() override;
    void SetName(const char* name) override;

    float GetDuration() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    bool IsHumanClip() override;
    bool GetLoopTime() override;
    AnimationClipVector CollectClips() override;
    bool IsLegacy() override { return m_Legacy; }

    // (start, stop) of everything the clip animates and its events; (0, 1)
    // for a clip with neither. Cached until the next change.
    struct TimeRange
    {
        float start;
        float stop;
    };
    TimeRange GetTimeRange();
    float GetLength() { return GetTimeRange().stop; }

    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    bool GetLegacy() const { return m_Legacy; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetUseHighQualityCurve(bool high) { m_UseHighQualityCurve = high; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    const AnimationClipSettings& GetSettings() const { return m_AnimationClipSettings; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetEulerCurves() { return m_EulerCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    const Events& GetEvents() const { return m_Events; }
    // Kept in ascending order of time (a stable sort: equal times keep the
    // given order); drops the cached range and the compiled form, whose
    // range the events widen.
    void SetEvents(const AnimationEvent* events, size_t count);

    // Appends copies; nothing else changes (the caller ends with
    // NotifyClipChanged or ClearMuscleClip).
    void AddRotationCurve(const AnimationCurveQuaternion& curve, const core::string& path);
    void AddPositionCurve(const AnimationCurveVector3& curve, const core::string& path);
    void AddScaleCurve(const AnimationCurveVector3& curve, const core::string& path);
    void AddEulerCurve(const AnimationCurveVector3& curve, const core::string& path);
    void AddFloatCurve(const AnimationCurve& curve, const core::string& path, const RuntimeTypeRecord* type,
                       const core::string& attribute, const ScriptPPtr& script = ScriptPPtr());
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const core::string& path, const RuntimeTypeRecord* type,
                      const core::string& attribute, const ScriptPPtr& script = ScriptPPtr());
    // A script's edit of a legacy clip while the game runs: a Transform
    // property goes into the rotation, Euler, position or scale curve of the
    // path (one component of it), any other property into its own float
    // curve. A null curve removes (a Transform curve only as a whole).
    // Refusals are logged; a refused edit changes nothing.
    void SetCurve(const core::string& path, const RuntimeTypeRecord* type, const ScriptPPtr& script,
                  const core::string& property, const AnimationCurve* curve, bool notify = true);
    // Empties every curve list (events stay), then NotifyClipChanged(true).
    void RemoveAllCurves();

    // Drops the compiled form when asked, tells the users, forgets the
    // cached range and calls the clip-user callback.
    void NotifyClipChanged(bool releaseCompiled);

    bool IsMuscleClipBuilt() const { return m_MuscleClip != nullptr && m_MuscleClipSize != 0; }
    ClipMuscleConstant* GetMuscleClipIfBuilt() const { return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr; }
    // The compiled form as it stands (the default constant of a clip with
    // nothing to build counts); null before one exists.
    ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // Tells the runtime holders of the compiled form (code 0), then frees it
    // with the bindings.
    void ClearMuscleClip();
    // Builds the compiled form when there is none (legacy clips get none).
    void EnsureMuscleClip();
    // Drops the compiled form and builds it again from the curves and
    // events: a clip with neither gets the default constant of size 0.
    void BuildMuscleClip();
    const AnimationClipBindingConstant& GetBindingConstant() const { return m_ClipBindingConstant; }
    rivorid::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    bool HasGenericRootTransform() const { return m_HasGenericRootTransform; }
    bool HasMotionFloatCurves() const { return m_HasMotionFloatCurves; }

    // Fires the events the time crossed, through the installed dispatcher.
    // Returns the passes walked: one per loop cycle between the two times
    // that can hold a due event (a huge time costs no more than a small one).
    uint32_t DispatchEventsInRange(const AnimationEventRequest& request, Object* target);

    // The clip-user list (legacy states) and the links of the controllers
    // that play the clip; both hear of changes.
    List<Object>& GetClipUsers() { return m_ClipUsers; }
    List<Object>& GetControllerLinks() { return m_ControllerLinks; }
    static void SetClipUserCallback(AnimationClipUserCallback callback);

    // One quantised record per rotation curve; logs once when a curve
    // starts before 0 (the quantised form cannot hold negative times).
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out) const;
    // The rotation curves become the expanded records; false when one did
    // not hold together (that curve is left without keys).
    bool DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& in);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Fills the type record's factory and registers it with Motion's.
    static void RegisterType();

private:
    friend struct AnimationClipAccess;

    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void ConvertOlderData(TransferFunction& transfer);
    void NotifyUsersOfChange(const MessageIdentifier& message);
    void InvalidateTimeRange();

    rivorid::memory::ChainedAllocator m_Allocator;
    List<Object> m_ClipUsers;
    List<Object> m_ControllerLinks;
    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_EulerCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    bool m_Legacy = false;
    AnimationClipSettings m_AnimationClipSettings;
    bool m_HasGenericRootTransform = false;
    bool m_HasMotionFloatCurves = false;
    ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    // (+inf, -inf): not computed.
    TimeRange m_CachedRange;
    AABB m_Bounds = AABB::zero();
};

// The factory of the type record: a clip with every default.
Object* ProduceAnimationClip(MemLabelId label, ObjectCreationMode mode);

// The controllers' links of a clip (null for any other object): what the
// start-up installs with SetMotionUserListAccess.
List<Object>* AnimationClipControllerLinks(Object& object);

// Motion and the clip.
void RegisterAnimationClipTypes();
