#pragma once

// The 4x4 matrix kernels: column j of a·b is a.c0·x, then fused additions of
// a.c1·y, a.c2·z and a.c3·w, where (x, y, z, w) is column j of b. Every
// kernel reads its operands whole before it writes, so an output may be
// one of its inputs.

#include <cstddef>

class Matrix4x4f;

void ConcatMatrices4x4f(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
void TransposeMatrix4x4f(const Matrix4x4f& m, Matrix4x4f& out);
// out[i] = a[i]·b[i].
void ConcatMatrixArrays4x4f(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = (base·a[i])·b[i], grouped that way.
void ConcatMatrixArraysWithBase4x4f(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    size_t count);
