// Reads arbitrary bytes as a stored constraint component (the first byte:
// bit 0 the type tree, bit 1 with it the other byte order, bits 2 and up
// the type: position, rotation, scale, parent, aim, look-at), then gathers
// its evaluation record on a game object of its own and evaluates it as the
// manager's job would. Damaged source lists must fail the read; references
// must resolve to a transform or to nothing; no value read may make the
// gathering or the evaluation read outside what it was given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/constraints/ConstraintComponents.h"
#include "Runtime/Animation/constraints/ConstraintEvaluation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    const RuntimeTypeRecord* ConstraintTypeOf(uint8_t mode)
    {
        switch ((mode >> 2) % 6)
        {
            case 0: return PositionConstraint::GetTypeStatic();
            case 1: return RotationConstraint::GetTypeStatic();
            case 2: return ScaleConstraint::GetTypeStatic();
            case 3: return ParentConstraint::GetTypeStatic();
            case 4: return AimConstraint::GetTypeStatic();
            default: return LookAtConstraint::GetTypeStatic();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    const RuntimeTypeRecord* type = ConstraintTypeOf(data[0]);
    ConstraintComponent* constraint = static_cast<ConstraintComponent*>(
        ProduceObjectOfType(ConstraintComponent::GetTypeStatic(), type, 0, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    if ((data[0] & 1) != 0)
    {
        TypeTree tree;
        GenerateTypeTree(*constraint, tree);
        ReadObjectFromBufferWithTypeTree(*constraint, tree, bytes, (data[0] & 2) != 0 ? kStoredByteOrderSwapped : 0);
    }
    else
        ReadObjectFromBuffer(*constraint, bytes);

    // The whole stream holds at most this many sources.
    if (constraint->GetSources().size() > size)
        std::abort();

    GameObject* holder = CreateGameObject("Constrained", true, 0, "Transform", nullptr);
    Transform* target = CreateGameObject("Target", true, 0, "Transform", nullptr)->QueryComponent<Transform>();
    target->SetLocalPositionNotify(Vector3f(1, 2, 3));
    constraint->AddSource(target, 0.5f);
    dynamic_array<ConstraintEvaluationRecord> records(kMemTempAlloc);
    if (!GatherConstraint(records, *constraint))
        std::abort();
    ConstraintEvaluationRecord& record = records[0];
    for (const TransformAccess& source : record.sourceTransforms)
        if (source.hierarchy == nullptr)
            std::abort();
    if (record.sourceTranslationOffsets.size() != record.sourceTransforms.size() ||
        record.sourceRotationOffsets.size() != record.sourceTransforms.size() ||
        record.sourceWeights.size() != record.sourceTransforms.size())
        std::abort();
    record.constrainedTransform = holder->QueryComponent<Transform>()->GetTransformAccess();
    ConstraintOutput output{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1)};
    int32_t mask = 0;
    EvaluateConstraintRecord(record, output, mask);
    if ((mask & ~7) != 0)
        std::abort();

    DestroySingleObject(constraint);
    DestroyObjectHighLevel(target->GetGameObjectPtr(), true);
    DestroyObjectHighLevel(holder, true);
    return 0;
}
