/*
 * Turns a text script of timed input into a sorted list of entries and hands them out as the clock
 * reaches their times. Parse splits the text into lines and ParseLine reads each one word by word
 * through a Line cursor, so a malformed line costs only itself. InputFeeder loads a script, notes
 * the clock as its zero point, and TakeDue then moves an index forward through the sorted entries.
 * Key, button and axis names are looked up through the SDL function table while parsing, so an
 * unknown name shows up at load.
 */
#include "Platform/AppShell/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/SdlLibrary.h"

namespace appshell
{
    namespace
    {
        // The error texts in ParseLine spell these limits out as 1000000, 100000 and 255, so a
        // change here needs the same change there.
        const double kLongestTime = 1e6;
        const double kFarthest = 1e5;
        const int64_t kLastController = 255;

        // A cursor over one line: each read cuts what it returned off the front of rest. It copies
        // nothing, so the views it returns last only as long as the script text.
        struct Line
        {
            std::string_view rest;

            // The next word; empty at the end.
            std::string_view Word()
            {
                size_t start = rest.find_first_not_of(" \t");
                if (start == std::string_view::npos)
                {
                    rest = {};
                    return {};
                }
                size_t end = rest.find_first_of(" \t", start);
                if (end == std::string_view::npos)
                    end = rest.size();
                std::string_view word = rest.substr(start, end - start);
                // The blank after the word stays in rest. From " down 3" this returns "down" and
                // leaves " 3", which is why Remainder drops one blank first.
                rest.remove_prefix(end);
                return word;
            }
            // The rest of the line after one separating blank.
            std::string_view Remainder()
            {
                // Only one blank goes, so further blanks belong to the value: after "text", a rest
                // of two blanks and "hi" yields " hi".
                if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                    rest.remove_prefix(1);
                std::string_view all = rest;
                rest = {};
                return all;
            }
            bool AtEnd() const { return rest.find_first_not_of(" \t") == std::string_view::npos; }
        };

        // Accepts a word only when all of it is a finite number: "1.5x" fails on the end pointer
        // and "inf" on isfinite.
        bool Number(std::string_view word, double& out)
        {
            if (word.empty())
                return false;
            // std::from_chars takes no leading plus sign, so it is removed here to let "+3" read
            // as 3.
            if (word.front() == '+')
                word.remove_prefix(1);
            const char* end = word.data() + word.size();
            auto result = std::from_chars(word.data(), end, out);
            return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
        }

        bool Integer(std::string_view word, int64_t& out)
        {
            const char* end = word.data() + word.size();
            auto result = std::from_chars(word.data(), end, out);
            return !word.empty() && result.ec == std::errc() && result.ptr == end;
        }

        // Returns the word's index in the list, which becomes the entry's action, or -1 when
        // nothing matches. The order of the names at each call therefore has to follow the action
        // numbers of ScriptedInput.
        int Action(std::string_view word, std::initializer_list<const char*> names)
        {
            int i = 0;
            for (const char* name : names)
            {
                if (word == name)
                    return i;
                ++i;
            }
            return -1;
        }

