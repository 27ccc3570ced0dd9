/*
 * Edits the curves of legacy clips through AnimationClip::SetCurve and checks which list a
 * property lands in, what a null curve removes, which calls are refused with which message, and
 * when the change callback runs. Names of Transform properties are split into a curve and a
 * component, while other classes get float curves of their own. SetCurve works only on legacy
 * clips, so the tests start from LegacyClip. The callback is shared by the whole process and has
 * to be cleared after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/RectTransform.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_clip_curves_tests
{
using animation_clip_test_support::LogCapture;

// SetCurve refuses clips that are not legacy, so the flag is set as soon as the clip exists.
struct LegacyClip : animation_clip_test_support::ClipOwner
{
    LegacyClip() { clip->SetLegacy(true); }
};

// Each pair is a time and a value, and the keys are stored in the order given, so callers list
// them by rising time.
AnimationCurve Keys(std::vector<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (auto [t, v] : keys)
        curve.GetArray().push_back(Keyframe(t, v));
    return curve;
}

// The curve lives for the statement that passes it.
const AnimationCurve* Ptr(const AnimationCurve& curve)
{
    // SetCurve takes a pointer because null has a meaning of its own there: remove the curve.
    return &curve;
}

const RuntimeTypeRecord* TransformType()
{
    return Transform::GetTypeStatic();
}

// Setting y alone creates a whole vector curve with keys at the same times, and the components
// nobody set read as 0: the key at 1 second becomes (0, 5, 0).
TEST(AnimationClipCurves, ATransformPropertyBecomesOneComponentOfItsCurve)
{
    LegacyClip clip;
    clip->SetCurve("", TransformType(), ScriptPPtr(), "localPosition.y", Ptr(Keys({{0, 2}, {1, 5}})));
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    EXPECT_TRUE(clip->GetFloatCurves().empty());
    const AnimationCurveVector3& curve = clip->GetPositionCurves()[0].curve;
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value.x, 0.0f);
    EXPECT_EQ(curve.GetKey(1).value.y, 5.0f);
    EXPECT_EQ(curve.GetKey(1).value.z, 0.0f);
    EXPECT_EQ(clip->GetTimeRange().stop, 1.0f);

    // A class below Transform animates its position as a property of its own.
    clip->SetCurve("", UI::RectTransform::GetTypeStatic(), ScriptPPtr(), "localPosition.y", Ptr(Keys({{0, 1}})));
    // Still one, so the second call did not touch the Transform curve of the same path and name.
    EXPECT_EQ(clip->GetPositionCurves().size(), 1u);
    ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
    EXPECT_EQ(clip->GetFloatCurves()[0].attribute, "localPosition.y");
}

// Four calls with keys at the same times must fill one quaternion curve instead of making four.
// The value is not normalised on the way: w stays 0.5 while the other components are still 0.
TEST(AnimationClipCurves, RotationComponentsFillOneCurve)
{
    LegacyClip clip;
    const char* properties[] = {"m_LocalRotation.w", "m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z"};
    for (int i = 0; i < 4; ++i)
    {
        clip->SetCurve("Arm", TransformType(), ScriptPPtr(), properties[i], Ptr(Keys({{0, 0.5f}, {2, 0.5f}})));
        ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
        const Quaternionf& value = clip->GetRotationCurves()[0].curve.GetKey(0).value;
        EXPECT_EQ(value.w, 0.5f);
        EXPECT_EQ(value.z, i == 3 ? 0.5f : 0.0f) << "not set before the last";
    }

    // One component of a rotation cannot be taken out by itself. The call is reported and the
    // curve stays as it was.
    LogCapture errors;
    clip->SetCurve("Arm", TransformType(), ScriptPPtr(), "m_LocalRotation.x", nullptr);
    EXPECT_EQ(LogCapture::s_Errors, (std::vector<std::string>{"Can't remove individual animation rotation curve m_LocalRotation.x "
                                                  "you must remove the entire animation curve with m_LocalRotation."}));
    EXPECT_EQ(clip->GetRotationCurves().size(), 1u);
    // The Euler name is refused in the same way, with its words in a different order, so the two
    // texts cannot share one expected string.
    clip->SetCurve("Arm", TransformType(), ScriptPPtr(), "m_LocalEuler.x", nullptr);
    EXPECT_EQ(LogCapture::s_Errors.back(), "Can't remove individual rotation animation curve m_LocalEuler.x you must remove the "
                               "entire animation curve with m_LocalEuler.");
    // Without a component letter the name stands for the whole curve, which is removed without a
    // further error.
    clip->SetCurve("Arm", TransformType(), ScriptPPtr(), "m_LocalRotation", nullptr);
    EXPECT_TRUE(clip->GetRotationCurves().empty());
    EXPECT_EQ(LogCapture::s_Errors.size(), 2u);
}

// A refused call logs one error and adds no curve. The last case differs: the property is
// recognised as a scale before its letter is rejected, so an empty curve remains.
TEST(AnimationClipCurves, RefusalsChangeNothing)
{
    const struct
    {
        const char* what;
        bool legacy;
        bool typed;
        const char* property;
        const char* error;
    } cases[] = {
        {"not legacy", false, true, "m_Alpha", "Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"},
        {"no class", true, false, "m_Alpha", "Can't assign curve because the type does not inherit from Object."},
    };
    for (const auto& c : cases)
    {
        LogCapture errors;
        LegacyClip clip;
        // Overrides the flag set by LegacyClip, as the first case needs a clip that is not legacy.
        clip->SetLegacy(c.legacy);
        clip->SetCurve("Body", c.typed ? TransformType() : nullptr, ScriptPPtr(), c.property, Ptr(Keys({{0, 1}})));
        EXPECT_EQ(LogCapture::s_Errors, (std::vector<std::string>{c.error})) << c.what;
        EXPECT_TRUE(clip->GetFloatCurves().empty()) << c.what;
        EXPECT_TRUE(clip->GetPositionCurves().empty()) << c.what;
    }

    // A letter that names no component leaves the curve it made, empty.
    LogCapture errors;
    LegacyClip clip;
    clip->SetCurve("", TransformType(), ScriptPPtr(), "localScale.q", Ptr(Keys({{0, 1}})));
    EXPECT_EQ(LogCapture::s_Errors,
              (std::vector<std::string>{"Can't assign curve because localScale.q is not a valid Transform property."}));
    ASSERT_EQ(clip->GetScaleCurves().size(), 1u);
    EXPECT_EQ(clip->GetScaleCurves()[0].curve.GetKeyCount(), 0);
}

// The callback is a plain function and cannot hold state, so the count lives here and has to be
// reset by the test that uses it.
int s_Modified = 0;
void CountChange(AnimationClip*, List<Object>&)
{
    ++s_Modified;
}

// Path, property and class together identify a float curve. The same path and property on two
// classes gives two curves, and setting one of them again replaces its keys in place.
TEST(AnimationClipCurves, GenericCurvesAreKeptPerClass)
{
    LegacyClip clip;
    // Any two classes of objects.
    const RuntimeTypeRecord* renderer = GameObject::GetTypeStatic();
    // The variable names are only labels: the records are those of GameObject and AnimationClip.
    // What matters is that they differ.
    const RuntimeTypeRecord* light = AnimationClip::GetTypeStatic();
    clip->SetCurve("Body", renderer, ScriptPPtr(), "m_Enabled", Ptr(Keys({{0, 1}})));
    clip->SetCurve("Body", light, ScriptPPtr(), "m_Enabled", Ptr(Keys({{0, 0}})));
    clip->SetCurve("Body", renderer, ScriptPPtr(), "m_Enabled", Ptr(Keys({{0, 1}, {3, 0}})));
    ASSERT_EQ(clip->GetFloatCurves().size(), 2u);
    EXPECT_EQ(clip->GetFloatCurves()[0].curve.GetKeyCount(), 2) << "replaced in place";
    // The range follows the replacement, from a single key at 0 to a last key at 3.
    EXPECT_EQ(clip->GetTimeRange().stop, 3.0f);

    // Reset and installed only after the curves are in, so the setup is not counted.
    s_Modified = 0;
    AnimationClip::SetClipUserCallback(&CountChange);
    // Taking out what is not there is no change.
    clip->SetCurve("Head", renderer, ScriptPPtr(), "m_Enabled", nullptr);
    clip->SetCurve("", TransformType(), ScriptPPtr(), "m_LocalPosition", nullptr);
    EXPECT_EQ(s_Modified, 0);
    clip->SetCurve("Body", renderer, ScriptPPtr(), "m_Enabled", nullptr);
    EXPECT_EQ(s_Modified, 1);
    // Cleared before the ASSERT below, which leaves the test on failure and would otherwise keep
    // the callback installed for later tests.
    AnimationClip::SetClipUserCallback(nullptr);
    ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
    // The curve of the other class survived, so the removal compared the class as well as the path
    // and property.
    EXPECT_EQ(clip->GetFloatCurves()[0].classID, light);
}
} // namespace animation_clip_curves_tests
