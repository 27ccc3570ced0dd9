#pragma once

// The scripted input feeder: a text script of timed input that tests,
// benchmarks and runs under a virtual X server hand to the window back end,
// which turns each entry into the window system's own event and handles it
// on the same path as the events it polls. Times are seconds on the process
// clock from the moment the feeder starts (the stepped clock in tests), so
// an entry arrives with the first pass at or after its time.
//
// One entry a line; blank lines and lines starting with '#' are skipped.
// Positions are in the window's points.
//
//   <time> mouse down <x> <y> [<clicks>]     the left button
//   <time> mouse move <x> <y>
//   <time> mouse up <x> <y>
//   <time> finger down|move|up <id> <x> <y> [<pressure>]
//   <time> key down|up <key name>            e.g. "a", "Return", "Left Shift"
//   <time> text <text to the end of the line>
//   <time> button down|up <controller> <button name>   e.g. "a", "start"
//   <time> axis <controller> <axis name> <value -1..1> e.g. "leftx"
//   <time> focus lost|gained
//   <time> screen add <width> <height>
//   <time> screen remove
//   <time> quit                              the window system's quit (the window closed)
//
// A malformed line is reported with its number and left out; the rest of
// the script still runs. Entries run in time order, lines of one time in
// the order written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace appshell
{
    struct ScriptedInput
    {
        enum Kind
        {
            kMouse,
            kFinger,
            kKey,
            kText,
            kButton,
            kAxis,
            kFocus,
            kScreen,
            kQuit,
        };
        double time = 0;
        Kind kind = kMouse;
        // mouse, finger, key, button: 0 down, 1 move, 2 up; focus: 0 lost,
        // 1 gained; screen: 0 add, 1 remove.
        int action = 0;
        int64_t id = 0;        // finger id, controller index
        double x = 0, y = 0;   // position; screen size
        double value = 0;      // pressure, axis value
        int clicks = 1;
        // Key: the window system's key code; button, axis: its index.
        int32_t code = 0;
        std::string text;
        int line = 0;
    };

    class InputScript
    {
    public:
        // Reads the whole text; false when any line was malformed (each one
        // is in the errors as "line <n>: <why>"), the good lines are kept.
        bool Parse(std::string_view text);
        const std::vector<ScriptedInput>& GetEntries() const { return m_Entries; }
        const std::vector<std::string>& GetErrors() const { return m_Errors; }

    private:
        std::vector<ScriptedInput> m_Entries;
        std::vector<std::string> m_Errors;
    };

    // Hands out a script's entries as the process clock reaches them.
    class InputFeeder
    {
    public:
        // Starts the script now; the errors are also printed to standard
        // error.
        bool Load(std::string_view text);
        bool LoadFile(const std::string& path);
        const std::vector<std::string>& GetErrors() const { return m_Script.GetErrors(); }
        // The entries now due, in order; each is given once.
        std::vector<ScriptedInput> TakeDue();
        bool IsFinished() const { return m_Next >= m_Script.GetEntries().size(); }

    private:
        InputScript m_Script;
        double m_Start = 0;
        size_t m_Next = 0;
    };
}
