/*
 * Defines the runtime types of the constraint components, their default values, their source lists
 * and the order in which their fields are serialized. The shared base holds the sources, weight
 * and flags, and links itself into the constraint manager's list through a node it owns. Each
 * concrete type adds its own fields and transfers them after the base's. A further concrete type
 * needs a type record, a serialize entry and a registration call here, as the present six have.
 */
#include "Runtime/Animation/constraints/ConstraintComponents.h"

#include "Runtime/Animation/constraints/ConstraintManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

// Class ids of the project's constraint components.
RUNTIME_TYPE_RECORD(ConstraintComponent, &Behaviour::s_TypeRecord, "ConstraintComponent", "", 1720, kRuntimeTypeAbstract,
                    kRuntimeTypeNotSealed);
// Each record points to its base's record, which gives the chain from AimConstraint through
// ConstraintComponent to Behaviour. The concrete types are sealed, so none of them serves as a
// base.
RUNTIME_TYPE_RECORD(AimConstraint, &ConstraintComponent::s_TypeRecord, "AimConstraint", "", 1721, kRuntimeTypeConcrete,
                    kRuntimeTypeSealed);
RUNTIME_TYPE_RECORD(LookAtConstraint, &ConstraintComponent::s_TypeRecord, "LookAtConstraint", "", 1722,
                    kRuntimeTypeConcrete, kRuntimeTypeSealed);
RUNTIME_TYPE_RECORD(ParentConstraint, &ConstraintComponent::s_TypeRecord, "ParentConstraint", "", 1723,
                    kRuntimeTypeConcrete, kRuntimeTypeSealed);
RUNTIME_TYPE_RECORD(PositionConstraint, &ConstraintComponent::s_TypeRecord, "PositionConstraint", "", 1724,
                    kRuntimeTypeConcrete, kRuntimeTypeSealed);
RUNTIME_TYPE_RECORD(RotationConstraint, &ConstraintComponent::s_TypeRecord, "RotationConstraint", "", 1725,
                    kRuntimeTypeConcrete, kRuntimeTypeSealed);
RUNTIME_TYPE_RECORD(ScaleConstraint, &ConstraintComponent::s_TypeRecord, "ScaleConstraint", "", 1726,
                    kRuntimeTypeConcrete, kRuntimeTypeSealed);

template<class TransferFunction>
void ConstraintSource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sourceTransform, "sourceTransform");
    transfer.Transfer(weight, "weight");
}

// ---------------------------------------------------------------- what the six share

ConstraintComponent::ConstraintComponent(MemLabelId label)
    : Behaviour(label), m_Sources(label), m_Weight(1.0f), m_EvaluationMode(kConstraintEvaluationNormal), m_Active(1),
      m_SettingsApplied(1), m_ManagerNode(this)
{
}

// The node is a member of this object, so it must leave the list before its memory goes; otherwise
// the list would keep a link into a destroyed component. UnregisterFromManagers makes the same
// call, so the removal can run on a node that is already unlinked.
ConstraintComponent::~ConstraintComponent()
{
    m_ManagerNode.RemoveFromList();
}

void ConstraintComponent::AddSource(const ConstraintSource& source)
{
    m_Sources.push_back(source);
}

// Goes through the virtual overload, so a source added this way to a ParentConstraint also gets
// its offset entries.
void ConstraintComponent::AddSource(Transform* transform, float weight)
{
    ConstraintSource source;
    source.sourceTransform = PPtr<Transform>(transform);
    source.weight = weight;
    AddSource(source);
}

// An index past the end is ignored. A negative int passed here converts to a huge size_t and is
// ignored as well.
void ConstraintComponent::SetSourceWeight(size_t index, float weight)
{
    if (index < m_Sources.size())
        m_Sources[index].weight = weight;
}

// Without a manager nothing happens, and the component stays out of the list until this is called
// again.
void ConstraintComponent::RegisterWithManagers()
{
    if (ConstraintManager* manager = GetConstraintManagerPtr())
        manager->AddBehaviour(m_ManagerNode, kConstraintManagerKey);
}

void ConstraintComponent::UnregisterFromManagers()
{
    m_ManagerNode.RemoveFromList();
}

