#pragma once

// The screen-script runner inside the player program. The player's entry
// calls PrepareScreenScript before the shell starts; without
// "-screen-script" it does nothing. With it the script is read first (one
// that does not read is refused before any frame, with its line and
// column), the process clock becomes the stepped clock (1/30 s a frame),
// the run's random sources are seeded from "-screen-seed N" (default 1) as
// the headless driver seeds them, and the data folder is "-screen-data DIR"
// (default: a fresh temporary one); "-screen-debug-gui" turns the
// application root's debug switch on once the root is up (the developers'
// panels show). After every frame the runner plays its
// script's steps (ScreenScript.h), handing input to the window back end's
// input feeder as mouse, finger and key lines at window points. It ends the
// player with status 0 when every step held, else 1 after printing
// "<script>:<line>: <why>". It runs in a window and under "-offscreen" with
// no file alike. Frames that no step looks at (all but a screenshot's, a
// measure's and a blurred backdrop's capture) are updated but not drawn.

namespace screenscript
{
    // -1: go on with the player; otherwise the status to end the process
    // with at once (a malformed switch or script, whose error is printed).
    int PrepareScreenScript(int argc, const char* const* argv);
}
