/*
 * Checks how animation curves reach a renderer: a path string is made into a GenericBinding,
 * BindValue turns that into a BoundCurve, and the binding then reads or writes the renderer
 * through the curve. The fixture unregisters the bindings, puts a recording animation module in
 * place of the engine's, and registers them again; TearDown does the reverse. The modules and
 * bindings are shared by the whole process, so a test that changes one has to put it back. Two
 * tests do without the fixture: one looks at the engine's own module, the other at a bare property
 * table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Animation/SkeletonTransformBinding.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Counts the emissive updates material animation sends.
struct CountingRealtimeGI : IRealtimeGI
{
    // Stays zero until an update gets through, so a test can prove that a write was held back.
    int updates = 0;
    float last[4] = {};
    bool UpdateRendererEmissiveColor(Object*, const float colour[4]) override
    {
        // The colour is copied, as the caller's array need not outlive the call.
        ++updates;
        for (int i = 0; i < 4; ++i)
            last[i] = colour[i];
        return true;
    }
};

// Gives each test a renderer of its own and bindings registered with a recording module, and
// restores the engine's module afterwards.
class RendererAnimationBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = GetIAnimation();
        // Done while the module that holds the bindings is still the current one. Registration
        // looks at the current module, so the swap has to lie between the two calls.
        UnregisterRendererAnimationBindings();
        SetIAnimation(&animation);
        RegisterRendererAnimationBindings();
        renderer = Get<MeshRenderer>(MakeRendererObject("animated", {MeshRenderer::GetTypeStatic()}));
    }
    void TearDown() override
    {
        // The renderer goes before the materials that its slots refer to.
        DestroyRendererObject(renderer->GetGameObjectPtr());
        for (Material* m : materials)
            DestroySingleObject(m);
        UnregisterRendererAnimationBindings();
        SetIAnimation(previous);
        // Gives the engine's module its bindings back, so that the test reading that module passes
        // in whatever order the tests run.
        RegisterRendererAnimationBindings();
    }
    // The fixture owns the material and destroys it in TearDown; a test must not destroy it.
    Material* MakeMaterial()
    {
        materials.push_back(CreateObjectOfType<Material>());
        return materials.back();
    }
    // Takes a path through both steps, path to generic binding to bound curve, for the fixture's
    // renderer. The checks are EXPECT because gtest's ASSERT cannot be used in a function that
    // returns a value; a failed bind therefore still returns a curve.
    BoundCurve Bind(const IAnimationBinding& binding, const char* path, bool pptr = false)
    {
        GenericBinding generic;
        generic.isPPtrCurve = pptr ? 1 : 0;
        BoundCurve bound;
        EXPECT_TRUE(binding.GenerateBinding(path, pptr, generic)) << path;
        EXPECT_NE(binding.BindValue(*renderer, generic, bound), nullptr) << path;
        // The getters and setters take just the curve, so it has to carry the object it acts on.
        bound.targetObject = renderer;
        return bound;
    }

    IAnimation* previous = nullptr;
    // Lives in the fixture, and TearDown puts the previous module back before it is destroyed, so
    // the global pointer does not outlast it.
    RecordingAnimation animation;
    MeshRenderer* renderer = nullptr;
    std::vector<Material*> materials;
};
}

TEST(RendererAnimationBindings, TheEnginesAnimationModuleHoldsEveryRendererBindingUnderItsId)
{
    ASSERT_NE(GetIAnimation(), nullptr) << "the engine starts the animation module";
    const GenericBindingCache& cache = GetGenericBindingCache();
    EXPECT_EQ(cache.GetCustomBinding(kBlendShapeBindingKind), GetBlendshapePropertyBinding());
    EXPECT_EQ(cache.GetCustomBinding(kRendererBindingKind), GetRendererAnimationBinding());
    EXPECT_EQ(cache.GetCustomBinding(kRendererMaterialBindingKind), GetRendererMaterialAnimationBinding());
    EXPECT_EQ(cache.GetCustomBinding(kSpriteRendererBindingKind), GetSpriteRendererAnimationBinding());
    EXPECT_EQ(cache.GetCustomBinding(kRendererPropertyBindingKind), GetRendererPropertyAnimationBinding());
    // The comparison above would also pass with null on both sides, so this shows that there is a
    // binding at all.
    EXPECT_NE(GetRendererPropertyAnimationBinding(), nullptr);
}

TEST_F(RendererAnimationBindingsTest, EveryBindingRegistersUnderItsIdOnlyWithTheModule)
{
    // ASSERT, because the loop below indexes five entries and must not run past a shorter list.
    ASSERT_EQ(animation.registrations.size(), 5u);
    // The order matters as well as the ids: entry i of the recorded registrations is compared with
    // entry i here.
    const int ids[] = {kBlendShapeBindingKind, kRendererBindingKind, kRendererMaterialBindingKind,
                       kSpriteRendererBindingKind, kRendererPropertyBindingKind};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(animation.registrations[i].first, ids[i]);
        EXPECT_NE(animation.registrations[i].second, nullptr);
    }
    EXPECT_EQ(animation.registrations[1].second, GetRendererAnimationBinding());
    EXPECT_EQ(animation.registrations[2].second, GetRendererMaterialAnimationBinding());

    // Unregistering also clears the getters, so code that asks for a binding afterwards gets null
    // and not a stale object.
    UnregisterRendererAnimationBindings();
    EXPECT_EQ(GetRendererMaterialAnimationBinding(), nullptr);
    EXPECT_EQ(GetRendererPropertyAnimationBinding(), nullptr);
    SetIAnimation(nullptr);
    RegisterRendererAnimationBindings();
    EXPECT_EQ(GetRendererAnimationBinding(), nullptr) << "no module, nothing made";
    SetIAnimation(&animation);
    // Back to the state SetUp left, which TearDown starts from.
    RegisterRendererAnimationBindings();
}

TEST_F(RendererAnimationBindingsTest, ExposedTransformsLearnTheirSkinnedMeshsRootBone)
{
    // Asked for after SetUp has registered the bindings, since the query is installed and
    // withdrawn together with them.
    SkinnedRootBoneHashQuery query = GetSkinnedRootBoneHashQuery();
    ASSERT_NE(query, nullptr) << "installed with the bindings";
    GameObject* tail = MakeRendererObject("Tail", {SkinnedMeshRenderer::GetTypeStatic()});
    Mesh* mesh = CreateObjectOfType<Mesh>();
    // Any recognisable non-zero value will do, as zero is the answer for no root bone.
    mesh->SetRootBoneNameHash(0xC0FFEEu);
    EXPECT_EQ(query(*tail->QueryTransform()), 0u) << "no mesh yet";
    Get<SkinnedMeshRenderer>(tail)->SetMesh(mesh);
    EXPECT_EQ(query(*tail->QueryTransform()), 0xC0FFEEu);
    // A renderer of another kind gives zero as well, so callers need not check the type first.
    EXPECT_EQ(query(*renderer->GetGameObjectPtr()->QueryTransform()), 0u) << "not skinned";
    UnregisterRendererAnimationBindings();
    EXPECT_EQ(GetSkinnedRootBoneHashQuery(), nullptr) << "withdrawn with them";
    RegisterRendererAnimationBindings();
    // The renderer lets go of the mesh first, so it refers to no destroyed mesh while it is being
    // taken down.
    Get<SkinnedMeshRenderer>(tail)->SetMesh(nullptr);
    DestroyRendererObject(tail);
    DestroySingleObject(mesh);
}

TEST_F(RendererAnimationBindingsTest, PathsThatBindAndPathsThatDoNot)
{
    struct Case
    {
        const char* path;
        bool pptr;
        bool materialSlot; // the slot binding (else the property binding)
        bool binds;
        // The expected parts of the attribute; they are compared just for property paths that
        // bind.
        uint32_t kind, component;
    };
    // A property path needs the material prefix and may end in one channel letter: "rg", "q" and
    // an empty suffix are refused, and so is an object-reference curve. A slot path must be an
    // object-reference curve with a non-negative index in closed brackets.
    const Case cases[] = {
        {"material._Color.a", false, false, true, kMaterialPropertyColor, 3},
        {"material._Color.r", false, false, true, kMaterialPropertyColor, 0},
        {"material._MainTex_ST.z", false, false, true, kMaterialPropertyVector, 2},
        {"material._Glossiness", false, false, true, kMaterialPropertyFloat, 0},
        {"material._Color.rg", false, false, false, 0, 0},
        {"material._Color.q", false, false, false, 0, 0},
        {"material._Color.", false, false, false, 0, 0},
        {"material._Color.a", true, false, false, 0, 0},
        {"_Color.a", false, false, false, 0, 0},
        {"m_Materials.Array.data[2]", true, true, true, 0, 0},
        {"m_Materials.Array.data[2]", false, true, false, 0, 0},
        {"m_Materials.Array.data[-1]", true, true, false, 0, 0},
        {"m_Materials.Array.data[2", true, true, false, 0, 0},
        {"m_Materials.Array.size]", true, true, false, 0, 0},
        {"", true, true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The cast gives both arms of the conditional one type; the two binding classes are
        // different and would not convert to each other.
        const IAnimationBinding& binding = c.materialSlot ? static_cast<const IAnimationBinding&>(*GetRendererAnimationBinding())
                                                          : *GetRendererMaterialAnimationBinding();
        GenericBinding generic;
        EXPECT_EQ(binding.GenerateBinding(c.path, c.pptr, generic), c.binds) << c.path << " pptr " << c.pptr;
        if (!c.binds)
            continue;
        if (c.materialSlot)
        {
            // For a slot the attribute is simply the index between the brackets.
            EXPECT_EQ(generic.attribute, 2u) << c.path;
            continue;
        }
        // The top two bits hold the kind and the next two the component. For "_Color.a" the
        // component is 3, for "_MainTex_ST.z" it is 2.
        EXPECT_EQ(generic.attribute >> 30, c.kind) << c.path;
        EXPECT_EQ((generic.attribute >> 28) & 3u, c.component) << c.path;
        BoundCurve bound;
        ASSERT_EQ(binding.BindValue(*renderer, generic, bound), &kAnimationFloatValue);
        // Cuts the property's name out of the path: from "material._Color.a" the text after the
        // first dot is "_Color.a", and the next line stops at the second dot. "_Glossiness" has no
        // second dot and is taken whole.
        const char* name = std::strchr(c.path, '.') + 1;
        const std::string property(name, std::strcspn(name, "."));
        // After binding, the low 28 bits are the property's id; kind and component stay in the
        // upper four.
        EXPECT_EQ(uint32_t(bound.propertyIndex) & 0x0FFFFFFFu, uint32_t(GetPropertyNameId(property.c_str())))
            << "bound by the property's id";
        EXPECT_EQ(uint32_t(bound.propertyIndex) >> 28, generic.attribute >> 28);
    }
}

TEST_F(RendererAnimationBindingsTest, MaterialSlotsBeyondTheCountReadZeroAndIgnoreWrites)
{
    Material* a = MakeMaterial();
    Material* b = MakeMaterial();
    Material* c = MakeMaterial();
    // Slots 0 and 1 exist, so the curve on index 2 points just past the end.
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(a->GetInstanceID(), 0);
    renderer->SetMaterial(b->GetInstanceID(), 1);
    const RendererAnimationBinding& slots = *GetRendererAnimationBinding();

    // Binding does not look at the slot count; reading and writing do. Hence the bind succeeds and
    // the checks below find zero.
    BoundCurve third = Bind(slots, "m_Materials.Array.data[2]", true);
    EXPECT_EQ(third.valueType, &kAnimationMaterialValue);
    EXPECT_EQ(slots.GetPPtrValue(third), 0);
    slots.SetPPtrValue(third, c->GetInstanceID());
    // The write to the missing slot neither adds a slot nor spills into the last one.
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterial(1), b->GetInstanceID());

    BoundCurve second = Bind(slots, "m_Materials.Array.data[1]", true);
    EXPECT_EQ(slots.GetPPtrValue(second), b->GetInstanceID());
    slots.SetPPtrValue(second, c->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1), c->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(0), a->GetInstanceID());
}

TEST_F(RendererAnimationBindingsTest, SortingOrderRoundsAndWrapsAndReceiveShadowsHasADeadZone)
{
    const FloatPropertyAnimationBinding& properties = *GetRendererPropertyAnimationBinding();
    GenericBinding generic;
    ASSERT_TRUE(properties.GenerateBinding("m_SortingOrder", false, generic));
    // Marks the curve as one of whole numbers, whereas the shadow flag below is not marked so
    // although it too has discrete values.
    EXPECT_EQ(generic.isIntCurve, 1) << "the sorting order is discrete";
    EXPECT_FALSE(properties.GenerateBinding("m_SortingOrder", true, generic)) << "no object-reference curves";
    BoundCurve order = Bind(properties, "m_SortingOrder");
    EXPECT_EQ(order.valueType, &kAnimationIntValue);
    struct Case
    {
        float value;
        int16_t order;
    };
    // Halves go upwards: 2.5 gives 3 but -2.5 gives -2, as floor(value + 0.5) does. The result is
    // then cut to 16 bits, so 40000 becomes 40000 - 65536 = -25536.
    const Case orders[] = {{2.5f, 3}, {-2.5f, -2}, {-2.6f, -3}, {0.4f, 0}, {40000.0f, int16_t(40000 - 65536)}};
    for (const Case& c : orders)
    {
        properties.SetFloatValue(order, c.value);
        EXPECT_EQ(renderer->GetSortingOrder(), c.order) << c.value;
        // Reading gives the stored, rounded and wrapped value and not the one written.
        EXPECT_EQ(properties.GetFloatValue(order), float(c.order));
    }

    GenericBinding shadowsBinding;
    ASSERT_TRUE(properties.GenerateBinding("m_ReceiveShadows", false, shadowsBinding));
    EXPECT_EQ(shadowsBinding.isIntCurve, 0);
    BoundCurve shadows = Bind(properties, "m_ReceiveShadows");
    EXPECT_EQ(shadows.valueType, &kAnimationBoolValue);
    struct Flag
    {
        float value;
        bool on;
    };
    // Values very close to zero count as off, whatever their sign: 0.0005 and -0.0009 are off,
    // 0.002 is on. Outside that zone a negative value is on as well.
    const Flag flags[] = {{-0.5f, true}, {0.0005f, false}, {0.002f, true}, {-0.0009f, false}};
    for (const Flag& f : flags)
    {
        properties.SetFloatValue(shadows, f.value);
        EXPECT_EQ((renderer->GetRendererData().flags & kRendererReceiveShadows) != 0, f.on) << f.value;
        // The flag reads back as exactly 1 or 0, so the written number is lost.
        EXPECT_EQ(properties.GetFloatValue(shadows), f.on ? 1.0f : 0.0f);
    }
}

TEST_F(RendererAnimationBindingsTest, PropertyValuesGoIntoTheBlockAndFallBackToTheMaterialsInSlotOrder)
{
    const int32_t gloss = GetPropertyNameId("_Glossiness");
    const int32_t tint = GetPropertyNameId("_Tint");
    // Lacks both properties and sits in slot 0, so a lookup that stopped at the first slot would
    // find nothing.
    Material* plain = MakeMaterial();
    Material* glossy = MakeMaterial();
    Material* glossier = MakeMaterial();
    glossy->SetFloat(gloss, 0.25f);
    glossier->SetFloat(gloss, 0.75f);
    glossy->SetColor(tint, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(plain->GetInstanceID(), 0);
    renderer->SetMaterial(glossy->GetInstanceID(), 1);
    renderer->SetMaterial(glossier->GetInstanceID(), 2);
    const RendererMaterialAnimationBinding& binding = *GetRendererMaterialAnimationBinding();

    BoundCurve glossCurve = Bind(binding, "material._Glossiness");
    BoundCurve tintBlue = Bind(binding, "material._Tint.b");
    BoundCurve missing = Bind(binding, "material._NothingHoldsThis");
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr) << "binding makes no block";
    // Slots 1 and 2 both hold the property with 0.25 and 0.75; the lower slot wins.
    EXPECT_FLOAT_EQ(binding.GetFloatValue(glossCurve), 0.25f) << "the first material that has it";
    EXPECT_FLOAT_EQ(binding.GetFloatValue(tintBlue), 0.3f);
    EXPECT_EQ(binding.GetFloatValue(missing), 0.0f);

    // The first write makes the renderer's block, and from then on the block answers for this
    // property before the materials do.
    binding.SetFloatValue(glossCurve, 0.9f);
    binding.SetFloatValue(tintBlue, 0.6f);
    ASSERT_NE(renderer->GetCustomProperties(), nullptr);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(glossCurve), 0.9f) << "the block first";
    EXPECT_FLOAT_EQ(binding.GetFloatValue(tintBlue), 0.6f);
    const ShaderPropertySheet& block = *renderer->GetCustomProperties();
    const Vector4f written = block.GetVector(block.FindVectorIndex(tint));
    // The tint's red is 0.1 in the material, yet the block has 0 here. Writing one component does
    // not fetch the others from the material.
    EXPECT_EQ(written.x, 0.0f) << "a new vector starts at zero";
    EXPECT_FLOAT_EQ(written.z, 0.6f);
    EXPECT_FLOAT_EQ(glossy->GetFloat(gloss), 0.25f) << "the shared material is untouched";
    EXPECT_FLOAT_EQ(glossy->GetColor(tint).b, 0.3f);
}

TEST_F(RendererAnimationBindingsTest, OnlyTheBlueChannelOfTheEmissionColourReachesRealtimeGI)
{
    CountingRealtimeGI gi;
    // Saved because the local object is installed below and must not stay installed after the test
    // returns.
    IRealtimeGI* previousGI = GetIRealtimeGI();
    const RendererMaterialAnimationBinding& binding = *GetRendererMaterialAnimationBinding();
    // The test treats 0xFFFD as having a realtime lightmap and 0xFFFE, set further down, as having
    // none.
    renderer->GetRendererData().dynamicLightmapIndex = 0xFFFD;

    binding.SetFloatValue(Bind(binding, "material._EmissionColor.b"), 0.5f);
    EXPECT_EQ(gi.updates, 0) << "no GI module: skipped";
    SetIRealtimeGI(&gi);
    const char* channels[] = {"material._EmissionColor.r", "material._EmissionColor.g", "material._EmissionColor.a",
                              "material._OtherColor.b"};
    for (const char* path : channels)
        binding.SetFloatValue(Bind(binding, path), 0.25f);
    EXPECT_EQ(gi.updates, 0) << "r, g, a and other colours never";
    // Blue is the trigger, but the whole colour is sent. Red is 0.25 because the earlier write was
    // stored in the block without an update.
    binding.SetFloatValue(Bind(binding, "material._EmissionColor.b"), 0.75f);
    EXPECT_EQ(gi.updates, 1);
    EXPECT_FLOAT_EQ(gi.last[0], 0.25f);
    EXPECT_FLOAT_EQ(gi.last[2], 0.75f);
    renderer->GetRendererData().dynamicLightmapIndex = 0xFFFE;
    binding.SetFloatValue(Bind(binding, "material._EmissionColor.b"), 0.8f);
    EXPECT_EQ(gi.updates, 1) << "no realtime lightmap";
    // Every check above is an EXPECT, so this line is reached even when one fails.
    SetIRealtimeGI(previousGI);
}

TEST(GenericPropertyTable, ASeventeenthPropertyIsRefusedAndTheTableKeepsItsSixteen)
{
    GenericPropertyBindingT<16> table;
    static const char* names[17] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8",
                                    "p9", "p10", "p11", "p12", "p13", "p14", "p15", "p16"};
    auto get = [](Object&) { return 0.0f; };
    auto set = [](Object&, float) {};
    for (int i = 0; i < 16; ++i)
        table.AddProperty(names[i], &kAnimationFloatValue, get, set);
    // Starts after the sixteen accepted entries, so that what is counted belongs to the refused
    // one.
    RendererLogCapture log;
    table.AddProperty(names[16], &kAnimationFloatValue, get, set);
    EXPECT_EQ(table.GetPropertyCount(), 16u);
    GenericBinding binding;
    // The last accepted entry still binds, so the refused one was not written over it.
    EXPECT_TRUE(table.GenerateBinding("p15", false, binding));
    EXPECT_FALSE(table.GenerateBinding("p16", false, binding));
#if !defined(VZ_ASSERTIONS_OFF)
    // The message comes from an assertion and is counted only in builds that have assertions; the
    // refusal itself holds in both.
    EXPECT_EQ(log.Count("Adding more animated properties than the binding table holds is not allowed."), 1);
#endif
}
