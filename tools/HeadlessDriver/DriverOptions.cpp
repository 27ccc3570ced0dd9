/*
 * Turns the command line into driver options plus at most one error message. A single pass over
 * the arguments sets the plain flags directly and hands each switch with a value to a helper that
 * parses and stores it. Once the pass is done, the combined options are checked against each
 * other, so the order of the switches on the command line does not matter there. Errors do not
 * stop the pass, and only the first is kept; the options may therefore be partly filled when the
 * error is set, and a caller has to look at the error before using them.
 */
#include "tools/HeadlessDriver/DriverOptions.h"

#include <fcntl.h>

#include <charconv>
#include <cstring>

namespace driver
{
    namespace
    {
        // One table serves both directions, so a strategy's printed name is also the name that is
        // accepted for it.
        struct StrategyEntry
        {
            Strategy strategy;
            const char* name;
        };
        constexpr StrategyEntry kStrategies[] = {
            {Strategy::Default, "default"},
            {Strategy::BestFit, "best-fit"},
            {Strategy::WorstFit, "worst-fit"},
            {Strategy::Reckless, "reckless"},
        };

        // Accepts the text only when all of it is one number within the limits: "12x" fails
        // because parsing stops before the end, and a value too large for T fails through the
        // error code. On failure out is left as it was, so an option keeps its earlier value or
        // default.
        template <class T> bool ParseNumber(const char* text, T& out, T min, T max)
        {
            if (text == nullptr || *text == '\0')
                return false;
            const char* end = text + std::strlen(text);
            T value{};
            const auto [ptr, ec] = std::from_chars(text, end, value);
            if (ec != std::errc() || ptr != end || value < min || value > max)
                return false;
            out = value;
            return true;
        }
    }

    const char* StrategyName(Strategy strategy)
    {
        for (const StrategyEntry& e : kStrategies)
            if (e.strategy == strategy)
                return e.name;
        // Reached only for a value that is not in the table.
        return "default";
    }

    std::optional<Strategy> ParseStrategy(const std::string& name)
    {
        // The match is exact, including case: "best-fit" is found, "Best-Fit" is not.
        for (const StrategyEntry& e : kStrategies)
            if (name == e.name)
                return e.strategy;
        return std::nullopt;
    }

    namespace
    {
        // The first error found is the one reported.
        void NoteError(ParsedSwitches& result, const std::string& message)
        {
            // Parsing errors are noted before the checks on combinations, so a malformed value is
            // reported ahead of a conflict it may have caused.
            if (result.error.empty())
                result.error = message;
        }

        // The value of a switch that takes one.
        void TakeValue(ParsedSwitches& result, const std::string& arg, const char* value)
        {
            // The value must not be null, and arg must be one of the names the caller lists as
            // taking a value. The last branch stores whatever is left as the data folder, so a new
            // switch with a value needs its own branch before it as well as its place in that
            // list.
            DriverOptions& o = result.options;
            const auto fail = [&](const std::string& message) { NoteError(result, message); };
            if (arg == "-drive-seed")
            {
                if (!ParseNumber<uint32_t>(value, o.seed, 0, UINT32_MAX))
                    fail(std::string("-drive-seed takes a whole number from 0 to 4294967295, not \"") + value + "\"");
            }
            else if (arg == "-drive-years")
            {
                if (!ParseNumber<int32_t>(value, o.years, 1, 1000))
                    fail(std::string("-drive-years takes a whole number from 1 to 1000, not \"") + value + "\"");
            }
            else if (arg == "-drive-save-at")
            {
                if (!ParseNumber<int32_t>(value, o.saveAtYears, 1, 1000))
                    fail(std::string("-drive-save-at takes a whole number from 1 to 1000, not \"") + value + "\"");
            }
            else if (arg == "-drive-panel-rounds")
            {
                if (!ParseNumber<int32_t>(value, o.panelRounds, 10, 1000))
                    fail(std::string("-drive-panel-rounds takes a whole number from 10 to 1000, not \"") + value + "\"");
            }
            else if (arg == "-drive-x-events")
            {
                // The number is parsed first, so fcntl is asked only about a descriptor from 3 to
                // 1023, which leaves out the standard streams. F_GETFD fails for a descriptor that
                // is not open.
                if (!ParseNumber<int32_t>(value, o.xEventsDescriptor, 3, 1023) || fcntl(o.xEventsDescriptor, F_GETFD) < 0)
                {
                    fail(std::string("-drive-x-events takes the open descriptor of the X client's connection, not \"") + value + "\"");
                    // The parse has already stored the number when fcntl rejects it, so it is put
                    // back to the value that means no descriptor.
                    o.xEventsDescriptor = -1;
                }
            }
            else if (arg == "-drive-strategy")
            {
                // An empty value matches no strategy and gets this message with the list of
                // choices. The text switches further down share the plainer message about a
                // missing value.
                if (const std::optional<Strategy> s = ParseStrategy(value))
                    o.strategy = *s;
                else
                    fail(std::string("-drive-strategy takes default, best-fit, worst-fit or reckless, not \"") + value + "\"");
            }
            else if (*value == '\0')
                fail(arg + " needs a value");
            else if (arg == "-drive-stop-at")
            {
                // A whole number is a game week; anything else names a flow state.
                o.stopAt = value;
                int64_t week = -1;
                // Written on every use, so a repeated switch leaves no week behind from an earlier
                // one. "12" gives week 12, while "ReleaseState" and "-5" give -1 and remain only
                // as text.
                o.stopAtWeek = ParseNumber<int64_t>(value, week, 0, INT32_MAX) ? week : -1;
            }
            else if (arg == "-drive-save-slot")
                o.saveSlot = value;
            else if (arg == "-drive-load")
                o.loadSlot = value;
            else if (arg == "-drive-session-late")
                o.sessionLate = value;
            else
                o.dataFolder = value;
        }

