/*
 * Tests how an animated property, named by path, type and attribute, becomes a hashed binding and
 * then a bound curve that reads and writes a live object. Script fields are found through tables
 * built from a type tree together with the managed class, native ones through the component's own
 * fields, and registered custom bindings are asked first for the types they cover. A small managed
 * class stands in for a user script, and a recording binding logs the calls that reach it. Tests
 * that use the script class register it before making an instance or asking for its type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

// Named, not anonymous: the test program may be built as one unit.
namespace generic_binding_cache_tests
{
// Hashes the characters without the terminating zero. The expected path and attribute hashes below
// are computed with it.
uint32_t Crc(const char* text) { return Crc32End(Crc32UpdateBytes(Crc32Begin(), text, std::strlen(text))); }

// The underlying type is int32_t, so a value can be described and written as a plain int.
enum class Gait : int32_t { Walk = 0, Run = 3 };

// A nested record whose weight does not sit at its start, so a table that forgot to add the offset
// within the record would miss it.
struct Settings
{
    int32_t padding = 0;
    float weight = 0;
    static void Bind(mrt::ClassBuilder<Settings>& c)
    {
        c.Field("padding", &Settings::padding);
        c.Field("weight", &Settings::weight);
    }
};

class BindingTestScript : public mrt::Object
{
    MRT_CLASS(BindingTestScript, mrt::Object)
public:
    float speed = 0;
    Settings settings;
    Gait gait = Gait::Walk;
    int32_t count = 0;
    // The names given here are what the cache matches against the names in the type tree.
    static void Bind(mrt::ClassBuilder<BindingTestScript>& c)
    {
        c.Field("speed", &BindingTestScript::speed);
        c.Field("settings", &BindingTestScript::settings);
        c.Field("gait", &BindingTestScript::gait);
        c.Field("count", &BindingTestScript::count);
    }
};

void RegisterClasses()
{
    // Several tests call this and the registry is shared by the whole process, so the classes must
    // be added once only.
    static bool done = false;
    if (done)
        return;
    done = true;
    mrt::Assembly& a = mrt::Registry::Get().AddAssembly("GenericBindingCacheTests.dll");
    a.Register<Gait>("BindingTests", "Gait").Value("Walk", Gait::Walk).Value("Run", Gait::Run);
    a.Register<Settings>("BindingTests", "Settings").Serializable();
    a.Register<BindingTestScript>("BindingTests", "BindingTestScript");
}

// The serialized view of the script's fields, as a behaviour's transfer
// describes its managed instance.
struct ScriptFields
{
    // A flat view: the two settings fields are written at the top level although they live inside
    // settings.
    BindingTestScript* script;
    static const char* GetTypeString() { return "BindingTestScript"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(script->speed, "speed");
        transfer.Transfer(script->settings.padding, "padding");
        transfer.Transfer(script->settings.weight, "weight");
        // An enumeration is stored as its int.
        transfer.BeginTransfer("gait", "int", &script->gait, 0);
        transfer.EndTransfer();
        transfer.Transfer(script->count, "count");
    }
};

// "settings" as a node holding its two fields.
struct NestedScriptFields
{
    BindingTestScript* script;
    struct SettingsView
    {
        Settings* settings;
        static const char* GetTypeString() { return "Settings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(settings->padding, "padding");
            transfer.Transfer(settings->weight, "weight");
        }
    };
    static const char* GetTypeString() { return "BindingTestScript"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(script->speed, "speed");
        SettingsView view{&script->settings};
        // The node itself has no address. The view's fields are transferred between begin and end,
        // which makes them children of "settings" and gives them dotted paths such as
        // "settings.weight".
        transfer.BeginTransfer("settings", "Settings", nullptr, 0);
        view.Transfer(transfer);
        transfer.EndTransfer();
        // An enumeration is stored as its int.
        transfer.BeginTransfer("gait", "int", &script->gait, 0);
        transfer.EndTransfer();
        transfer.Transfer(script->count, "count");
    }
};

// Distance in bytes from the start of the managed object, the form in which the tables store
// offsets.
int32_t OffsetIn(const mrt::Object* object, const void* field)
{
    return (int32_t)(static_cast<const char*>(field) - reinterpret_cast<const char*>(object));
}

// The tree of a script's fields: offsets inside the managed instance carry
// bit 31; the native object is elsewhere.
template<class Fields>
void BuildScriptTree(Fields& fields, BindingTestScript* script, TypeTree& tree)
{
    // Stands in for the native object. It covers only these four bytes, so no script field can
    // fall inside it.
    int32_t native = 0;
    TypeTreeBuildVisitor visitor(tree, 0, &native, sizeof(native));
    // The managed instance is the second region. It must be set before the walk, because offsets
    // are worked out as the fields are visited.
    visitor.SetSecondRegion(script, (uint32_t)sizeof(BindingTestScript));
    visitor.TransferRoot(fields, "MonoBehaviour");
}

TEST(GenericBindingCache, ScriptTablesHashDottedPathsAndFindEnums)
{
    RegisterClasses();
    mrt::Ref<BindingTestScript> script = mrt::New<BindingTestScript>();
    NestedScriptFields fields{script.Get()};
    TypeTree tree;
    BuildScriptTree(fields, script.Get(), tree);

    AnimatableFieldTable table;
    // The tree calls both gait and count "int"; the class is what tells the enumeration from the
    // plain number.
    BuildAnimatableFieldTable(tree, mrt::TypeOf<BindingTestScript>::Get(), table);
    const struct
    {
        const char* path;
        int32_t kind;
        const void* field;
    } cases[] = {
        {"speed", kBindFloat, &script->speed},
        {"settings.weight", kBindFloat, &script->settings.weight},
        {"settings.padding", kBindInt, &script->settings.padding},
        {"gait", kBindEnum, &script->gait},
        {"count", kBindInt, &script->count},
    };
    // Five leaves make five entries; the "settings" node adds none of its own.
    ASSERT_EQ(table.fields.size(), std::size(cases));
    // Strictly rising hashes also mean that none occurs twice. In signed order a hash with its top
    // bit set is negative and comes before the others.
    for (size_t i = 1; i < table.fields.size(); ++i)
        EXPECT_LT(table.fields[i - 1].hash, table.fields[i].hash) << "sorted as signed values";
    for (const auto& c : cases)
    {
        const AnimatableField* field = table.Find(Crc(c.path));
        ASSERT_NE(field, nullptr) << c.path;
        EXPECT_EQ(field->kind, c.kind) << c.path;
        // The table holds the plain offset, without the marker bit the tree carries.
        EXPECT_EQ(field->offset, OffsetIn(script.Get(), c.field)) << c.path;
    }
    EXPECT_EQ(table.Find(Crc("weight")), nullptr) << "a nested field hashes with its parent's name";

    // The same tree read as a native type's keeps none of the managed fields.
    AnimatableFieldTable nativeTable;
    // A null class stands for a native type. The fields here all lie in the managed region, so
    // nothing is left.
    BuildAnimatableFieldTable(tree, nullptr, nativeTable);
    EXPECT_TRUE(nativeTable.fields.empty());
}

TEST(GenericBindingCache, ScriptFieldsWithoutAManagedFieldAreSkipped)
{
    RegisterClasses();
    mrt::Ref<BindingTestScript> script = mrt::New<BindingTestScript>();
    // The flat view names "padding" and "weight" at the top, where the class
    // has no such fields: the ints among them cannot be told apart from
    // enumerations and are left out; floats need no managed field.
    ScriptFields fields{script.Get()};
    TypeTree tree;
    BuildScriptTree(fields, script.Get(), tree);
    AnimatableFieldTable table;
    BuildAnimatableFieldTable(tree, mrt::TypeOf<BindingTestScript>::Get(), table);
    // The flat name "padding" finds no field in the class, since the class knows it only inside
    // settings.
    EXPECT_EQ(table.Find(Crc("padding")), nullptr);
    ASSERT_NE(table.Find(Crc("weight")), nullptr);
    // gait is a top-level field in the class as well, so it is still recognized as an enumeration.
    EXPECT_EQ(table.Find(Crc("gait"))->kind, kBindEnum);
}

TEST(GenericBindingCache, GameObjectsTransformsAndNativeFields)
{
    GenericBindingCache cache;
    GameObject* go = CreateGameObject("Eye", true, 0, "Transform", "Camera", nullptr);
    Camera& camera = *go->QueryComponent<Camera>();

    // Each row gives a path, a type and an attribute, with the kind of access expected;
    // kBindUnbound marks the ones that must be refused.
    const struct
    {
        const char* path;
        const RuntimeTypeRecord* type;
        const char* attribute;
        int32_t kind;
    } cases[] = {
        {"Head/Eye", GameObject::GetTypeStatic(), "m_IsActive", kBindGameObjectActive},
        // The animated root cannot switch itself off.
        {"", GameObject::GetTypeStatic(), "m_IsActive", kBindUnbound},
        {"", GameObject::GetTypeStatic(), "m_Layer", kBindUnbound},
        {"", Camera::GetTypeStatic(), "near clip plane", kBindFloat},
        {"", Camera::GetTypeStatic(), "m_Depth", kBindFloat},
        {"", Camera::GetTypeStatic(), "m_NormalizedViewPortRect.width", kBindFloat},
        {"", Camera::GetTypeStatic(), "orthographic", kBindBool},
        // Marked as refusing animation.
        {"", Camera::GetTypeStatic(), "field of view", kBindUnbound},
        {"", Camera::GetTypeStatic(), "m_Nothing", kBindUnbound},
    };
    for (const auto& c : cases)
    {
        GenericBinding binding;
        cache.CreateBinding(c.path, c.type, PPtr<Object>(), c.attribute, false, binding);
        // The path is kept only as a hash. Nothing searches for "Head/Eye"; the object to bind is
        // handed to BindValue by the caller.
        EXPECT_EQ(binding.path, Crc(c.path)) << c.attribute;
        EXPECT_EQ(binding.attribute, Crc(c.attribute)) << c.attribute;
        BoundCurve bound;
        const AnimationValueType* valueType = cache.BindValue(binding, *go, bound);
        EXPECT_EQ(valueType != nullptr, c.kind != kBindUnbound) << c.attribute;
        EXPECT_EQ(bound.kind, c.kind) << c.attribute;
        // A refused binding must leave neither an address nor a target behind.
        if (c.kind == kBindUnbound)
        {
            EXPECT_EQ(bound.address, nullptr) << c.attribute;
            EXPECT_EQ(bound.targetObject, nullptr) << c.attribute;
        }
    }

    GenericBinding near;
    cache.CreateBinding("", Camera::GetTypeStatic(), PPtr<Object>(), "near clip plane", false, near);
    BoundCurve bound;
    // The result points to a shared value type, so it can be compared by address.
    ASSERT_EQ(cache.BindValue(near, *go, bound), &kAnimationFloatValue);
    EXPECT_EQ(bound.targetObject, &camera);
    // The return value tells whether the stored number changed, which is why writing 0.25 a second
    // time gives false.
    EXPECT_TRUE(SetBoundCurveFloat(bound, 0.25f));
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.25f);
    EXPECT_FALSE(SetBoundCurveFloat(bound, 0.25f)) << "the same value is no change";
    EXPECT_FLOAT_EQ(GetBoundCurveFloat(bound), 0.25f);

    GenericBinding active;
    // A non-empty path is needed, since the active flag of the animated root is refused.
    cache.CreateBinding("Eye", GameObject::GetTypeStatic(), PPtr<Object>(), "m_IsActive", false, active);
    ASSERT_NE(cache.BindValue(active, *go, bound), nullptr);
    // Activity is decided by magnitude: 0.0005 is small enough to count as off, while -0.5 counts
    // as on.
    SetBoundCurveFloat(bound, 0.0005f);
    EXPECT_FALSE(go->IsActive());
    SetBoundCurveFloat(bound, -0.5f);
    EXPECT_TRUE(go->IsActive());

    // Transform channels become codes; their values are bound elsewhere.
    GenericBinding position;
    cache.CreateBinding("Eye", Transform::GetTypeStatic(), PPtr<Object>(), "m_LocalPosition", false, position);
    // A whole transform channel is stored as a small code in place of the name's hash.
    EXPECT_EQ(position.attribute, 1u);
    EXPECT_TRUE(IsTransformAttributeBinding(position));
    // The call still reports a float type, but the curve has no access of its own. A caller must
    // look at the kind, not just at the returned pointer. The earlier binding to the active flag
    // has to be gone from bound.
    EXPECT_EQ(cache.BindValue(position, *go, bound), &kAnimationFloatValue);
    EXPECT_EQ(bound.kind, kBindUnbound);
    GenericBinding component;
    // A single component is not a whole channel, so it keeps the ordinary hash.
    cache.CreateBinding("Eye", Transform::GetTypeStatic(), PPtr<Object>(), "m_LocalPosition.x", false, component);
    EXPECT_FALSE(IsTransformAttributeBinding(component));
    EXPECT_EQ(component.attribute, Crc("m_LocalPosition.x"));
    GenericBinding made;
    MakeTransformBinding("Eye", 3, made);
    EXPECT_EQ(made.path, Crc("Eye"));
    EXPECT_EQ(made.typeID, Transform::GetTypeStatic()->GetPersistentTypeID());
    // The right type and a channel code are not enough; the custom index has to match too.
    EXPECT_FALSE(IsTransformAttributeBinding(made)) << "made with custom index 0";

    // Without scripts resolving, no script field binds.
    const RuntimeTypeRecord* behaviour = GetTypeRegistry().FindTypeByName("MonoBehaviour");
    ASSERT_NE(behaviour, nullptr);
    GenericBinding field;
    cache.CreateBinding("", behaviour, PPtr<Object>(), "speed", false, field);
    // Null is returned and the kind is reset, so the leftovers of the previous binding are not
    // used by mistake.
    EXPECT_EQ(cache.BindValue(field, *go, bound), nullptr);
    EXPECT_EQ(bound.kind, kBindUnbound);
    DestroyObjectHighLevel(go, true);
}

TEST(GenericBindingCache, IntAndEnumFieldsRound)
{
    int32_t stored = 7;
    BoundCurve bound;
    // Set up by hand with just an address and a kind, which is all these reads and writes need.
    bound.address = &stored;
    // Halves in the enum cases go upward: 2.5 gives 3 and -0.5 gives 0, while -0.6 gives -1. For
    // ints, 3e9 is beyond the range and is held at the largest int, since converting such a float
    // directly is undefined in C++.
    const struct
    {
        int32_t kind;
        float value;
        int32_t expected;
    } cases[] = {
        {kBindEnum, 2.5f, 3}, {kBindEnum, -0.4f, 0}, {kBindEnum, -0.5f, 0}, {kBindEnum, -0.6f, -1},
        {kBindInt, 1.49f, 1}, {kBindInt, -2.5f, -2}, {kBindInt, 3e9f, 2147483647},
    };
    for (const auto& c : cases)
    {
        bound.kind = c.kind;
        SetBoundCurveFloat(bound, c.value);
        EXPECT_EQ(stored, c.expected) << c.value;
        // The expectation gets the same cast because 2147483647 has no exact float; both sides
        // become 2147483648.
        EXPECT_EQ(GetBoundCurveFloat(bound), (float)c.expected) << c.value;
    }
}

// Records what the cache asks of a module's binding.
class RecordingBinding final : public FloatPropertyAnimationBinding
{
public:
    // Offers a single property, read and written through the two static functions below.
    RecordingBinding() { m_Properties.AddProperty("m_Glow", &kAnimationFloatValue, &Get, &Set); }
    // Mutable because the overrides that add to it are const.
    mutable std::vector<std::string> calls;
    // Static because the getter and setter are plain functions that receive the target object but
    // not the binding.
    static inline float s_Value = 0;
    static float Get(Object&) { return s_Value; }
    static void Set(Object&, float value) { s_Value = value; }

    // Like the other overrides, this notes the call and then leaves the work to the base class, so
    // logging does not change the result.
    float GetFloatValue(const BoundCurve& bound) const override
    {
        calls.push_back("read");
        return FloatPropertyAnimationBinding::GetFloatValue(bound);
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        calls.push_back("write");
        FloatPropertyAnimationBinding::SetFloatValue(bound, value);
    }
    bool GenerateBinding(const char* name, bool pptrCurve, GenericBinding& binding) const override
    {
        calls.push_back("generate");
        return FloatPropertyAnimationBinding::GenerateBinding(name, pptrCurve, binding);
    }
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        calls.push_back("bind");
        return FloatPropertyAnimationBinding::BindValue(target, binding, bound);
    }
};

TEST(GenericBindingCache, CustomBindingsServeTheirTypes)
{
    GenericBindingCache cache;
    // The cache and its bound curves keep this object's address, so it is withdrawn further down
    // before it goes out of scope.
    RecordingBinding binding;
    // The number 20 is the index under which the binding is kept. A generated binding carries it
    // as customType, and BindValue uses it to find the object again.
    cache.RegisterBinding(Behaviour::GetTypeStatic(), 20, &binding);
    GameObject* go = CreateGameObject("Eye", true, 0, "Transform", "Camera", nullptr);

    // A type derived from the registered one is served.
    GenericBinding glow;
    cache.CreateBinding("", Camera::GetTypeStatic(), PPtr<Object>(), "m_Glow", false, glow);
    EXPECT_EQ(glow.customType, 20);
    BoundCurve bound;
    ASSERT_EQ(cache.BindValue(glow, *go, bound), &kAnimationFloatValue);
    EXPECT_EQ(bound.customBinding, &binding);
    EXPECT_EQ(bound.targetObject, go->QueryComponent<Camera>());
    // Changed behind the curve's back, so reading 4 shows that the value comes through the getter
    // and not from a copy taken at bind time.
    RecordingBinding::s_Value = 4;
    EXPECT_EQ(GetBoundCurveFloat(bound), 4.0f);
    EXPECT_FALSE(SetBoundCurveFloat(bound, 9.0f)) << "a module's value reports no change";
    EXPECT_EQ(RecordingBinding::s_Value, 9.0f);
    // Each step reached the module exactly once and in this order.
    EXPECT_EQ(binding.calls, (std::vector<std::string>{"generate", "bind", "read", "write"}));

    // A name the binding refuses falls back to the field route; a type
    // outside the registered range never asks it.
    binding.calls.clear();
    GenericBinding depth;
    cache.CreateBinding("", Camera::GetTypeStatic(), PPtr<Object>(), "m_Depth", false, depth);
    // A customType of 0 means that no custom binding took the name.
    EXPECT_EQ(depth.customType, 0);
    GenericBinding onTransform;
    cache.CreateBinding("", GameObject::GetTypeStatic(), PPtr<Object>(), "m_Glow", false, onTransform);
    EXPECT_EQ(onTransform.customType, 0);
    // The one call came from m_Depth. GameObject does not derive from Behaviour, so the second
    // binding was made without asking.
    EXPECT_EQ(binding.calls, (std::vector<std::string>{"generate"}));

    // Withdrawn, the index binds nothing.
    cache.RegisterBinding(Behaviour::GetTypeStatic(), 20, nullptr);
    // glow still carries index 20, but nothing is registered there any more. bound was filled by
    // the earlier call and has to be emptied.
    EXPECT_EQ(cache.BindValue(glow, *go, bound), nullptr);
    EXPECT_EQ(bound.customBinding, nullptr);
    DestroyObjectHighLevel(go, true);
}

TEST(GenericBindingCache, ScriptTablesAreSharedUntilScriptsReload)
{
    RegisterClasses();
    GenericBindingCache cache;
    GameObject* go = CreateGameObject("Eye", true, 0, "Transform", nullptr);
    const mrt::ClassInfo* klass = mrt::TypeOf<BindingTestScript>::Get();
    // The table is returned by reference, so comparing addresses shows whether a second request
    // shares it or builds another.
    const AnimatableFieldTable* first = &cache.ScriptFieldTable(klass, *go, nullptr);
    EXPECT_EQ(&cache.ScriptFieldTable(klass, *go, nullptr), first);
    EXPECT_EQ(cache.GetScriptFieldTableCount(), 1u);
    // From here on first refers to a dropped table and must not be read.
    cache.ClearScriptFieldTables();
    EXPECT_EQ(cache.GetScriptFieldTableCount(), 0u);
    // Asking again is enough to rebuild the table; no separate registration step is needed after a
    // clear.
    cache.ScriptFieldTable(klass, *go, nullptr);
    EXPECT_EQ(cache.GetScriptFieldTableCount(), 1u) << "built again on next use";
    DestroyObjectHighLevel(go, true);
}
} // namespace generic_binding_cache_tests
