// The bridge to the vectorised skin kernels, kept apart because their
// influence records are declared with unsigned indices of their own.

#include "Runtime/Graphics/Mesh/MeshSkinKernels.h"

#include <cstddef>

#include "Runtime/Math/VertexKernels.h"

bool RunPackedSkinKernel(const Matrix4x4f* bones, const uint8_t* source, uint8_t* destination, uint32_t vertexCount,
                         const void* influences, int32_t bonesPerVertex, int32_t channelSet)
{
    const int32_t row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    if (row < 0 || channelSet < 0 || channelSet > 2)
        return false;
    const uint32_t stride = channelSet == 0 ? 12u : channelSet == 1 ? 24u : 40u;
    kSkinVerticesKernels[row][channelSet](bones, source, source + size_t(vertexCount) * stride, influences, destination);
    return true;
}
