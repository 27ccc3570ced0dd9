#pragma once

// The switches of the headless driver. The driver does nothing unless the
// process was started with "-drive"; the other switches only tune a driven
// run:
//
//   -drive                    play a career headless
//   -drive-seed N             the run seed (default 1)
//   -drive-years N            game years to play (default 30)
//   -drive-strategy NAME      default, best-fit, worst-fit or reckless
//   -drive-save-at N          save the game after N game years (the first moment
//                             no screen is open then; status 1 when it is never made)
//   -drive-save-slot NAME     the slot of that save (default "driver")
//   -drive-stop-at MOMENT     play to a flow state's name ("ReleaseState"), a
//                             game week (a whole number) or the first notification
//                             shown that asks for N replies ("replies:N", left
//                             unanswered in the queue), save into the slot of
//                             -drive-save-slot and end
//   -drive-load NAME          continue the game saved in that slot
//   -drive-data DIR           the run's data folder (default: a fresh temporary one)
//   -drive-week-hashes        print a hash of the company's save record after every game week
//   -drive-achievements       bind the achievement manager (the run keeps none by default)
//   -drive-taps               play the same strategy through the screens: every
//                             decision a tap or key where the screen shows its
//                             button (needs the screens: a window or -offscreen)
//   -drive-panel-rounds N     after the tapped years, open and close every panel
//                             and dialog N times (10 or more) and end with
//                             status 1 when one does not open or close, or when
//                             the live heap after the last round is 1 % or more
//                             above the one after the tenth and, looked at again
//                             over N - 10 rounds more, grows by 1 % again
//                             (PanelRounds.h)
//   -drive-x-events FD        with -drive-taps: every tap and key goes to the X
//                             client on that descriptor and comes back as the X
//                             server's event (XEventRelay.h, vezoz-x-input)
//   -drive-session            with -drive-taps: the whole session around the
//                             career (SessionSteps.h): the main menu's save and
//                             load and language switch, a new company at the end
//   -drive-session-late FILE  the session loads that slot file's career (saved
//                             near its end) after its menu steps

#include <cstdint>
#include <optional>
#include <string>

namespace driver
{
    enum class Strategy
    {
        Default,
        BestFit,
        WorstFit,
        Reckless,
    };

    // The switch name of a strategy ("default", "best-fit", ...).
    const char* StrategyName(Strategy strategy);
    std::optional<Strategy> ParseStrategy(const std::string& name);

    struct DriverOptions
    {
        uint32_t seed = 1;
        int32_t years = 30;
        Strategy strategy = Strategy::Default;
        // 0: no save during the run.
        int32_t saveAtYears = 0;
        std::string saveSlot = "driver";
        // Empty: the run plays its years. Else the moment that ends it
        // with a save: a flow state's name, or stopAtWeek's week.
        std::string stopAt;
        int64_t stopAtWeek = -1;
        std::string loadSlot;
        std::string dataFolder;
        bool weekHashes = false;
        // The achievement manager checks and records the career's achievements.
        bool achievements = false;
        // End the run as soon as the game is up (the start-up benchmark).
        bool startupOnly = false;
        // Every decision a tap or key on the live screens (TapDriver.h).
        bool taps = false;
        // 0: none; else the panel rounds after the tapped years (PanelRounds.h).
        int32_t panelRounds = 0;
        // -1: the taps go to the back end's feeder; else the X client's connection.
        int32_t xEventsDescriptor = -1;
        // The session's steps around the career (SessionSteps.h), and the
        // slot file of the late career it loads ("": none).
        bool session = false;
        std::string sessionLate;
    };

    struct ParsedSwitches
    {
        // False: the process runs as it would without the driver.
        bool enabled = false;
        DriverOptions options;
        // Empty unless a driver switch was malformed.
        std::string error;
    };

    // Reads the driver's switches; arguments that are not the driver's are left alone.
    // A driver switch without "-drive" is an error.
    ParsedSwitches ParseDriverSwitches(int argc, const char* const* argv);
}
