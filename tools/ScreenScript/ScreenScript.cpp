/*
 * Turns the text of a screen script into a list of checked steps, or into one fault with its line
 * and column. ReadScript cuts the text into lines, SplitWords cuts a line into words with their
 * columns, and ParseStep picks the form by the first word and fills one Step through the small
 * number, target and operator parsers. Only the shape of a step is judged here: whether a path,
 * state or value name exists is not looked up. Reading stops at the first fault and drops the
 * steps read so far, so a caller gets a whole script or none. No state is kept between calls.
 */
#include "tools/ScreenScript/ScreenScript.h"

#include <charconv>
#include <cmath>

namespace screenscript
{
    namespace
    {
        // One word with its quotes and escapes already taken off. Whether it was quoted has to be
        // kept, since ParseTarget and the check step read a quoted word differently from a bare
        // one.
        struct Word
        {
            std::string text;
            int column = 0;
            bool quoted = false;
        };

        // Why a line was refused and where. The column counts bytes from 1, as Word's does, and
        // the reason must never be empty, because Script::ok() tells a good script by its empty
        // error.
        struct Fault
        {
            int column;
            std::string why;
        };

        // The words of one line; false with the fault at an unclosed quote.
        bool SplitWords(std::string_view line, std::vector<Word>& words, Fault& fault)
        {
            size_t i = 0;
            while (i < line.size())
            {
                if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
                {
                    ++i;
                    continue;
                }
                Word word;
                // For a quoted word this is the column of the opening quote, which is also where
                // an unclosed quote is reported.
                word.column = (int)i + 1;
                if (line[i] == '"')
                {
                    word.quoted = true;
                    ++i;
                    bool closed = false;
                    while (i < line.size())
                    {
                        const char c = line[i++];
                        if (c == '"')
                        {
                            closed = true;
                            break;
                        }
                        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                            word.text += line[i++];
                        else
                            word.text += c;
                    }
                    if (!closed)
                    {
                        fault = {word.column, "the quoted word is not closed"};
                        return false;
                    }
                }
                else
                    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                        word.text += line[i++];
                // An empty pair of quotes is pushed too, as a word with empty text. ParseStep
                // therefore tests names for emptiness itself; the word count alone does not rule
                // them out.
                words.push_back(std::move(word));
            }
            return true;
        }

        // Reads a decimal whole number within min and max, both included. On failure out keeps its
        // old value.
        bool WholeNumber(const std::string& text, int32_t min, int32_t max, int32_t& out)
        {
            int32_t value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The end must be the end of the text, so "12a" fails although 12 was read. Empty text
            // and a number too large for 32 bits come back as an error code, and from_chars takes
            // neither a leading blank nor a plus sign.
            if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
                return false;
            out = value;
            return true;
        }

        // Reads a decimal number, exponent allowed, without regard to the locale, and leaves out
        // alone on failure.
        bool Number(const std::string& text, double& out)
        {
            double value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // from_chars accepts "inf" and "nan" as numbers, so they are turned away here; the
            // range tests and comparisons that follow can count on a finite value.
            if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
                return false;
            out = value;
            return true;
        }

        // Tells a point from a path by a leading @ in a bare word. An object whose own name starts
        // with @ can still be reached by quoting the path.
        bool ParseTarget(const Word& word, Target& target)
        {
            if (word.text.empty())
                return false;
            if (word.text[0] != '@' || word.quoted)
            {
                target.path = word.text;
                return true;
            }
            const size_t comma = word.text.find(',');
            if (comma == std::string::npos)
                return false;
            target.isPoint = true;
            // For "@128,72" the comma is at index 4, so x is read from the three characters after
            // the @ and y from what follows the comma. A second comma lands in the y text and
            // makes it fail.
            return Number(word.text.substr(1, comma - 1), target.x) && Number(word.text.substr(comma + 1), target.y);
        }

        bool ParseOp(const std::string& text, Op& op)
        {
            static const std::pair<const char*, Op> kOps[] = {{"==", Op::Equal}, {"!=", Op::NotEqual}, {"<", Op::Less},
                                                              {"<=", Op::LessOrEqual}, {">", Op::Greater}, {">=", Op::GreaterOrEqual}};
            // The whole word is compared, so "<" cannot match the start of "<=" and the order of
            // the table does not matter.
            for (const auto& entry : kOps)
                if (text == entry.first)
                {
                    op = entry.second;
                    return true;
                }
            return false;
        }

