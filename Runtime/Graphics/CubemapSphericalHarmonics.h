#pragma once

// The light of one cube face image added to a second-order harmonic; the
// ambient probe of the gradient ambient mode projects its six faces with it.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"

// The face (ARGB32 or ARGBFloat, read as width x width texels) with its
// column, row and centre directions; other formats add nothing. With sRGB
// set the colours are made linear first. Each face adds one sixth of the
// sphere whatever its size.
void AddCubeFaceToSphericalHarmonics(SphericalHarmonicsL2& destination, const ImageReference& face, const Vector3f& u,
                                     const Vector3f& v, const Vector3f& centre, bool sRGB);
