/*
 * Defines the shared vector, scalar and matrix constants that other code refers to by name.
 * Because each is constinit, an initialiser that would have to run at startup is a compile error,
 * so static constructors elsewhere may read these in any order.
 */
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <limits>

// All constant-initialised: they hold their values before any dynamic
// initialiser of the engine runs.
constinit const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
constinit const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
constinit const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
constinit const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
constinit const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);
constinit const Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(),
                                               std::numeric_limits<float>::infinity(),
                                               std::numeric_limits<float>::infinity());

constinit const Vector4f Vector4f::zero(0.0f, 0.0f, 0.0f, 0.0f);
constinit const Vector4f kZeroFloat4(0.0f, 0.0f, 0.0f, 0.0f);
constinit const float kZeroFloat = 0.0f;

// The letters give the signs of x, y, z and w in turn, P for 1 and M for -1, so kSignPMPM is (1,
// -1, 1, -1).
constinit const Vector4f kSignPPPP(1.0f, 1.0f, 1.0f, 1.0f);
constinit const Vector4f kSignMMMM(-1.0f, -1.0f, -1.0f, -1.0f);
constinit const Vector4f kSignPMPM(1.0f, -1.0f, 1.0f, -1.0f);
constinit const Vector4f kSignMPMP(-1.0f, 1.0f, -1.0f, 1.0f);
constinit const Vector4f kSignPPMM(1.0f, 1.0f, -1.0f, -1.0f);
constinit const Vector4f kSignMMPP(-1.0f, -1.0f, 1.0f, 1.0f);
constinit const Vector4f kSignMPPM(-1.0f, 1.0f, 1.0f, -1.0f);
constinit const Vector4f kSignPMMP(1.0f, -1.0f, -1.0f, 1.0f);
constinit const Vector4f kSignMMMP(-1.0f, -1.0f, -1.0f, 1.0f);
constinit const Vector4f kSignPPPM(1.0f, 1.0f, 1.0f, -1.0f);

// Relies on the default constructor of Matrix4x4f being constexpr and producing the identity.
constinit const Matrix4x4f Matrix4x4f::identity;