        // Frame limits and counts: at most a few minutes of frames.
        constexpr int32_t kMostFrames = 100000;
        // The longest time of wait seconds, drag, swipe and hold. Their messages spell out 600, so
        // both have to change together, as do kMostFrames and the 100000 in the wait messages.
        constexpr double kMostSeconds = 600.0;

        // One step from the words of a line; false with the fault.
        bool ParseStep(const std::vector<Word>& w, Step& step, Fault& fault)
        {
            const std::string& verb = w[0].text;
            // Checks the word count before a branch indexes into w, so it has to come ahead of any
            // w[1] or later. With too many words the fault points at the first extra one; with too
            // few it points behind the last, so a bare "tap" at column 1 reports column 4.
            auto need = [&](size_t least, size_t most, const char* form) {
                if (w.size() >= least && w.size() <= most)
                    return true;
                fault = {w.size() > most ? w[most].column : w.back().column + (int)w.back().text.size(),
                         std::string(w.size() > most ? "too many words; " : "missing words; ") + "the step is: " + form};
                return false;
            };
            // Gives false in every case, so the branches can end in "condition || bad(...)": the
            // fault is written only when the condition failed.
            auto bad = [&](size_t index, const std::string& why) {
                fault = {w[index].column, why};
                return false;
            };
            if (verb == "wait")
            {
                if (!need(3, 4, "wait state|active|frames|seconds ..."))
                    return false;
                const std::string& what = w[1].text;
                if (what == "seconds")
                {
                    // need let three or four words through because the other waits take an
                    // optional limit. A count other than 3 is thus 4 here, and w[3] exists to be
                    // pointed at.
                    if (w.size() != 3)
                        return bad(3, "wait seconds takes one time");
                    step.kind = Step::WaitSeconds;
                    return (Number(w[2].text, step.seconds) && step.seconds > 0 && step.seconds <= kMostSeconds) ||
                           bad(2, "a wait takes more than 0 and at most 600 seconds");
                }
                if (what == "frames")
                {
                    if (w.size() != 3)
                        return bad(3, "wait frames takes one count");
                    step.kind = Step::WaitFrames;
                    // A count of 0 is allowed here, while the frame limit of wait state and wait
                    // active starts at 1.
                    return WholeNumber(w[2].text, 0, kMostFrames, step.count) || bad(2, "a frame count is a whole number from 0 to 100000");
                }
                if (what != "state" && what != "active")
                    return bad(1, "wait takes state, active, frames or seconds, not \"" + what + "\"");
                step.kind = what == "state" ? Step::WaitState : Step::WaitActive;
                step.name = w[2].text;
                if (step.name.empty())
                    return bad(2, "an empty name");
                // Set before the optional word is looked at. With three words the size test below
                // ends the expression, so w[3] is not touched and this default stands.
                step.count = kDefaultFrameLimit;
                return w.size() == 3 || WholeNumber(w[3].text, 1, kMostFrames, step.count) ||
                       bad(3, "a frame limit is a whole number from 1 to 100000");
            }
            if (verb == "tap")
            {
                if (!need(2, 2, "tap <path or @x,y>"))
                    return false;
                step.kind = Step::Tap;
                return ParseTarget(w[1], step.to) || bad(1, "a target is a path or @x,y");
            }
            if (verb == "drag" || verb == "swipe")
            {
                if (!need(4, 4, verb == "drag" ? "drag <from> <to> <seconds>" : "swipe <from> <to> <seconds>"))
                    return false;
                // Both verbs share one form and one set of checks; the kind is the only thing in
                // the step that tells them apart.
                step.kind = verb == "drag" ? Step::Drag : Step::Swipe;
                if (!ParseTarget(w[1], step.from))
                    return bad(1, "a target is a path or @x,y");
                if (!ParseTarget(w[2], step.to))
                    return bad(2, "a target is a path or @x,y");
                return (Number(w[3].text, step.seconds) && step.seconds > 0 && step.seconds <= kMostSeconds) ||
                       bad(3, "a " + verb + " takes more than 0 and at most 600 seconds");
            }
            if (verb == "back")
            {
                step.kind = Step::Back;
                return need(1, 1, "back");
            }
            if (verb == "enter")
            {
                if (!need(2, 2, "enter <flow state>"))
                    return false;
                step.kind = Step::Enter;
                step.name = w[1].text;
                return !step.name.empty() || bad(1, "an empty state name");
            }
            if (verb == "speak")
            {
                if (!need(3, 3, "speak <staff member> <text>"))
                    return false;
                step.kind = Step::Speak;
                step.name = w[1].text;
                step.expectedText = w[2].text;
                if (step.name.empty())
                    return bad(1, "an empty staff member's name");
                return !step.expectedText.empty() || bad(2, "an empty text");
            }
            if (verb == "offer")
            {
                if (!need(2, 2, "offer <event id>"))
                    return false;
                step.kind = Step::Offer;
                step.name = w[1].text;
                return !step.name.empty() || bad(1, "an empty event id");
            }
            if (verb == "call")
            {
                if (!need(3, 3, "call <path> <method>"))
                    return false;
                step.kind = Step::Call;
                // The path is stored directly and not through ParseTarget, so a word such as @1,2
                // is taken as a path here and isPoint stays false.
                step.to.path = w[1].text;
                step.name = w[2].text;
                if (step.to.path.empty())
                    return bad(1, "an empty path");
                return !step.name.empty() || bad(2, "an empty method name");
            }
            if (verb == "close")
            {
                step.kind = Step::Close;
                return need(1, 1, "close");
            }
            if (verb == "canvases")
            {
                if (!need(2, 2, "canvases on|off"))
                    return false;
                step.kind = Step::Canvases;
                // Any word but "on" gives 0 at first; the next line refuses those that are not
                // "off", and a refused step is never added to the script.
                step.count = w[1].text == "on" ? 1 : 0;
                return w[1].text == "on" || w[1].text == "off" || bad(1, "canvases are on or off");
            }
            if (verb == "layout")
            {
                if (!need(1, 2, "layout [<path>]"))
                    return false;
                step.kind = Step::Layout;
                // An empty name means the whole screen. A path written as "" is therefore refused
                // below, or it would pass for a layout without a path.
                step.name = w.size() > 1 ? w[1].text : "";
                return w.size() == 1 || !step.name.empty() || bad(1, "an empty path");
            }
            if (verb == "measure")
            {
                if (!need(2, 2, "measure <frames>"))
                    return false;
                step.kind = Step::Measure;
                return WholeNumber(w[1].text, 1, 100000, step.count) || bad(1, "a measure takes 1 to 100000 frames");
            }
            if (verb == "type")
            {
                if (!need(2, 2, "type <text>"))
                    return false;
                step.kind = Step::Type;
                step.name = w[1].text;
                return !step.name.empty() || bad(1, "an empty text");
            }
            if (verb == "hold")
            {
                if (!need(3, 3, "hold <fingers> <seconds>"))
                    return false;
                step.kind = Step::Hold;
                if (!WholeNumber(w[1].text, 1, 10, step.count))
                    return bad(1, "a hold takes 1 to 10 fingers");
                return (Number(w[2].text, step.seconds) && step.seconds > 0 && step.seconds <= kMostSeconds) ||
                       bad(2, "a hold lasts more than 0 and at most 600 seconds");
            }
            if (verb == "check")
            {
                if (!need(4, 4, "check <value> <op> <number or \"text\">"))
                    return false;
                step.kind = Step::Check;
                const std::string& value = w[1].text;
                // The first bracket splits name from argument, so later brackets belong to the
                // argument. An argument with blanks needs the whole value in quotes, as in
                // "bubbles-saying(Good morning)", since SplitWords parts bare words at blanks.
                const size_t open = value.find('(');
                if (open != std::string::npos)
                {
                    if (value.back() != ')' || open == 0)
                        return bad(1, "a value's argument is written name(argument)");
                    step.name = value.substr(0, open);
                    // For save-file(start) the bracket is at index 9 of 16 characters, which
                    // leaves 16 - 9 - 2 = 5 characters, "start". The closing bracket checked above
                    // keeps the subtraction from going below 0, and name() gives an empty
                    // argument.
                    step.argument = value.substr(open + 1, value.size() - open - 2);
                }
                else
                    step.name = value;
                if (step.name.empty())
                    return bad(1, "an empty value name");
                if (!ParseOp(w[2].text, step.op))
                    return bad(2, "the comparison is one of == != < <= > >=");
                // The quotes decide the kind of comparison: 5 is a number, "5" is a text. An empty
                // text is allowed, as some values read "" when there is nothing to show.
                if (w[3].quoted)
                {
                    step.expectsText = true;
                    step.expectedText = w[3].text;
                    return step.op == Op::Equal || step.op == Op::NotEqual || bad(2, "a text compares with == or != only");
                }
                return Number(w[3].text, step.number) || bad(3, "the expected value is a number or a \"text\"");
            }
            if (verb == "screenshot")
            {
                if (!need(3, 3, "screenshot <file name> <width>x<height>"))
                    return false;
                step.kind = Step::Screenshot;
                step.name = w[1].text;
                // A file of the documents folder: no folder parts.
                if (step.name.empty() || step.name.find('/') != std::string::npos || step.name == "." || step.name == "..")
                    return bad(1, "a screenshot is a file name without folders");
                const std::string& size = w[2].text;
                // Split at the first x: 640x480 gives 640 and 480, while 640x480x2 leaves "480x2",
                // which is no whole number.
                const size_t x = size.find('x');
                if (x == std::string::npos || !WholeNumber(size.substr(0, x), 1, 4096, step.width) ||
                    !WholeNumber(size.substr(x + 1), 1, 4096, step.height))
                    return bad(2, "a size is <width>x<height>, each 1 to 4096");
                return true;
            }
            return bad(0, "unknown step \"" + verb + "\"");
        }
    }

