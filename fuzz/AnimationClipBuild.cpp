// Arbitrary bytes read as each of a clip's editable curve records (rotation,
// three-float, float and object-reference curves), the curves that read
// handed to the clip builder as every kind they can be, under a generic, an
// animator and a Transform binding, with and without forced streaming; the
// built stores are then sampled forwards, backwards and at the edges of
// time. No store may be written or read past its end, and the sampled count
// must be what the builder laid out.
//
// A dense store spans the whole clip, so a few keys far apart in time ask
// for up to kMaxDenseClipSamples samples, each a curve evaluation: that
// work the input asks for is bounded here. A clip whose dense store would
// hold more than kFuzzDenseSamples samples but no more than the bound is
// not assembled; one beyond the bound still is, and must be refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Runtime/Animation/constants/ClipCurveRecords.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/Animation/kernels/ClipEncoding.h"
#include "Runtime/Animation/kernels/ClipSampling.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "testing/ProgramEngine.h"

namespace
{
constexpr uint64_t kFuzzDenseSamples = 1u << 14;

template<class T>
void Read(const dynamic_array<uint8_t>& bytes, T& record)
{
    MemoryCacheReader source(bytes);
    BinaryReadVisitor reader;
    reader.Begin(&source, 0, bytes.size());
    reader.Transfer(record, "Base");
    reader.End();
}

GenericBinding Binding(int32_t typeID, uint32_t attribute, uint8_t customType)
{
    GenericBinding b;
    b.typeID = typeID;
    b.attribute = attribute;
    b.customType = customType;
    return b;
}

void Build(const QuaternionCurve& q, const Vector3Curve& v, const FloatCurve& f, const PPtrCurve& p, float rate,
           bool forced)
{
    rivorid::memory::ChainedAllocator allocator(4096, kMemAnimation);
    ClipBuilder builder(rate, forced, false);
    builder.AddPositionCurve(v.curve, Binding(4, 1, 0));
    builder.AddRotationCurve(q.curve, Binding(4, 2, 0));
    builder.AddEulerCurve(v.curve, Binding(4, 4, 0));
    builder.AddScaleCurve(v.curve, Binding(4, 3, 0));
    builder.AddFloatCurve(f.curve, Binding(23, f.curve.GetKeyCount() > 0 ? 7 : 0, 0));
    builder.AddFloatCurve(f.curve, Binding(kAnimatorPersistentTypeID, 199, kAnimatorCurveCustomType));
    builder.AddFloatCurve(f.curve, Binding(kTransformPersistentTypeID, 0, 0));
    builder.AddObjectCurve(p.curve, Binding(212, 0, 0));
    Clip clip;
    AnimationClipBindingConstant bindings;
    const uint64_t denseCurves = builder.GetCurveCount(kClipCurveDense);
    const int32_t frames = DenseClipFrameCount(builder.GetStartTime(), builder.GetStopTime(), rate);
    const uint64_t denseSamples = denseCurves * (uint64_t)frames;
    const bool refused = denseCurves != 0 && (frames == 0 || denseSamples > kMaxDenseClipSamples);
    if (!refused && denseSamples > kFuzzDenseSamples)
        return;
    if (!builder.Assemble(clip, bindings, allocator))
        return;
    if (refused)
        std::abort();
    const uint32_t laid = builder.GetCurveCount(kClipCurveStreamed) + builder.GetCurveCount(kClipCurveDense) +
                          builder.GetCurveCount(kClipCurveConstant);
    if (GetClipSampleCount(clip) != laid || bindings.genericBindings.size() != builder.GetBindingCount())
        std::abort();
    StreamedClipCache* cache = CreateStreamedClipCache(clip, allocator);
    float* out = CreateClipOutput(clip, allocator);
    const float inf = std::numeric_limits<float>::infinity();
    const float times[] = {-inf, -1, 0, 0.25f, 0.5f, 0.4f, builder.GetStopTime(), 1e30f, inf,
                           std::numeric_limits<float>::quiet_NaN(), 0.1f};
    for (float t : times)
        SampleClip(clip, t, *cache, out);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    QuaternionCurve q;
    Vector3Curve v;
    FloatCurve f;
    PPtrCurve p;
    Read(bytes, q);
    Read(bytes, v);
    Read(bytes, f);
    Read(bytes, p);
    for (float rate : {30.0f, 1e-3f})
        for (bool forced : {false, true})
            Build(q, v, f, p, rate, forced);
    return 0;
}
