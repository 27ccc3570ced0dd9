/*
 * Checks 3x3 matrices: conversion to and from quaternions, building rotations from direction
 * vectors, inversion, scaling and products. Rotations are judged by what they do to vectors and by
 * a determinant of 1. Failure is part of the contract and differs by function: a look rotation
 * that cannot be built leaves the identity, while a failed inversion leaves zeros.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectQuaternionEq(const Quaternionf& expected, const Quaternionf& actual, float eps)
{
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
    EXPECT_NEAR(expected.w, actual.w, eps);
}
}

TEST(Matrix3x3, MatrixToQuaternionOfHalfTurnsAndTheIdentity)
{
    // A half turn has w = 0 and a trace of -1, so a formula dividing by w cannot be used; the
    // largest diagonal element decides which component is solved first. The three half turns each
    // make a different element the largest.
    struct Case
    {
        Matrix3x3f m;
        Quaternionf expected;
    } cases[] = {
        {Matrix3x3f(), Quaternionf(0, 0, 0, 1)},
        // Each branch of the largest-diagonal choice.
        {Matrix3x3f(1, 0, 0, 0, -1, 0, 0, 0, -1), Quaternionf(1, 0, 0, 0)},
        {Matrix3x3f(-1, 0, 0, 0, 1, 0, 0, 0, -1), Quaternionf(0, 1, 0, 0)},
        {Matrix3x3f(-1, 0, 0, 0, -1, 0, 0, 0, 1), Quaternionf(0, 0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        Quaternionf q;
        MatrixToQuaternion(c.m, q);
        EXPECT_EQ(c.expected, q);
    }
}

TEST(Matrix3x3, QuaternionRoundTripsThroughTheMatrix)
{
    const Quaternionf inputs[] = {
        Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)),
        Normalize(Quaternionf(0.9f, -0.2f, 0.1f, 0.05f)),   // x dominant, trace < 0
        Normalize(Quaternionf(-0.1f, 0.95f, 0.2f, 0.01f)),  // y dominant
        Normalize(Quaternionf(0.2f, 0.1f, -0.97f, 0.02f)),  // z dominant
    };
    for (const Quaternionf& q : inputs)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        // q and -q produce the same matrix, so the sign may come back flipped and must be aligned
        // before comparing components.
        if (Dot(back, q) < 0.0f)
            back = -back;
        ExpectQuaternionEq(q, back, 1e-6f);
    }
}

TEST(Matrix3x3, FromToRotationMatrixTurnsFromIntoTo)
{
    // Inputs are unit vectors. In the last three pairs the vectors are opposite, so their cross
    // product is zero and gives no axis; some perpendicular axis has to be chosen instead.
    const Vector3f pairs[][2] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 1, 0.5f))},
        {Vector3f(0, 0, 1), Vector3f(0, 0, -1)},
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},
        {Normalize(Vector3f(1, 1, 1)), Normalize(Vector3f(-1, -1, -1))},
    };
    for (const auto& p : pairs)
    {
        Matrix3x3f m;
        FromToRotationMatrix(p[0], p[1], m);
        const Vector3f r = m.MultiplyVector3(p[0]);
        EXPECT_NEAR(p[1].x, r.x, 1e-5f);
        EXPECT_NEAR(p[1].y, r.y, 1e-5f);
        EXPECT_NEAR(p[1].z, r.z, 1e-5f);
        // A reflection could also carry one vector onto the other, but its determinant would be
        // -1.
        EXPECT_NEAR(1.0f, m.GetDeterminant(), 1e-5f);
    }

    // Nearly parallel gives exactly the identity.
    Matrix3x3f m;
    FromToRotationMatrix(Vector3f(1, 0, 0), Vector3f(1, 0, 0), m);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Matrix3x3f()[i], m[i]);
}

TEST(Matrix3x3, LookRotationMatrix)
{
    Matrix3x3f m;
    // The forward vector has length 5, so an exact identity shows that it gets normalised.
    ASSERT_TRUE(LookRotationMatrix(Vector3f(0, 0, 5), Vector3f(0, 1, 0), m));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Matrix3x3f()[i], m[i]);

    // Right = up x forward: looking along +X with +Y up, right is -Z.
    ASSERT_TRUE(LookRotationMatrix(Vector3f(1, 0, 0), Vector3f(0, 1, 0), m));
    EXPECT_EQ(Vector3f(0, 0, -1), m.GetColumn(0));
    EXPECT_EQ(Vector3f(0, 1, 0), m.GetColumn(1));
    EXPECT_EQ(Vector3f(1, 0, 0), m.GetColumn(2));

    // Degenerate input: false and the identity.
    const Vector3f degenerate[][2] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 2, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
    };
    for (const auto& d : degenerate)
    {
        // Filling with 2 shows that the identity is really written on failure. In the second pair
        // forward is parallel to up, so their cross product is zero and right has no direction.
        Matrix3x3f out(2, 2, 2, 2, 2, 2, 2, 2, 2);
        EXPECT_FALSE(LookRotationMatrix(d[0], d[1], out));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Matrix3x3f()[i], out[i]);
    }
}

TEST(Matrix3x3, InvertAndInvertTranspose)
{
    // Arguments are given row by row. The determinant is 2 * 12 + 1 = 25, well away from singular.
    Matrix3x3f m(2, 1, 0, 0, 3, 1, 1, 0, 4);
    Matrix3x3f inv = m;
    ASSERT_TRUE(inv.Invert());
    const Matrix3x3f product = m * inv;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(Matrix3x3f()[i], product[i], 1e-6f);

    Matrix3x3f it = m;
    ASSERT_TRUE(it.InvertTranspose());
    // Compared exactly, so both functions have to compute each element in the same way and differ
    // only in where they store it.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(inv.Get(r, c), it.Get(c, r));

    // The second row is twice the first, so the determinant is 0.
    Matrix3x3f singular(1, 2, 3, 2, 4, 6, 0, 1, 0);
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0.0f, singular[i]);
}

TEST(Matrix3x3, ScaleDeterminantAndProduct)
{
    Matrix3x3f m(1, 2, 3, 4, 5, 6, 7, 8, 10);
    // 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
    EXPECT_EQ(-3.0f, m.GetDeterminant());
    // Scaling multiplies whole columns, so it acts on a vector before the matrix does.
    m.Scale(Vector3f(1, 10, 100));
    EXPECT_EQ(Vector3f(2 * 10, 5 * 10, 8 * 10), m.GetColumn(1));
    EXPECT_EQ(Vector3f(300, 600, 1000), m.GetColumn(2));

    // This is a quarter turn about Z; applied twice it is a half turn, which sends +X to -X.
    Matrix3x3f a(0, -1, 0, 1, 0, 0, 0, 0, 1);
    Matrix3x3f b = a;
    b.MultiplyInPlace(a);
    EXPECT_EQ(Vector3f(-1, 0, 0), b.MultiplyVector3(Vector3f(1, 0, 0)));
}
