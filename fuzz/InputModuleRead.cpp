// Reads arbitrary bytes into the stored settings of the UI's standalone
// input module, touch input module or event trigger, with the binary read
// visitor or the type-tree read visitor (under the class's own tree or a
// stored tree taken from the input): no crash, no read past the buffer, no
// unbounded allocation.
//
// First byte: bits 0-1 the class (0 standalone, 1 touch, 2 and 3 trigger),
// bit 2 type-tree read, bit 3 stored tree from the input, bits 4-5 its
// format. The rest is the stored object (after the tree).

#include <cstddef>
#include <cstdint>

#include "fuzz/EventSystemFuzz.h"
#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/EventTrigger.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/EventSystems/TouchInputModule.h"

namespace FuzzInputModule
{
    mrt::Ref<mrt::Object> Make(uint8_t kind)
    {
        switch (kind & 3)
        {
            case 0: return mrt::New<VezozEngine::UI::StandaloneInputModule>();
            case 1: return mrt::New<VezozEngine::UI::TouchInputModule>();
            default: return mrt::New<VezozEngine::UI::EventTrigger>();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzInputModule;
    EventSystemFuzz::Start();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;

    const mrt::Ref<mrt::Object> instance = Make(mode);

    ManagedFieldsFuzz::Read(instance.Get(), {(mode & 4) != 0, (mode & 8) != 0, (mode >> 4) & 3}, cursor, end);
    return 0;
}
