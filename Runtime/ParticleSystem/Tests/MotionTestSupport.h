#pragma once

// Small particle sets for the motion modules' tests: a storage of n
// particles at given places, a settings and state pair with the system's
// matrices, curve helpers and a count of one logged text.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

namespace MotionTestSupport
{
typedef ParticleStorage S;

// n particles at the origin at rest, aged agePercent of a lifetime, with
// their own seeds; the spare lanes of the last block hold the same.
struct MotionParticles
{
    explicit MotionParticles(size_t n, float agePercent = 50.0f, float lifetime = 2.0f) : storage(kMemParticles), count(n)
    {
        storage.Reserve(32 + (n + 31) / 32 * 32);
        storage.SetSize(n);
        for (size_t i = 0; i < Padded(); ++i)
        {
            for (int c = 0; c < S::kFloatChannelCount; ++c)
                if (storage.IsPresent(S::FloatChannel(c)))
                    storage.Get(S::FloatChannel(c))[i] = c >= S::kStartSizeX && c <= S::kSizeZ ? 1.0f : 0.0f;
            storage.Get(S::kAgePercent)[i] = agePercent;
            storage.Get(S::kInvStartLifetime)[i] = 1.0f / lifetime;
            storage.Get(S::kRandomSeed)[i] = std::uint32_t(i * 7919u + 13u);
        }
        steps.assign(Padded(), 0.0f);
    }
    size_t Padded() const { return (count + 3) / 4 * 4; }
    void SetSteps(float dt) { steps.assign(Padded(), dt); }
    void Set(S::FloatChannel x, size_t i, Vector3f v)
    {
        for (int a = 0; a < 3; ++a)
            storage.Get(S::FloatChannel(x + a))[i] = (&v.x)[a];
    }
    Vector3f Get(S::FloatChannel x, size_t i) const
    {
        return Vector3f(storage.Get(S::FloatChannel(x))[i], storage.Get(S::FloatChannel(x + 1))[i],
                        storage.Get(S::FloatChannel(x + 2))[i]);
    }

    ParticleStorage storage;
    size_t count;
    std::vector<float> steps;
};

// A system at the origin turned by a quarter turn about y (x goes to -z),
// or not turned, in the given simulation space.
struct MotionFrame
{
    explicit MotionFrame(int space = 0, bool turned = false, Vector3f scale = Vector3f(1, 1, 1)) { Place(space, turned, scale); }
    void Place(int space, bool turned = false, Vector3f scale = Vector3f(1, 1, 1))
    {
        settings.moveWithTransform = space;
        const float h = 0.70710678f;
        const Quaternionf q = turned ? Quaternionf(0.0f, h, 0.0f, h) : Quaternionf::identity();
        state.localToWorld.SetTRS(Vector3f(0, 0, 0), q, Vector3f(1, 1, 1));
        InvertMatrix4x4Full(state.localToWorld, state.worldToLocal);
        state.emitterScale = scale;
    }
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
};

// A curve through the keys, straight between them, scaled by scalar.
inline void SetCurve(MinMaxCurve& curve, MinMaxCurveMode mode, std::initializer_list<std::pair<float, float>> keys, float scalar = 1.0f,
                     std::initializer_list<std::pair<float, float>> minKeys = {})
{
    curve.Reset(mode, scalar);
    const auto fill = [](AnimationCurve& c, std::initializer_list<std::pair<float, float>> k) {
        c.GetArray().clear();
        for (const auto& key : k)
            c.GetArray().push_back(Keyframe(key.first, key.second));
        auto& k2 = c.GetArray();
        for (size_t i = 0; i + 1 < k2.size(); ++i)
        {
            const float slope = (k2[i + 1].value - k2[i].value) / (k2[i + 1].time - k2[i].time);
            k2[i].outSlope = slope;
            k2[i + 1].inSlope = slope;
        }
        c.InvalidateCache();
    };
    fill(curve.GetMaxCurve(), keys);
    if (mode == MinMaxCurveMode::TwoCurves)
        fill(curve.GetMinCurve(), minKeys.size() > 0 ? minKeys : keys);
    curve.RefreshPolynomial();
}

inline void SetTwoConstants(MinMaxCurve& curve, float lo, float hi)
{
    curve.Reset(MinMaxCurveMode::TwoConstants, hi);
    curve.SetMinScalar(lo);
}

// Counts the log entries holding text while it lives.
struct LoggedText
{
    explicit LoggedText(const char* wanted) : text(wanted) { RegisterLogCallback(&Capture, this); }
    ~LoggedText() { UnregisterLogCallback(&Capture, this); }
    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        LoggedText& me = *static_cast<LoggedText*>(self);
        if (entry.message != nullptr && std::strstr(entry.message, me.text.c_str()) != nullptr)
            ++me.count;
    }
    std::string text;
    int count = 0;
};

#define EXPECT_VEC3_NEAR(expected, actual, tolerance)        \
    do                                                       \
    {                                                        \
        const Vector3f e_ = (expected), a_ = (actual);       \
        EXPECT_NEAR(e_.x, a_.x, tolerance) << "x";           \
        EXPECT_NEAR(e_.y, a_.y, tolerance) << "y";           \
        EXPECT_NEAR(e_.z, a_.z, tolerance) << "z";           \
    } while (0)
}