// Behaviour's fields, then the common constraint fields.
template<class TransferFunction>
void ConstraintComponent::Transfer(TransferFunction& transfer)
{
    // One body serves whichever visitor is passed, so the fields are visited in the same order for
    // each. Moving a line changes the layout of order-based data.
    Super::Transfer(transfer);
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_EvaluationMode, "m_EvaluationMode");
    transfer.Transfer(m_Active, "m_Active", kFieldMetaTruthValue);
    transfer.Transfer(m_SettingsApplied, "m_SettingsApplied", kFieldMetaTruthValue);
    // The two flags take one byte each, so the position is brought back to its boundary before the
    // source array.
    transfer.Align();
    transfer.Transfer(m_Sources, "m_Sources");
}

// ---------------------------------------------------------------- the six types

PositionConstraint::PositionConstraint(MemLabelId label)
    : ConstraintComponent(label), m_TranslationAtRest(0, 0, 0), m_TranslationOffset(0, 0, 0),
      m_TranslationAxes(kConstraintAllAxes)
{
}

template<class TransferFunction>
void PositionConstraint::Transfer(TransferFunction& transfer)
{
    // The base's fields come first, ending with the sources; the three position fields follow
    // them.
    Super::Transfer(transfer);
    transfer.Transfer(m_TranslationAtRest, "m_TranslationAtRest");
    transfer.Transfer(m_TranslationOffset, "m_TranslationOffset");
    transfer.Transfer(m_TranslationAxes, "m_TranslationAxes");
}

// Zero Euler angles mean no rotation, so a new component has a neutral rest pose and offset, with
// x, y and z all driven.
RotationConstraint::RotationConstraint(MemLabelId label)
    : ConstraintComponent(label), m_RotationAtRest(0, 0, 0), m_RotationOffset(0, 0, 0), m_RotationAxes(kConstraintAllAxes)
{
}

template<class TransferFunction>
void RotationConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RotationAtRest, "m_RotationAtRest");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    transfer.Transfer(m_RotationAxes, "m_RotationAxes");
}

// One is the neutral scale, so rest and offset start at ones where the other constraints use
// zeros. A zero scale would flatten the object.
ScaleConstraint::ScaleConstraint(MemLabelId label)
    : ConstraintComponent(label), m_ScaleAtRest(1, 1, 1), m_ScaleOffset(1, 1, 1), m_ScaleAxes(kConstraintAllAxes)
{
}

template<class TransferFunction>
void ScaleConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ScaleAtRest, "m_ScaleAtRest");
    transfer.Transfer(m_ScaleOffset, "m_ScaleOffset");
    transfer.Transfer(m_ScaleAxes, "m_ScaleAxes");
}

// The mask packs two 3-bit groups: 7 | (7 << 3) = 7 | 56 = 63, so translation and rotation are
// both driven on all axes.
ParentConstraint::ParentConstraint(MemLabelId label)
    : ConstraintComponent(label), m_TranslationAtRest(0, 0, 0), m_RotationAtRest(0, 0, 0), m_TranslationOffsets(label),
      m_RotationOffsets(label), m_AffectedAxes(kConstraintAllAxes | (kConstraintAllAxes << 3))
{
}

// The base must append first, because the offset arrays are sized from the new source count. With
// two sources and two offsets, a third source brings both arrays to length 3, the added entries
// being zero. Sizing to the count, instead of pushing one entry, also fills up arrays that were
// shorter than the source list.
void ParentConstraint::AddSource(const ConstraintSource& source)
{
    ConstraintComponent::AddSource(source);
    m_TranslationOffsets.resize_initialized(m_Sources.size(), Vector3f(0, 0, 0));
    m_RotationOffsets.resize_initialized(m_Sources.size(), Vector3f(0, 0, 0));
}

// The check is against the offset array, not m_Sources, since the two can differ in length.
Vector3f ParentConstraint::GetTranslationOffset(size_t source) const
{
    return source < m_TranslationOffsets.size() ? m_TranslationOffsets[source] : Vector3f(0, 0, 0);
}

// The rotation array is checked by its own size, independently of the translation array.
Vector3f ParentConstraint::GetRotationOffset(size_t source) const
{
    return source < m_RotationOffsets.size() ? m_RotationOffsets[source] : Vector3f(0, 0, 0);
}

// Setting never grows the array: an offset for a source that has no entry yet is dropped, so add
// the source first.
void ParentConstraint::SetTranslationOffset(size_t source, const Vector3f& offset)
{
    if (source < m_TranslationOffsets.size())
        m_TranslationOffsets[source] = offset;
}

// As with translation, an index without an entry is ignored.
void ParentConstraint::SetRotationOffset(size_t source, const Vector3f& offset)
{
    if (source < m_RotationOffsets.size())
        m_RotationOffsets[source] = offset;
}