        // One line into an entry; the reason when it is malformed.
        std::string ParseLine(std::string_view text, ScriptedInput& entry)
        {
            Line line{text};
            // The range tests read entry.time only after Number succeeded; a missing time arrives
            // as an empty word and fails there.
            if (!Number(line.Word(), entry.time) || entry.time < 0 || entry.time > kLongestTime)
                return "the line must start with a time of 0 to 1000000 seconds";
            const std::string_view command = line.Word();
            if (command == "mouse" || command == "finger")
            {
                entry.kind = command == "mouse" ? ScriptedInput::kMouse : ScriptedInput::kFinger;
                entry.action = Action(line.Word(), {"down", "move", "up"});
                if (entry.action < 0)
                    return std::string(command) + " needs down, move or up";
                if (entry.kind == ScriptedInput::kFinger && !Integer(line.Word(), entry.id))
                    return "finger needs an integer id";
                // The || evaluates left to right, so the first word read is x and the second y.
                if (!Number(line.Word(), entry.x) || !Number(line.Word(), entry.y))
                    return std::string(command) + " needs a position x y";
                if (std::fabs(entry.x) > kFarthest || std::fabs(entry.y) > kFarthest)
                    return "the position must lie within 100000 points of the origin";
                // One optional number may follow the position: a click count for the mouse, a
                // pressure for a finger. Without it clicks keeps its default of 1 and value
                // becomes full pressure.
                if (!line.AtEnd())
                {
                    double extra = 0;
                    if (!Number(line.Word(), extra))
                        return "not a number after the position";
                    if (entry.kind == ScriptedInput::kMouse)
                    {
                        // The count is read as a double, so 2.5 is refused by the floor test, and
                        // the range test keeps the cast to int exact.
                        if (extra < 1 || extra > 255 || extra != std::floor(extra))
                            return "the click count must be 1 to 255";
                        entry.clicks = (int)extra;
                    }
                    else
                    {
                        if (extra < 0 || extra > 1)
                            return "the pressure must be 0 to 1";
                        entry.value = extra;
                    }
                }
                else
                    entry.value = 1.0;
            }
            else if (command == "key")
            {
                entry.kind = ScriptedInput::kKey;
                // The empty name fills index 1 so that "up" gets 2, as it does for the mouse. A
                // missing word matches that empty name and returns 1, so the check below tests for
                // 0 and 2 instead of for a negative result.
                entry.action = Action(line.Word(), {"down", "", "up"});
                if (entry.action != 0 && entry.action != 2)
                    return "key needs down or up";
                // A key name may contain blanks, as "Left Shift" does, so it takes the whole
                // remainder. Trailing blanks count as part of the name too.
                entry.text = std::string(line.Remainder());
                // The names are the window system's.
                std::string missing;
                // When the library cannot be opened, its reason becomes this line's error and
                // parsing goes on with the next line.
                const SdlFunctions* sdl = OpenSdl(&missing);
                if (sdl == nullptr)
                    return missing;
                entry.code = (int32_t)sdl->GetKeyFromName(entry.text.c_str());
                if (entry.code == SDLK_UNKNOWN)
                    return "unknown key name '" + entry.text + "'";
                return {};
            }
            else if (command == "text")
            {
                entry.kind = ScriptedInput::kText;
                entry.text = std::string(line.Remainder());
                if (entry.text.empty())
                    return "text needs the text";
                // The window system's text events carry at most 31 bytes.
                if (entry.text.size() >= sizeof(SDL_TextInputEvent::text))
                    return "the text must be shorter than 32 bytes";
                return {};
            }
            else if (command == "button")
            {
                entry.kind = ScriptedInput::kButton;
                entry.action = Action(line.Word(), {"down", "", "up"});
                if (entry.action != 0 && entry.action != 2)
                    return "button needs down or up";
                if (!Integer(line.Word(), entry.id) || entry.id < 0 || entry.id > kLastController)
                    return "button needs a controller index of 0 to 255";
                // A button name is a single word, unlike a key name; anything after it is caught
                // by the check at the end.
                entry.text = std::string(line.Word());
                std::string missing;
                const SdlFunctions* sdl = OpenSdl(&missing);
                if (sdl == nullptr)
                    return missing;
                entry.code = (int32_t)sdl->GameControllerGetButtonFromString(entry.text.c_str());
                if (entry.code == SDL_CONTROLLER_BUTTON_INVALID)
                    return "unknown controller button '" + entry.text + "'";
            }
            else if (command == "axis")
            {
                entry.kind = ScriptedInput::kAxis;
                if (!Integer(line.Word(), entry.id) || entry.id < 0 || entry.id > kLastController)
                    return "axis needs a controller index of 0 to 255";
                entry.text = std::string(line.Word());
                std::string missing;
                const SdlFunctions* sdl = OpenSdl(&missing);
                if (sdl == nullptr)
                    return missing;
                entry.code = (int32_t)sdl->GameControllerGetAxisFromString(entry.text.c_str());
                if (entry.code == SDL_CONTROLLER_AXIS_INVALID)
                    return "unknown controller axis '" + entry.text + "'";
                if (!Number(line.Word(), entry.value) || entry.value < -1 || entry.value > 1)
                    return "axis needs a value from -1 to 1";
            }
            else if (command == "focus")
            {
                entry.kind = ScriptedInput::kFocus;
                entry.action = Action(line.Word(), {"lost", "gained"});
                if (entry.action < 0)
                    return "focus needs lost or gained";
            }
            else if (command == "quit")
                entry.kind = ScriptedInput::kQuit;
            else if (command == "screen")
            {
                entry.kind = ScriptedInput::kScreen;
                entry.action = Action(line.Word(), {"add", "remove"});
                if (entry.action < 0)
                    return "screen needs add or remove";
                // Only "add" reads a size, and both sides must be above zero. After "remove",
                // further words are left for the check below to refuse.
                if (entry.action == 0 &&
                    (!Number(line.Word(), entry.x) || !Number(line.Word(), entry.y) || entry.x <= 0 || entry.y <= 0 ||
                     entry.x > kFarthest || entry.y > kFarthest))
                    return "screen add needs a width and height of up to 100000 points";
            }
            else if (command.empty())
                return "a command must follow the time";
            else
                return "unknown command '" + std::string(command) + "'";
            // Reached by the commands that read a fixed number of words. Key and text return
            // earlier because they consume the whole line.
            if (!line.AtEnd())
                return "unexpected text at the end of the line";
            return {};
        }
    }

