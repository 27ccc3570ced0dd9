// Arbitrary bytes as the stored parts of an animation constant: fixed-capacity
// arrays (floats, then vectors), then a constant with counted arrays and a
// pointer target holding math values and an array of its own, read into a
// chained allocator by the stream's order and by the constant's type tree.
// Stored counts are bounded by the bytes left, at most a fixed capacity is
// kept, nothing reads past the bytes (a read that would fails), and what was
// read lays out as a blob.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
struct Keyed
{
    int32_t key = 0;
    bool on = false;
    static const char* GetTypeString() { return "Keyed"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(key);
        TRANSFER(on);
    }
};

struct Pose
{
    xform x;
    BlobArray<float> weights;
    static const char* GetTypeString() { return "Pose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(weights);
    }
};

struct Constant
{
    BlobArray<float> values;
    BlobArray<Keyed> keys;
    OffsetPtr<Pose> pose;
    staticvector<float, 4> fixed;
    static const char* GetTypeString() { return "Constant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(values);
        TRANSFER(keys);
        TRANSFER(pose);
        TRANSFER(fixed);
    }
};

void LayOut(Constant& c)
{
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(c);
    if (!writer.SizesAgree())
        std::abort();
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
        MemoryCacheReader source(bytes);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        staticvector<float, 21> floats;
        staticvector<float3, 4> vectors;
        for (float& f : floats)
            f = -1;
        floats.Transfer(reader);
        vectors.Transfer(reader);
        if (reader.End() > bytes.size())
            std::abort();
    }
    {
        rivorid::memory::ChainedAllocator chain(256, kMemAnimation);
        Constant* c = new (chain.Allocate(sizeof(Constant), alignof(Constant))) Constant();
        MemoryCacheReader source(bytes);
        BinaryReadVisitor reader;
        reader.SetAllocator(&chain);
        reader.Begin(&source, 0, bytes.size());
        reader.Transfer(*c, "Base");
        // A record read across the end is zero-filled and leaves the position
        // past it: that read failed, and the reader says so.
        if (reader.End() > bytes.size() && !reader.HasError())
            std::abort();
        LayOut(*c);
    }
    {
        rivorid::memory::ChainedAllocator chain(256, kMemAnimation);
        Constant* c = new (chain.Allocate(sizeof(Constant), alignof(Constant))) Constant();
        TypeTree tree;
        Constant described;
        BuildTypeTreeForValue(described, "Constant", tree);
        MemoryCacheReader source(bytes);
        TypeTreeReadVisitor reader;
        reader.SetAllocator(&chain);
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.TransferRoot(*c, "Constant");
        reader.End();
        LayOut(*c);
    }
    return 0;
}
