#pragma once

// Where an object of the running screens is, for input handed to the window
// back end's feeder: the screen-script runner taps by path with it, and the
// headless driver's tapped mode taps what the screens show with it.

#include <string>

#include "Platform/AppShell/Views.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class GameObject;

namespace screenscript
{
    // The active, enabled camera tagged as the main one; null when none is.
    Camera* MainCamera();
    // The object's centre in screen pixels from the lower left: a rect
    // transform's through its canvas (overlay canvases are in pixels
    // already), a scene object's renderer bounds through the main camera.
    bool ScreenPointOf(GameObject& object, Vector3f& point, std::string& why);
    // Screen pixels from the lower left as the feeder's window points (from
    // the top left); false, saying why, without a window or "-offscreen".
    bool WindowPointOfPixels(const Vector3f& pixels, appshell::Point& out, std::string& why);
    bool WindowPointOfObject(GameObject& object, appshell::Point& out, std::string& why);
    // The window points of a rect transform's lower left and upper right
    // corners through its canvas (top and bottom swap on the way: points
    // count from the top).
    bool WindowRectOfObject(GameObject& object, appshell::Point& lowerLeft, appshell::Point& upperRight, std::string& why);
    // The feeder lines of a tap at the point (a mouse down and, a few
    // frames later, its up) and of a press of the back key.
    std::string TapLines(const appshell::Point& point);
    std::string BackKeyLines();
    // A drag from a to b: pressed at a, moved over the seconds a frame
    // later (so the press is taken where it went down), held at b a few
    // frames so the last moves reach the controls, released.
    std::string DragLines(const appshell::Point& a, const appshell::Point& b, double seconds, double frameSeconds);
    // A point and a time as the feeder's lines write them.
    std::string PointText(const appshell::Point& p);
    std::string SecondsText(double seconds);
    // A person's quick drag from a to b: pressed at a and moved on at once,
    // the first move due with the press (in its frame), then a move a
    // frame, released at b a frame after the last move.
    std::string SwipeLines(const appshell::Point& a, const appshell::Point& b, double seconds, double frameSeconds);
}
