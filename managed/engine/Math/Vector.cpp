/*
 * Holds the parts of the vector types that need square roots, exceptions, text or the managed
 * runtime; the plain arithmetic stays inline in the header. Angles of both sizes run through one
 * helper, and the boxed Equals overloads unwrap their argument and hand over to the exact typed
 * Equals. The Bind functions describe the fields to the runtime, and RegisterVectorClasses adds
 * the three types to an assembly.
 */
#include "managed/engine/Math/Vector.h"

#include <cmath>

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/SharedInternals/VezozString.h"

namespace VezozEngine
{
    // Must not return: the indexers call it from their default case and have no return statement
    // after it, so coming back would run off the end of a non-void function.
    void ThrowIndexOutOfRange(const char* message)
    {
        mrt::Throw<mrt::IndexOutOfRangeException>(mrt::Str(message));
    }

    namespace
    {
        // Lerp, Normalize and Angle share their steps between the sizes.
        float AngleBetween(float sqrProduct, float dot)
        {
            // sqrProduct is the product of both squared lengths, so one square root yields the
            // product of the lengths. For (3, 4) and (1, 0) it is 25 * 1, the denominator is 5,
            // the dot product 3, the cosine 0.6 and the angle about 53.13 degrees.
            const float denominator = std::sqrt(sqrProduct);
            // A zero vector has no direction; leaving here avoids 0 / 0 and reports 0 degrees.
            if (denominator < VectorConstants::kAngleEpsilon)
                return 0.0f;
            // Rounding can push the quotient of two parallel vectors slightly past 1, where the
            // arc cosine would be NaN.
            const float cosine = Mathf::Clamp(dot / denominator, -1.0f, 1.0f);
            return Mathf::Acos(cosine) * Mathf::Rad2Deg;
        }
    }

    float Vector2::operator[](int32_t index) const
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            default: ThrowIndexOutOfRange("Invalid Vector2 index!");
        }
    }

    // Returns a reference to the member itself, so v[1] = 5 writes y.
    float& Vector2::operator[](int32_t index)
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            default: ThrowIndexOutOfRange("Invalid Vector2 index!");
        }
    }

    Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t)
    {
        // Keeps the result between a and b: from 0 to 10, t = 0.25 gives 2.5, while t = 1.5 counts
        // as 1 and gives 10.
        t = Mathf::Clamp01(t);
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }

    void Vector2::Normalize()
    {
        const float m = get_magnitude();
        // Written as "greater than" so that a NaN length also falls through to the zero vector.
        // For (3, 4) m is 5 and the result is (0.6, 0.8).
        if (m > VectorConstants::kNormalizeEpsilon)
            *this = *this / m;
        else
            *this = get_zero();
    }

    Vector2 Vector2::get_normalized() const
    {
        // Works on a copy, so the vector it is called on keeps its length.
        Vector2 result = *this;
        result.Normalize();
        return result;
    }

    mrt::Ref<mrt::String> Vector2::ToString() const
    {
        return VezozString::Format(u"({0:F1}, {1:F1})", {x, y});
    }

    bool Vector2::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const Vector2* v = AsBoxed<Vector2>(other);
        // A null pointer stands for "no boxed Vector2 here" and must be tested before it is
        // dereferenced.
        return v != nullptr && Equals(*v);
    }

    float Vector2::get_magnitude() const { return std::sqrt(x * x + y * y); }

    float Vector2::Angle(Vector2 from, Vector2 to)
    {
        return AngleBetween(from.get_sqrMagnitude() * to.get_sqrMagnitude(), Dot(from, to));
    }

    float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).get_magnitude(); }

    // The strings are the names under which the runtime knows the fields; renaming a C++ member
    // does not change them.
    void Vector2::Bind(mrt::ClassBuilder<Vector2>& c)
    {
        c.Field("x", &Vector2::x);
        c.Field("y", &Vector2::y);
    }

    Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
    {
        t = Mathf::Clamp01(t);
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }

    float Vector3::operator[](int32_t index) const
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: ThrowIndexOutOfRange("Invalid Vector3 index!");
        }
    }

    float& Vector3::operator[](int32_t index)
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: ThrowIndexOutOfRange("Invalid Vector3 index!");
        }
    }

    bool Vector3::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const Vector3* v = AsBoxed<Vector3>(other);
        return v != nullptr && Equals(*v);
    }

    Vector3 Vector3::Normalize(Vector3 value)
    {
        // Same threshold and NaN handling as Vector2::Normalize, but the input is taken by value
        // and the result returned; the in-place member in the header builds on this one.
        const float m = Magnitude(value);
        if (m > VectorConstants::kNormalizeEpsilon)
            return value / m;
        return get_zero();
    }

    float Vector3::Angle(Vector3 from, Vector3 to)
    {
        return AngleBetween(from.get_sqrMagnitude() * to.get_sqrMagnitude(), Dot(from, to));
    }

    float Vector3::Distance(Vector3 a, Vector3 b)
    {
        // Subtracts first and then takes the length, so argument order has no effect on the
        // result.
        const Vector3 d(a.x - b.x, a.y - b.y, a.z - b.z);
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    float Vector3::Magnitude(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    mrt::Ref<mrt::String> Vector3::ToString() const
    {
        return VezozString::Format(u"({0:F1}, {1:F1}, {2:F1})", {x, y, z});
    }

    void Vector3::Bind(mrt::ClassBuilder<Vector3>& c)
    {
        c.Field("x", &Vector3::x);
        c.Field("y", &Vector3::y);
        c.Field("z", &Vector3::z);
    }

    float Vector4::operator[](int32_t index) const
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: ThrowIndexOutOfRange("Invalid Vector4 index!");
        }
    }

    float& Vector4::operator[](int32_t index)
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: ThrowIndexOutOfRange("Invalid Vector4 index!");
        }
    }

    bool Vector4::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const Vector4* v = AsBoxed<Vector4>(other);
        return v != nullptr && Equals(*v);
    }

    mrt::Ref<mrt::String> Vector4::ToString() const
    {
        return VezozString::Format(u"({0:F1}, {1:F1}, {2:F1}, {3:F1})", {x, y, z, w});
    }

    void Vector4::Bind(mrt::ClassBuilder<Vector4>& c)
    {
        c.Field("x", &Vector4::x);
        c.Field("y", &Vector4::y);
        c.Field("z", &Vector4::z);
        c.Field("w", &Vector4::w);
    }

    void RegisterVectorClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Vector2>("VezozEngine", "Vector2");
        coreModule.Register<Vector3>("VezozEngine", "Vector3");
        coreModule.Register<Vector4>("VezozEngine", "Vector4");
    }
}
