// Arbitrary text as a saved game that the player continues and plays on for
// a few game weeks: a record with any notification queue, staff, projects
// and offers. A record that does not read or holds what no game can hold is
// refused and the slot stays as it was; one that loads plays on without a
// crash, a hang, a leak or an escaping exception.

#include <string>

#include "fuzz/PlayOnFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlayOnFuzz::Start();
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto saves = mrt::New<Game::MemorySaveStore>();
    saves->slots["fuzz"] = text;
    const DriverTest::CareerRun run = PlayOnFuzz::PlayOn(saves, "fuzz");
    // A refused save ends the run before its first frame; the slot is the player's file and is never rewritten by a load.
    if (saves->slots["fuzz"] != text)
        __builtin_trap();
    (void)run;
    return 0;
}
