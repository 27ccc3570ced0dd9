/*
 * Scales a vector to unit length in two steps, first by its largest component and then by the
 * length of the resulting ratios.
 */
#include "Runtime/Math/Vector3.h"

#include <cmath>

Vector3f NormalizeRobust(const Vector3f& v, float& invLength, float epsilon)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) <= epsilon ? 0.0f : v[i];
    const float ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);

    // On ties x wins over y and z, and y over z. An all-zero c also ends at 0, so the zero test
    // below need only look at that case.
    int chosen;
    if (ay > ax)
        chosen = ay >= az ? 1 : 2;
    else if (ax >= ay && ax >= az)
        chosen = 0;
    else
        chosen = 2;

    const float m = std::fabs(c[chosen]);
    if (chosen == 0 && m <= 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the largest magnitude first keeps the squared terms in
    // [0, 1], so tiny and huge vectors normalise without under- or overflow.
    const int ia = (chosen + 1) % 3, ib = (chosen + 2) % 3;
    const float a = c[ia] / m, b = c[ib] / m;
    // c = (3, 0, 4) gives m = 4, a = 0.75, b = 0 and s = 0.8: the result is (0.6, 0, 0.8), the
    // inverse length 0.2.
    const float s = static_cast<float>(1.0 / std::sqrt(static_cast<double>(a * a + b * b + 1.0f)));

    Vector3f r;
    r[chosen] = c[chosen] < 0.0f ? -s : s;
    r[ia] = a * s;
    r[ib] = b * s;
    invLength = s / m;
    return r;
}

Vector3f NormalizeRobust(const Vector3f& v, float epsilon)
{
    float invLength;
    return NormalizeRobust(v, invLength, epsilon);
}
