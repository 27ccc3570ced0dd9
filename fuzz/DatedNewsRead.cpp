// Arbitrary text read as the dated news table (data/game/tables/MessageCatalog.json)
// the way the message catalogue reads it. A text either gives the whole
// timeline (50 entries in their order, the follow-up apart, every date
// turning into a week) or is refused with an error naming the file and
// builds nothing; never a crash or a hang.

#include <string>

#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "game/model/messages/DatedNewsTable.h"
#include "game/model/messages/MessageCatalog.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/GameProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto catalog = mrt::New<Game::MessageCatalog>();
    std::string error;
    if (!catalog->BuildDatedMessages(text, error))
    {
        if (error.rfind(Game::DatedNewsTable::kFileName, 0) != 0 || catalog->timeline->Count() != 0 || catalog->followUp)
            __builtin_trap();
        return 0;
    }
    if (catalog->timeline->Count() != 50 || !catalog->followUp)
        __builtin_trap();
    for (const auto& m : *catalog->timeline)
        if (!m || !m->date || (catalog->GetWeeksOf(m->date, m->fixedDate), !(m->notification || m->builder)))
            __builtin_trap();
    return 0;
}
