/*
 * Checks how animation curves find and write the fields of a script. A test makes a binding from a
 * field path, resolves it on a live game object through the binding cache, and then writes floats
 * through the bound address straight into the managed instance. The cache keeps a table of fields
 * for each script class, and the tests cover its reuse, clearing and rebuilding. The older
 * per-object binding route is checked to reach the same fields.
 */
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/CRC32.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptCurveBindingTestsFile
{

namespace
{
    // The gap between 0 and 3 shows that curves write the enum's value and not its position in the
    // list.
    enum class Gait : int32_t { Walk = 0, Trot = 3 };

    // Nested in the script by value, so its fields are reached by dotted paths such as
    // "balance.weight".
    struct Balance
    {
        float lean = 0;
        float weight = 0;
        static void Bind(mrt::ClassBuilder<Balance>& c)
        {
            c.Field("lean", &Balance::lean);
            c.Field("weight", &Balance::weight);
        }
    };

    class CurveWalker final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CurveWalker, VezozEngine::MonoBehaviour)
    public:
        float speed = 0;
        Balance balance;
        Gait gait = Gait::Walk;
        int32_t steps = 0;
        static void Bind(mrt::ClassBuilder<CurveWalker>& c)
        {
            c.Field("speed", &CurveWalker::speed);
            c.Field("balance", &CurveWalker::balance);
            c.Field("gait", &CurveWalker::gait);
            c.Field("steps", &CurveWalker::steps);
        }
    };

    // Registers the types from its constructor; a function-level static in SetUp makes that happen
    // once for the whole program.
    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Gait>("Game", "CurveWalkerGait").Value("Walk", Gait::Walk).Value("Trot", Gait::Trot);
            game->Register<Balance>("Game", "CurveWalkerBalance").Serializable();
            game->Register<CurveWalker>("Game", "CurveWalker");
        }
    };

    class ScriptCurveBinding : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
            go = NewGameObject("Walker");
            walker = go->AddComponent<CurveWalker>();
            native = static_cast<::GameObject*>(go->GetCachedPtr());
            script = FindMonoScriptForClass(mrt::TypeOf<CurveWalker>::Get());
        }
        // Builds a binding for a field on the object itself, hence the empty path. The script goes
        // along with the type, since MonoBehaviour alone does not say which class owns the field.
        GenericBinding Make(const char* attribute)
        {
            GenericBinding binding;
            GetGenericBindingCache().CreateBinding("", MonoBehaviour::GetTypeStatic(), PPtr<Object>(script), attribute,
                                                   false, binding);
            return binding;
        }

        mrt::Ref<VezozEngine::GameObject> go;
        mrt::Ref<CurveWalker> walker;
        ::GameObject* native = nullptr;
        MonoScript* script = nullptr;
    };
}

TEST_F(ScriptCurveBinding, ScriptFieldsBindByTheHashOfTheirPaths)
{
    // Without the script the bindings below could not name its class, so the test stops here.
    ASSERT_NE(script, nullptr);
    GenericBindingCache& cache = GetGenericBindingCache();
    // The enum is marked as discrete while the plain integer is not. An unknown path still yields
    // a binding, but resolving that returns null and leaves the kind unbound.
    const struct
    {
        const char* attribute;
        int32_t kind;
        uint8_t discrete;
    } cases[] = {
        {"speed", kBindFloat, 0}, {"balance.weight", kBindFloat, 0}, {"gait", kBindEnum, 1},
        {"steps", kBindInt, 0},   {"missing", kBindUnbound, 0},
    };
    for (const auto& c : cases)
    {
        const GenericBinding binding = Make(c.attribute);
        EXPECT_EQ(binding.isIntCurve, c.discrete) << c.attribute;
        EXPECT_EQ(binding.customType, 0) << c.attribute;
        BoundCurve bound;
        EXPECT_EQ(cache.BindValue(binding, *native, bound) != nullptr, c.kind != kBindUnbound) << c.attribute;
        EXPECT_EQ(bound.kind, c.kind) << c.attribute;
    }
    // Taken once the class has been bound, so the next three binds must find the existing table.
    const size_t tables = cache.GetScriptFieldTableCount();

    BoundCurve speed, weight, gait;
    ASSERT_NE(cache.BindValue(Make("speed"), *native, speed), nullptr);
    ASSERT_NE(cache.BindValue(Make("balance.weight"), *native, weight), nullptr);
    ASSERT_NE(cache.BindValue(Make("gait"), *native, gait), nullptr);
    EXPECT_EQ(cache.GetScriptFieldTableCount(), tables) << "one table per script class";
    // The curve targets the native behaviour, although the value written lives in the managed
    // instance.
    EXPECT_EQ(speed.targetObject, walker->GetCachedPtr());
    SetBoundCurveFloat(speed, 1.25f);
    SetBoundCurveFloat(weight, 0.5f);
    // Integer-like fields round to the nearest value: 2.5 becomes 3, which is Trot, and -0.4
    // further down becomes 0, which is Walk.
    SetBoundCurveFloat(gait, 2.5f);
    EXPECT_EQ(walker->speed, 1.25f);
    EXPECT_EQ(walker->balance.weight, 0.5f);
    // The neighbouring field stays at zero, so the offset inside the nested struct is right.
    EXPECT_EQ(walker->balance.lean, 0.0f);
    EXPECT_EQ(walker->gait, Gait::Trot) << "2.5 rounds to 3";
    SetBoundCurveFloat(gait, -0.4f);
    EXPECT_EQ(walker->gait, Gait::Walk);

    // The enabled flag belongs to the script binding of the module.
    const GenericBinding enabled = Make("m_Enabled");
    EXPECT_EQ(enabled.customType, 24);
    BoundCurve flag;
    ASSERT_NE(cache.BindValue(enabled, *native, flag), nullptr);
    // Zero reads as false, so the component is switched off through the curve.
    SetBoundCurveFloat(flag, 0.0f);
    EXPECT_FALSE(walker->get_enabled());

    // Scripts reloading drop the tables; the next binding builds one again.
    cache.ClearScriptFieldTables();
    BoundCurve again;
    ASSERT_NE(cache.BindValue(Make("speed"), *native, again), nullptr);
    EXPECT_EQ(cache.GetScriptFieldTableCount(), 1u);
    // The instance has not moved, so a rebuilt table must lead to the very same address.
    EXPECT_EQ(again.address, speed.address);
}

TEST_F(ScriptCurveBinding, LegacyCurvesBindScriptFieldsWithoutACachedTree)
{
    ::Object& behaviour = *static_cast<::Object*>(walker->GetCachedPtr());
    // The second pass repeats the same binds on the same object, so the result must not depend on
    // being the first.
    for (int pass = 0; pass < 2; ++pass)
    {
        BoundCurveRecord record;
        ASSERT_TRUE(BindCurve(behaviour, MonoBehaviour::GetTypeStatic(), "balance.lean", record)) << pass;
        EXPECT_EQ(record.kind, kBindFloat);
        // Points directly at the member of the managed object, so a write through the record needs
        // no copying back.
        EXPECT_EQ(record.address, &walker->balance.lean);
        ASSERT_TRUE(BindCurve(behaviour, MonoBehaviour::GetTypeStatic(), "steps", record)) << pass;
        EXPECT_EQ(record.kind, kBindInt);
        EXPECT_EQ(record.address, &walker->steps);
    }
}

}  // namespace ScriptCurveBindingTestsFile