        // What the switches ask for together.
        void CheckTogether(ParsedSwitches& result, int argc, const char* const* argv)
        {
            // Works on the finished options, defaults included: a save at year 40 is an error with
            // the default 30 years, but not with -drive-years 50, wherever that switch stands.
            const DriverOptions& o = result.options;
            const auto fail = [&](const std::string& message) { NoteError(result, message); };
            // The tapped run starts a company at the start screen and plays only
            // what the screens show.
            if (o.taps)
            {
                // These two switches do not belong to the driver and are skipped by the main pass,
                // so the arguments are searched again here.
                for (int i = 1; i < argc; ++i)
                    if (argv[i] && (std::strcmp(argv[i], "-nographics") == 0 || std::strcmp(argv[i], "-batchmode") == 0))
                        fail(std::string("-drive-taps plays through the screens: run it without ") + argv[i] + " (in a window or with -offscreen)");
                // When several of these are given, the message names the stop first, then the
                // load, then the start-up run.
                if (!o.stopAt.empty() || !o.loadSlot.empty() || o.startupOnly)
                    fail(!o.stopAt.empty() ? "-drive-taps does not stop at a moment: leave out -drive-stop-at"
                                           : !o.loadSlot.empty() ? "-drive-taps starts a new company: leave out -drive-load"
                                                                 : "-drive-taps plays a career: leave out -drive-startup");
                // The taps save nothing of their own: the run would end without the save.
                else if (o.saveAtYears > 0)
                    fail("-drive-taps does not save the game: leave out -drive-save-at");
            }
            // The session and the X events are the tapped run's.
            if ((o.session || o.xEventsDescriptor >= 0 || !o.sessionLate.empty()) && !o.taps)
                fail(std::string(o.session ? "-drive-session" : o.xEventsDescriptor >= 0 ? "-drive-x-events" : "-drive-session-late") +
                     " plays through the screens: add -drive-taps");
            else if (!o.sessionLate.empty() && !o.session)
                fail("-drive-session-late is a step of the session: add -drive-session");
            else if (o.session && o.panelRounds > 0)
                fail("-drive-session ends with a new company: leave out -drive-panel-rounds");
            // The rounds open the screens the tapped run plays on.
            if (o.panelRounds > 0 && !o.taps)
                fail("-drive-panel-rounds opens the panels of a tapped career: add -drive-taps");
            // A save after the end of the run would never be taken.
            if (o.saveAtYears > o.years)
                fail("-drive-save-at " + std::to_string(o.saveAtYears) + " is after the end of the run (-drive-years " + std::to_string(o.years) + ")");
        }
    }

    // Without any driver switch the result is the defaults, not enabled and with no error, since
    // none of the combined checks fails on the defaults.
    ParsedSwitches ParseDriverSwitches(int argc, const char* const* argv)
    {
        ParsedSwitches result;
        DriverOptions& o = result.options;
        // The first of the driver's own switches, to say it does nothing without "-drive".
        std::string firstSwitch;
        const auto fail = [&](const std::string& message) { NoteError(result, message); };
        for (int i = 1; i < argc; ++i)
        {
            // A null argument becomes an empty string, which the prefix test below then skips.
            const std::string arg = argv[i] ? argv[i] : "";
            // A search limited to position 0 is a prefix test. It also matches "-driver", which
            // ends up reported as an unknown switch.
            if (arg.rfind("-drive", 0) != 0)
                continue;
            if (arg == "-drive")
            {
                result.enabled = true;
                continue;
            }
            // Noted before the switch is recognised. Whether "-drive" is present is decided after
            // the loop, so it may follow the switches it enables.
            if (firstSwitch.empty())
                firstSwitch = arg;
            if (arg == "-drive-week-hashes")
            {
                o.weekHashes = true;
                continue;
            }
            if (arg == "-drive-achievements")
            {
                o.achievements = true;
                continue;
            }
            if (arg == "-drive-taps")
            {
                o.taps = true;
                continue;
            }
            if (arg == "-drive-session")
            {
                o.session = true;
                continue;
            }
            if (arg == "-drive-startup")
            {
                o.startupOnly = true;
                continue;
            }
            // Has to name the same switches that TakeValue handles; one left out here is reported
            // as unknown and never reaches it.
            const bool takesValue = arg == "-drive-seed" || arg == "-drive-years" || arg == "-drive-strategy" || arg == "-drive-save-at" ||
                                    arg == "-drive-save-slot" || arg == "-drive-load" || arg == "-drive-data" || arg == "-drive-stop-at" ||
                                    arg == "-drive-panel-rounds" || arg == "-drive-x-events" || arg == "-drive-session-late";
            if (!takesValue)
            {
                // The next argument is not consumed, so it is judged on its own in the next turn.
                fail("unknown driver switch " + arg);
                continue;
            }
            if (i + 1 >= argc || argv[i + 1] == nullptr)
            {
                fail(arg + " needs a value");
                continue;
            }
            // Steps past the value, whatever it looks like: in "-drive-load -drive-taps" the
            // second word is the slot's name and does not turn on the taps.
            TakeValue(result, arg, argv[++i]);
        }
        // Without the driver the player would run on as if the switch were not there.
        if (!result.enabled && !firstSwitch.empty())
            fail(firstSwitch + " only tunes a driven run: add -drive");
        // Runs even when "-drive" is absent, but by then that error has been noted and stays the
        // one reported.
        CheckTogether(result, argc, argv);
        return result;
    }
}
