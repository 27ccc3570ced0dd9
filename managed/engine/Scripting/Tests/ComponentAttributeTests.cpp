/*
 * Script classes carrying different attributes are registered as game classes, and the tests check
 * what the attribute helper reads from them and how the engine acts on it. The same classes are
 * queried directly through AttributeHelperEngine, through the native attribute manager, and
 * indirectly by adding script components to game objects. Registration has to come before the
 * first query, and adding a class with required scripts also needs script assets for those, which
 * the fixture prepares. Subclasses without attributes of their own show what is inherited.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ComponentAttributeTestsFile
{

namespace VE = VezozEngine;
using Types = std::vector<const mrt::ClassInfo*>;

namespace
{
    // Carries no attribute at all, so besides being required by others it is the "nothing found"
    // case for the queries.
    class Health final : public VE::MonoBehaviour
    {
        MRT_CLASS(Health, VE::MonoBehaviour)
    };
    class Armor final : public VE::MonoBehaviour
    {
        MRT_CLASS(Armor, VE::MonoBehaviour)
    };
    // Needs Health; its subclass needs Armor too.
    class Mover : public VE::MonoBehaviour
    {
        MRT_CLASS(Mover, VE::MonoBehaviour)
    public:
        // Attaches the attribute to the class description. Only the first of the attribute's three
        // type slots is given; the other two stay null and show up as nulls in the raw answer.
        static void Bind(mrt::ClassBuilder<Mover>& c)
        {
            c.Attr<VE::RequiredComponentsAttribute>(mrt::TypeOf<Health>::Get()->GetTypeObject());
        }
    };
    class FastMover final : public Mover
    {
        MRT_CLASS(FastMover, Mover)
    public:
        // Names only Armor. Health has to be found by going on to the base class Mover, which
        // gives Armor, then Health.
        static void Bind(mrt::ClassBuilder<FastMover>& c)
        {
            c.Attr<VE::RequiredComponentsAttribute>(mrt::TypeOf<Armor>::Get()->GetTypeObject());
        }
    };
    // Two attributes on a direct subclass: their types in a list.
    class Tank final : public VE::MonoBehaviour
    {
        MRT_CLASS(Tank, VE::MonoBehaviour)
    public:
        // The second attribute leaves its first slot null and uses the second. The expected list
        // of Health and Armor shows that types are gathered from later slots too and the nulls
        // between them are skipped.
        static void Bind(mrt::ClassBuilder<Tank>& c)
        {
            c.Attr<VE::RequiredComponentsAttribute>(mrt::TypeOf<Health>::Get()->GetTypeObject());
            c.Attr<VE::RequiredComponentsAttribute>(nullptr, mrt::TypeOf<Armor>::Get()->GetTypeObject());
        }
    };
    class Singleton : public VE::MonoBehaviour
    {
        MRT_CLASS(Singleton, VE::MonoBehaviour)
    public:
        static void Bind(mrt::ClassBuilder<Singleton>& c)
        {
            c.Attr<VE::DisallowMultipleComponent>();
            c.Attr<VE::DefaultExecutionOrder>(-100);
        }
    };
    // Has no Bind of its own: both the one-per-object rule and the order of -100 must come from
    // Singleton.
    class SubSingleton final : public Singleton
    {
        MRT_CLASS(SubSingleton, Singleton)
    };

    // Both edit-mode attributes: the stronger one counts.
    class Gizmo : public VE::MonoBehaviour
    {
        MRT_CLASS(Gizmo, VE::MonoBehaviour)
    public:
        // The weaker attribute is attached first. Alone it gives mode 1, as on Preview, so the
        // expected 2 shows that the search does not settle for the first edit-mode attribute it
        // meets.
        static void Bind(mrt::ClassBuilder<Gizmo>& c)
        {
            c.Attr<VE::ExecuteInEditMode>();
            c.Attr<VE::ExecuteAlways>();
        }
    };
    class Preview : public VE::MonoBehaviour
    {
        MRT_CLASS(Preview, VE::MonoBehaviour)
    public:
        static void Bind(mrt::ClassBuilder<Preview>& c) { c.Attr<VE::ExecuteInEditMode>(); }
    };
    // Left without attributes so that its mode of 1 can come only from Preview.
    class SubPreview final : public Preview
    {
        MRT_CLASS(SubPreview, Preview)
    };

    // Does its work in the constructor, so that one static instance registers the classes a single
    // time for the whole test program. Game.dll must already be known to the registry.
    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Health>("AttributeTest", "Health");
            game->Register<Armor>("AttributeTest", "Armor");
            game->Register<Mover>("AttributeTest", "Mover");
            game->Register<FastMover>("AttributeTest", "FastMover");
            game->Register<Tank>("AttributeTest", "Tank");
            game->Register<Singleton>("AttributeTest", "Singleton");
            game->Register<SubSingleton>("AttributeTest", "SubSingleton");
            game->Register<Gizmo>("AttributeTest", "Gizmo");
            game->Register<Preview>("AttributeTest", "Preview");
            game->Register<SubPreview>("AttributeTest", "SubPreview");
        }
    };

    class ComponentAttributes : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A static local is constructed on the first SetUp only; later tests skip the
            // registration. It stands before the base SetUp, so the classes exist by the time the
            // fixture starts.
            static Registration s_Registration;
            EngineFixture::SetUp();
            CreateManagedAttributeManager();
            // Required scripts are added through their script assets.
            for (const mrt::ClassInfo* klass : {mrt::TypeOf<Health>::Get(), mrt::TypeOf<Armor>::Get()})
                if (FindMonoScriptForClass(const_cast<mrt::ClassInfo*>(klass)) == nullptr)
                    CreateMonoScriptForClass(const_cast<mrt::ClassInfo*>(klass));
        }
        void TearDown() override
        {
            // The attribute manager goes last, so it is still there while the base fixture takes
            // down its objects.
            EngineFixture::TearDown();
            DestroyManagedAttributeManager();
        }

        // Turns the helper's answer into a plain list of classes that can be compared. A null
        // array becomes a list with one null, which stays distinct from an empty array and from an
        // array of three slots; null elements are kept in place.
        template<class T>
        static Types Required()
        {
            Types out;
            mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> types =
                VE::AttributeHelperEngine::GetRequiredComponents(mrt::TypeOf<T>::Get()->GetTypeObject());
            if (!types)
                return {nullptr};
            for (int32_t i = 0; i < types->Length(); ++i)
            {
                mrt::Ref<mrt::Type> type = mrt::As<mrt::Type>(types->GetReference(i));
                out.push_back(type ? type->GetClassInfo() : nullptr);
            }
            return out;
        }
        // Gives the class that forbids a second copy of T, or null when neither T nor a base class
        // forbids it.
        template<class T>
        static const mrt::ClassInfo* Disallowing()
        {
            mrt::Ref<mrt::Type> type =
                VE::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(mrt::TypeOf<T>::Get()->GetTypeObject());
            return type ? type->GetClassInfo() : nullptr;
        }
        // Lists the components in the order the native object holds them. A script is named by its
        // managed class, because its native type is MonoBehaviour whatever the script; a script
        // without a class falls back to the name of the native type.
        static std::vector<std::string> ComponentNames(const mrt::Ref<VE::GameObject>& go)
        {
            std::vector<std::string> names;
            GameObject* native = static_cast<GameObject*>(go->GetCachedPtr());
            for (size_t i = 0; i < native->GetComponentCount(); ++i)
            {
                Vezoz::Component* component = native->GetComponentAtIndex(i);
                ScriptingClassPtr klass = component->Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(component)->GetClass() : nullptr;
                names.push_back(klass != nullptr ? klass->Name() : component->GetTypeRecord()->GetName());
            }
            return names;
        }
    };
}

TEST_F(ComponentAttributes, TheHelperAnswersFromTheClassAttributes)
{
    const mrt::ClassInfo* health = mrt::TypeOf<Health>::Get();
    const mrt::ClassInfo* armor = mrt::TypeOf<Armor>::Get();
    // With one attribute on a direct subclass of MonoBehaviour the three slots come back
    // untouched, nulls included. The next two cases have two attributes to merge, and there the
    // nulls are gone.
    EXPECT_EQ(Required<Mover>(), (Types{health, nullptr, nullptr})) << "a direct subclass's only attribute, as it is";
    EXPECT_EQ(Required<FastMover>(), (Types{armor, health})) << "derived first, nulls dropped";
    EXPECT_EQ(Required<Tank>(), (Types{health, armor})) << "two attributes: a list";
    EXPECT_EQ(Required<Health>(), (Types{nullptr})) << "none: null";
    EXPECT_EQ(VE::AttributeHelperEngine::GetRequiredComponents(nullptr), nullptr);

    EXPECT_EQ(Disallowing<Singleton>(), mrt::TypeOf<Singleton>::Get());
    EXPECT_EQ(Disallowing<SubSingleton>(), mrt::TypeOf<Singleton>::Get()) << "the marked class nearest MonoBehaviour";
    EXPECT_EQ(Disallowing<Health>(), nullptr);

    auto order = [](const mrt::ClassInfo* klass) {
        return VE::AttributeHelperEngine::GetDefaultExecutionOrderFor(klass->GetTypeObject());
    };
    EXPECT_EQ(order(mrt::TypeOf<Singleton>::Get()), -100);
    EXPECT_EQ(order(mrt::TypeOf<SubSingleton>::Get()), -100) << "inherited";
    // A class without the attribute, here or on its bases, gets 0.
    EXPECT_EQ(order(health), 0);
    // The engine asks it through its attribute manager (script caches take it as their default order).
    ASSERT_NE(GetManagedAttributeManager(), nullptr);
    // The native side must give the same -100 as the helper, including for a class that merely
    // inherits the attribute.
    EXPECT_EQ(GetManagedAttributeManager()->GetDefaultExecutionOrder(const_cast<mrt::ClassInfo*>(mrt::TypeOf<SubSingleton>::Get())), -100);
}

TEST_F(ComponentAttributes, ScriptComponentsFollowTheirAttributesWhenAdded)
{
    mrt::Ref<VE::GameObject> go = NewGameObject("Hero");
    core::string error;
    GameObject& native = *static_cast<GameObject*>(go->GetCachedPtr());
    // One call adds three scripts: Armor from FastMover's own attribute, Health from Mover's, and
    // then the requested script itself.
    ASSERT_NE(AddComponent(native, MonoBehaviour::GetTypeStatic(), mrt::TypeOf<FastMover>::Get(), &error), nullptr)
        << error.c_str();
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"Transform", "Armor", "Health", "FastMover"}))
        << "required scripts first, in the order the class names them";

    // Once per game object, counting subclasses of the marked class.
    ASSERT_NE(AddComponent(native, MonoBehaviour::GetTypeStatic(), mrt::TypeOf<SubSingleton>::Get(), &error), nullptr);
    EXPECT_EQ(AddComponent(native, MonoBehaviour::GetTypeStatic(), mrt::TypeOf<SubSingleton>::Get(), &error), nullptr);
    // The message names the class being added, the game object and the component already there.
    // The second line appears here because the component found is a SubSingleton while the rule
    // sits on Singleton; in the next case the component found is the marked class itself and the
    // line is absent.
    EXPECT_EQ(error, "Can't add 'SubSingleton' to Hero because a 'SubSingleton' is already added to the game object!\n"
                     "A GameObject can only contain one 'Singleton' component.");
    mrt::Ref<VE::GameObject> other = NewGameObject("Other");
    GameObject& second = *static_cast<GameObject*>(other->GetCachedPtr());
    ASSERT_NE(AddComponent(second, MonoBehaviour::GetTypeStatic(), mrt::TypeOf<Singleton>::Get(), &error), nullptr);
    // The rule also works from base to subclass: a Singleton already on the object blocks a
    // SubSingleton.
    EXPECT_EQ(AddComponent(second, MonoBehaviour::GetTypeStatic(), mrt::TypeOf<SubSingleton>::Get(), &error), nullptr);
    EXPECT_EQ(error, "Can't add 'SubSingleton' to Other because a 'Singleton' is already added to the game object!");
    // A refused add leaves no half-made component behind.
    EXPECT_EQ(ComponentNames(other), (std::vector<std::string>{"Transform", "Singleton"}));

    // The managed API refuses the same way and returns null.
    EXPECT_FALSE(VE::Object::op_Implicit(other->AddComponent<Singleton>()));
    // The managed call has no error parameter, so the reason for the refusal goes to the log.
    EXPECT_TRUE(Logged("Can't add 'Singleton' to Other because a 'Singleton' is already added to the game object!"));
}

TEST_F(ComponentAttributes, EditModeExecutionComesFromTheNearestMarkedClass)
{
    // Asks for the edit-mode value of a class: 0 for none, 1 for edit mode, 2 for always. A null
    // class is passed on as a null type, which the helper must accept.
    auto mode = [](const mrt::ClassInfo* klass) {
        return VE::AttributeHelperEngine::CheckIsEditorScript(klass ? klass->GetTypeObject() : nullptr);
    };
    EXPECT_EQ(mode(mrt::TypeOf<Gizmo>::Get()), 2) << "always, also with edit mode";
    EXPECT_EQ(mode(mrt::TypeOf<Preview>::Get()), 1);
    EXPECT_EQ(mode(mrt::TypeOf<SubPreview>::Get()), 1) << "found on the base class";
    EXPECT_EQ(mode(mrt::TypeOf<Health>::Get()), 0);
    // MonoBehaviour itself carries no mark and gives 0, like an unmarked script.
    EXPECT_EQ(mode(mrt::TypeOf<VE::MonoBehaviour>::Get()), 0);
    EXPECT_EQ(mode(nullptr), 0);
}

}  // namespace ComponentAttributeTestsFile
