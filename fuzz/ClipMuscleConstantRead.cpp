// Arbitrary bytes as a clip's compiled data (its blob size, then the muscle
// constant), read into the clip's chained allocator by the stream's order
// and by the constant's type tree. Counts beyond the bytes left fail the read
// before anything is allocated for them; a constant read without failing is
// either marked corrupt or holds only indices inside its arrays, which the
// pose reading then walks. The same bytes are then read as the clip's curve
// and binding records, both ways.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Animation/constants/ClipCurveRecords.h"
#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Animation/humanoid/ClipHumanPose.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
struct ClipHolder
{
    uint32_t size = 0;
    ClipMuscleConstant* constant = nullptr;
    rivorid::memory::ChainedAllocator allocator{256, kMemAnimation};

    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferMuscleClip(transfer, size, constant, allocator); }
};

void Use(ClipHolder& clip, bool failed)
{
    if (clip.constant == nullptr)
        return;
    const ClipMuscleConstant& c = *clip.constant;
    if (failed && !c.m_Corrupt)
        std::abort();
    if (c.m_Corrupt)
        return;
    // Every curve a channel names has a value, every delta a curve.
    const uint32_t curves = GetClipCurveCount(c);
    dynamic_array<float> values;
    values.resize_initialized(curves, 0.5f);
    HumanPose pose;
    GetHumanPoseFromValues(c, values.data(), pose);
    GetHumanPoseFromDeltaStart(c, c.m_ValueArrayDelta, pose);
    GetClipStopX(c, 0);
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(*clip.constant);
    if (!writer.SizesAgree())
        std::abort();
}
template<class T>
void ReadRecord(const dynamic_array<uint8_t>& bytes)
{
    {
        T record;
        MemoryCacheReader source(bytes);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        reader.Transfer(record, "Base");
        reader.End();
    }
    {
        T described;
        TypeTree tree;
        BuildTypeTreeForValue(described, T::GetTypeString(), tree);
        T record;
        MemoryCacheReader source(bytes);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.TransferRoot(record, T::GetTypeString());
        reader.End();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    {
        ClipHolder clip;
        MemoryCacheReader source(bytes);
        BinaryReadVisitor reader;
        reader.SetAllocator(&clip.allocator);
        reader.Begin(&source, 0, bytes.size());
        reader.Transfer(clip, "Base");
        reader.End();
        Use(clip, reader.HasError());
    }
    {
        ClipHolder described;
        TypeTree tree;
        BuildTypeTreeForValue(described, "AnimationClip", tree);
        ClipHolder clip;
        MemoryCacheReader source(bytes);
        TypeTreeReadVisitor reader;
        reader.SetAllocator(&clip.allocator);
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.TransferRoot(clip, "AnimationClip");
        reader.End();
        Use(clip, reader.HasError());
    }
    ReadRecord<QuaternionCurve>(bytes);
    ReadRecord<Vector3Curve>(bytes);
    ReadRecord<FloatCurve>(bytes);
    ReadRecord<PPtrCurve>(bytes);
    ReadRecord<AnimationClipBindingConstant>(bytes);
    ReadRecord<CompressedAnimationCurve>(bytes);
    ReadRecord<AnimationEvent>(bytes);
    return 0;
}