    // Replaces the entries and errors of any earlier parse. The entries own their strings, so the
    // text may be freed once this returns.
    bool InputScript::Parse(std::string_view text)
    {
        m_Entries.clear();
        m_Errors.clear();
        int number = 0;
        while (!text.empty())
        {
            size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // Removes the newline along with the line, so text shrinks on every pass and the loop
            // ends; a last line without a newline takes all that is left.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            // Counted before blank and comment lines are skipped, so the numbers in errors match
            // those of an editor.
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const size_t first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos || line[first] == '#')
                continue;
            // Names go to SDL as C strings, which would end at a NUL byte and could match a
            // shorter name than the one written.
            if (line.find('\0') != std::string_view::npos)
            {
                m_Errors.push_back("line " + std::to_string(number) + ": a NUL byte in the line");
                continue;
            }
            ScriptedInput entry;
            entry.line = number;
            const std::string error = ParseLine(line.substr(first), entry);
            if (!error.empty())
                m_Errors.push_back("line " + std::to_string(number) + ": " + error);
            else
                m_Entries.push_back(std::move(entry));
        }
        std::stable_sort(m_Entries.begin(), m_Entries.end(),
                         [](const ScriptedInput& a, const ScriptedInput& b) { return a.time < b.time; });
        return m_Errors.empty();
    }

    bool InputFeeder::Load(std::string_view text)
    {
        const bool ok = m_Script.Parse(text);
        for (const std::string& error : m_Script.GetErrors())
            std::fprintf(stderr, "input script: %s\n", error.c_str());
        // Read after parsing, so the time spent on a long script does not make its first entries
        // late.
        m_Start = GetClockSeconds();
        m_Next = 0;
        return ok;
    }

    bool InputFeeder::LoadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
        {
            std::fprintf(stderr, "input script: cannot read %s\n", path.c_str());
            // Empties the script left from an earlier load, so TakeDue returns nothing and
            // IsFinished is true after a failed read.
            m_Script.Parse({});
            m_Next = 0;
            return false;
        }
        std::ostringstream text;
        text << file.rdbuf();
        return Load(text.str());
    }

    std::vector<ScriptedInput> InputFeeder::TakeDue()
    {
        std::vector<ScriptedInput> due;
        // Within a microsecond counts as reached: steps of the clock add up
        // with rounding.
        const double now = GetClockSeconds() - m_Start + 1e-6;
        const std::vector<ScriptedInput>& entries = m_Script.GetEntries();
        // Stops at the first entry still to come, which is enough because the list is sorted.
        // After a long gap one call returns all the entries that fell due in it.
        while (m_Next < entries.size() && entries[m_Next].time <= now)
            due.push_back(entries[m_Next++]);
        return due;
    }
}
