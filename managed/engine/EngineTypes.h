#pragma once

// Small types of the core module: the base of engine-tracked objects, the
// touch record of the input API and attributes that only carry metadata.

#include <cstddef>
#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    // An object the engine tracks by a native pointer; two references are the
    // same tracked object when their pointers are equal.
    class TrackedReference : public mrt::Object
    {
        MRT_CLASS(TrackedReference, mrt::Object)
    public:
        void* m_Ptr = nullptr;

        // Null equals a reference whose pointer is zero.
        static bool op_Equality(const mrt::Ref<TrackedReference>& x, const mrt::Ref<TrackedReference>& y);
        static bool op_Inequality(const mrt::Ref<TrackedReference>& x, const mrt::Ref<TrackedReference>& y) { return !op_Equality(x, y); }
        bool Equals(const mrt::Object* other) const override;
        // The low 32 bits of the pointer.
        int32_t GetHashCode() const override;

        static void Bind(mrt::ClassBuilder<TrackedReference>& c);

    protected:
        TrackedReference() = default;
    };

    // A copy of the first 68 bytes of the input manager's touch record, in
    // the record's order.
    struct Touch
    {
        int32_t m_FingerId;
        Vector2 m_Position;
        Vector2 m_RawPosition;
        Vector2 m_PositionDelta;
        float m_TimeDelta;
        int32_t m_TapCount;
        // 4 marks a touch that ended by cancellation or a slot that was reset.
        int32_t m_Phase;
        int32_t m_Type;
        float m_Pressure;
        float m_maximumPossiblePressure;
        float m_Radius;
        float m_RadiusVariance;
        float m_AltitudeAngle;
        float m_AzimuthAngle;

        int32_t get_fingerId() const { return m_FingerId; }
        Vector2 get_position() const { return m_Position; }
        Vector2 get_rawPosition() const { return m_RawPosition; }
        Vector2 get_deltaPosition() const { return m_PositionDelta; }
        float get_deltaTime() const { return m_TimeDelta; }
        int32_t get_tapCount() const { return m_TapCount; }
        int32_t get_phase() const { return m_Phase; }
        int32_t get_type() const { return m_Type; }
        float get_pressure() const { return m_Pressure; }
        float get_maximumPossiblePressure() const { return m_maximumPossiblePressure; }
        float get_radius() const { return m_Radius; }
        float get_radiusVariance() const { return m_RadiusVariance; }
        float get_altitudeAngle() const { return m_AltitudeAngle; }
        float get_azimuthAngle() const { return m_AzimuthAngle; }
    };
    static_assert(sizeof(Touch) == 68);
    static_assert(offsetof(Touch, m_Position) == 4 && offsetof(Touch, m_TimeDelta) == 28 && offsetof(Touch, m_Phase) == 36 &&
                  offsetof(Touch, m_Type) == 40 && offsetof(Touch, m_AzimuthAngle) == 64);

    class TooltipAttribute final : public mrt::Attribute
    {
        MRT_CLASS(TooltipAttribute, mrt::Attribute)
    public:
        TooltipAttribute() = default;
        explicit TooltipAttribute(mrt::Ref<mrt::String> tooltip) : m_Tooltip(std::move(tooltip)) {}
        mrt::Ref<mrt::String> m_Tooltip;
    };

    class TextAreaAttribute final : public mrt::Attribute
    {
        MRT_CLASS(TextAreaAttribute, mrt::Attribute)
    public:
        TextAreaAttribute() = default;
        TextAreaAttribute(int32_t minLines, int32_t maxLines) : m_MinLines(minLines), m_MaxLines(maxLines) {}
        int32_t m_MinLines = 3;
        int32_t m_MaxLines = 3;
    };

    // The engine version an assembly was built for.
    class EngineApiVersionAttribute final : public mrt::Attribute
    {
        MRT_CLASS(EngineApiVersionAttribute, mrt::Attribute)
    public:
        EngineApiVersionAttribute() = default;
        explicit EngineApiVersionAttribute(mrt::Ref<mrt::String> version) : m_Version(std::move(version)) {}
        mrt::Ref<mrt::String> m_Version;
    };

    // The rules by which a generic engine method's result type is inferred.
    enum class TypeInferenceRules : int32_t
    {
        FirstArgumentType = 0,
        SecondArgumentType = 1,
        ArrayOfFirstArgumentType = 2,
        FirstArgumentValueType = 3,
    };

    class TypeInferenceAttribute final : public mrt::Attribute
    {
        MRT_CLASS(TypeInferenceAttribute, mrt::Attribute)
    public:
        TypeInferenceAttribute() = default;
        // Keeps the rule's name; a value without one keeps its number.
        explicit TypeInferenceAttribute(TypeInferenceRules rule);
        explicit TypeInferenceAttribute(mrt::Ref<mrt::String> rule) : m_Rule(std::move(rule)) {}
        mrt::Ref<mrt::String> ToString() const override { return m_Rule; }

    private:
        mrt::Ref<mrt::String> m_Rule;
    };

    // The class library's non-generic stack under an engine name.
    class PlainStack final : public mrt::Stack
    {
        MRT_CLASS(PlainStack, mrt::Stack)
    public:
        PlainStack() = default;
    };

    // Binds reflected methods into delegates, as the event system's listeners
    // are bound; the delegate type is the template argument.
    class DelegateExtensions final : public mrt::Object
    {
        MRT_CLASS(DelegateExtensions, mrt::Object)
    public:
        // Raise ArgumentNullException for a null method and ArgumentException
        // when the method and target do not fit the delegate type.
        template <class D>
        static mrt::Ref<D> CreateDelegate(const mrt::MethodInfo* method, const mrt::Ref<mrt::Object>& target)
        {
            return mrt::CreateDelegate<D>(method, target);
        }
        template <class D> static mrt::Ref<D> CreateDelegate(const mrt::MethodInfo* method)
        {
            return mrt::CreateDelegate<D>(method, nullptr);
        }
        // Null raises NullReferenceException.
        static const mrt::MethodInfo* GetMethodInfo(const mrt::Ref<mrt::MulticastDelegate>& d)
        {
            return mrt::GetMethodInfo(d);
        }
    };

    void RegisterEngineTypeClasses(mrt::Assembly& coreModule);
}