template<class TransferFunction>
void ParentConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_TranslationAtRest, "m_TranslationAtRest");
    transfer.Transfer(m_RotationAtRest, "m_RotationAtRest");
    // Both offset arrays are transferred separately from the sources and carry their own lengths,
    // which is why the accessors check bounds on each.
    transfer.Transfer(m_TranslationOffsets, "m_TranslationOffsets");
    transfer.Transfer(m_RotationOffsets, "m_RotationOffsets");
    transfer.Transfer(m_AffectedAxes, "m_AffectedAxes");
}

// Aims local z with y as up, two perpendicular directions, so the default pair defines a full
// orientation. m_WorldUpObject is not listed and gets its default construction.
AimConstraint::AimConstraint(MemLabelId label)
    : ConstraintComponent(label), m_RotationAtRest(0, 0, 0), m_RotationOffset(0, 0, 0), m_AimVector(0, 0, 1),
      m_UpVector(0, 1, 0), m_WorldUpVector(0, 1, 0), m_WorldUpType(kConstraintWorldUpSceneUp),
      m_RotationAxes(kConstraintAllAxes)
{
}

template<class TransferFunction>
void AimConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RotationAtRest, "m_RotationAtRest");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    transfer.Transfer(m_AimVector, "m_AimVector");
    transfer.Transfer(m_UpVector, "m_UpVector");
    transfer.Transfer(m_WorldUpVector, "m_WorldUpVector");
    transfer.Transfer(m_WorldUpObject, "m_WorldUpObject");
    // The last two fields are 32-bit integers, so no Align is needed after them, unlike in the
    // look-at constraint.
    transfer.Transfer(m_WorldUpType, "m_WorldUpType");
    transfer.Transfer(m_RotationAxes, "m_RotationAxes");
}

// Has neither an aim vector nor an axis mask to set up. The up object starts switched off, leaving
// the up vector at y.
LookAtConstraint::LookAtConstraint(MemLabelId label)
    : ConstraintComponent(label), m_RotationAtRest(0, 0, 0), m_RotationOffset(0, 0, 0), m_UpVector(0, 1, 0),
      m_UseUpObject(0)
{
}

template<class TransferFunction>
void LookAtConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RotationAtRest, "m_RotationAtRest");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    transfer.Transfer(m_UpVector, "m_UpVector");
    transfer.Transfer(m_WorldUpObject, "m_WorldUpObject");
    transfer.Transfer(m_UseUpObject, "m_UseUpObject", kFieldMetaTruthValue);
    // The flag before this is a single byte, so padding follows it to let the next data start on
    // its boundary.
    transfer.Align();
}

// Listed for the concrete types only; the base's fields are reached through Super::Transfer in
// each of them.
IMPLEMENT_OBJECT_SERIALIZE(PositionConstraint)
IMPLEMENT_OBJECT_SERIALIZE(RotationConstraint)
IMPLEMENT_OBJECT_SERIALIZE(ScaleConstraint)
IMPLEMENT_OBJECT_SERIALIZE(ParentConstraint)
IMPLEMENT_OBJECT_SERIALIZE(AimConstraint)
IMPLEMENT_OBJECT_SERIALIZE(LookAtConstraint)

void RegisterConstraintTypes()
{
    // The abstract base cannot be instantiated, so it is registered with no factory. The concrete
    // types below each pass a ProduceHelper for their own class, and the record and helper on a
    // line must name the same type.
    RegisterTypeWithModule(ConstraintComponent::s_TypeRecord, "Animation", nullptr);
    RegisterTypeWithModule(AimConstraint::s_TypeRecord, "Animation", ProduceHelper<AimConstraint>);
    RegisterTypeWithModule(LookAtConstraint::s_TypeRecord, "Animation", ProduceHelper<LookAtConstraint>);
    RegisterTypeWithModule(ParentConstraint::s_TypeRecord, "Animation", ProduceHelper<ParentConstraint>);
    RegisterTypeWithModule(PositionConstraint::s_TypeRecord, "Animation", ProduceHelper<PositionConstraint>);
    RegisterTypeWithModule(RotationConstraint::s_TypeRecord, "Animation", ProduceHelper<RotationConstraint>);
    RegisterTypeWithModule(ScaleConstraint::s_TypeRecord, "Animation", ProduceHelper<ScaleConstraint>);
}
