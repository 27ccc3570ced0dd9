/*
 * Checks how constraint components are turned into evaluation records, the plain data that the
 * evaluation works from. Each test sets up components in a small scene, gathers them and reads the
 * record's fields; two of them also evaluate the record to see the effect of missing objects. The
 * recurring questions are which stored settings a mode lets through, and which sources count once
 * some are inactive, destroyed or of the wrong type. Records are gathered anew after each change,
 * since a record is a snapshot of the component at that moment.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Animation/constraints/ConstraintMath.h"
#include "Runtime/Animation/constraints/Tests/ConstraintTestSupport.h"

namespace constraint_record_tests
{
using namespace constraint_test_support;

// Allows only a few units in the last place, which suits values that are copied or replaced by a
// constant and not computed.
void ExpectVector(const Vector3f& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// The test framework builds a new fixture for each test, so destroying or deactivating one of
// these transforms does not leak into the next test.
class ConstraintRecordTest : public ::testing::Test
{
protected:
    // Must stay the first member: members are initialised in declaration order, and the transforms
    // below are created through it.
    ConstraintScene scene;
    Transform* constrained = scene.Add("Constrained", nullptr, Vector3f(1, 1, 1));
    Transform* a = scene.Add("A", nullptr, Vector3f(2, 0, 0));
    Transform* b = scene.Add("B", nullptr, Vector3f(0, 4, 0));
    Transform* c = scene.Add("C", nullptr, Vector3f(0, 0, 8));
};

// What each evaluation mode lets through of a position constraint's stored
// rest, offset, weight and axes.
TEST_F(ConstraintRecordTest, ModesFilterThePositionSettings)
{
    // The first three fields are input, the others what the record must hold. Mode 0 passes
    // everything, but without applied settings the offset becomes 0 and the axes 7, while the rest
    // stays. Mode 1 passes only the weight, mode 2 forces the weight to 1, and mode 3 passes
    // offset and weight. Weights are clamped to 0..1, so 1.7 gives 1 and -4 gives 0. The unknown
    // mode 7 behaves like mode 1, and its NaN weight becomes 0.
    struct Case
    {
        int32_t mode;
        bool applies;
        float weight;
        Vector3f rest, offset;
        float expectedWeight;
        int32_t axes;
    } cases[] = {
        {0, true, 0.5f, {1, 2, 3}, {4, 5, 6}, 0.5f, 5},
        {0, false, 1.7f, {1, 2, 3}, {0, 0, 0}, 1.0f, 7},
        {2, true, 0.3f, {0, 0, 0}, {0, 0, 0}, 1.0f, 7},
        {3, true, -4.0f, {0, 0, 0}, {4, 5, 6}, 0.0f, 7},
        {3, false, 0.25f, {0, 0, 0}, {4, 5, 6}, 0.25f, 7},
        {1, true, 0.25f, {0, 0, 0}, {0, 0, 0}, 0.25f, 7},
        {7, true, std::numeric_limits<float>::quiet_NaN(), {0, 0, 0}, {0, 0, 0}, 0.0f, 7},
    };
    PositionConstraint* p = scene.AddConstraint<PositionConstraint>(constrained);
    p->AddSource(a, 1);
    // The stored rest, offset and axes are set once and stay the same for all cases, so
    // differences between the records come from the mode, the applied flag and the weight.
    p->m_TranslationAtRest = Vector3f(1, 2, 3);
    p->m_TranslationOffset = Vector3f(4, 5, 6);
    p->m_TranslationAxes = 5;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " applies " << k.applies);
        p->SetEvaluationMode(k.mode);
        p->SetAppliesSettings(k.applies);
        p->SetWeight(k.weight);
        // A new record for each case, so a field the gathering failed to write cannot pass with
        // the value of the case before.
        ConstraintEvaluationRecord r;
        GatherPositionConstraint(r, *p);
        EXPECT_EQ(r.kind, kConstraintKindTranslation);
        ExpectVector(r.restTranslation, k.rest.x, k.rest.y, k.rest.z);
        ExpectVector(r.offsetTranslation, k.offset.x, k.offset.y, k.offset.z);
        EXPECT_FLOAT_EQ(r.weight, k.expectedWeight);
        EXPECT_EQ(r.translationAxes, k.axes);
        EXPECT_EQ(r.rotationAxes, 0);
        EXPECT_EQ(r.scaleAxes, 0);
        ASSERT_EQ(r.sourceTransforms.size(), 1u);
        EXPECT_TRUE(r.constrainedTransform == constrained->GetTransformAccess());
    }
}

TEST_F(ConstraintRecordTest, ScaleNeutralIsOneAndLookAtKeepsItsWeight)
{
    ScaleConstraint* s = scene.AddConstraint<ScaleConstraint>(constrained);
    s->AddSource(a, 1);
    s->m_ScaleAtRest = Vector3f(3, 3, 3);
    s->m_ScaleOffset = Vector3f(2, 2, 2);
    // Mode 1 drops rest and offset. For a scale the neutral value is 1, as a factor of 0 would
    // flatten the object.
    s->SetEvaluationMode(1);
    ConstraintEvaluationRecord scale;
    GatherScaleConstraint(scale, *s);
    EXPECT_EQ(scale.kind, kConstraintKindScale);
    ExpectVector(scale.restScale, 1, 1, 1);
    ExpectVector(scale.offsetScale, 1, 1, 1);

    LookAtConstraint* look = scene.AddConstraint<LookAtConstraint>(a);
    look->AddSource(b, 1);
    // Outside 0..1 on purpose: the position constraint clamps its weight when gathered, but this
    // one hands 1.7 on unchanged.
    look->SetWeight(1.7f);
    look->m_RotationAtRest = Vector3f(10, 0, 0);
    look->m_RotationOffset = Vector3f(0, 20, 0);
    look->m_UpVector = Vector3f(1, 0, 0);
    look->m_UseUpObject = 1;
    ConstraintEvaluationRecord r;
    GatherLookAtConstraint(r, *look);
    EXPECT_EQ(r.kind, kConstraintKindAim);
    EXPECT_FLOAT_EQ(r.weight, 1.7f);
    EXPECT_EQ(r.rotationAxes, 7);
    ExpectVector(r.restRotation, 10, 0, 0);
    ExpectVector(r.offsetRotation, 0, 20, 0);
    // The component is given no aim vector here; its record aims along +Z.
    EXPECT_EQ(r.aimAxis.z, 1.0f);
    EXPECT_EQ(r.upVector.x, 1.0f);
    // The component has only an on/off flag for the up object, which the gathering translates into
    // the world up type that aim records use.
    EXPECT_EQ(r.worldUpType, kConstraintWorldUpObjectUp);
    // Mode 3 keeps only the offset; mode 2 keeps the raw weight too.
    look->SetEvaluationMode(3);
    ConstraintEvaluationRecord offsetsOnly;
    GatherLookAtConstraint(offsetsOnly, *look);
    ExpectVector(offsetsOnly.restRotation, 0, 0, 0);
    ExpectVector(offsetsOnly.offsetRotation, 0, 20, 0);
    look->SetEvaluationMode(2);
    ConstraintEvaluationRecord constrainedOnly;
    GatherLookAtConstraint(constrainedOnly, *look);
    EXPECT_FLOAT_EQ(constrainedOnly.weight, 1.7f);
    ExpectVector(constrainedOnly.offsetRotation, 0, 0, 0);
}

TEST_F(ConstraintRecordTest, ParentOffsetsFollowTheSourcesThatResolve)
{
    ParentConstraint* p = scene.AddConstraint<ParentConstraint>(constrained);
    p->AddSource(a, 1);
    p->AddSource(b, 2);
    p->AddSource(c, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        // Each offset encodes its source's place, 1, 2 or 3, so a shifted index shows up in the
        // values checked below.
        p->SetTranslationOffset(i, Vector3f((float)i + 1, 0, 0));
        p->SetRotationOffset(i, Vector3f(0, 10.0f * (float)(i + 1), 0));
    }
    // Both masks share one integer: the low three bits are translation axes, the next three
    // rotation axes. This value is 33, which splits into 1 and 4.
    p->m_AffectedAxes = 1 | (4 << 3);
    // The middle source stops resolving. The last one moves from index 1 + 1 to index 1 in the
    // record but must keep its own weight 3 and offsets; pairing by the record's index would give
    // it those of the destroyed source.
    scene.Destroy(b);
    ConstraintEvaluationRecord r;
    GatherParentConstraint(r, *p);
    EXPECT_EQ(r.kind, kConstraintKindParent);
    ASSERT_EQ(r.sourceTransforms.size(), 2u);
    ASSERT_EQ(r.sourceWeights.size(), 2u);
    ASSERT_EQ(r.sourceTranslationOffsets.size(), 2u);
    ASSERT_EQ(r.sourceRotationOffsets.size(), 2u);
    EXPECT_EQ(r.sourceWeights[0], 1.0f);
    EXPECT_EQ(r.sourceWeights[1], 3.0f);
    ExpectVector(r.sourceTranslationOffsets[0], 1, 0, 0);
    ExpectVector(r.sourceTranslationOffsets[1], 3, 0, 0);
    ExpectVector(r.sourceRotationOffsets[1], 0, 30, 0);
    ExpectVector(r.offsetScale, 0, 0, 0);
    EXPECT_EQ(r.translationAxes, 1);
    EXPECT_EQ(r.rotationAxes, 4);
    // Without applied settings the stored axis masks are ignored and both channels get all three
    // axes.
    p->SetAppliesSettings(false);
    ConstraintEvaluationRecord all;
    GatherParentConstraint(all, *p);
    EXPECT_EQ(all.translationAxes, 7);
    EXPECT_EQ(all.rotationAxes, 7);
}

TEST_F(ConstraintRecordTest, ParentWithFewerStoredOffsetsThanSourcesGivesZeros)
{
    // A stored form whose offset lists are short (damaged data) reads no
    // further than the lists hold.
    ParentConstraint* p = scene.AddConstraint<ParentConstraint>(constrained);
    p->AddSource(a, 1);
    p->AddSource(c, 1);
    // The lists are edited directly to disagree with the two sources: one translation offset and
    // no rotation offsets. Sources beyond a list's end get zero.
    p->m_TranslationOffsets.clear();
    p->m_TranslationOffsets.push_back(Vector3f(5, 5, 5));
    p->m_RotationOffsets.clear();
    ConstraintEvaluationRecord r;
    GatherParentConstraint(r, *p);
    ASSERT_EQ(r.sourceTranslationOffsets.size(), 2u);
    ExpectVector(r.sourceTranslationOffsets[0], 5, 5, 5);
    ExpectVector(r.sourceTranslationOffsets[1], 0, 0, 0);
    ExpectVector(r.sourceRotationOffsets[0], 0, 0, 0);
}

TEST_F(ConstraintRecordTest, InactiveSourcesCountButDestroyedAndForeignOnesDoNot)
{
    RotationConstraint* rc = scene.AddConstraint<RotationConstraint>(constrained);
    rc->AddSource(a, 1);
    rc->AddSource(b, 1);
    a->GetGameObjectPtr()->SetActive(false);
    // A reference to an object that is no transform resolves to nothing.
    ConstraintSource foreign;
    // The reference is typed as a transform but carries the instance ID of a game object, so it is
    // the lookup that has to reject it.
    foreign.sourceTransform = PPtr<Transform>(c->GetGameObjectPtr()->GetInstanceID());
    rc->AddSource(foreign);
    ConstraintEvaluationRecord r;
    GatherRotationConstraint(r, *rc);
    EXPECT_EQ(r.sourceTransforms.size(), 2u) << "an inactive source still contributes";
    a->GetGameObjectPtr()->SetActive(true);

    scene.Destroy(a);
    scene.Destroy(b);
    // Liveness goes by the entries in the source list, not by whether they still resolve, so the
    // constraint is still evaluated and must cope with zero usable sources.
    EXPECT_TRUE(ConstraintManager::IsLiveConstraint(*rc)) << "its source list is not empty";
    rc->m_RotationAtRest = Vector3f(0, 90, 0);
    // No axis is enabled, which would normally block the rotation. With no source left the rest
    // rotation must be written all the same.
    rc->m_RotationAxes = 0;
    ConstraintEvaluationRecord none;
    GatherRotationConstraint(none, *rc);
    EXPECT_TRUE(none.sourceTransforms.empty());
    int32_t mask = 0;
    const ConstraintOutput out = EvaluateRecord(none, mask);
    EXPECT_EQ(mask, kConstraintChannelRotation);
    EXPECT_LT(RotationDistance(out.rotation, constraintmath::EulerDegreesToQuaternion(Vector3f(0, 90, 0))), 1e-6f)
        << "the rest rotation, whatever the axes";
}

TEST_F(ConstraintRecordTest, AimCopiesItsVectorsAndResolvesItsWorldUpObject)
{
    AimConstraint* aim = scene.AddConstraint<AimConstraint>(constrained);
    aim->AddSource(a, 1);
    // The lengths 3 and 2 are chosen so that a copy can be told from a normalised vector, which
    // would read 1.
    aim->m_AimVector = Vector3f(0, 0, 3);
    aim->m_UpVector = Vector3f(0, 2, 0);
    aim->m_WorldUpVector = Vector3f(1, 1, 0);
    aim->m_WorldUpType = kConstraintWorldUpObjectUp;
    aim->m_WorldUpObject = PPtr<Transform>(b);
    ConstraintEvaluationRecord r;
    GatherAimConstraint(r, *aim);
    EXPECT_EQ(r.aimAxis.z, 3.0f) << "copied unchanged; the job normalises";
    EXPECT_EQ(r.upVector.y, 2.0f);
    EXPECT_EQ(r.worldUpVector.x, 1.0f);
    EXPECT_TRUE(r.worldUpObject == b->GetTransformAccess());

    // Gone: no world up object, and the object-up rule looks at the origin.
    scene.Destroy(b);
    ConstraintEvaluationRecord gone;
    GatherAimConstraint(gone, *aim);
    // A null hierarchy marks the absence of an up object; the evaluation then takes the origin as
    // its position.
    EXPECT_EQ(gone.worldUpObject.hierarchy, nullptr);
    int32_t mask = 0;
    const ConstraintOutput out = EvaluateRecord(gone, mask);
    EXPECT_EQ(mask, kConstraintChannelRotation);
    // Pointing +Z at A from (1, 1, 1) with up toward the origin.
    const Vector3f forward = RotateVectorByQuat(out.rotation, Vector3f(0, 0, 1));
    const Vector3f toA = Normalize(Vector3f(2, 0, 0) - Vector3f(1, 1, 1));
    EXPECT_NEAR(forward.x, toA.x, 1e-4f);
    EXPECT_NEAR(forward.y, toA.y, 1e-4f);
    EXPECT_NEAR(forward.z, toA.z, 1e-4f);
    const Vector3f up = RotateVectorByQuat(out.rotation, Vector3f(0, 1, 0));
    const Vector3f towardOrigin = Normalize(Vector3f(-1, -1, -1));
    // Takes out the part of the origin direction that lies along the aim, since up must be
    // perpendicular to it. Here toA is (1, -1, -1) / sqrt(3), its dot product with towardOrigin is
    // 1/3, and the result is (-2, -1, -1) / sqrt(6).
    const Vector3f wanted = Normalize(towardOrigin - toA * Dot(towardOrigin, toA));
    EXPECT_GT(Dot(up, wanted), 0.999f);
}

TEST_F(ConstraintRecordTest, GatheringPicksTheComponentsType)
{
    dynamic_array<ConstraintEvaluationRecord> records(kMemTempAlloc);
    ConstraintComponent* all[] = {scene.AddConstraint<PositionConstraint>(constrained),
                                  scene.AddConstraint<RotationConstraint>(constrained),
                                  scene.AddConstraint<ScaleConstraint>(constrained),
                                  scene.AddConstraint<ParentConstraint>(constrained),
                                  scene.AddConstraint<AimConstraint>(constrained),
                                  scene.AddConstraint<LookAtConstraint>(constrained)};
    // Aim and look-at share kind 6, because a look-at constraint is gathered as an aim record. The
    // order must match the array of components above.
    const int32_t kinds[] = {1, 2, 3, 4, 6, 6};
    for (ConstraintComponent* k : all)
        EXPECT_TRUE(GatherConstraint(records, *k));
    // Stops the test if a record is missing, as the loop below indexes all six. The components
    // have no sources, and a record is appended for each of them regardless.
    ASSERT_EQ(records.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(records[i].kind, kinds[i]);
}
} // namespace constraint_record_tests
