#pragma once

// The six components that tie the transform of their game object to other
// transforms: position, rotation, scale, parent, aim and look-at. Each holds
// weighted sources and its own rest values, offsets and axis masks; while it
// is enabled on an active game object it sits in the constraint manager's
// lists, which evaluates it once a frame.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class Transform;

// One weighted source transform.
struct ConstraintSource
{
    PPtr<Transform> sourceTransform;
    float weight = 1.0f;

    static const char* GetTypeString() { return "ConstraintSource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Evaluation modes: 0 normal; 2 the constrained pose alone (no rest, offsets
// or masks, full weight); 3 offsets without rest values or masks; any other
// non-zero value neither rest values nor offsets.
enum ConstraintEvaluationMode : int32_t
{
    kConstraintEvaluationNormal = 0,
    kConstraintEvaluationConstrainedOnly = 2,
    kConstraintEvaluationOffsetsOnly = 3,
};

// A 3-bit mask of driven components: bit 0 x, bit 1 y, bit 2 z.
inline constexpr int32_t kConstraintAllAxes = 7;

class ConstraintComponent : public Behaviour
{
    DECLARE_RUNTIME_TYPE(ConstraintComponent, Behaviour)
public:
    explicit ConstraintComponent(MemLabelId label);
    ~ConstraintComponent() override;

    virtual float GetWeight() const { return m_Weight; }
    // False: the constraint is not evaluated at all.
    virtual bool IsActive() const { return m_Active != 0; }
    // True: stored offsets and axis masks apply.
    virtual bool AppliesSettings() const { return m_SettingsApplied != 0; }
    virtual const dynamic_array<ConstraintSource>& GetSources() const { return m_Sources; }
    virtual int32_t GetEvaluationMode() const { return m_EvaluationMode; }

    void SetWeight(float weight) { m_Weight = weight; }
    void SetActive(bool active) { m_Active = active ? 1 : 0; }
    void SetAppliesSettings(bool applies) { m_SettingsApplied = applies ? 1 : 0; }
    void SetEvaluationMode(int32_t mode) { m_EvaluationMode = mode; }
    // Appends a source; the parent constraint grows its per-source offsets.
    virtual void AddSource(const ConstraintSource& source);
    void AddSource(Transform* transform, float weight);
    void SetSourceWeight(size_t index, float weight);
    void ClearSources() { m_Sources.clear(); }

    void RegisterWithManagers() override;
    void UnregisterFromManagers() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    dynamic_array<ConstraintSource> m_Sources;
    float m_Weight;
    int32_t m_EvaluationMode;
    uint8_t m_Active;
    uint8_t m_SettingsApplied;

private:
    BehaviourListNode m_ManagerNode;
};

class PositionConstraint : public ConstraintComponent
{
    DECLARE_RUNTIME_TYPE(PositionConstraint, ConstraintComponent)
public:
    explicit PositionConstraint(MemLabelId label);
    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f m_TranslationAtRest;
    Vector3f m_TranslationOffset;
    int32_t m_TranslationAxes;
};

class RotationConstraint : public ConstraintComponent
{
    DECLARE_RUNTIME_TYPE(RotationConstraint, ConstraintComponent)
public:
    explicit RotationConstraint(MemLabelId label);
    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Euler degrees.
    Vector3f m_RotationAtRest;
    Vector3f m_RotationOffset;
    int32_t m_RotationAxes;
};

class ScaleConstraint : public ConstraintComponent
{
    DECLARE_RUNTIME_TYPE(ScaleConstraint, ConstraintComponent)
public:
    explicit ScaleConstraint(MemLabelId label);
    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f m_ScaleAtRest;
    Vector3f m_ScaleOffset;
    int32_t m_ScaleAxes;
};

// Moves and turns its object as if rigidly attached to each source, at the
// source's own offsets.
class ParentConstraint : public ConstraintComponent
{
    DECLARE_RUNTIME_TYPE(ParentConstraint, ConstraintComponent)
public:
    explicit ParentConstraint(MemLabelId label);
    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    using ConstraintComponent::AddSource;
    void AddSource(const ConstraintSource& source) override;
    // (0, 0, 0) for a source without a stored offset.
    Vector3f GetTranslationOffset(size_t source) const;
    Vector3f GetRotationOffset(size_t source) const;
    void SetTranslationOffset(size_t source, const Vector3f& offset);
    void SetRotationOffset(size_t source, const Vector3f& offset);

    Vector3f m_TranslationAtRest;
    Vector3f m_RotationAtRest;
    dynamic_array<Vector3f> m_TranslationOffsets;
    dynamic_array<Vector3f> m_RotationOffsets;
    // Translation axes in bits 0-2, rotation axes in bits 3-5.
    int32_t m_AffectedAxes;
};

// World up types of the aim constraint (0 and unknown values: the world's Y).
enum ConstraintWorldUpType : int32_t
{
    kConstraintWorldUpSceneUp = 0,
    kConstraintWorldUpObjectUp = 1,
    kConstraintWorldUpObjectRotationUp = 2,
    kConstraintWorldUpVector = 3,
    kConstraintWorldUpNone = 4,
};

class AimConstraint : public ConstraintComponent
{
    DECLARE_RUNTIME_TYPE(AimConstraint, ConstraintComponent)
public:
    explicit AimConstraint(MemLabelId label);
    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f m_RotationAtRest;
    Vector3f m_RotationOffset;
    Vector3f m_AimVector;
    Vector3f m_UpVector;
    Vector3f m_WorldUpVector;
    PPtr<Transform> m_WorldUpObject;
    int32_t m_WorldUpType;
    int32_t m_RotationAxes;
};

// Points its object's forward axis at the sources.
class LookAtConstraint : public ConstraintComponent
{
    DECLARE_RUNTIME_TYPE(LookAtConstraint, ConstraintComponent)
public:
    explicit LookAtConstraint(MemLabelId label);
    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f m_RotationAtRest;
    Vector3f m_RotationOffset;
    Vector3f m_UpVector;
    PPtr<Transform> m_WorldUpObject;
    uint8_t m_UseUpObject;
};

void RegisterConstraintTypes();
