/*
 * Binds a small set of legacy curves against a root with two children and compares each result
 * with the row it came from. The rows run from path, type and attribute through the ID set into
 * the bound array, and both keep the row order, so one index serves all three. A log recorder
 * listens during the bind, because curves that find no target must stay unbound without a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

// Named, not anonymous: the test program may be built as one unit.
namespace legacy_curve_binding_tests
{
// Registers its own address as the callback's user data, so it has to stay in place while it
// lives. The destructor passes the same function and pointer, which leaves no callback pointing at
// a dead recorder.
struct LogRecorder
{
    std::vector<std::string> messages;
    LogRecorder() { RegisterLogCallback(&LogRecorder::Record, this); }
    ~LogRecorder() { UnregisterLogCallback(&LogRecorder::Record, this); }

private:
    static void Record(void* self, const LogEntry& entry, LogType, bool)
    {
        // A null message is kept as an empty string, since a std::string must not be built from
        // null; the entry still counts as a message.
        static_cast<LogRecorder*>(self)->messages.push_back(entry.message ? entry.message : "");
    }
};

const RuntimeTypeRecord* TypeNamed(const char* name)
{
    return GetTypeRegistry().FindTypeByName(name);
}

TEST(LegacyCurveBinding, TheSetBindsBelowTheRootAndWhatBindsNothingStaysUnboundAndSilent)
{
    const RuntimeTypeRecord* animatorType = TypeNamed("Animator");
    const RuntimeTypeRecord* materialType = TypeNamed("Material");
    // Without these types the rows that expect no binding could pass for the wrong reason.
    ASSERT_NE(animatorType, nullptr);
    ASSERT_NE(materialType, nullptr);
    GameObject* character = CreateGameObject("Character", true, 0, "Transform", nullptr);
    // The component names are a variable argument list that ends with nullptr.
    GameObject* arm = CreateGameObject("Arm", true, 0, "Transform", "Camera", "Animator", nullptr);
    GameObject* leg = CreateGameObject("Leg", true, 0, "Transform", nullptr);
    Transform& root = *character->QueryTransform();
    arm->QueryTransform()->SetParent(&root);
    leg->QueryTransform()->SetParent(&root);

    // Paths are relative to the root, and the empty path means the root itself. Row order matters:
    // the second Leg row depends on the one before it, and row 4 is looked up by number below.
    const struct
    {
        const char* path;
        const RuntimeTypeRecord* type;
        const char* attribute;
        int32_t kind;
    } curves[] = {
        {"Arm", Transform::GetTypeStatic(), "m_LocalPosition", kBindTransformPosition},
        // A transform curve that binds nothing leaves the marking as it was,
        {"Leg", Transform::GetTypeStatic(), "m_Nothing", kBindUnbound},
        // so the next transform curve is marked without the name test.
        {"Leg", Transform::GetTypeStatic(), "m_LocalScale.x", kBindFloat},
        // Legacy animation never drives an animator.
        {"Arm", animatorType, "m_Enabled", kBindUnbound},
        {"Arm", Camera::GetTypeStatic(), "m_Enabled", kBindBool},
        {"Missing", Transform::GetTypeStatic(), "m_LocalPosition", kBindUnbound},
        // No renderer on the object.
        {"Arm", materialType, "_Color.a", kBindUnbound},
        {"Arm", Camera::GetTypeStatic(), "m_Nothing", kBindUnbound},
        {"", GameObject::GetTypeStatic(), "m_IsActive", kBindGameObjectActive},
    };
    LegacyCurveIDSet set;
    for (const auto& c : curves)
        set.Insert(LegacyCurveID{c.path, c.type, c.attribute, 0});
    // No row was dropped as a duplicate, so index i means the same curve in the set and in the
    // table.
    ASSERT_EQ(set.size(), sizeof(curves) / sizeof(curves[0]));

    dynamic_array<LegacyBoundCurve> bound(kMemTempAlloc);
    dynamic_array<Transform*> animated(kMemTempAlloc);
    // Created after the objects, so messages from building the scene are not counted against the
    // bind.
    LogRecorder recorder;
    BindLegacyCurves(set, root, bound, animated);
    EXPECT_EQ(recorder.messages, std::vector<std::string>()) << "binding failures log nothing";
    // The loop indexes bound by the set's size, so a mismatch has to stop the test.
    ASSERT_EQ(bound.size(), set.size());
    for (size_t i = 0; i < set.size(); ++i)
    {
        const auto& c = curves[i];
        EXPECT_EQ(bound[i].kind, c.kind) << c.path << " " << c.attribute;
        if (c.kind == kBindUnbound)
        {
            EXPECT_EQ(bound[i].targetObject, nullptr) << c.path << " " << c.attribute;
        }
    }
    // Row 4 is the camera's m_Enabled on Arm: the target is the component, not its game object.
    EXPECT_EQ(bound[4].targetObject, arm->QueryComponent<Camera>());
    // Each child is listed once, in curve order, although Leg has two transform curves. The root
    // is absent, as its only curve drives the active flag and not the transform.
    EXPECT_EQ(std::vector<Transform*>(animated.begin(), animated.end()),
              (std::vector<Transform*>{arm->QueryTransform(), leg->QueryTransform()}));
    DestroyObjectHighLevel(character, true);
}
} // namespace legacy_curve_binding_tests
