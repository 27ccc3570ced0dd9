#pragma once

// One frame's evaluation of constraints. On the main thread each live
// constraint is gathered into a self-contained record (its sources resolved
// to hierarchy elements, its settings filtered by its evaluation mode); the
// records of a batch are then evaluated on job workers, which read only the
// records and the hierarchies and write one output TRS and channel mask per
// record.

#include <cstdint>

#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/DynamicArray.h"

class ConstraintComponent;
class PositionConstraint;
class RotationConstraint;
class ScaleConstraint;
class ParentConstraint;
class AimConstraint;
class LookAtConstraint;

enum ConstraintKind : int32_t
{
    kConstraintKindNone = 0,
    kConstraintKindTranslation = 1,
    kConstraintKindRotation = 2,
    kConstraintKindScale = 3,
    kConstraintKindParent = 4,
    kConstraintKindAim = 6,
};

// Channel mask bits of an evaluation's output.
enum ConstraintChannel : int32_t
{
    kConstraintChannelTranslation = 1,
    kConstraintChannelRotation = 2,
    kConstraintChannelScale = 4,
};

// Caller-owned room for the per-source arrays of one record (capacity
// entries each): a batch gathers into slices of four shared buffers instead
// of four allocations per record.
struct ConstraintSourceStorage
{
    TransformAccess* transforms;
    float* weights;
    Vector3f* translationOffsets;
    Vector3f* rotationOffsets;
    size_t capacity;
};

struct alignas(16) ConstraintEvaluationRecord
{
    ConstraintEvaluationRecord();
    // Empties the four per-source arrays and points them at the storage; they
    // grow into arrays of their own only past its capacity.
    void UseSourceStorage(const ConstraintSourceStorage& storage);

    int32_t kind;
    Vector3f restTranslation;
    // Euler degrees.
    Vector3f restRotation;
    Vector3f restScale;
    Vector3f offsetTranslation;
    Vector3f offsetRotation;
    Vector3f offsetScale;
    float weight;
    int32_t translationAxes;
    int32_t rotationAxes;
    int32_t scaleAxes;
    Vector4f aimAxis;
    Vector4f upVector;
    Vector4f worldUpVector;
    // Null hierarchy when there is none.
    TransformAccess worldUpObject;
    int32_t worldUpType;
    // The sources that resolved, in source order, with their weights and
    // (parent constraints) offsets; the four arrays are parallel.
    dynamic_array<TransformAccess> sourceTransforms;
    dynamic_array<float> sourceWeights;
    dynamic_array<Vector3f> sourceTranslationOffsets;
    dynamic_array<Vector3f> sourceRotationOffsets;
    TransformAccess constrainedTransform;
};

// Each fills a fresh record from a component of its type, on the main
// thread; it may wait for a job still writing a hierarchy it reads.
void GatherPositionConstraint(ConstraintEvaluationRecord& record, const PositionConstraint& constraint);
void GatherRotationConstraint(ConstraintEvaluationRecord& record, const RotationConstraint& constraint);
void GatherScaleConstraint(ConstraintEvaluationRecord& record, const ScaleConstraint& constraint);
void GatherParentConstraint(ConstraintEvaluationRecord& record, const ParentConstraint& constraint);
void GatherAimConstraint(ConstraintEvaluationRecord& record, const AimConstraint& constraint);
void GatherLookAtConstraint(ConstraintEvaluationRecord& record, const LookAtConstraint& constraint);
// The gathering of the component's type (tested in the manager's order);
// false, with nothing appended, for a component of none of the six.
// With storage, the new record's per-source arrays use it (capacity: the
// component's source count).
bool GatherConstraint(dynamic_array<ConstraintEvaluationRecord>& records, const ConstraintComponent& constraint,
                      const ConstraintSourceStorage* storage = nullptr);

// A record's result: the local TRS of its constrained transform in the
// channels of mask.
struct alignas(16) ConstraintOutput
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// The user data of one batch's job.
struct ConstraintJobData
{
    static constexpr int kMaxRanges = 16;
    BlockRange ranges[kMaxRanges];
    int rangeCount = 0;
    const ConstraintEvaluationRecord* records = nullptr;
    ConstraintOutput* outputs = nullptr;
    int32_t* masks = nullptr;
};

// Evaluates the records of range `index`.
void EvaluateConstraintsJob(void* userData, unsigned index);
// One record into its output slot and mask (the job's body).
void EvaluateConstraintRecord(const ConstraintEvaluationRecord& record, ConstraintOutput& output, int32_t& mask);
