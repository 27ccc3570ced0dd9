/*
 * Converts between interface orientation numbers, rotation transforms and the position of a
 * controller's screen origin. No orientation is stored here: ControllerOrientation reads the
 * present one back from the screen, and RotateViewToOrientation combines it with the rotation
 * between two orientations to turn and resize a view.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>

#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ProcessExit.h"

int ToInterfaceOrientation(int orientation)
{
    return orientation > 4 ? 1 : orientation;
}

int ToScreenOrientation(int orientation)
{
    return orientation > 4 ? 1 : orientation;
}

appshell::AffineTransform RotationTransformFor(int orientation)
{
    return appshell::RotationTransformForOrientation(orientation);
}

appshell::AffineTransform RotationBetween(int from, int to)
{
    return RotationTransformFor(from).Inverted().Concat(RotationTransformFor(to));
}

// Takes the turn as an angle from a and b, in whole degrees. An all-zero transform gives angle 0,
// so it leaves the orientation as it was.
int OrientationAfterTransform(int orientation, const appshell::AffineTransform& t)
{
    const float angle = std::atan2((float)t.b, (float)t.a);
    const int rotDeg = (int)std::round(angle * 57.29577951308232);
    if (rotDeg == 0)
        return orientation;
    if (rotDeg != 90 && rotDeg != -90 && rotDeg != 180 && rotDeg != -180)
    {
        // Only whole quarter turns exist between interface orientations.
        IosPlayerFatalCheckFailed("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180",
                                  "OrientationAfterTransform", __FILE__, __LINE__);
        return orientation;
    }
    if (orientation < 1 || orientation > 4)
    {
        PrintConsole("rotation unhandled: %d\n", rotDeg);
        return orientation;
    }
    // Indexed by the orientation before the turn; entry 0 is a filler. From portrait (1), +90
    // leads to 3, -90 to 4 and a half turn to 2.
    static const int kQuarter[5] = {0, 3, 4, 2, 1};
    static const int kBack[5] = {0, 4, 3, 1, 2};
    static const int kHalf[5] = {0, 2, 1, 4, 3};
    if (rotDeg == 90)
        return kQuarter[orientation];
    if (rotDeg == -90)
        return kBack[orientation];
    return kHalf[orientation];
}

// Tells the orientation by which coordinates of the converted origin are off zero: none is 1, y
// alone 4, x alone 3, both 2.
int ControllerOrientation(const appshell::ViewController& controller)
{
    const appshell::Point p = controller.GetScreen().ConvertOriginToFixedSpace();
    const double epsilon = 1.1920928955078125e-7;
    const bool x = std::fabs(p.x) >= epsilon, y = std::fabs(p.y) >= epsilon;
    if (!x && !y)
        return 1;
    if (!x)
        return 4;
    if (!y)
        return 3;
    return 2;
}

int ControllerOrientationClamped(const appshell::ViewController& controller)
{
    const int o = ControllerOrientation(controller);
    return o > 4 ? 1 : o;
}

void RotateViewToOrientation(const appshell::ViewController& controller, appshell::View& view, int orientation)
{
    const appshell::AffineTransform t = RotationBetween(ControllerOrientationClamped(controller), orientation);
    // Relative to the transform the view has now, so it must be computed before SetTransform
    // replaces that.
    const appshell::AffineTransform m = view.GetTransform().Inverted().Concat(t);
    const appshell::Rect b = view.GetBounds();
    const double w = b.size.width, h = b.size.height;
    view.SetTransform(t);
    // The absolute values keep the size positive: a quarter turn makes 320x568 into 568x320.
    view.SetBounds({{0, 0}, {std::fabs(w * m.a + h * m.c), std::fabs(w * m.b + h * m.d)}});
}
