/*
 * Defines colours as plain values that convert implicitly: Color to and from Vector4, and Color to
 * and from Color32. Color borrows its hash and its == from Vector4 through that conversion, while
 * Equals compares channel by channel. The assertions at the end fix the sizes and key offsets of
 * the three structs.
 */
#pragma once

// VezozEngine.Color (four floats, laid out as a Vector4), Color32 (four
// bytes, r lowest) and the mesh-combine record CombineInstance.

#include <cstddef>
#include <cstdint>

#include "managed/engine/Math/Quaternion.h"

namespace VezozEngine
{
    // A declaration is enough here because set_mesh takes its argument by reference and is defined
    // where the full type is included.
    class Object;

    struct Color
    {
        float r, g, b, a;

        // A plain local declaration leaves the channels unset; Color{} zeroes them.
        Color() = default;
        constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
        // Opaque: alpha is set to 1.
        constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
        // The same four floats as a vector, both ways.
        constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
        constexpr operator Vector4() const { return Vector4(r, g, b, a); }

        static Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
        static Color get_green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
        static Color get_blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
        static Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
        static Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
        // (1, 235/255, 4/255, 1).
        static Color get_yellow()
        {
            return Color(1.0f, std::bit_cast<float>(0x3F6BEBECu), std::bit_cast<float>(0x3C808081u), 1.0f);
        }
        static Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
        static Color Lerp(Color a, Color b, float t);

        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        // FloatEquals treats two NaN channels as equal, so a colour holding NaN still equals its
        // own copy.
        bool Equals(const Color& other) const
        {
            return FloatEquals(r, other.r) && FloatEquals(g, other.g) && FloatEquals(b, other.b) && FloatEquals(a, other.a);
        }
        int32_t GetHashCode() const { return static_cast<Vector4>(*this).GetHashCode(); }
        mrt::Ref<mrt::String> ToString() const;

        friend Color operator*(Color x, Color y) { return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
        // Alpha is scaled too and nothing is clamped: white times 0.5 is (0.5, 0.5, 0.5, 0.5), and
        // white times 2 has channels of 2.
        friend Color operator*(Color x, float f) { return Color(x.r * f, x.g * f, x.b * f, x.a * f); }
        friend bool operator==(Color x, Color y) { return static_cast<Vector4>(x) == static_cast<Vector4>(y); }
        friend bool operator!=(Color x, Color y) { return !(x == y); }

        static void Bind(mrt::ClassBuilder<Color>& c);
    };

    struct Color32
    {
        uint8_t r, g, b, a;

        Color32() = default;
        constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
        // Each channel clamped to 0..1, times 255, truncated; NaN gives 0.
        Color32(const Color& c);
        // Maps 0..255 onto 0..1, so 51 becomes 0.2 and 255 becomes exactly 1.
        operator Color() const { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
        static Color32 Lerp(Color32 a, Color32 b, float t);
        mrt::Ref<mrt::String> ToString() const;

        static void Bind(mrt::ClassBuilder<Color32>& c);
    };

    // One mesh for the engine's mesh combination.
    struct CombineInstance
    {
        int32_t m_MeshInstanceID;
        // Selects one submesh of the mesh named by the id above.
        int32_t m_SubMeshIndex;
        Matrix4x4 m_Transform;
        // Per-instance values of the mesh combination.
        Vector4 m_LightmapScaleOffset;
        Vector4 m_RealtimeLightmapScaleOffset;

        // 0 for a null or destroyed mesh.
        void set_mesh(const mrt::Ref<Object>& mesh);
        void set_subMeshIndex(int32_t value) { m_SubMeshIndex = value; }
        void set_transform(const Matrix4x4& value) { m_Transform = value; }
    };

    static_assert(sizeof(Color) == 16 && offsetof(Color, a) == 12);
    static_assert(sizeof(Color32) == 4 && offsetof(Color32, r) == 0 && offsetof(Color32, a) == 3);
    // Two 4-byte integers put the matrix at 8; its 64 bytes and two 16-byte vectors bring the
    // total to 104.
    static_assert(sizeof(CombineInstance) == 104 && offsetof(CombineInstance, m_Transform) == 8);

    void RegisterColorClasses(mrt::Assembly& coreModule);
}
