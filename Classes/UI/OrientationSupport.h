#pragma once

// Orientation geometry shared by the view controllers and the splash
// screen: interface orientations 1 portrait, 2 upside down, 3 landscape
// right, 4 landscape left, 0 unknown; masks are 1 shifted by the orientation.

#include "Platform/AppShell/Views.h"

int ToInterfaceOrientation(int orientation);
int ToScreenOrientation(int orientation);
appshell::AffineTransform RotationTransformFor(int orientation);
appshell::AffineTransform RotationBetween(int from, int to);
// The orientation after a quarter or half turn; any other angle ends the
// process through the player's exit.
int OrientationAfterTransform(int orientation, const appshell::AffineTransform& transform);
int ControllerOrientation(const appshell::ViewController& controller);
int ControllerOrientationClamped(const appshell::ViewController& controller);
void RotateViewToOrientation(const appshell::ViewController& controller, appshell::View& view, int orientation);
