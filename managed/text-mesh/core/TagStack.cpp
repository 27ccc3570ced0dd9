/*
 * Computes array growth lengths: 1024 stays 1024, while 1025 takes the additive branch, giving
 * 1281.
 */
#include "managed/text-mesh/core/TagStack.h"

#include "managed/engine/Math/Mathf.h"

namespace VezozEngine::TextMesh::detail
{
    int32_t NextPowerOfTwo(int32_t value) { return Mathf::NextPowerOfTwo(value); }

    int32_t LayoutArrayLength(int32_t size) { return size > 1024 ? size + 256 : NextPowerOfTwo(size); }
}
