/*
 * Checks how animation curves are attached to a scene: a hand-made ClipBindingSet goes into
 * CreatePropertyBinding or its optimized form, and the tests read the targets, default values and
 * node indices of the record that comes back. Animated bindings come before constant ones in a
 * set, and constants that match the current pose can be cut from the end. Defaults are read when
 * the record is created, so the scene has to be posed first. Each record is released with the
 * allocator that made it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorPropertyBinding.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/TransformPathHash.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"
#include "Runtime/Animation/memory/AvatarMemory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animator_property_binding_tests
{
// Gives the skeleton node ids. They have to agree with what PathHashOf yields for the same path in
// HandSet, or a binding would not find its node.
uint32_t Crc(const char* text) { return Crc32End(Crc32UpdateBytes(Crc32Begin(), text, std::strlen(text))); }

// A set of transform bindings made by hand: (path, kind, constant values
// for the constant ones), the first `varying` of them animated.
struct HandSet
{
    rivorid::memory::HeapAllocator allocator{kMemAnimation};
    std::vector<TransformSetBinding> transforms;
    std::vector<float> constants;
    std::vector<GenericBinding> floats;
    AnimationSet animationSet;
    // Holds raw pointers into the vectors and to the animation set above. Once built, those
    // vectors must not grow and a HandSet must not be copied.
    ClipBindingSet set;
    // The caller has to list the animated bindings first and give the constant values in binding
    // order; nothing is checked. Kind 1 is a position (3 floats), 2 a rotation (4), 3 a scale and
    // 4 an Euler rotation (3), so constants of kinds 1, 2 and 4 need 3 + 4 + 3 = 10 floats.
    HandSet(std::vector<std::pair<const char*, uint32_t>> bindings, uint32_t varying, std::vector<float> values,
            std::vector<GenericBinding> floatBindings = {})
        : constants(std::move(values)), floats(std::move(floatBindings))
    {
        for (auto [path, kind] : bindings)
            transforms.push_back(TransformSetBinding{PathHashOf(path), kind});
        set.transformBindingCount = (uint32_t)transforms.size();
        set.transformBindings = transforms.data();
        set.varyingTransformCount = varying;
        set.constantValueCount = (uint32_t)constants.size();
        set.constantValues = constants.data();
        set.floatBindingCount = (uint32_t)floats.size();
        set.floatBindings = floats.data();
        // One value per binding: floats first, then the transforms by kind.
        const uint32_t count = (uint32_t)(floats.size() + transforms.size());
        // One entry for each binding; the loops below overwrite every unset one.
        animationSet.values = CreateUniformValueConstant(kValueUnset, count, allocator);
        // Two counters are at work: v is the place in the whole list, perKind the slot within the
        // array of that value type. Positions for "", "Arm" and "" followed by a rotation get
        // position slots 0, 1, 2 and quaternion slot 0.
        uint32_t v = 0, perKind[3] = {0, 0, 0};
        for (size_t i = 0; i < floats.size(); ++i, ++v)
            animationSet.values->m_ValueArray[v] = ValueConstant{floats[i].attribute, kValueFloat, (uint32_t)i};
        for (const TransformSetBinding& t : transforms)
        {
            // Kinds 2 and 4 both land in group 1, so an Euler curve takes up a quaternion value.
            const int which = t.attribute == 1 ? 0 : t.attribute == 3 ? 2 : 1;
            const uint32_t type = which == 0 ? kValuePosition : which == 2 ? kValueScale : kValueQuaternion;
            animationSet.values->m_ValueArray[v++] = ValueConstant{t.path, type, perKind[which]++};
        }
        set.animationSet = &animationSet;
    }
    // The value constant is the only part made through the allocator; the rest belongs to the
    // members.
    ~HandSet() { DestroyValueConstant(animationSet.values, allocator); }
};

struct PropertyBindingTest : ::testing::Test
{
    rivorid::memory::HeapAllocator allocator{kMemAnimation};
    GameObject* rootObject = CreateGameObject("Root", true, 0, "Transform", nullptr);
    Transform* root = rootObject->QueryComponent<Transform>();
    // The optional second argument names one more component for the object; the trailing nullptr
    // ends the list of names.
    Transform* Add(const char* name, Transform* parent, const char* second = nullptr)
    {
        GameObject* go = second != nullptr ? CreateGameObject(name, true, 0, "Transform", second, nullptr)
                                           : CreateGameObject(name, true, 0, "Transform", nullptr);
        Transform* t = go->QueryComponent<Transform>();
        t->SetParent(parent);
        return t;
    }
    // The tests leave the objects parented under the root to this call.
    void TearDown() override { DestroyObjectHighLevel(rootObject, true); }
};

TEST_F(PropertyBindingTest, ConstantsEqualToTheirDefaultsAreCut)
{
    Transform* body = Add("Body", root);
    // No "Arm" object is made, yet its animated binding still counts: that is the one target left
    // in the first case.
    Add("Leg", root);
    Add("Tail", root);
    body->SetLocalPosition(Vector3f(1, 2, 3));
    const std::vector<std::pair<const char*, uint32_t>> bindings = {
        {"Arm", 1}, {"Body", 1}, {"Leg", 2}, {"Tail", 4}};
    const struct
    {
        const char* name;
        std::vector<float> constants;
        bool allowed;
        // The number of transform targets that remain, not the number removed. With the rotation
        // off, Tail is cut, Leg differs and stays, and Body stays as well although it matches,
        // because it comes before Leg. That leaves Arm, Body and Leg: 3.
        uint32_t cut;
        // True only if no constant had to stay. A partial cut shortens the targets but leaves all
        // 4 values in place.
        bool dropped;
    } cases[] = {
        // Position (1, 2, 3), rotation (0, 0, 0, 1) and Euler (0, 0, 0) all
        // equal the transforms' own.
        {"all at their defaults", {1, 2, 3, 0, 0, 0, 1, 0, 0, 0}, true, 1, true},
        {"the rotation off by 2e-5", {1, 2, 3, 0, 0, 0, 1.00002f, 0, 0, 0}, true, 3, false},
        {"not allowed", {1, 2, 3, 0, 0, 0, 1, 0, 0, 0}, false, 4, false},
    };
    for (const auto& c : cases)
    {
        HandSet hand(bindings, 1, c.constants);
        AnimatorPropertyBindingRecord* binding = CreatePropertyBinding(hand.set, *root, nullptr, c.allowed, allocator);
        EXPECT_EQ(binding->targets.transformCount, c.cut) << c.name;
        EXPECT_EQ(binding->constantsDropped, c.dropped) << c.name;
        // With 4 values, 4 transform bindings and 1 left after the cut, 4 - (4 - 1) = 1 value
        // remains. In the other two cases all 4 are kept.
        const uint32_t kept = binding->valueSet->values->m_ValueArray.size();
        EXPECT_EQ(kept, c.dropped ? 1u : 4u) << c.name << ": V' = V - (T - A) only when all are dropped";
        DestroyPropertyBinding(binding, allocator);
    }

    // Everything animated: nothing to cut; dropped only when allowed.
    for (bool allowed : {true, false})
    {
        // Both bindings are animated and there are no constants, so the flag simply follows the
        // permission, and 2 - (2 - 2) = 2 values remain either way.
        HandSet animated({{"Arm", 1}, {"Body", 3}}, 2, {});
        AnimatorPropertyBindingRecord* binding = CreatePropertyBinding(animated.set, *root, nullptr, allowed, allocator);
        EXPECT_EQ(binding->targets.transformCount, 2u);
        EXPECT_EQ(binding->constantsDropped, allowed);
        EXPECT_EQ(binding->valueSet->values->m_ValueArray.size(), 2u);
        DestroyPropertyBinding(binding, allocator);
    }
}

TEST_F(PropertyBindingTest, TargetsFindTheirTransformsAndTheRootTakesTheLaterIndex)
{
    Transform* arm = Add("Arm", root);
    Transform* eye = Add("Eye", root, "Camera");
    arm->SetLocalPosition(Vector3f(4, 5, 6));
    GenericBinding depth, lost;
    GetGenericBindingCache().CreateBinding("Eye", Camera::GetTypeStatic(), PPtr<Object>(), "m_Depth", false, depth);
    GetGenericBindingCache().CreateBinding("Nowhere", Camera::GetTypeStatic(), PPtr<Object>(), "m_Depth", false, lost);
    // The root position is bound twice on purpose, at indices 0 and 2. There is no root rotation,
    // hence the -1 further down. Of the float bindings only the first has an object on its path.
    HandSet hand({{"", 1}, {"Arm", 1}, {"", 1}, {"Arm", 2}}, 4, {}, {depth, lost});
    // Has to come before the binding is created, because that is when the 3 is picked up as the
    // default.
    eye->GetGameObjectPtr()->QueryComponent<Camera>()->SetDepth(3);
    AnimatorPropertyBindingRecord* binding = CreatePropertyBinding(hand.set, *root, nullptr, true, allocator);
    // A reference into the record, so it shows later changes to the targets and is valid only
    // until the record is destroyed.
    const AnimatorPropertyBinding& b = binding->targets;
    ASSERT_EQ(b.transformCount, 4u);
    EXPECT_EQ(b.transformTargets[1].targetObject, arm);
    EXPECT_EQ(b.rootPositionIndex, 2) << "the later of two root position curves";
    EXPECT_EQ(b.rootRotationIndex, -1);
    EXPECT_EQ(b.floatTargets[0].kind, kBindFloat);
    EXPECT_EQ(b.floatTargets[1].kind, kBindUnbound) << "no transform on its path";

    // Defaults are the targets' current values.
    const ValueArray& values = *binding->valueSet->valueArray;
    EXPECT_EQ(values.m_PositionValues[1].x, 4.0f);
    EXPECT_EQ(values.m_FloatValues[0], 3.0f);
    EXPECT_EQ(values.m_FloatValues[1], 0.0f) << "no default read for an unbound curve";

    // A destroyed float target is cleared; a destroyed position target keeps
    // its kind, so the next position target still gets its own value.
    DestroyObjectHighLevel(eye->GetGameObjectPtr(), true);
    // No call on the binding lies between the destruction and this check: destroying the object is
    // what clears the target.
    EXPECT_EQ(b.floatTargets[0].kind, kBindUnbound);
    EXPECT_EQ(b.floatTargets[0].targetObject, nullptr);
    DestroyObjectHighLevel(arm->GetGameObjectPtr(), true);
    EXPECT_EQ(b.transformTargets[1].targetObject, nullptr);
    EXPECT_EQ(b.transformTargets[1].kind, 1);
    // One value for each position binding, in order: root, the destroyed arm, root. If the arm's
    // slot were not counted, the last root curve would pick up (9, 9, 9).
    std::vector<float3> positions = {float3(0, 0, 0), float3(9, 9, 9), float3(7, 0, 0)};
    // Only positions are filled in. The rotation curve also belonged to the destroyed arm and both
    // float targets are unbound, so no other values should be needed.
    ValueArray written;
    written.m_PositionValues.Assign(positions.data(), 3);
    WriteTransformValues(b, written, nullptr, 0);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(7, 0, 0)) << "the root's curve is the third position";
    WriteFloatValues(b, written);
    DestroyPropertyBinding(binding, allocator);
}

TEST_F(PropertyBindingTest, HumanBonesGetNoTransformTarget)
{
    // The object exists, so the missing target checked below comes from the human mapping and not
    // from a failed lookup.
    Transform* hips = Add("Hips", root);
    Transform* prop = Add("Prop", root);
    // Avatar nodes: root, hips, prop; the human is the root and the hips.
    std::vector<SkeletonNode> nodes(3);
    nodes[1].parentIndex = 0, nodes[2].parentIndex = 0;
    std::vector<uint32_t> ids = {0, Crc("Hips"), Crc("Prop")};
    Skeleton avatarSkeleton;
    avatarSkeleton.nodes.Assign(nodes.data(), 3);
    avatarSkeleton.nodeIds.Assign(ids.data(), 3);
    std::vector<SkeletonNode> humanNodes(2);
    humanNodes[1].parentIndex = 0;
    Skeleton humanSkeleton;
    humanSkeleton.nodes.Assign(humanNodes.data(), 2);
    Human human;
    human.skeleton.Set(&humanSkeleton);
    // Maps each avatar node to its human node: root to 0, hips to 1, and -1 for the prop, which is
    // no human bone. A mapped node gets no transform target, except for the root.
    std::vector<int32_t> toHuman = {0, 1, -1};
    AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(&avatarSkeleton);
    avatar.m_Human.Set(&human);
    avatar.m_HumanSkeletonReverseIndexArray.Assign(toHuman.data(), 3);

    HandSet hand({{"", 1}, {"Hips", 1}, {"Prop", 1}}, 3, {});
    AnimatorPropertyBindingRecord* binding = CreatePropertyBinding(hand.set, *root, &avatar, true, allocator);
    const AnimatorPropertyBinding& b = binding->targets;
    EXPECT_EQ(b.transformTargets[0].targetObject, root) << "the root keeps its own curves";
    EXPECT_EQ(b.transformTargets[1].targetObject, nullptr) << "a human bone";
    EXPECT_EQ(b.transformTargets[2].targetObject, prop);
    (void)hips;
    ASSERT_EQ(binding->valueSet->nodeCount, 3u);
    // Indexed by avatar node, and the result is a slot among the position values. Prop is the
    // third position binding, so its slot is 2.
    EXPECT_EQ(binding->valueSet->nodeValueIndices[2].position, 2);
    EXPECT_EQ(binding->valueSet->nodeValueIndices[1].position, -1) << "unmapped";
    DestroyPropertyBinding(binding, allocator);
}
TEST_F(PropertyBindingTest, OptimizedBindingsReadTheAvatarPoseAndFollowNodes)
{
    // A flattened avatar: "Body" and its child node "Body/Arm" under the
    // root; only "Body" and a renderer object "Eye" (node 3) are exposed.
    Transform* body = Add("Body", root);
    // "Body/Arm" gets no object at all. It exists only as a skeleton node, so its constant can be
    // compared with nothing but the pose.
    Transform* eye = Add("Eye", root, "Camera");
    std::vector<SkeletonNode> nodes(4);
    nodes[1].parentIndex = 0, nodes[2].parentIndex = 1, nodes[3].parentIndex = 0;
    std::vector<uint32_t> ids = {0, Crc("Body"), Crc("Body/Arm"), Crc("Eye")};
    Skeleton skeleton;
    skeleton.nodes.Assign(nodes.data(), 4);
    skeleton.nodeIds.Assign(ids.data(), 4);
    std::vector<xform> xforms(4);
    // Matches the constant position given for Body below. The other nodes keep their default
    // transform, which the zero Euler angles match.
    xforms[1].t = float3(1, 2, 3);
    SkeletonPose pose;
    pose.xforms.Assign(xforms.data(), 4);
    AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(&skeleton);
    avatar.m_AvatarSkeletonPose.Set(&pose);
    rivorid::memory::HeapAllocator skeletonAllocator{kMemAnimation};
    SkeletonTransformBinding* exposed =
        CreateSkeletonTransformBindingOptimized(*root, avatar, ids.data(), 4, skeletonAllocator);
    // Body and Eye, in that order. The root is not counted, and the arm has no transform to
    // expose.
    ASSERT_EQ(exposed->exposedCount, 2u);

    GenericBinding depth;
    GetGenericBindingCache().CreateBinding("Eye", Camera::GetTypeStatic(), PPtr<Object>(), "m_Depth", false, depth);
    // Body's scale varies; Body's position and the arm's Euler rotation are
    // constants equal to the pose (the Euler one in degrees, 0 for identity).
    HandSet hand({{"Body", 3}, {"Body", 1}, {"Body/Arm", 4}}, 1, {1, 2, 3, 0, 0, 0}, {depth});
    AnimatorPropertyBindingRecord* binding =
        CreatePropertyBindingOptimized(hand.set, *root, avatar, ids.data(), 4, *exposed, true, allocator);
    // The optimized form makes no transform targets; the values are found by skeleton node through
    // nodeValueIndices instead.
    EXPECT_EQ(binding->targets.transformCount, 0u);
    EXPECT_TRUE(binding->constantsDropped);
    // One float and three transform values, less the two dropped constants: 4 - 2 = 2.
    EXPECT_EQ(binding->valueSet->values->m_ValueArray.size(), 2u) << "the float and the scale";
    // One flag for each exposed transform, in the same order: Body first, then Eye.
    ASSERT_EQ(binding->scaleAffectedCount, 2u);
    EXPECT_EQ(binding->scaleAffected[0], 1) << "Body's scale is animated";
    EXPECT_EQ(binding->scaleAffected[1], 0);
    // Body is node 1, and its curve is the first scale binding, so it has scale slot 0.
    EXPECT_EQ(binding->valueSet->nodeValueIndices[1].scale, 0);
    EXPECT_EQ(binding->targets.floatTargets[0].targetObject, eye->GetGameObjectPtr()->QueryComponent<Camera>())
        << "bound on the transform that plays the node";
    EXPECT_EQ(binding->valueSet->valueArray->m_ScaleValues[0].x, 1.0f) << "from the pose";
    (void)body;
    // Released before the skeleton binding it was created from, each with its own allocator.
    DestroyPropertyBinding(binding, allocator);
    DestroySkeletonTransformBinding(exposed, skeletonAllocator);
}
} // namespace animator_property_binding_tests
