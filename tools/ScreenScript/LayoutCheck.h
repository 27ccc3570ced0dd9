#pragma once

// The screen-script runner's layout check: the live texts and images of the
// screen as it stands, each measured as it is drawn. A text or image takes
// part while it is active, enabled, on an enabled canvas, not culled by a
// mask, on the screen and drawn with some alpha (its colour, its renderer's
// and its canvas groups' together). The rules, each fault naming the object
// by its path and the rule it breaks:
//
//   box       a text's ink (its shown glyphs as laid out: across, their
//             advances; up, their outlines) stays within its rect, and
//             nothing of it is cut off (truncated, ellipsised, or a word
//             wrapped in two); a text that wraps or shrinks is measured as
//             it wrapped or shrank; in a list, its mask may cut a text only
//             at the edges the list scrolls past (a strip of columns that
//             scrolls sideways under a viewport too short for them is cut)
//   overlap   no two texts' ink overlaps, also of canvases drawn over
//             each other (a toast over a panel's title), unless an opaque
//             graphic drawn between them covers the place (the later one
//             stands on a card over the earlier); nor does an opaque graphic
//             drawn after a text, of its canvas or one drawn over it, cover
//             part of its ink (a chart's bars over a name, a toast over a
//             title), where a mask leaves it shown; one that covers it whole
//             is a card over it; nor is a text drawn over part of an opaque
//             graphic of its sorting canvas drawn before it (a caption over
//             its icon), unless that graphic takes in the whole text (its
//             card, its button) or an opaque graphic drawn between them
//             covers the place; nor does an opaque graphic or a text of a
//             canvas drawn over a button's come over part of the button (a
//             side entry over the office's hire button)
//   size      no glyph under 12 px at a 1280 x 720 screen: its font size
//             through the canvas's scale, scaled from the screen's height
//   contrast  each glyph colour against what is drawn behind the text at
//             least 4.5:1 (relative luminance), at nine points over its ink:
//             the graphics behind it blended in draw order, each at its tint
//             (the generated art is white shapes tinted), over the scene as
//             the cameras drew it there (the office behind a text over it),
//             or over the main camera's background colour where no drawing
//             of the scene is given; the glyph at its own alpha (a text
//             that a canvas group fades, part way in or out, is left out)
//   sprite    an image shows a sprite (a raw image a texture) of its own:
//             one without draws the default white square, which passes only
//             as a plain colour panel, by one rule: its tint is not white
//   value     a row's value (a text object named "Value") shows a text
//
// A text the scene draws in the world (the office's sign) takes part as
// the main camera shows it, drawn before every canvas: the box and size
// rules hold for it, and a graphic or text of the screens' own canvases
// (sorted at 2 or below) over part of it is an overlap; the status bar,
// dialogs and toasts sort above them and may come over it. Its contrast is
// left to the scene's own drawing.
//
// A text or image that a graphic drawn after it covers at half opacity or
// more (the shade under a dialog) is out of sight and not checked. Under a
// root path only the objects below it are checked (the overlap and contrast
// rules still see everything drawn).

#include <cstdint>
#include <string>
#include <vector>

namespace screenscript
{
    struct LayoutFault
    {
        std::string path;
        // "box", "overlap", "size", "contrast", "sprite" or "value".
        std::string rule;
        std::string detail;
    };

    // The scene as the cameras drew it without the UI: RGBA rows from the
    // bottom, one pixel a screen pixel; empty when there is no drawing.
    struct ScenePixels
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    // The faults, in draw order; why says what stopped the check (no object
    // at the root path) and the faults are then empty. Contrast is measured
    // over the scene's pixels where they are given.
    std::vector<LayoutFault> CheckLayout(const std::string& rootPath, std::string& why, const ScenePixels& scene = ScenePixels());
}
