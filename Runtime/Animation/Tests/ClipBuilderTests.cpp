/*
 * Checks how a curve is sorted into the constant, streamed or dense store or dropped, and how the
 * builder turns accepted curves into a clip. The classification tests call the classifiers
 * directly on hand-made curves. The assembly test goes the whole way: it adds curves with their
 * bindings, assembles the stores and samples them, so binding order, store order and output slots
 * must all agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/Tests/CountingAllocator.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/Animation/kernels/ClipSampling.h"
#include "Runtime/Logging/LogSystem.h"

// Named, not anonymous: the test program may be built as one unit.
namespace clip_builder_tests
{
using animation_test_support::CountingAllocator;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Time and value are read unchecked, so each inner list needs at least those two; missing slopes
// count as zero. An out slope of kInf makes the key stepped.
AnimationCurve Floats(std::vector<std::vector<float>> keys)  // time, value, in, out
{
    AnimationCurve curve;
    for (const auto& k : keys)
    {
        Keyframe key(k[0], k[1]);
        key.inSlope = k.size() > 2 ? k[2] : 0;
        key.outSlope = k.size() > 3 ? k[3] : 0;
        curve.GetArray().push_back(key);
    }
    curve.InvalidateCache();
    return curve;
}

// Spreads the keys evenly from 0 to length, with x rising by 1 per key. The count must be 2 or
// more, because times divide by count - 1. Vectors(10, 0.5f) ends with x = 9 at 0.5 s.
AnimationCurveVector3 Vectors(int count, float length, float slope = 1)
{
    AnimationCurveVector3 curve;
    for (int i = 0; i < count; ++i)
    {
        KeyframeVector3 key(length * (float)i / (float)(count - 1), Vector3f((float)i, 0, 1));
        key.inSlope = key.outSlope = Vector3f(slope, 0, 0);
        curve.GetArray().push_back(key);
    }
    curve.InvalidateCache();
    return curve;
}

GenericBinding Binding(int32_t typeID, uint32_t attribute = 0, uint8_t customType = 0)
{
    GenericBinding b;
    b.path = 7;
    b.typeID = typeID;
    b.attribute = attribute;
    b.customType = customType;
    return b;
}

// Size decides where nothing else does: a float key counts as 28, a dense frame as 4. Three keys
// over 0.2 s at 30 fps make 84 against 6 x 4 = 24, so dense wins. Forcing, an infinite slope or
// keys closer than a frame (0.02 s against 0.033 s) override that; one sample per frame could not
// keep a step or a key that falls between two frames.
TEST(ClipBuilder, FloatCurveStores)
{
    const struct
    {
        const char* what;
        AnimationCurve curve;
        bool forced;
        ClipCurveStore store;
    } cases[] = {
        {"one flat key", Floats({{0, 3}}), false, kClipCurveConstant},
        {"flat within 1e-6", Floats({{0, 3}, {1, 3.0000005f, 1e-7f, 0}}), false, kClipCurveConstant},
        {"two keys over 1 s: 56 < 120", Floats({{0, 0, 1, 1}, {1, 2, 1, 1}}), false, kClipCurveStreamed},
        {"many keys over the frames", Floats({{0, 0, 1, 1}, {0.1f, 1, 1, 1}, {0.2f, 0, 1, 1}}), false, kClipCurveDense},
        {"forced", Floats({{0, 0, 1, 1}, {0.1f, 1, 1, 1}, {0.2f, 0, 1, 1}}), true, kClipCurveStreamed},
        {"stepped first key", Floats({{0, 0, 0, kInf}, {0.1f, 1}, {0.2f, 0}}), false, kClipCurveStreamed},
        {"stepped later key", Floats({{0, 0, 1, 1}, {0.1f, 1, kInf, 0}, {0.2f, 0}}), false, kClipCurveStreamed},
        {"keys under a frame apart", Floats({{0, 0, 1, 1}, {0.02f, 1, 1, 1}, {0.04f, 0, 1, 1}}), false, kClipCurveStreamed},
        {"no keys", Floats({}), false, kClipCurveDropped},
        {"infinite last time", Floats({{0, 0}, {kInf, 1}}), false, kClipCurveDropped},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyFloatCurve(c.curve, 30, c.forced), c.store) << c.what;
}

TEST(ClipBuilder, VectorAndRotationCurveStores)
{
    // 10 keys over 0.5 s at 30 fps: 600 is not below 180.
    EXPECT_EQ(ClassifyVector3Curve(Vectors(10, 0.5f), 30, false), kClipCurveDense);
    EXPECT_EQ(ClassifyVector3Curve(Vectors(10, 0.5f), 30, true), kClipCurveStreamed);
    // 2 x 60 = 120 is below 300 frames x 12 = 3600.
    EXPECT_EQ(ClassifyVector3Curve(Vectors(2, 10.0f), 30, false), kClipCurveStreamed);
    // The slopes are zero too: equal values with a slope of 1 would still bulge between the keys.
    AnimationCurveVector3 flat = Vectors(3, 1, 0);
    for (int i = 0; i < 3; ++i)
        flat.GetKey(i).value = Vector3f(1, 2, 3);
    EXPECT_EQ(ClassifyVector3Curve(flat, 30, false), kClipCurveConstant);

    // q and -q alternating with zero slopes is one rotation.
    AnimationCurveQuaternion rotation;
    // (0, h, 0, h) is a quarter turn about y. Negating it flips the signs but not the rotation, so
    // a plain comparison of components would miss that the curve is constant.
    const float h = std::sqrt(0.5f);
    for (int i = 0; i < 4; ++i)
    {
        const float s = i % 2 == 0 ? 1.0f : -1.0f;
        KeyframeQuaternion key((float)i, Quaternionf(0, s * h, 0, s * h));
        key.inSlope = key.outSlope = Quaternionf(0, 0, 0, 0);
        rotation.GetArray().push_back(key);
    }
    EXPECT_EQ(ClassifyQuaternionCurve(rotation, 30, false), kClipCurveConstant);
    rotation.GetKey(2).value = Quaternionf(h, 0, 0, h);
    // 4 x 76 = 304 is below 90 x 16.
    EXPECT_EQ(ClassifyQuaternionCurve(rotation, 30, false), kClipCurveStreamed);
}

// The callback is registered with a null user pointer, so it reaches the test through this list,
// which has to be cleared before use.
std::vector<std::string> s_Warnings;
void CaptureWarnings(void*, const LogEntry& entry, LogType type, bool)
{
    if (type == kLogTypeWarning)
        s_Warnings.push_back(entry.message);
}

// The captured list is compared whole, so a missing or repeated warning fails, and so does one
// from either of the silent refusals.
TEST(ClipBuilder, FloatCurvesOnTransformAreRefusedAloud)
{
    s_Warnings.clear();
    RegisterLogCallback(&CaptureWarnings, nullptr);
    ClipBuilder builder(30, false, false);
    // One finite key, so the Transform binding is the ground for refusing it.
    const AnimationCurve curve = Floats({{0, 1}});
    EXPECT_EQ(builder.AddFloatCurve(curve, Binding(kTransformPersistentTypeID)), kClipCurveDropped);
    // Other refusals are silent.
    const AnimationCurve empty = Floats({});
    EXPECT_EQ(builder.AddFloatCurve(empty, Binding(23)), kClipCurveDropped);
    dynamic_array<PPtrKeyframe> objects(kMemTempAlloc);
    objects.push_back(PPtrKeyframe());
    EXPECT_EQ(builder.AddObjectCurve(objects, Binding(kTransformPersistentTypeID)), kClipCurveDropped);
    UnregisterLogCallback(&CaptureWarnings, nullptr);
    EXPECT_EQ(s_Warnings, std::vector<std::string>{kGenericCurveOnTransformMessage});
    EXPECT_EQ(builder.GetBindingCount(), 0u);
    EXPECT_TRUE(builder.IsEmpty());
    EXPECT_FALSE(ClipBuilder(30, false, true).IsEmpty()) << "events alone make a clip";
}

// The assembled data arrays come from this allocator and are given back by hand in TearDown. The
// live count then also catches a sampling cache that a test did not destroy.
struct Assembled : ::testing::Test
{
    CountingAllocator allocator;
    Clip clip;
    AnimationClipBindingConstant bindings;

    void TearDown() override
    {
        for (void* p : {static_cast<void*>(clip.m_StreamedClip.data.data()), static_cast<void*>(clip.m_DenseClip.m_SampleArray.data()),
                        static_cast<void*>(clip.m_ConstantClip.data.data())})
            if (p != nullptr)
                allocator.Deallocate(p);
        EXPECT_EQ(allocator.live, 0);
    }
};

// Output slots follow store order, not the order of adding: streamed 0 to 2, dense position 3 to
// 5, constant scale 6 to 8, constant float 9. The position is added first, yet its binding comes
// fourth.
TEST_F(Assembled, StoresBindingsAndAnimatorSlots)
{
    ClipBuilder builder(30, false, false);
    const AnimationCurveVector3 densePosition = Vectors(10, 0.5f);
    const AnimationCurve streamedFloat = Floats({{0, 0, 1, 1}, {1, 2, 1, 1}});
    const AnimationCurve animatorFloat = Floats({{0, 5, 2, 2}, {1, 1, 2, 2}});
    const AnimationCurve constantFloat = Floats({{0.25f, 4}});
    AnimationCurveVector3 constantScale = Vectors(2, 1, 0);
    constantScale.GetKey(1).value = constantScale.GetKey(0).value;
    dynamic_array<PPtrKeyframe> objects(kMemTempAlloc);
    objects.resize_initialized(2);
    objects[0].time = 0;
    objects[0].value = PPtr<Object>(InstanceID(11));
    objects[1].time = 0.5f;
    objects[1].value = PPtr<Object>(InstanceID(12));

    EXPECT_EQ(builder.AddPositionCurve(densePosition, Binding(4, 1)), kClipCurveDense);
    EXPECT_EQ(builder.AddScaleCurve(constantScale, Binding(4, 3)), kClipCurveConstant);
    EXPECT_EQ(builder.AddFloatCurve(streamedFloat, Binding(23, 50)), kClipCurveStreamed);
    EXPECT_EQ(builder.AddFloatCurve(animatorFloat, Binding(kAnimatorPersistentTypeID, 17, kAnimatorCurveCustomType)),
              kClipCurveStreamed);
    EXPECT_EQ(builder.AddFloatCurve(constantFloat, Binding(23, 51)), kClipCurveConstant);
    EXPECT_EQ(builder.AddObjectCurve(objects, Binding(212, 52)), kClipCurveStreamed);
    EXPECT_EQ(builder.GetCurveCount(kClipCurveStreamed), 3u);
    EXPECT_EQ(builder.GetValueCount(kClipCurveDense), 30u);
    EXPECT_EQ(builder.GetBindingCount(), 6u);
    EXPECT_EQ(builder.GetStartTime(), 0.0f);
    EXPECT_EQ(builder.GetStopTime(), 1.0f);

    ASSERT_TRUE(builder.Assemble(clip, bindings, allocator));
    // Streamed (float, animator float, object), dense, constant (scale, float).
    std::vector<uint32_t> attributes;
    for (const GenericBinding& b : bindings.genericBindings)
        attributes.push_back(b.attribute);
    EXPECT_EQ(attributes, (std::vector<uint32_t>{50, 17, 52, 1, 3, 51}));
    // The table goes from animator attribute to output slot. Attribute 17 is the second streamed
    // curve, hence slot 1; an attribute without a curve holds -1.
    EXPECT_EQ(builder.GetAnimatorCurveIndices()[17], 1);
    EXPECT_EQ(builder.GetAnimatorCurveIndices()[16], -1);
    ASSERT_EQ(bindings.pptrCurveMapping.size(), 2u);
    EXPECT_EQ(bindings.pptrCurveMapping[1].GetInstanceID(), InstanceID(12));

    EXPECT_EQ(clip.m_StreamedClip.curveCount, 3u);
    EXPECT_EQ(clip.m_DenseClip.m_CurveCount, 3u);
    // The dense store spans the whole clip, not just its own curve: 1 s x 30 + 1 = 31 frames,
    // where the position's 0.5 s would need only 16.
    EXPECT_EQ(clip.m_DenseClip.m_FrameCount, 31);
    ASSERT_EQ(clip.m_ConstantClip.data.size(), 4u);
    EXPECT_EQ(clip.m_ConstantClip.data[3], 4.0f);

    StreamedClipCache* cache = CreateStreamedClipCache(clip, allocator);
    float out[10];
    // 0.75 s lies past the object key at 0.5 s and past the last position key, so both must hold,
    // while the two float curves are still between keys.
    SampleClip(clip, 0.75f, *cache, out);
    EXPECT_NEAR(out[0], streamedFloat.EvaluateWithoutCache(0.75f), 1e-5f);
    EXPECT_NEAR(out[1], animatorFloat.EvaluateWithoutCache(0.75f), 1e-5f);
    EXPECT_EQ(out[2], 1.0f) << "the object curve samples the list index of its key";
    EXPECT_NEAR(out[3], 9.0f, 1e-5f) << "the dense position holds its last key after its end";
    EXPECT_EQ(out[9], 4.0f);
    DestroyStreamedClipCache(cache, allocator);
}
} // namespace clip_builder_tests
