/*
 * Checks the shape module's defaults, its reset, its clamps and the way it is stored. Modules with
 * default or hand-set values are written out and read back, once from the plain stream and once by
 * name through a type tree. Older layouts come from OldShapeModule, which ReadAsStored reads into
 * a current module, so that the version conversions can be checked row by row. The last test calls
 * the start-up function before it looks at the shared constants.
 */
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace ShapeModuleTestsFile
{

TEST(ShapeModule, ANewModuleIsAnEnabledConeWithSeedZeroInEverySlot)
{
    ShapeModule m;
    EXPECT_TRUE(m.enabled);
    EXPECT_EQ(kShapeCone, m.type);
    EXPECT_EQ(1.0f, m.radius.value);
    EXPECT_EQ(25.0f, m.angle);
    EXPECT_EQ(360.0f, m.arc.value);
    EXPECT_EQ(1.0f, m.radiusThickness);
    EXPECT_EQ(0.2f, m.donutRadius);
    EXPECT_EQ(3, m.m_TextureClipChannel);
    EXPECT_TRUE(m.m_UseMeshColors);
    EXPECT_EQ(1.0f, m.m_Scale.y);
    EXPECT_EQ(3, m.verticesPerPrimitive);
    EXPECT_TRUE(m.radius.hasValue);
    EXPECT_TRUE(m.arc.hasValue);
    EXPECT_FALSE(m.m_MeshSpawn.hasValue);
    for (const RandomState& slot : m.shapeRandom)
    {
        // Seed 0 fills the four words by a chain in which each word is the one before times
        // 1812433253, plus 1. From x = 0 that gives y = 1, then z = 1812433254, which is
        // 0x6C078966; w is the same step once more, cut to 32 bits.
        EXPECT_EQ(0u, slot.x);
        EXPECT_EQ(1u, slot.y);
        EXPECT_EQ(0x6C078966u, slot.z);
        EXPECT_EQ(0x714ACB3Fu, slot.w);
    }
}

TEST(ShapeModule, ResetKeepsReferencesAndRandomStateAndClearsTheRest)
{
    ShapeModule m;
    m.m_Mesh = PPtr<Mesh>(InstanceID(11));
    m.m_MeshRenderer = PPtr<MeshRenderer>(InstanceID(12));
    m.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(InstanceID(13));
    m.m_Sprite = PPtr<Sprite>(InstanceID(14));
    m.m_SpriteRenderer = PPtr<SpriteRenderer>(InstanceID(15));
    m.m_Texture = PPtr<Texture2D>(InstanceID(16));
    m.shapeRandom[2].x = 77;
    // Each value from here down differs from its default, so a field the reset skipped would show
    // up below: the arc speed, for instance, must fall from 4 back to 1.
    m.enabled = false;
    m.type = kShapeDonut;
    m.arc.mode = 2;
    m.arc.speed.Reset(MinMaxCurveMode::Constant, 4.0f);
    m.totalWeight = 3.0f;
    m.emittedCount = 9;
    m.arcPhase[0] = 0.5f;
    m.ResetToDefaults();
    EXPECT_EQ(InstanceID(11), m.m_Mesh.GetInstanceID());
    EXPECT_EQ(InstanceID(12), m.m_MeshRenderer.GetInstanceID());
    EXPECT_EQ(InstanceID(13), m.m_SkinnedMeshRenderer.GetInstanceID());
    EXPECT_EQ(InstanceID(14), m.m_Sprite.GetInstanceID());
    EXPECT_EQ(InstanceID(15), m.m_SpriteRenderer.GetInstanceID());
    EXPECT_EQ(InstanceID(16), m.m_Texture.GetInstanceID());
    // The reset does not restart the random sequence, so the 77 put into slot 2 is still there.
    EXPECT_EQ(77u, m.shapeRandom[2].x);
    EXPECT_TRUE(m.enabled);
    EXPECT_EQ(kShapeCone, m.type);
    EXPECT_EQ(0, m.arc.mode);
    EXPECT_EQ(1.0f, m.arc.speed.GetScalar());
    EXPECT_EQ(0.0f, m.totalWeight);
    EXPECT_EQ(0u, m.emittedCount);
    EXPECT_EQ(0.0f, m.arcPhase[0]);
}

TEST(ShapeModule, EveryPassClampsAndTheWriterStoresTheHeldValues)
{
    ShapeModule m;
    m.type = 25;
    m.angle = 100.0f;
    m.length = -2.0f;
    m.donutRadius = 0.0f;
    m.m_TextureUVChannel = 9;
    m.m_TextureClipChannel = -1;
    m.placementMode = 4;
    m.m_MeshMaterialIndex = -3;
    m.boxThickness = Vector3f(-1.0f, 0.5f, 2.0f);
    m.randomPositionAmount = -1.0f;
    m.radius.value = 0.0f;
    m.arc.value = 400.0f;
    m.arc.mode = 7;
    m.arc.spread = 1.5f;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    // Writing changes the module too: the bytes take each value as it stood and the field is
    // clamped, so the data keeps an angle of 100 while m.angle drops to 90. The checks on m below
    // depend on this call.
    WriteObjectToVector(m, data);
    // The written angle is the one held: it follows "enabled" and "type".
    float storedAngle;
    std::memcpy(&storedAngle, data.data() + 8, 4);
    EXPECT_EQ(100.0f, storedAngle);
    EXPECT_EQ(90.0f, m.angle);
    EXPECT_EQ(kShapeSpriteRenderer, m.type);
    EXPECT_EQ(0.0f, m.length);
    EXPECT_EQ(0.0001f, m.donutRadius);
    EXPECT_EQ(7, m.m_TextureUVChannel);
    EXPECT_EQ(0, m.m_TextureClipChannel);
    EXPECT_EQ(2, m.placementMode);
    EXPECT_EQ(0, m.m_MeshMaterialIndex);
    EXPECT_EQ(0.0f, m.boxThickness.x);
    EXPECT_EQ(1.0f, m.boxThickness.z);
    EXPECT_EQ(0.0f, m.randomPositionAmount);
    EXPECT_EQ(0.0001f, m.radius.value);
    EXPECT_EQ(360.0f, m.arc.value);
    EXPECT_EQ(3, m.arc.mode);
    EXPECT_EQ(1.0f, m.arc.spread);

    // The stored values read clamped, by stream and by name.
    for (const bool typeTree : {false, true})
    {
        // The bytes still hold the angle of 100, so the 90 expected here shows that each reader
        // clamps for itself and does not rely on the writer.
        ShapeModule back;
        if (typeTree)
        {
            TypeTree tree;
            // A default module is enough to describe the layout: the tree holds names and types,
            // not values, so it matches the bytes written from m.
            ShapeModule layout;
            BuildTypeTreeForValue(layout, "ShapeModule", tree);
            ASSERT_TRUE(ReadValueWithTypeTree(back, "ShapeModule", tree, data));
        }
        else
            ASSERT_TRUE(ReadObjectFromVector(back, data));
        EXPECT_EQ(kShapeSpriteRenderer, back.type) << typeTree;
        EXPECT_EQ(90.0f, back.angle) << typeTree;
        EXPECT_EQ(0.0001f, back.donutRadius) << typeTree;
        EXPECT_EQ(7, back.m_TextureUVChannel) << typeTree;
        EXPECT_EQ(360.0f, back.arc.value) << typeTree;
        EXPECT_EQ(3, back.arc.mode) << typeTree;
    }
    // The low end of the type range: -3 becomes kShapeSphere, as 25 became kShapeSpriteRenderer
    // above. The clamp made while writing is what is checked, so nothing is read back.
    ShapeModule negative;
    negative.type = -3;
    WriteObjectToVector(negative, data);
    EXPECT_EQ(kShapeSphere, negative.type);
}

TEST(ShapeModule, AReadByNameConvertsOlderVersions)
{
    struct Case
    {
        const char* what;
        int version;
        std::int32_t type;
        bool withBox;
        float radius, arc;
        bool randomDirection;
        std::int32_t expectedType;
        float expectedThickness, expectedRadius, expectedArc, expectedRandomDirection;
        Vector3f expectedScale;
    };
    // Several rows show where a conversion stops. Type 7 at version 4 becomes kShapeCone with
    // thickness 0, but at version 5 it stays 7 with thickness 1. A sphere with an arc of 90 is
    // widened to 360 at version 5 and keeps its 90 at version 6. In the version 3 row a radius of
    // 0 ends as 0.0001 and an arc of 400 as 360.
    const Case cases[] = {
        {"v4 cone shell", 4, 7, false, 1.0f, 360.0f, false, kShapeCone, 0.0f, 1.0f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v4 cone volume shell", 4, 9, false, 1.0f, 360.0f, false, kShapeConeVolume, 0.0f, 1.0f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v4 sphere shell", 4, 1, false, 1.0f, 360.0f, false, kShapeSphere, 0.0f, 1.0f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v5 keeps a type 7", 5, 7, false, 1.0f, 360.0f, false, 7, 1.0f, 1.0f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v4 circle edge", 4, 11, false, 1.0f, 360.0f, false, kShapeCircle, 0.0f, 1.0f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v4 box", 4, 5, true, 1.0f, 360.0f, false, kShapeBox, 1.0f, 1.0f, 360.0f, 0.0f, Vector3f(2, 3, 1)},
        {"v5 box keeps scale", 5, 5, true, 1.0f, 360.0f, false, kShapeBox, 1.0f, 1.0f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v3 numbers", 3, 4, false, 0.0f, 400.0f, false, kShapeCone, 1.0f, 0.0001f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v5 sphere arc", 5, 0, false, 1.0f, 90.0f, false, kShapeSphere, 1.0f, 1.0f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v5 cone arc", 5, 4, false, 1.0f, 90.0f, false, kShapeCone, 1.0f, 1.0f, 90.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v6 sphere arc", 6, 0, false, 1.0f, 90.0f, false, kShapeSphere, 1.0f, 1.0f, 90.0f, 0.0f, Vector3f(1, 1, 1)},
        {"v2 random direction", 2, 4, false, 1.0f, 360.0f, true, kShapeCone, 1.0f, 1.0f, 360.0f, 1.0f, Vector3f(1, 1, 1)},
        {"v2 no random direction", 2, 4, false, 1.0f, 360.0f, false, kShapeCone, 1.0f, 1.0f, 360.0f, 0.0f, Vector3f(1, 1, 1)},
    };
    for (const Case& c : cases)
    {
        OldShapeModule old;
        old.version = c.version;
        old.type = c.type;
        old.withBox = c.withBox;
        // The same box sides are given to each row, yet they reach the scale in one alone: the
        // version 4 box ends with (2, 3, 1), while the version 5 box keeps (1, 1, 1).
        old.boxX = 2.0f;
        old.boxY = 3.0f;
        old.radius = c.radius;
        old.arc = c.arc;
        old.randomDirection = c.randomDirection;
        ShapeModule read;
        // 0.5 is neither of the values the old flag converts to, so it tells a written field from
        // one left alone: version 2 overwrites it with 0 or 1, later versions keep it.
        read.randomDirectionAmount = 0.5f;
        ASSERT_TRUE(ReadAsStored(old, read, "ShapeModule")) << c.what;
        EXPECT_EQ(c.expectedType, read.type) << c.what;
        EXPECT_EQ(c.expectedThickness, read.radiusThickness) << c.what;
        EXPECT_EQ(c.expectedRadius, read.radius.value) << c.what;
        EXPECT_EQ(c.expectedArc, read.arc.value) << c.what;
        // The arcs of versions 3 and older and of the spheres come back random.
        const bool arcReset = c.version <= 3 || (c.version <= 5 && c.expectedType == kShapeSphere);
        // The version 5 sphere expects mode 0 because its arc is reset; the version 4 box and the
        // version 6 sphere expect 2.
        EXPECT_EQ(arcReset ? 0 : 2, read.arc.mode) << c.what;
        if (c.version <= 2)
            EXPECT_EQ(c.expectedRandomDirection, read.randomDirectionAmount) << c.what;
        else
            EXPECT_EQ(0.5f, read.randomDirectionAmount) << c.what;
        EXPECT_EQ(c.expectedScale.x, read.m_Scale.x) << c.what;
        EXPECT_EQ(c.expectedScale.y, read.m_Scale.y) << c.what;
        EXPECT_EQ(c.expectedScale.z, read.m_Scale.z) << c.what;
    }
}

TEST(ShapeModule, TheStoredLayoutEndsWithRadiusAndArc)
{
    ShapeModule m;
    TypeTree tree;
    BuildTypeTreeForValue(m, "ShapeModule", tree);
    EXPECT_EQ(6, tree.Root().GetNode().m_Version);
    // The plain stream carries no names, so the order of the fields is part of the format. A field
    // added after arc makes this check fail.
    TypeTreeIterator last = tree.Root().LastChild();
    EXPECT_STREQ("arc", last.Name());
    EXPECT_STREQ("MultiModeParameter", last.Type());
    EXPECT_STREQ("value", last.FirstChild().Name());
    TypeTreeIterator meshSpawn = FindTypeTreeNodeByPath(tree.Root(), "m_MeshSpawn");
    ASSERT_TRUE(meshSpawn);
    // The mesh walk has no value of its own.
    EXPECT_STREQ("mode", meshSpawn.FirstChild().Name());
    TypeTreeIterator texture = FindTypeTreeNodeByPath(tree.Root(), "m_Texture");
    ASSERT_TRUE(texture);
    EXPECT_STREQ("PPtr<Texture2D>", texture.Type());
}

TEST(ShapeModule, StartUpKnowsTheColourProperties)
{
    // The property ids are expected in place after this call, so it comes before the constants are
    // read.
    ShapeModuleStaticInit();
    EXPECT_EQ(GetPropertyNameId("_Color"), GetShapeModuleConstants().colorProperty);
    EXPECT_EQ(GetPropertyNameId("_TintColor"), GetShapeModuleConstants().tintColorProperty);
    EXPECT_EQ(0xFFFFFFFFu, GetShapeModuleConstants().white);
}

} // namespace ShapeModuleTestsFile
