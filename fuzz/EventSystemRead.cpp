// Reads arbitrary bytes into the stored settings of the UI's event system
// and physics raycaster, with the binary read visitor or the type-tree read
// visitor (under the class's own tree or a stored tree taken from the
// input): no crash, no read past the buffer, no unbounded allocation.
//
// First byte: bit 0 the raycaster (else the event system), bit 1 type-tree
// read, bit 2 stored tree from the input, bits 3-4 its format. The rest is
// the stored object (after the tree).

#include <cstddef>
#include <cstdint>

#include "fuzz/EventSystemFuzz.h"
#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/PhysicsRaycaster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EventSystemFuzz::Start();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;

    mrt::Ref<mrt::Object> instance;
    if (mode & 1)
        instance = mrt::New<VezozEngine::UI::PhysicsRaycaster>();
    else
        instance = mrt::New<VezozEngine::UI::EventSystem>();

    ManagedFieldsFuzz::Read(instance.Get(), {(mode & 2) != 0, (mode & 4) != 0, (mode >> 3) & 3}, cursor, end);
    return 0;
}
