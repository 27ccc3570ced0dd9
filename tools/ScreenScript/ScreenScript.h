#pragma once

// A screen script: the steps a screen check plays on the running player,
// one a line. Blank lines and lines starting with '#' are skipped; words are
// separated by blanks, and "..." is one word ("\"" and "\\" inside it).
//
//   wait state <UI state> [<frame limit>]    until the game shows that UI state
//   wait active <path> [<frame limit>]       until the object is active in the scene
//   wait frames <n>                          n frames
//   wait seconds <s>                         frames (undrawn) until s seconds pass on the machine's clock
//                                            (what runs in real time: the sound's mixed output)
//   tap <target>                             a mouse down and up at the target's centre
//   drag <from> <to> <seconds>               down at one, moved over the time (from the next frame), up at the other
//   swipe <from> <to> <seconds>              a quick hand's drag: down at one and moved on at once (from the
//                                            press's own frame), a move a frame, up at the other as it arrives
//   back                                     the back key (Escape) down and up
//   enter <flow state>                       the flow state entered as a notification of its own opens it
//                                            (for the screens that nothing in play opens yet)
//   speak <staff member> <text>              the member says the text, as the director's staff speech does
//                                            (the game's own speech comes when no check can time it)
//   offer <event id>                         the game event's notification made and put first in the queue,
//                                            as when its trigger fires (for events a seeded career meets late)
//   call <path> <method>                     a script's method without arguments, of the first script on the
//                                            object that has it (for what the game calls by name)
//   type <text>                              the text typed into the focused field
//   hold <fingers> <seconds>                 that many fingers held on the screen's middle
//   check <value> <op> <expected>            a named value against a number or a "text"
//   screenshot <file name> <width>x<height>  the next frame, scaled, in the documents folder
//   close                                    the window closed, after the pass line (the script's last step)
//   canvases on|off                          every UI canvas of the scenes drawn or not (off: the office scene only)
//   measure <n>                              n frames, timed on the machine's clock: prints their ms a frame, wall and CPU
//   layout [<path>]                          the layout check of the screen as it stands (LayoutCheck.h), of
//                                            the objects under the path when one is given: every fault listed
//
// A target is an object's path from its scene root ("Canvas/Panel/OkButton")
// or a screen point in pixels from the lower left ("@128,72"). A value is a
// name of the value table, with an argument in brackets where it takes one
// ("save-file(start)"); the ops are == != < <= > >= (texts: == and != only).
// A wait's frame limit defaults to kDefaultFrameLimit; a wait whose limit
// passes fails. Without a close step the runner ends the player itself
// once the last step held; with one, the pass line is printed first and the
// window system's quit event ends the run through the shell's terminate
// path, as a person closing the window does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screenscript
{
    inline constexpr int32_t kDefaultFrameLimit = 600;

    struct Target
    {
        // A path, else the point.
        std::string path;
        bool isPoint = false;
        double x = 0, y = 0;
    };

    enum class Op
    {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
    };

    struct Step
    {
        enum Kind
        {
            WaitState,
            WaitActive,
            WaitFrames,
            Tap,
            Drag,
            Back,
            Enter,
            Type,
            Hold,
            Check,
            Screenshot,
            Close,
            Canvases,
            Measure,
            Speak,
            Offer,
            Call,
            Layout,
            WaitSeconds,
            Swipe,
        };
        Kind kind = WaitFrames;
        int line = 0;
        // The line as written, for the failure report.
        std::string text;
        // wait state and enter: the state; wait active: the path; check: the
        // value's name; screenshot: the file name; type: the text; speak:
        // the staff member's name (the text in expectedText); offer: the
        // event's id; call: the method (the object's path in to.path);
        // layout: the root's path (empty for the whole screen).
        std::string name;
        // check: the value's argument (empty without one).
        std::string argument;
        // wait: the frame limit or count; hold: the fingers; screenshot: the
        // size; measure: the frames; canvases: count 1 for on, 0 for off.
        // drag, swipe, hold and wait seconds: the seconds.
        int32_t count = 0;
        int32_t width = 0, height = 0;
        double seconds = 0;
        Target from, to;
        Op op = Op::Equal;
        bool expectsText = false;
        double number = 0;
        std::string expectedText;
    };

    struct Script
    {
        std::vector<Step> steps;
        // Empty when the text read; else the first fault, at its line and
        // column (1-based).
        std::string error;
        int errorLine = 0;
        int errorColumn = 0;
        bool ok() const { return error.empty(); }
    };

    // Reads the whole text; a script with a fault holds no steps.
    Script ReadScript(std::string_view text);
    // "<line>:<column>: <why>".
    std::string DescribeError(const Script& script);
}
