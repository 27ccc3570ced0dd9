/*
 * Pins down the arithmetic of the value array kernels with one slot of each kind and small numbers
 * that can be checked by hand. The fixture describes the slots in a constant, and each Pose
 * creates its values and mask from it. A mix runs in two steps: accumulate the inputs with their
 * weights, then complete the result, with defaults or without. The steps share the fixture's
 * weight record, which has to go back to 0 before a second mix in the same test. Layers, deltas,
 * masks and copies are checked on the same poses, and at the end the allocator must have no live
 * blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Tests/CountingAllocator.h"
#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"

// Named, not anonymous: the test program may be built as one unit.
namespace value_array_blend_tests
{
using animation_test_support::CountingAllocator;

// One slot of each blended kind: position, quaternion, scale, float, int,
// and a bool that nothing blends.
struct Pose
{
    // Kept because the destructor must return both blocks to the allocator they came from.
    CountingAllocator& allocator;
    ValueArray* values;
    ValueArrayMask* mask;

    Pose(CountingAllocator& a, const ValueArrayConstant& c)
        : allocator(a), values(CreateValueArray(&c, a)), mask(CreateValueArrayMask(&c, a))
    {
    }
    // Poses are locals of a test body, so they are gone before TearDown counts the live blocks.
    ~Pose()
    {
        DestroyValueArrayMask(mask, allocator);
        DestroyValueArray(values, allocator);
    }
    // These accessors read slot 0, which exists because the fixture's constant has one entry of
    // each kind.
    float3& p() { return values->m_PositionValues[0]; }
    float4& q() { return values->m_QuaternionValues[0]; }
    float& f() { return values->m_FloatValues[0]; }
    int32_t& i() { return values->m_IntValues[0]; }
};

struct ValueArrayBlend : ::testing::Test
{
    CountingAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArrayWeight* weights = nullptr;

    // The position in this list is the value's id, which the copy-by-id test relies on: 0 is the
    // position, 3 the float, 4 the int.
    void SetUp() override
    {
        constant = CreateUniformValueConstant(kValueUnset, 6, allocator);
        const uint32_t types[6] = {kValuePosition, kValueQuaternion, kValueScale, kValueFloat, kValueInt, kValueTrigger};
        for (uint32_t k = 0; k < 6; ++k)
        {
            constant->m_ValueArray[k].m_Type = types[k];
            // Each entry is the first of its kind, so each has index 0 within its own array.
            constant->m_ValueArray[k].m_Index = 0;
        }
        // Created last, because the record is built from the constant and the types must be set by
        // then.
        weights = CreateValueArrayWeight(constant, allocator);
    }
    void TearDown() override
    {
        DestroyValueArrayWeight(weights, allocator);
        DestroyValueConstant(constant, allocator);
        // Counted after the weights and the constant are destroyed; earlier, those two would still
        // be live.
        EXPECT_EQ(allocator.live, 0) << "every block comes back";
    }
};

// Compares component by component, so a quaternion and its negation count as different although
// they are the same rotation. The tests use this to check the sign too.
void ExpectNear(const float4& a, const float4& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

void ExpectNear(const float3& a, const float3& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A quaternion holds the sine and cosine of half the angle: for 90 degrees both are those of 45
// degrees, the square root of 0.5.
const float4 kQuarterTurnY(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));

TEST_F(ValueArrayBlend, CreationShapesAndStartValues)
{
    Pose pose(allocator, *constant);
    ASSERT_NE(pose.values, nullptr);
    const ValueArray& v = *pose.values;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pose.values) % 64, 0u);
    EXPECT_EQ(v.m_PositionValues.size(), 1u);
    EXPECT_EQ(v.m_BoolValues.size(), 1u) << "triggers live with the bools";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.m_ScaleValues.data()) % 16, 0u);
    // A new pose is neutral rather than all zero: identity rotation and scale 1. Later tests use a
    // fresh Pose as an identity reference.
    ExpectNear(v.m_QuaternionValues[0], float4(0, 0, 0, 1));
    ExpectNear(v.m_ScaleValues[0], float3(1, 1, 1));
    // The fourth component of a scale is expected to be exactly 0, so it is compared without a
    // tolerance.
    EXPECT_EQ(v.m_ScaleValues[0].w, 0.0f);
    EXPECT_EQ(v.m_FloatValues[0], 0.0f);
    EXPECT_FALSE(v.m_BoolValues[0]);
    // Masks start cleared, so a test has to fill the mask of each input that should count.
    EXPECT_FALSE(pose.mask->m_IntValues[0]);
}


TEST_F(ValueArrayBlend, MixerCompletesWithDefaultsOverTheSummedWeight)
{
    Pose a(allocator, *constant), b(allocator, *constant), out(allocator, *constant), defaults(allocator, *constant);
    a.p() = float3(2, 0, 4);
    b.p() = float3(0, 8, 0);
    a.f() = 1;
    b.f() = 3;
    defaults.p() = float3(1, 0, 0);
    defaults.f() = 10;
    FillValueArrayMask(*a.mask, true);
    FillValueArrayMask(*b.mask, true);
    // The two weights sum to 0.5, which leaves 0.5 for the defaults.
    AccumulateValueArray(*a.values, *a.mask, *out.values, *out.mask, *weights, 0.25f);
    AccumulateValueArray(*b.values, *b.mask, *out.values, *out.mask, *weights, 0.25f);
    CompleteValueArrayBlend(defaults.values, *out.mask, *weights, *out.values);
    // x is 0.25 * 2 from a plus 0.5 * 1 from the defaults; y is 0.25 * 8 and z is 0.25 * 4.
    ExpectNear(out.p(), float3(0.5f + 0.5f, 2, 1));
    // 0.25 * 1 from a, 0.25 * 3 from b and 0.5 * 10 from the defaults make 6.
    EXPECT_FLOAT_EQ(out.f(), 0.25f + 0.75f + 5.0f);

    // Without defaults a sum above 1 scales the value; nothing normalises it.
    Pose heavy(allocator, *constant);
    // Both mixes use the one weight record, so the first sum is cleared before the second mix
    // starts.
    FillValueArrayWeight(*weights, 0);
    AccumulateValueArray(*a.values, *a.mask, *heavy.values, *heavy.mask, *weights, 1.0f);
    AccumulateValueArray(*a.values, *a.mask, *heavy.values, *heavy.mask, *weights, 1.0f);
    CompleteValueArrayBlend(nullptr, *heavy.mask, *weights, *heavy.values);
    // The same input twice at weight 1 gives 2 + 2 and 4 + 4, not the average.
    ExpectNear(heavy.p(), float3(4, 0, 8));
}

TEST_F(ValueArrayBlend, QuaternionsAlignBeforeSummingAndZeroBecomesIdentity)
{
    Pose q(allocator, *constant), negated(allocator, *constant), out(allocator, *constant);
    q.q() = kQuarterTurnY;
    // The same rotation as q with the opposite sign. Summed as they stand, the two halves would
    // cancel to zero.
    negated.q() = float4(-kQuarterTurnY.x, -kQuarterTurnY.y, -kQuarterTurnY.z, -kQuarterTurnY.w);
    FillValueArrayMask(*q.mask, true);
    FillValueArrayMask(*negated.mask, true);
    AccumulateValueArray(*q.values, *q.mask, *out.values, *out.mask, *weights, 0.5f);
    AccumulateValueArray(*negated.values, *negated.mask, *out.values, *out.mask, *weights, 0.5f);
    CompleteValueArrayBlend(nullptr, *out.mask, *weights, *out.values);
    // The second input is flipped to the side of the first, so 0.5 * q + 0.5 * q gives q back,
    // with the sign of the first input.
    ExpectNear(out.q(), kQuarterTurnY);

    // Every contribution of weight 0: no direction to normalise to.
    Pose zero(allocator, *constant);
    FillValueArrayWeight(*weights, 0);
    AccumulateValueArray(*q.values, *q.mask, *zero.values, *zero.mask, *weights, 0.0f);
    CompleteValueArrayBlend(nullptr, *zero.mask, *weights, *zero.values);
    // The sum is (0, 0, 0, 0), which can't be normalised, so the identity takes its place.
    ExpectNear(zero.q(), float4(0, 0, 0, 1));
}

TEST_F(ValueArrayBlend, IntsTakeTheHeaviestInputFirstOfEqualWeights)
{
    Pose a(allocator, *constant), b(allocator, *constant), c(allocator, *constant), out(allocator, *constant);
    a.i() = 1;
    b.i() = 2;
    c.i() = 3;
    for (Pose* p : {&a, &b, &c})
        FillValueArrayMask(*p->mask, true);
    AccumulateValueArray(*a.values, *a.mask, *out.values, *out.mask, *weights, 0.3f);
    AccumulateValueArray(*b.values, *b.mask, *out.values, *out.mask, *weights, 0.6f);
    AccumulateValueArray(*c.values, *c.mask, *out.values, *out.mask, *weights, 0.6f);
    // 0.6 beats 0.3, so b replaces a. c has the same 0.6 and doesn't replace b, because an equal
    // weight isn't enough.
    EXPECT_EQ(out.i(), 2);
    // At weight 0 an input still beats the empty slot's -1.
    Pose first(allocator, *constant);
    FillValueArrayWeight(*weights, 0);
    AccumulateValueArray(*c.values, *c.mask, *first.values, *first.mask, *weights, 0.0f);
    EXPECT_EQ(first.i(), 3);
}

TEST_F(ValueArrayBlend, UnmaskedInputsLeaveTheOutputAlone)
{
    Pose in(allocator, *constant), out(allocator, *constant);
    in.p() = float3(5, 5, 5);
    out.p() = float3(7, 7, 7);
    // The input's mask was never filled, so even weight 1 must not write. The 7s differ from the
    // input's 5s and from a new pose's 0s, so a stray write would show.
    AccumulateValueArray(*in.values, *in.mask, *out.values, *out.mask, *weights, 1.0f);
    BlendValueArrayLayer(*in.values, *in.values, *in.mask, false, *out.values, *out.mask, 1.0f);
    ExpectNear(out.p(), float3(7, 7, 7));
    // Skipped slots must not be marked as written either.
    EXPECT_FALSE(out.mask->m_PositionValues[0]);
}

// One layer blend: its mode, its weight, and the position and float expected in the output.
struct LayerCase
{
    bool additive;
    float w;
    float3 position;
    float f;
};

TEST_F(ValueArrayBlend, LayersOverrideAndAdd)
{
    // The base has position 0 and float 1, the layer (4, 6, 8) and 3. At 0.5 an override gives 1 +
    // 0.5 * (3 - 1) = 2 and an additive layer 1 + 0.5 * 3 = 2.5.
    const LayerCase cases[] = {
        {false, 1.0f, float3(4, 6, 8), 3.0f},    // override at 1 copies exactly
        {false, 2.0f, float3(4, 6, 8), 3.0f},    // and above 1 too
        {false, 0.5f, float3(2, 3, 4), 2.0f},    // halfway from base (0, 0, 0), 1
        {true, 0.0f, float3(0, 0, 0), 1.0f},     // additive at 0 leaves the base
        {true, 0.5f, float3(2, 3, 4), 2.5f},
    };
    for (const LayerCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "additive " << c.additive << " w " << c.w);
        // New poses for each case, so the output starts with a cleared mask and the blend begins
        // from the base.
        Pose base(allocator, *constant), layer(allocator, *constant), out(allocator, *constant);
        base.f() = 1;
        base.q() = kQuarterTurnY;
        layer.p() = float3(4, 6, 8);
        layer.f() = 3;
        layer.q() = float4(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));
        FillValueArrayMask(*layer.mask, true);
        BlendValueArrayLayer(*base.values, *layer.values, *layer.mask, c.additive, *out.values, *out.mask, c.w);
        ExpectNear(out.p(), c.position);
        EXPECT_FLOAT_EQ(out.f(), c.f);
        // The slot is marked even for the additive layer at weight 0, since the output then holds
        // the base's value.
        EXPECT_TRUE(out.mask->m_PositionValues[0]);
        if (!c.additive && c.w >= 1.0f)
        {
            // Compared by bytes: from weight 1 on the rotation has to be a plain copy, and
            // interpolating or normalising could change the last bits.
            EXPECT_EQ(std::memcmp(&out.q(), &layer.q(), sizeof(float4)), 0);
        }
        if (c.additive && c.w == 0.0f)
        {
            // An additive rotation at weight 0 must leave the base's rotation, not the identity.
            ExpectNear(out.q(), kQuarterTurnY);
        }
    }
}

TEST_F(ValueArrayBlend, OverrideRotationTakesTheShortWay)
{
    Pose base(allocator, *constant), layer(allocator, *constant), out(allocator, *constant);
    base.q() = float4(0, 0, 0, 1);
    // The negation of a quarter turn: halfway must be an eighth turn, not
    // three eighths the other way.
    layer.q() = float4(0, -std::sqrt(0.5f), 0, -std::sqrt(0.5f));
    FillValueArrayMask(*layer.mask, true);
    BlendValueArrayLayer(*base.values, *layer.values, *layer.mask, false, *out.values, *out.mask, 0.5f);
    // Half of an eighth turn in radians: 45 degrees / 2 = 22.5 degrees, or pi / 8.
    const float half = 0.3926991f;
    // The result keeps the sign of the base, so w is positive although the layer's w is negative.
    ExpectNear(out.q(), float4(0, std::sin(half), 0, std::cos(half)));
}

TEST_F(ValueArrayBlend, IntsUnderALayerAreAllOrNothing)
{
    struct Case
    {
        float w;
        // The output's mask bit before the call. It decides which value stays when the layer
        // doesn't win.
        bool outputHeld;
        int32_t expected;
        // The output's mask bit expected after the call.
        bool mask;
    };
    // The layer needs more than half the weight: 0.5 isn't enough, 0.51 is.
    const Case cases[] = {
        {0.5f, false, 1, false},  // the base array's value, mask lost
        {0.5f, true, 7, false},   // the output's own value, mask lost
        {0.51f, false, 9, true},
        {0.51f, true, 9, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "w " << c.w << " held " << c.outputHeld);
        Pose base(allocator, *constant), layer(allocator, *constant), out(allocator, *constant);
        // Base 1, layer 9 and output 7 all differ, so the result shows which of them was taken.
        base.i() = 1;
        layer.i() = 9;
        out.i() = 7;
        out.mask->m_IntValues[0] = c.outputHeld;
        layer.mask->m_IntValues[0] = true;
        BlendValueArrayLayer(*base.values, *layer.values, *layer.mask, false, *out.values, *out.mask, c.w);
        EXPECT_EQ(out.i(), c.expected);
        EXPECT_EQ(out.mask->m_IntValues[0], c.mask);
    }
}

TEST_F(ValueArrayBlend, ReferenceAndDeltaRoundTrip)
{
    Pose value(allocator, *constant), reference(allocator, *constant), out(allocator, *constant);
    value.p() = float3(3, 4, 5);
    value.q() = kQuarterTurnY;
    value.f() = 2;
    reference.p() = float3(1, 1, 1);
    reference.q() = float4(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));
    reference.f() = 0.5f;
    FillValueArrayMask(*value.mask, true);
    // The delta of value over reference added onto the reference gives value.
    Pose delta(allocator, *constant);
    // The subtraction works in place, so value is copied first and stays intact for the
    // comparisons below.
    CopyValueArray(*value.values, *delta.values);
    SubtractValueArrayReference(*reference.values, *value.mask, *delta.values);
    // (3, 4, 5) minus (1, 1, 1); the float is 2 - 0.5 = 1.5.
    ExpectNear(delta.p(), float3(2, 3, 4));
    EXPECT_FLOAT_EQ(delta.f(), 1.5f);
    CopyValueArray(*reference.values, *out.values);
    Pose identity(allocator, *constant);
    // The kernel adds the difference between its first two arguments. Against a neutral pose that
    // difference is the delta itself.
    AddValueArrayDelta(*delta.values, *identity.values, *value.mask, *out.values, 1.0f);
    ExpectNear(out.p(), float3(3, 4, 5));
    EXPECT_FLOAT_EQ(out.f(), 2);
    // The delta rotation is the conjugate of the reference times the value, so it goes on the
    // right of the reference: r * (conj(r) * v) = v. The order matters because the two turns are
    // about different axes.
    const float4 expected = animmath::QuatMul(reference.q(), animmath::QuatMul(animmath::Conj(reference.q()), value.q()));
    ExpectNear(out.q(), expected, 1e-5f);
    // Half the delta moves half the way.
    CopyValueArray(*reference.values, *out.values);
    AddValueArrayDelta(*value.values, *reference.values, *value.mask, *out.values, 0.5f);
    // (1, 1, 1) + 0.5 * (2, 3, 4), with the difference taken inside the call this time.
    ExpectNear(out.p(), float3(2, 2.5f, 3));
}

TEST_F(ValueArrayBlend, MaskAlgebra)
{
    Pose a(allocator, *constant), b(allocator, *constant);
    a.mask->m_PositionValues[0] = true;
    a.mask->m_FloatValues[0] = true;
    b.mask->m_FloatValues[0] = true;
    b.mask->m_IntValues[0] = true;
    // The second mask is both an input and the result. b held the float and the int and gains the
    // position.
    OrValueArrayMask(*a.mask, *b.mask);
    EXPECT_TRUE(b.mask->m_PositionValues[0] && b.mask->m_FloatValues[0] && b.mask->m_IntValues[0]);
    EXPECT_FALSE(b.mask->m_ScaleValues[0]);
    // The int is in b but not in a, so it drops out; position and float are in both.
    AndValueArrayMask(*a.mask, *b.mask);
    EXPECT_TRUE(b.mask->m_PositionValues[0] && b.mask->m_FloatValues[0]);
    EXPECT_FALSE(b.mask->m_IntValues[0]);
    // Flips the slots that were clear as well, so the quaternion, which neither mask ever held, is
    // now set.
    InvertValueArrayMask(*b.mask);
    EXPECT_FALSE(b.mask->m_PositionValues[0]);
    EXPECT_TRUE(b.mask->m_QuaternionValues[0] && b.mask->m_IntValues[0]);
    // Overwrites instead of merging: the int that the inversion set is gone again.
    CopyValueArrayMask(*a.mask, *b.mask);
    EXPECT_TRUE(b.mask->m_PositionValues[0]);
    EXPECT_FALSE(b.mask->m_IntValues[0]);

    a.p() = float3(9, 9, 9);
    a.f() = 4;
    // a's mask holds the position and the float, so only those two are copied.
    CopyValueArrayMasked(*a.values, *b.values, *a.mask);
    ExpectNear(b.p(), float3(9, 9, 9));
    EXPECT_EQ(b.f(), 4.0f);
    // Unmasked slots keep their value.
    ExpectNear(b.values->m_ScaleValues[0], float3(1, 1, 1));
}

TEST_F(ValueArrayBlend, EmptyConstantMakesEmptyRecords)
{
    ValueArrayConstant empty;
    // An empty constant still yields real records, which have to be destroyed like others.
    ValueArray* values = CreateValueArray(&empty, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(&empty, allocator);
    ASSERT_NE(values, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(values->m_PositionValues.size() + values->m_QuaternionValues.size() + values->m_FloatValues.size() +
                  values->m_IntValues.size() + values->m_BoolValues.size(),
              0u);
    // An array without elements holds a null pointer, so its size has to be checked before its
    // data is used.
    EXPECT_TRUE(values->m_FloatValues.m_Data.IsNull());
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(values, allocator);

    // Made from the full constant but with storage for the floats alone; the other arrays have no
    // slot 0 to read.
    ValueArray* floats = CreateFloatValueArray(constant, allocator);
    EXPECT_EQ(floats->m_FloatValues.size(), 1u);
    EXPECT_EQ(floats->m_PositionValues.size() + floats->m_IntValues.size() + floats->m_BoolValues.size(), 0u);
    DestroyValueArray(floats, allocator);
}

TEST_F(ValueArrayBlend, FloatOnlyFormsTouchOnlyTheFloats)
{
    Pose a(allocator, *constant), base(allocator, *constant), out(allocator, *constant);
    a.f() = 4;
    a.p() = float3(9, 9, 9);
    base.f() = 2;
    FillValueArrayMask(*a.mask, true);
    AccumulateFloatValues(*a.values, *a.mask, *out.values, *out.mask, *weights, 0.5f);
    CompleteFloatBlend(base.values, *out.mask, *weights, *out.values);
    // 0.5 * 4 from a plus the remaining 0.5 * 2 from the defaults.
    EXPECT_FLOAT_EQ(out.f(), 2 + 1);
    EXPECT_FALSE(out.mask->m_PositionValues[0]);
    // a has a position and its mask is full, yet neither its value nor its mask bit reaches the
    // output.
    ExpectNear(out.p(), float3(0, 0, 0));
    BlendFloatLayer(*base.values, *a.values, *a.mask, true, *out.values, *out.mask, 0.25f);
    // The layer adds to the output's own 3, not to the 2 of the base it was given: 3 + 0.25 * 4 =
    // 4.
    EXPECT_FLOAT_EQ(out.f(), 3 + 1);
    SubtractFloatReference(*base.values, *a.mask, *out.values);
    // 4 less the reference's 2.
    EXPECT_FLOAT_EQ(out.f(), 2);
    AddFloatDelta(*a.values, *base.values, *a.mask, *out.values, 0.5f);
    // 2 + 0.5 * (4 - 2) = 3.
    EXPECT_FLOAT_EQ(out.f(), 3);
    ClearFloatMask(*out.mask);
    EXPECT_FALSE(out.mask->m_FloatValues[0]);
    OrFloatMask(*a.mask, *out.mask);
    EXPECT_TRUE(out.mask->m_FloatValues[0]);
    EXPECT_FALSE(out.mask->m_PositionValues[0]);
    CopyFloatValues(*a.values, *base.values);
    EXPECT_EQ(base.f(), 4.0f);
    ExpectNear(base.p(), float3(0, 0, 0));
}

TEST_F(ValueArrayBlend, CopiesByIdWhereTheKindsAgree)
{
    // The destination lists an int, a float and a position; the map names
    // the source's float for the int (kinds differ: skipped), the float and
    // nothing.
    ValueArrayConstant* target = CreateUniformValueConstant(kValueInt, 3, allocator);
    // The entries were all created as ints. As each is now the first of its kind, each index
    // becomes 0.
    target->m_ValueArray[1].m_Type = kValueFloat;
    target->m_ValueArray[1].m_Index = 0;
    target->m_ValueArray[2].m_Type = kValuePosition;
    target->m_ValueArray[2].m_Index = 0;
    target->m_ValueArray[0].m_Index = 0;
    Pose from(allocator, *constant);
    from.f() = 6;
    from.i() = 8;
    ValueArray* to = CreateValueArray(target, allocator);
    // Indexed by destination id and holding source ids; -1 means no source.
    const int32_t sourceOfDestination[3] = {3, 3, -1};
    CopyValueArrayByDestination(*constant, *from.values, *target, *to, sourceOfDestination);
    // Still the start value: a float isn't converted to fill an int.
    EXPECT_EQ(to->m_IntValues[0], 0);
    EXPECT_EQ(to->m_FloatValues[0], 6.0f);
    // The map the other way round, indexed by source id: the position goes to entry 2 and the int
    // to entry 0.
    const int32_t destinationOfSource[6] = {2, -1, -1, -1, 0, -1};
    from.p() = float3(1, 2, 3);
    CopyValueArrayBySource(*constant, *from.values, *target, *to, destinationOfSource);
    ExpectNear(to->m_PositionValues[0], float3(1, 2, 3));
    EXPECT_EQ(to->m_IntValues[0], 8);
    DestroyValueArray(to, allocator);
    DestroyValueConstant(target, allocator);
}

TEST_F(ValueArrayBlend, SingleTransformFollowsTheWholeArrayRules)
{
    // Slots for position, rotation and scale in that order; -1 leaves that part out.
    const TransformSlots all{0, 0, 0};
    const TransformSlots rotationOnly{-1, 0, -1};
    Pose a(allocator, *constant), b(allocator, *constant), whole(allocator, *constant), single(allocator, *constant);
    a.p() = float3(1, 2, 3);
    a.q() = kQuarterTurnY;
    a.values->m_ScaleValues[0] = float3(2, 2, 2);
    // a's rotation negated, so the single-transform form has to align signs as the whole-array
    // form does.
    b.q() = float4(0, -kQuarterTurnY.y, 0, -kQuarterTurnY.w);
    FillValueArrayMask(*a.mask, true);
    FillValueArrayMask(*b.mask, true);
    // A second weight record, so that the two mixes don't add to each other's sums.
    ValueArrayWeight* other = CreateValueArrayWeight(constant, allocator);
    AccumulateValueArray(*a.values, *a.mask, *whole.values, *whole.mask, *weights, 0.3f);
    AccumulateValueArray(*b.values, *b.mask, *whole.values, *whole.mask, *weights, 0.3f);
    CompleteValueArrayBlend(b.values, *whole.mask, *weights, *whole.values);
    AccumulateTransform(*a.values, *a.mask, *single.values, *single.mask, *other, 0.3f, all);
    AccumulateTransform(*b.values, *b.mask, *single.values, *single.mask, *other, 0.3f, all);
    CompleteTransformBlend(b.values, *single.mask, *other, *single.values, all);
    ExpectNear(single.p(), whole.p());
    ExpectNear(single.q(), whole.q());
    ExpectNear(single.values->m_ScaleValues[0], whole.values->m_ScaleValues[0]);
    // The inputs' masks are full, but the float isn't part of a transform and stays unmarked.
    EXPECT_FALSE(single.mask->m_FloatValues[0]);
    DestroyValueArrayWeight(other, allocator);

    // Layering only the rotation leaves position and scale alone.
    Pose layered(allocator, *constant);
    // Weight 1 copies a's rotation; the position and scale slots are -1 and get neither a value
    // nor a mask bit.
    BlendTransformLayer(*b.values, *a.values, *a.mask, false, *layered.values, *layered.mask, 1.0f, rotationOnly);
    ExpectNear(layered.q(), kQuarterTurnY);
    EXPECT_FALSE(layered.mask->m_PositionValues[0]);
    SetTransformMask(*layered.mask, all, true);
    EXPECT_TRUE(layered.mask->m_ScaleValues[0]);
    CopyTransformMask(*b.mask, *layered.mask, rotationOnly);
    CopyTransformValues(*a.values, *layered.values, all);
    ExpectNear(layered.p(), float3(1, 2, 3));

    // Reference and delta given as transforms.
    xform reference;
    reference.t = float3(1, 1, 1);
    reference.q = kQuarterTurnY;
    SubtractTransformReference(reference, *a.mask, *layered.values, all);
    // (1, 2, 3) minus (1, 1, 1). The rotation equals the reference's, so its difference is the
    // identity.
    ExpectNear(layered.p(), float3(0, 1, 2));
    ExpectNear(layered.q(), float4(0, 0, 0, 1));
    xform moved = reference;
    moved.t = float3(3, 1, 1);
    AddTransformDelta(moved, reference, *a.mask, *layered.values, 0.5f, all);
    // moved differs from the reference by 2 in x only, and half of that is added: 0 + 0.5 * 2 = 1.
    ExpectNear(layered.p(), float3(1, 1, 2));
}

TEST_F(ValueArrayBlend, BlendingAllocatesNothing)
{
    Pose a(allocator, *constant), b(allocator, *constant), out(allocator, *constant);
    FillValueArrayMask(*a.mask, true);
    FillValueArrayMask(*b.mask, true);
    // Read after the poses are created, since creating them calls the allocator too.
    const int64_t before = allocator.calls;
    for (int n = 0; n < 1000; ++n)
    {
        // Clears the output's mask so that each round starts a new mix instead of adding to the
        // last.
        FillValueArrayMask(*out.mask, false);
        AccumulateValueArray(*a.values, *a.mask, *out.values, *out.mask, *weights, 0.5f);
        AccumulateValueArray(*b.values, *b.mask, *out.values, *out.mask, *weights, 0.5f);
        CompleteValueArrayBlend(a.values, *out.mask, *weights, *out.values);
        // Alternates additive and override layers, and 0.3 lies strictly between the weights 0 and
        // 1, so both modes really blend.
        BlendValueArrayLayer(*a.values, *b.values, *b.mask, n % 2 == 0, *out.values, *out.mask, 0.3f);
    }
    EXPECT_EQ(allocator.calls, before);
}
} // namespace value_array_blend_tests
