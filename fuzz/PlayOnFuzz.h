#pragma once

// What the play-on targets share: a career world on the shipped content
// whose save store holds the input, a game continued from it (by the
// callback, on the first frame) and a few game weeks played on with the
// driver deciding; a game that stops short of them is a finding. Every input
// that plays meets a world no other input has touched, so a finding replays
// from its input alone: a played world is torn down with its input, and a
// save refused by its read leaves the world as it was made (below).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "game/flow/DirectorRecord.h"
#include "game/model/company/Company.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/GameProgramEngine.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

namespace PlayOnFuzz
{
    // The game weeks a continued game plays on, and the frames that takes at
    // most: eight frames of half a second make a week, and the dialogs the
    // driver answers take a frame or two each. A game short of the weeks at
    // the limit has stopped, which is a finding as a crash is.
    constexpr int64_t kPlayedWeeks = 6;
    constexpr int64_t kFrameLimit = kPlayedWeeks * 8 * 4 + 200;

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

    [[noreturn]] inline void ReportStall(double fromWeek, double atWeek, int64_t frames)
    {
        std::fprintf(stderr, "play-on: the game stopped: week %.3f to %.3f in %lld frames, not %lld weeks\n", fromWeek, atWeek,
                     static_cast<long long>(frames), static_cast<long long>(kPlayedWeeks));
        __builtin_trap();
    }

    // Plays on from the saves: with a slot, the driver loads it before the
    // first frame. begin (when given) runs on the first frame, end on the
    // last. The game plays until kPlayedWeeks have passed, the career ends
    // (a bankrupt studio) or the frame limit reports a stall.
    inline DriverTest::CareerRun PlayOn(const mrt::Ref<Game::MemorySaveStore>& saves, const std::string& slot, const WorldStep& begin = {},
                                        const WorldStep& end = {})
    {
        driver::DriverOptions options;
        options.seed = 3;
        options.years = 1;
        options.loadSlot = slot;
        int64_t frames = 0;
        double firstWeek = -1;
        const DriverTest::FrameScript script = [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
            if (frames == 0 && begin)
                begin(world);
            ++frames;
            const mrt::Ref<Game::Company>& company = world.director->Company;
            const double week = company ? company->week : -1;
            if (firstWeek < 0 && company)
                firstWeek = week;
            if (firstWeek >= 0 && week - firstWeek < kPlayedWeeks)
            {
                if (frames > kFrameLimit)
                    ReportStall(firstWeek, week, frames);
                return false;
            }
            if (firstWeek < 0 && frames <= kFrameLimit)
                return false;
            if (firstWeek < 0)
                ReportStall(-1, -1, frames);
            if (end)
                end(world);
            return true;
        };
        if (slot.empty())
            return DriverTest::PlayCareer(options, saves, script, ShippedContent());

        // Making the world over the shipped content is most of an input's
        // time, and most fuzzed saves do not read. So the world an input
        // plays on is made ahead, right after its run's start, and the save is
        // first read as the load reads it: the read changes nothing of the
        // world (its converters only look up the catalogue's platforms and
        // topics), so a save it refuses leaves the world as made for the next
        // input; a save that reads is loaded and played on that world, which
        // then goes, and the next one is made in the same input (so that an
        // input frees about what it takes, and libFuzzer's leak check, a scan
        // of the whole heap, runs only for inputs that keep memory). Held by
        // a plain pointer: still reachable, not a leak, when the process ends.
        static DriverTest::CareerWorld* s_Ready = nullptr;
        const auto makeReady = [&options] {
            DriverTest::BeginCareerRun(options);
            s_Ready = new DriverTest::CareerWorld(nullptr, ShippedContent());
        };
        if (!s_Ready)
            makeReady();
        DriverTest::CareerWorld& world = *s_Ready;
        world.saves->slots = saves->slots;
        world.saves->values = saves->values;
        DriverTest::CareerRun run;
        mrt::Ref<mrt::String> text;
        bool found = false;
        world.saves->LoadSlot(mrt::Str(slot), [&](bool ok, mrt::Ref<mrt::String> slotText) {
            found = ok;
            text = std::move(slotText);
        });
        mrt::Ref<Game::DirectorRecord> record;
        if (found)
        {
            record = world.director->ReadRecord(text, false, [&run](mrt::Ref<mrt::String> message) {
                run.loadError = message ? message->ToUtf8() : "the save does not read";
            });
            if (!record)
                return run;
        }
        run = DriverTest::PlayCareerOn(world, options, script, record);
        record = nullptr;
        saves->slots = world.saves->slots;
        saves->values = world.saves->values;
        delete s_Ready;
        s_Ready = nullptr;
        makeReady();
        return run;
    }
}
