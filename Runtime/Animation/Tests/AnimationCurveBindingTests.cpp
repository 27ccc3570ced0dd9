/*
 * Follows an animated attribute from its text to the value in memory. Material attributes are
 * parsed into an index, kind, component and property, while the type tree of an object decides
 * which plain fields can be animated. BindCurve turns object, type and attribute into a
 * BoundCurveRecord, and SetBoundCurveFloat and GetBoundCurveFloat then write and read through that
 * record. A record holds raw addresses, so the tests destroy the game object only after the last
 * use of its records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_curve_binding_tests
{
TEST(AnimationCurveBinding, MaterialAttributes)
{
    // In "[1]._Color.a" the brackets give index 1 and the letter gives component 3; without
    // brackets the index is 0. Letters from rgba and xyzw count alike, so ".z" is 2. Scale and
    // offset share one run of components, with scale.x at 0 and offset.x at 2. An index must be
    // plain digits, so a sign, an empty pair or "1x" fails.
    const struct
    {
        const char* attribute;
        bool binds;
        int32_t index, kind, component;
        const char* property;
    } cases[] = {
        {"[1]._Color.a", true, 1, kBindMaterialVector, 3, "_Color"},
        {"_MainTex.offset.y", true, 0, kBindMaterialScaleOffset, 3, "_MainTex"},
        {"_MainTex.offset.x", true, 0, kBindMaterialScaleOffset, 2, "_MainTex"},
        {"_MainTex.scale.x", true, 0, kBindMaterialScaleOffset, 0, "_MainTex"},
        {"_Color.r", true, 0, kBindMaterialVector, 0, "_Color"},
        {"_Glow.z", true, 0, kBindMaterialVector, 2, "_Glow"},
        {"_Cutoff", true, 0, kBindMaterialFloat, 0, "_Cutoff"},
        {"[12]._Cutoff", true, 12, kBindMaterialFloat, 0, "_Cutoff"},
        {"_Color.red", false, 0, 0, 0, ""},
        {"_Color.q", false, 0, 0, 0, ""},
        {"[2]", false, 0, 0, 0, ""},
        {"[-1]._Color.a", false, 0, 0, 0, ""},
        {"[+1]._Color.a", false, 0, 0, 0, ""},
        {"[]._Color.a", false, 0, 0, 0, ""},
        {"[1x]._Color.a", false, 0, 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        MaterialCurveAttribute parsed;
        EXPECT_EQ(ParseMaterialCurveAttribute(c.attribute, parsed), c.binds) << c.attribute;
        // These checks run for refused attributes too: a failed parse must leave zeros and an
        // empty property, not the parts it had read before it failed.
        EXPECT_EQ(parsed.materialIndex, c.index) << c.attribute;
        EXPECT_EQ(parsed.kind, c.kind) << c.attribute;
        EXPECT_EQ(parsed.component, c.component) << c.attribute;
        EXPECT_EQ(std::string(parsed.property.c_str()), c.property) << c.attribute;
    }
    // All three parts sit in one integer, so reading each one back shows that none spills into its
    // neighbour.
    const int32_t packed = PackMaterialBindingKind(kBindMaterialVector, 0xABCDE, 3);
    EXPECT_EQ(MaterialBindingKindOf(packed), kBindMaterialVector);
    EXPECT_EQ(MaterialBindingPropertyOf(packed), 0xABCDE);
    EXPECT_EQ(MaterialBindingComponentOf(packed), 3);
}

// One field for each case of the classification. The order in Transfer is the order of the nodes
// in the tree, so a field added here needs an entry at the same place in the expected list.
struct Fields
{
    uint8_t plain = 0;
    uint8_t shown = 0;
    bool flag = false;
    float speed = 0;
    int32_t count = 0;
    double precise = 0;
    float refused = 0;

    static const char* GetTypeString() { return "Fields"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(plain);
        // The same type as plain, which stays unbound; the truth-value flag alone makes this byte
        // bind as a bool.
        transfer.Transfer(shown, "shown", kFieldMetaTruthValue);
        TRANSFER(flag);
        // The three single bytes above leave the stream unaligned. The alignment adds no node of
        // its own, as the count of seven shows.
        transfer.Align();
        TRANSFER(speed);
        TRANSFER(count);
        TRANSFER(precise);
        // A float would normally bind, so this shows that the flag outranks the type.
        transfer.Transfer(refused, "refused", kFieldMetaNotBindable);
    }
};

TEST(AnimationCurveBinding, FieldsAnimateByTheirType)
{
    Fields fields;
    TypeTree tree;
    BuildTypeTreeForValue(fields, "Fields", tree);
    const int32_t expected[] = {kBindUnbound, kBindBool, kBindBool, kBindFloat, kBindInt, kBindUnbound, kBindUnbound};
    int i = 0;
    for (TypeTreeIterator node = tree.Root().FirstChild(); node; node = node.NextSibling(), ++i)
    {
        // Stops the test before the index leaves the expected array; the check after the loop
        // catches a tree with too few nodes.
        ASSERT_LT(i, 7);
        EXPECT_EQ(ClassifyAnimatableField(node), expected[i]) << node.Name();
    }
    EXPECT_EQ(i, 7);
}

TEST(AnimationCurveBinding, TransformsGameObjectsAndTheirFields)
{
    GameObject* go = CreateGameObject("Arm", true, 0, "Transform", nullptr);
    Transform& transform = *go->QueryComponent<Transform>();
    BoundCurveRecord record;
    ASSERT_TRUE(BindCurve(transform, Transform::GetTypeStatic(), "m_LocalPosition", record));
    EXPECT_EQ(record.kind, kBindTransformPosition);
    EXPECT_EQ(record.address, &transform.m_LocalPosition);
    ASSERT_TRUE(BindCurve(transform, Transform::GetTypeStatic(), "m_LocalEuler", record));
    // The record points at the stored rotation, so a writer must go by the kind and not take the
    // address for that of three angles.
    EXPECT_EQ(record.address, &transform.m_LocalRotation) << "Euler angles write the rotation";

    // A component of the position is a plain float of the transform.
    ASSERT_TRUE(BindCurve(transform, Transform::GetTypeStatic(), "m_LocalPosition.x", record));
    EXPECT_EQ(record.kind, kBindFloat);
    EXPECT_EQ(record.address, &transform.m_LocalPosition.x);
    EXPECT_EQ(record.targetObject, &transform);
    ASSERT_TRUE(BindCurve(transform, Transform::GetTypeStatic(), "m_LocalScale.z", record)) << "from the cached tree";
    EXPECT_EQ(record.address, &transform.m_LocalScale.z);

    ASSERT_TRUE(BindCurve(*go, GameObject::GetTypeStatic(), "m_IsActive", record));
    EXPECT_EQ(record.kind, kBindGameObjectActive);

    // Failures leave the record unbound.
    for (const char* attribute : {"m_LocalPosition.w", "m_Nothing", "m_LocalPosition.x.y", ""})
    {
        EXPECT_FALSE(BindCurve(transform, Transform::GetTypeStatic(), attribute, record)) << attribute;
        EXPECT_EQ(record.kind, kBindUnbound) << attribute;
        EXPECT_EQ(record.address, nullptr) << attribute;
    }
    EXPECT_FALSE(BindCurve(transform, Material::GetTypeStatic(), "[-1]._Color.a", record));
    EXPECT_EQ(record.kind, kBindUnbound);
    ASSERT_TRUE(BindCurve(transform, Material::GetTypeStatic(), "[1]._Color.a", record));
    EXPECT_EQ(MaterialBindingKindOf(record.kind), kBindMaterialVector);
    EXPECT_EQ(MaterialBindingComponentOf(record.kind), 3);
    int32_t color = -1;
    FastPropertyName::Init(color, "_Color");
    // Only the low 24 bits of the property's id fit into the packed kind, hence the mask.
    EXPECT_EQ(MaterialBindingPropertyOf(record.kind), color & 0xFFFFFF);
    // For a material the address field carries the material index, here 1, and must not be
    // dereferenced.
    EXPECT_EQ(record.address, reinterpret_cast<void*>((intptr_t)1));
    DestroyObjectHighLevel(go, true);
}
TEST(AnimationCurveBinding, SampledValuesAreWrittenByKind)
{
    float f = 1;
    uint8_t b = 0;
    int32_t i = 0;
    // The rows share f, b and i, so their order matters: "changed" compares with what the row
    // before left. A bool goes by magnitude, so -0.5 is true and leaves the 1 from 0.5 unchanged.
    // Integers round to the nearest, 2.5 to 3 and -0.6 to -1. The huge value stops at the largest
    // integer, which reads back as 2147483648 in float, and NaN gives the smallest.
    const struct
    {
        int32_t kind;
        void* address;
        float value;
        float read;
        bool changed;
    } cases[] = {
        {kBindFloat, &f, 1.0f, 1.0f, false},
        {kBindFloat, &f, 2.5f, 2.5f, true},
        {kBindBool, &b, 0.0005f, 0.0f, false},
        {kBindBool, &b, 0.5f, 1.0f, true},
        {kBindBool, &b, -0.5f, 1.0f, false},
        {kBindEnum, &i, 2.5f, 3.0f, true},
        {kBindEnum, &i, -0.4f, 0.0f, true},
        {kBindInt, &i, -0.6f, -1.0f, true},
        {kBindInt, &i, 1e20f, 2147483647.0f, true},
        {kBindInt, &i, std::nanf(""), -2147483648.0f, true},
    };
    for (const auto& c : cases)
    {
        BoundCurveRecord record;
        record.kind = c.kind;
        record.address = c.address;
        EXPECT_EQ(SetBoundCurveFloat(record, c.value), c.changed) << c.kind << " " << c.value;
        EXPECT_EQ(GetBoundCurveFloat(record), c.read) << c.kind << " " << c.value;
    }

    GameObject* go = CreateGameObject("Lamp", true, 0, "Transform", nullptr);
    BoundCurveRecord active;
    ASSERT_TRUE(BindCurve(*go, GameObject::GetTypeStatic(), "m_IsActive", active));
    // The result is false although the lamp does go from active to inactive, so for this kind it
    // does not report the change. The value 0.0005 counts as off, as it does for a bool.
    EXPECT_FALSE(SetBoundCurveFloat(active, 0.0005f));
    EXPECT_FALSE(go->IsActive());
    EXPECT_EQ(GetBoundCurveFloat(active), 0.0f);
    SetBoundCurveFloat(active, 1);
    EXPECT_TRUE(go->IsActive());
    DestroyObjectHighLevel(go, true);
}
} // namespace animation_curve_binding_tests
