// Arbitrary text read as the office table (data/game/settings/OfficeTable.json)
// the way the game and the data builder read it. A text either gives a whole
// table, whose every level charges a rent the rules can pay, or is refused
// with an error naming the file; never a crash or a hang.

#include <cmath>
#include <string>

#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "game/model/company/OfficeTable.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/GameProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const mrt::Ref<Game::OfficeTable> table = Game::OfficeTable::Read(text, error);
    if (!table)
    {
        if (error.rfind(Game::OfficeTable::kFileName, 0) != 0)
            __builtin_trap();
        return 0;
    }
    for (int32_t level = 0; level <= Game::OfficeTable::kLevelCount + 1; ++level)
        for (bool reduced : {false, true})
        {
            const double rent = table->MonthlyCost(level, reduced);
            if (!std::isfinite(rent) || rent < 0)
                __builtin_trap();
        }
    return 0;
}
