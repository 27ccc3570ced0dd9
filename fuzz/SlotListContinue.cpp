// Arbitrary text as the slot summaries that the slot list and "continue"
// read, and a saved game under every slot: the input is split at its NUL
// bytes into the summaries of the autosave and slots 1 to 5, and the saved
// game after them. "Continue" picks the latest summary and loads its slot,
// or starts a new game when that does not load; either way the game plays
// on for a few weeks without a crash, a hang, a leak or an escaping exception.

#include <string>
#include <string_view>

#include "fuzz/FuzzParts.h"
#include "fuzz/PlayOnFuzz.h"

using FuzzParts::NextPart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlayOnFuzz::Start();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    auto saves = mrt::New<Game::MemorySaveStore>();
    for (const char* slot : {"autosave", "1", "2", "3", "4", "5"})
        if (const std::string_view summary = NextPart(rest); !summary.empty())
            saves->values[slot] = std::string(summary);
    for (const char* slot : {"autosave", "1", "2", "3", "4", "5"})
        saves->slots[slot] = std::string(rest);
    PlayOnFuzz::PlayOn(saves, "", [](DriverTest::CareerWorld& world) {
        const auto slots = world.director->GetSaveSlots();
        if (!slots)
            __builtin_trap();
        world.director->ContinueLatestGame();
    });
    return 0;
}
