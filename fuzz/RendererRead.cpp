// Reads arbitrary bytes as a stored mesh renderer or mesh filter, through the
// binary reader or the class's own type tree (the first byte picks: bit 0 the
// type tree, bit 1 the other byte order, bit 2 the filter), then wakes the
// object and lets a renderer fill a render node. Counts that do not fit the
// bytes are refused; flag bytes are masked to their fields.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    void Read(Object& object, const dynamic_array<uint8_t>& buffer, uint8_t mode)
    {
        ReadStoredObject(object, (mode & 1) != 0, (mode & 2) != 0, buffer);
        // The stored game object is not this one's owner.
        static_cast<Vezoz::Component&>(object).SetGameObject(nullptr);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);

    if (data[0] & 4)
    {
        MeshFilter* filter = CreateObjectOfType<MeshFilter>();
        Read(*filter, buffer, data[0]);
        filter->AwakeAfterLoad(0);
        DestroySingleObject(filter);
        return 0;
    }
    MeshRenderer* renderer = CreateObjectOfType<MeshRenderer>();
    Read(*renderer, buffer, data[0]);
    renderer->CheckConsistency();
    renderer->AwakeAfterLoad(0);
    FillAndReleaseRenderNode(*renderer);
    DestroySingleObject(renderer);
    return 0;
}