    Script ReadScript(std::string_view text)
    {
        Script script;
        int lineNumber = 0;
        size_t start = 0;
        // Start may equal the size, so an empty text and the end after a last newline still count
        // as one empty line. The breaks on end == text.size() leave the loop after the last line.
        while (start <= text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view line = text.substr(start, end - start);
            ++lineNumber;
            start = end + 1;
            const size_t first = line.find_first_not_of(" \t\r");
            std::vector<Word> words;
            Fault fault{1, ""};
            // A # counts only as the first character that is not a blank. Further along the line
            // it is part of a word, so a step cannot carry a remark behind it.
            const bool skipped = first == std::string_view::npos || line[first] == '#';
            bool read = skipped || SplitWords(line, words, fault);
            // A failed split must not be skipped here; it falls through to the error return below
            // with its fault intact.
            if (read && (skipped || words.empty()))
            {
                if (end == text.size())
                    break;
                continue;
            }
            Step step;
            // Tested before ParseStep, so whatever follows close gets this message, even an
            // unknown verb. Blank lines and remarks were passed over above and may still follow.
            if (read && !script.steps.empty() && script.steps.back().kind == Step::Close)
            {
                fault = Fault{words.front().column, "no step follows close"};
                read = false;
            }
            if (read)
                read = ParseStep(words, step, fault);
            if (!read)
            {
                // The steps already read go too, so that a caller who overlooks the error has
                // nothing to play.
                script.steps.clear();
                script.error = fault.why;
                script.errorLine = lineNumber;
                script.errorColumn = fault.column;
                return script;
            }
            step.line = lineNumber;
            step.text = std::string(line);
            // Takes off the carriage return of a Windows line ending and trailing spaces, so they
            // do not end up in the failure report. Indentation at the front stays.
            while (!step.text.empty() && (step.text.back() == '\r' || step.text.back() == ' '))
                step.text.pop_back();
            script.steps.push_back(std::move(step));
            if (end == text.size())
                break;
        }
        return script;
    }

    std::string DescribeError(const Script& script)
    {
        // Meant for a script whose ok() is false, giving for example "3:5: an empty name"; the
        // line and column are 0 when the script read without a fault.
        return std::to_string(script.errorLine) + ":" + std::to_string(script.errorColumn) + ": " + script.error;
    }
}
