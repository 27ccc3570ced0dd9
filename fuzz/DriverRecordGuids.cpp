// Arbitrary text read as the driver's record of a save for its guid
// generator's state: a text that holds none leaves the guids as they were
// (the same next guids as without the read), never a crash or a hang.

#include <string>

#include "Platform/ManagedRuntime/Guid.h"
#include "Platform/ManagedRuntime/GuidSeed.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mrt::SeedNewGuids(7);
    const std::string before = mrt::SeededGuidState();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!driver::ContinueGuidsOfRecord(text) && mrt::SeededGuidState() != before)
        __builtin_trap();
    // Whatever state it took, it makes guids.
    (void)mrt::Guid::NewGuid();
    mrt::UnseedNewGuids();
    return 0;
}
