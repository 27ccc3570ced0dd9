/*
 * Holds the data of one curve key and binds its fields and time accessors to the runtime by name.
 * Both value constructors end in the four-argument one, so the weighting defaults are set in a
 * single place.
 */
#pragma once

// VezozEngine.Keyframe: one key of an animation curve, 28 bytes as the
// engine reads the key arrays in place.

#include <cstddef>
#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    struct Keyframe
    {
        float m_Time;
        float m_Value;
        float m_InTangent;
        float m_OutTangent;
        int32_t m_WeightedMode;
        float m_InWeight;
        float m_OutWeight;

        // Leaves the fields unset in a plain local declaration, unlike the forms below.
        Keyframe() = default;
        // The weights are 0, not one third, in both forms.
        Keyframe(float time, float value) : Keyframe(time, value, 0.0f, 0.0f) {}
        // Keyframe(1, 5) arrives here with both tangents 0, so the key is flat on each side.
        Keyframe(float time, float value, float inTangent, float outTangent)
            : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent), m_WeightedMode(0), m_InWeight(0.0f),
              m_OutWeight(0.0f)
        {
        }
        float get_time() const { return m_Time; }
        void set_time(float value) { m_Time = value; }

        static void Bind(mrt::ClassBuilder<Keyframe>& c)
        {
            c.Field("m_Time", &Keyframe::m_Time);
            c.Field("m_Value", &Keyframe::m_Value);
            c.Field("m_InTangent", &Keyframe::m_InTangent);
            c.Field("m_OutTangent", &Keyframe::m_OutTangent);
            c.Field("m_WeightedMode", &Keyframe::m_WeightedMode);
            c.Field("m_InWeight", &Keyframe::m_InWeight);
            c.Field("m_OutWeight", &Keyframe::m_OutWeight);
            c.Method("get_time", &Keyframe::get_time);
            c.Method("set_time", &Keyframe::set_time);
        }
    };
    // Four 4-byte floats put m_WeightedMode at 16, and three more 4-byte fields end at 28.
    static_assert(sizeof(Keyframe) == 28 && offsetof(Keyframe, m_WeightedMode) == 16);
}
