// Arbitrary bytes as stored fixed-capacity arrays of an animation constant
// (floats, then vectors): the stored counts are bounded by the bytes left,
// at most the capacity is kept, and nothing reads past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/MemoryCache.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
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
    return 0;
}
