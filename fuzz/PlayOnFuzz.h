#pragma once

// What the play-on targets share: a career world on the shipped content
// whose save store holds the input, a game continued from it (by the
// callback, on the first frame) and a few game weeks played on with the
// driver deciding. The world is made and torn down for every input, so a
// finding replays from its input alone and leak detection sees every world
// end.

#include <cstdint>
#include <functional>
#include <string>

#include "managed/common-framework/Core/Logger.h"
#include "testing/GameProgramEngine.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

namespace PlayOnFuzz
{
    // Eight frames of half a second make a game week.
    constexpr int64_t kPlayedFrames = 8 * 6;

    inline const std::string& ShippedContent()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }

    inline void Start()
    {
        GameProgram::StartEngineWithGame();
        RunOncePerProcess([] { TallowinCommonCore::Logger::DisableAllCategories(); });
    }

    using WorldStep = std::function<void(DriverTest::CareerWorld&)>;

    // Plays on from the saves: with a slot, the driver loads it before the
    // first frame. begin (when given) runs on the first frame, end on the last.
    inline DriverTest::CareerRun PlayOn(const mrt::Ref<Game::MemorySaveStore>& saves, const std::string& slot, const WorldStep& begin = {},
                                        const WorldStep& end = {})
    {
        driver::DriverOptions options;
        options.seed = 3;
        options.years = 1;
        options.loadSlot = slot;
        int64_t frames = 0;
        return DriverTest::PlayCareer(
            options, saves,
            [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
                if (frames == 0 && begin)
                    begin(world);
                if (++frames <= kPlayedFrames)
                    return false;
                if (end)
                    end(world);
                return true;
            },
            ShippedContent());
    }
}
