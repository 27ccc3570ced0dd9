#include "Runtime/Math/PseudoInverse.h"

#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <utility>

// Decomposition A = U * Sigma * V^T after McAdams et al. (2011): Jacobi
// eigenanalysis of A^T A with approximate Givens rotations, sorting of the
// singular values, and QR by Givens rotations. Rotations are carried as
// quaternions and turned into matrices only where products need them.

namespace
{
const float kGamma = 5.8284273f;     // 3 + 2 sqrt(2)
const float kCosPi8 = 0.9238795f;    // cos(pi / 8)
const float kSinPi8 = 0.38268343f;   // sin(pi / 8)
const float kQREpsilon = 1e-15f;
const float kSingularEpsilon = 1e-6f;
const int kSweeps = 5;

struct Mat3
{
    float m[3][3]; // [row][column]
};

Mat3 ToMat3(const Quaternionf& q)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(q, r);
    Mat3 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = r.Get(i, j);
    return out;
}

// One conjugation S = Q^T S Q by a rotation about axis k in the plane (p, q),
// (p, q, k) cyclic; V accumulates the rotation.
void JacobiConjugation(float S[3][3], Quaternionf& V, int p, int q, int k)
{
    float ch = 2.0f * (S[p][p] - S[q][q]);
    float sh = S[p][q];
    // The approximate half angle is only good for small rotations; beyond
    // that a rotation by pi/4 still shrinks the off-diagonal element.
    const bool useApproximation = kGamma * sh * sh < ch * ch;
    ch = useApproximation ? ch : kCosPi8;
    sh = useApproximation ? sh : kSinPi8;
    const float w = ReciprocalSqrtRefined(ch * ch + sh * sh);
    ch *= w;
    sh *= w;

    const float c = ch * ch - sh * sh;
    const float s = 2.0f * sh * ch;
    const float app = S[p][p], apq = S[p][q], aqq = S[q][q];
    const float apk = S[p][k], aqk = S[q][k];

    S[p][p] = c * c * app + 2.0f * c * s * apq + s * s * aqq;
    S[q][q] = s * s * app - 2.0f * c * s * apq + c * c * aqq;
    S[p][q] = S[q][p] = apq * (c * c - s * s) + c * s * (aqq - app);
    S[p][k] = S[k][p] = c * apk + s * aqk;
    S[q][k] = S[k][q] = -s * apk + c * aqk;

    Quaternionf r(0.0f, 0.0f, 0.0f, ch);
    r[k] = sh;
    V = V * r;
}

// Column i takes column j, column j the negated column i; V turns by a
// quarter turn so that B = A * V still holds.
void SwapColumnsIf(bool condition, Mat3& B, float rho[3], int i, int j, Quaternionf& V, const Quaternionf& quarterTurn)
{
    if (!condition)
        return;
    for (int r = 0; r < 3; ++r)
    {
        const float old = B.m[r][i];
        B.m[r][i] = B.m[r][j];
        B.m[r][j] = -old;
    }
    std::swap(rho[i], rho[j]);
    V = V * quarterTurn;
}

// Half-angle cosine and sine of the Givens rotation that zeroes a2 against
// the diagonal entry a1.
void QRGivensQuaternion(float a1, float a2, float& ch, float& sh)
{
    const float rho2 = a1 * a1 + a2 * a2;
    const float rho = rho2 > 0.0f ? rho2 * ReciprocalSqrtRefined(rho2) : 0.0f;
    sh = rho > kQREpsilon ? a2 : 0.0f;
    ch = std::fabs(a1) + std::fmax(rho, kQREpsilon);
    if (a1 < 0.0f)
        std::swap(ch, sh);
    const float w = ReciprocalSqrtRefined(ch * ch + sh * sh);
    ch *= w;
    sh *= w;
}

// Rotates rows i and j of B to zero B[j][col]; U accumulates the rotation,
// given as a quaternion about the remaining axis with the sign of the plane.
void QRStep(Mat3& B, Quaternionf& U, int i, int j, int axis, float axisSign)
{
    float ch, sh;
    QRGivensQuaternion(B.m[i][i], B.m[j][i], ch, sh);
    const float c = ch * ch - sh * sh;
    const float s = 2.0f * ch * sh;
    for (int col = 0; col < 3; ++col)
    {
        const float bi = B.m[i][col], bj = B.m[j][col];
        B.m[i][col] = c * bi + s * bj;
        B.m[j][col] = -s * bi + c * bj;
    }
    Quaternionf r(0.0f, 0.0f, 0.0f, ch);
    r[axis] = axisSign * sh;
    U = U * r;
}
}

SimdMatrix3x3f PseudoInverse3x3(const SimdMatrix3x3f& a)
{
    float S[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            S[i][j] = a.column[i].x * a.column[j].x + a.column[i].y * a.column[j].y + a.column[i].z * a.column[j].z;

    Quaternionf V = Quaternionf::identity();
    for (int sweep = 0; sweep < kSweeps; ++sweep)
    {
        JacobiConjugation(S, V, 0, 1, 2);
        JacobiConjugation(S, V, 1, 2, 0);
        JacobiConjugation(S, V, 2, 0, 1);
    }

    // B = A * V.
    const Mat3 vm = ToMat3(V);
    Mat3 B;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            B.m[r][c] = a.Get(r, 0) * vm.m[0][c] + a.Get(r, 1) * vm.m[1][c] + a.Get(r, 2) * vm.m[2][c];

    float rho[3];
    for (int c = 0; c < 3; ++c)
        rho[c] = B.m[0][c] * B.m[0][c] + B.m[1][c] * B.m[1][c] + B.m[2][c] * B.m[2][c];

    const float h = 0.70710677f;
    SwapColumnsIf(rho[0] < rho[1], B, rho, 0, 1, V, Quaternionf(0.0f, 0.0f, h, h));
    SwapColumnsIf(rho[0] < rho[2], B, rho, 0, 2, V, Quaternionf(0.0f, -h, 0.0f, h));
    SwapColumnsIf(rho[1] < rho[2], B, rho, 1, 2, V, Quaternionf(h, 0.0f, 0.0f, h));

    // QR: zero (1, 0), (2, 0), (2, 1). The (0, 2) plane turns the opposite
    // way round its axis from the other two.
    Quaternionf U = Quaternionf::identity();
    QRStep(B, U, 0, 1, 2, 1.0f);
    QRStep(B, U, 0, 2, 1, -1.0f);
    QRStep(B, U, 1, 2, 0, 1.0f);

    float sigmaInv[3];
    for (int i = 0; i < 3; ++i)
    {
        const float sigma = B.m[i][i];
        sigmaInv[i] = std::fabs(sigma) < kSingularEpsilon ? 0.0f : ReciprocalRefined(sigma);
    }

    // A+ = V * diag(sigmaInv) * U^T.
    const Mat3 vf = ToMat3(V);
    const Mat3 uf = ToMat3(U);
    SimdMatrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = vf.m[r][0] * sigmaInv[0] * uf.m[c][0] + vf.m[r][1] * sigmaInv[1] * uf.m[c][1] +
                               vf.m[r][2] * sigmaInv[2] * uf.m[c][2];
    for (int c = 0; c < 3; ++c)
        result.column[c].w = 0.0f;
    return result;
}
