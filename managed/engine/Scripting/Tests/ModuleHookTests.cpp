/*
 * Checks how a script behaviour connects to the GUI, audio, camera and animation modules through
 * their interface slots. The fixture puts recording fakes into the first three slots, the last
 * test swaps the animation module itself, and a Painter component then triggers the hooks by being
 * added, disabled or destroyed. The tests read what the fakes recorded, and the shared call log
 * for what the script ran. The slots are global, so whatever a test installs has to be taken out
 * again before the fake behind it goes away.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"

// This file's own names: its test program compiles as one unit.
namespace ModuleHookTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using ManagedObject = VezozEngine::Object;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    // An empty marker: it carries no data, and its presence on a bound method is what counts.
    class ImageEffectOpaque final : public mrt::Attribute
    {
        MRT_CLASS(ImageEffectOpaque, mrt::Attribute)
    };
    class ImageEffectAfterScale final : public mrt::Attribute
    {
        MRT_CLASS(ImageEffectAfterScale, mrt::Attribute)
    };
    using VezozEngine::RenderTexture;

    // One script with a method for every hook under test, so that adding it once connects it to
    // GUI, audio and camera together.
    class Painter final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Painter, VezozEngine::MonoBehaviour)
    public:
        void Start() { Calls().push_back("Start"); }
        void OnGUI() { Calls().push_back("OnGUI"); }
        // Does nothing when called; having the method bound is enough for the behaviour to ask for
        // an audio filter.
        void OnAudioFilterRead(mrt::Ref<mrt::Array<float>>, int32_t) {}
        void OnRenderImage(mrt::Ref<RenderTexture>, mrt::Ref<RenderTexture>) { Calls().push_back("OnRenderImage"); }
        static void Bind(mrt::ClassBuilder<Painter>& c)
        {
            c.Method("Start", &Painter::Start);
            c.Method("OnGUI", &Painter::OnGUI);
            c.Method("OnAudioFilterRead", &Painter::OnAudioFilterRead);
            // Carries both markers on purpose, so that the camera test can see which one decides
            // the placement.
            c.Method("OnRenderImage", &Painter::OnRenderImage).Attr<ImageEffectOpaque>().Attr<ImageEffectAfterScale>();
        }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* core = mrt::Registry::Get().FindAssembly("VezozEngine.CoreModule.dll");
            core->Register<ImageEffectOpaque>("VezozEngine", "ImageEffectOpaque");
            core->Register<ImageEffectAfterScale>("VezozEngine", "ImageEffectAfterScale");
            mrt::Registry::Get().FindAssembly("Game.dll")->Register<Painter>("Game", "Painter");
            // An earlier test may have looked the core classes up before the
            // attributes existed: look them up again.
            if (GetCoreScriptingClassesIfFilled() != nullptr)
                FillCoreScriptingClasses();
        }
    };

    // Records the arguments of a GUI call without invoking the method it is given, so "OnGUI" does
    // not show up in the call log.
    struct FakeGUI final : public IIMGUI
    {
        int32_t DoBehaviourGUI(int32_t display, void* state, int32_t a, int32_t b, ScriptingMethodPtr method, int32_t id) override
        {
            lastDisplay = display;
            lastState = state;
            // Packs two small arguments into one number: 1 and 2 become 12, which would read 21 if
            // they were swapped.
            lastArguments = a * 10 + b;
            lastID = id;
            (void)method;
            return 7;
        }
        void LinkBehaviourGUINode(ListNode<MonoBehaviour>& node) override { list.push_back(node); }
        uint32_t GetTargetDisplayMask(ScriptingClassPtr) override { return 6; }
        // Links the behaviours' own nodes instead of copies, so a behaviour that unlinks its node
        // disappears from here without a call to this fake.
        List<MonoBehaviour> list;
        int32_t lastDisplay = -1, lastArguments = 0, lastID = 0;
        void* lastState = nullptr;
    };

    // Hands out handles counted from 1, which leaves 0 to mean no filter. Any other handle yields
    // the address of the same unit.
    struct FakeAudio final : public IAudio
    {
        uint64_t CreateScriptFilter(MonoBehaviour&) override { return ++created; }
        void* GetFilterUnit(uint64_t handle) override { return handle ? &unit : nullptr; }
        void* PeekFilterUnit(uint64_t handle) override { return handle ? &unit : nullptr; }
        void ReleaseScriptFilter(uint64_t) override { ++released; }
        void SetFilterBypass(void*, bool b) override { bypass.push_back(b); }
        int unit = 0;
        uint64_t created = 0;
        int released = 0;
        std::vector<bool> bypass;
    };

    // The hook table takes plain function pointers, so everything here is static. The counters
    // therefore carry over from test to test, and a test that reads them has to reset them first.
    struct FakeCamera
    {
        static inline int placement = -1;
        static inline int added = 0;
        static inline int removed = 0;
        // Answers with the game object itself, so a behaviour finds something to join on any
        // object without a real camera.
        static ::Object* Find(::GameObject& gameObject) { return &gameObject; }
        static void Add(::Object&, MonoBehaviour&, bool, int p)
        {
            placement = p;
            ++added;
        }
        static void Remove(::Object&, MonoBehaviour&) { ++removed; }
    };
    const MonoBehaviourRenderHooks kRenderHooks = {&FakeCamera::Find, &FakeCamera::Add, &FakeCamera::Remove, nullptr};

    class ModuleHooks : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static registers the types once, however many tests of this fixture
            // run.
            static Registration s_Registration;
            EngineFixture::SetUp();
            SetIMGUIModule(&gui);
            SetIAudio(&audio);
            SetMonoBehaviourRenderHooks(&kRenderHooks);
        }
        void TearDown() override
        {
            // The base teardown runs while the fakes are still installed, so whatever it does to
            // the remaining behaviours reaches live objects. The slots are emptied afterwards,
            // before the members behind them are destroyed.
            EngineFixture::TearDown();
            SetIMGUIModule(nullptr);
            SetIAudio(nullptr);
            SetMonoBehaviourRenderHooks(nullptr);
        }
        FakeGUI gui;
        FakeAudio audio;
    };
}

TEST_F(ModuleHooks, TheGUIModuleListsTheBehaviourAndRunsItsOnGUIAfterStart)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("P");
    mrt::Ref<Painter> painter = go->AddComponent<Painter>();
    MonoBehaviour* native = static_cast<MonoBehaviour*>(painter->GetCachedPtr());
    EXPECT_EQ(gui.list.size(), 1u);
    EXPECT_EQ(native->GetTargetDisplayMask(), 6u);
    // Drops what was logged while the component was added, so that the next check sees the GUI
    // call alone.
    TakeCalls();
    // The third argument is the display, which the module receives first; 7 is the fake's fixed
    // answer passed back unchanged.
    EXPECT_EQ(native->CallOnGUI(1, 2, 3), 7);
    EXPECT_EQ(TakeCalls(), (Strings{"Start"})) << "a pending start runs before the GUI call";
    EXPECT_EQ(gui.lastDisplay, 3);
    EXPECT_EQ(gui.lastArguments, 12);
    EXPECT_EQ(gui.lastID, native->GetInstanceID());
    EXPECT_NE(gui.lastState, nullptr) << "the GUI state is made on the first call";
    painter->set_enabled(false);
    EXPECT_TRUE(gui.list.empty());
}

TEST_F(ModuleHooks, TheAudioFilterIsMadeOnEnableBypassedOnDisableAndReleasedOnDestroy)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("A");
    mrt::Ref<Painter> painter = go->AddComponent<Painter>();
    EXPECT_EQ(audio.created, 1u);
    painter->set_enabled(false);
    // Enabling switched the bypass off and disabling switched it on. The filter itself is kept
    // until the object is destroyed.
    EXPECT_EQ(audio.bypass, (std::vector<bool>{false, true}));
    ManagedObject::DestroyImmediate(go);
    EXPECT_EQ(audio.released, 1);
}

TEST_F(ModuleHooks, ImageEffectsJoinTheCameraWithTheirPlacementAndLeaveOnDisable)
{
    FakeCamera::added = FakeCamera::removed = 0;
    mrt::Ref<ManagedGameObject> go = NewGameObject("C");
    mrt::Ref<Painter> painter = go->AddComponent<Painter>();
    EXPECT_EQ(FakeCamera::added, 1);
    EXPECT_EQ(FakeCamera::placement, 0) << "opaque wins over after-scale";
    painter->set_enabled(false);
    EXPECT_EQ(FakeCamera::removed, 1);
}

namespace
{
    // Remembers the latest registration. Withdrawing it shows up as a null binding.
    struct FakeAnimation final : public IAnimation
    {
        void RegisterAnimationBinding(const RuntimeTypeRecord* type, int kind, IAnimationBinding* binding) override
        {
            registeredType = type;
            registeredKind = kind;
            registered = binding;
        }
        const RuntimeTypeRecord* registeredType = nullptr;
        int registeredKind = 0;
        IAnimationBinding* registered = nullptr;
    };
}

TEST_F(ModuleHooks, AnimationCurvesDriveTheEnabledFlagThroughItsBinding)
{
    // The engine's animation module holds the binding: it goes to the fake
    // for the test and back afterwards.
    IAnimation* previous = GetIAnimation();
    // Has to come before the slot changes, so that the binding is withdrawn from the module that
    // holds it.
    DestroyMonoBehaviourAnimationBinding();
    FakeAnimation animation;
    SetIAnimation(&animation);
    CreateMonoBehaviourAnimationBinding();
    ASSERT_NE(animation.registered, nullptr);
    EXPECT_EQ(animation.registeredType, MonoBehaviour::GetTypeStatic());
    EXPECT_EQ(animation.registeredKind, 24);
    IAnimationBinding& binding = *animation.registered;

    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic)) << "not as an object-reference curve";
    EXPECT_FALSE(binding.GenerateBinding("m_Name", false, generic));
    // Fills the generic binding that BindValue needs below, so the test cannot go on without it.
    ASSERT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));

    mrt::Ref<ManagedGameObject> go = NewGameObject("Animated");
    mrt::Ref<Painter> painter = go->AddComponent<Painter>();
    BoundCurve bound;
    // Ties the curve to this one behaviour and reports that the value is a bool. The reads and
    // writes below go through the bound curve.
    EXPECT_EQ(binding.BindValue(*static_cast<::Object*>(painter->GetCachedPtr()), generic, bound), &kAnimationBoolValue);
    EXPECT_EQ(binding.GetFloatValue(bound), 1.0f);
    binding.SetFloatValue(bound, 0.0005f);
    EXPECT_FALSE(painter->get_enabled()) << "values within 0.001 of zero disable";
    // The distance from zero decides, not the sign: -0.5 enables, while 0.0005 above disabled.
    binding.SetFloatValue(bound, -0.5f);
    EXPECT_TRUE(painter->get_enabled());
    EXPECT_TRUE(binding.CurveAttributeToSerializedPath(bound).empty());

    // The fake is a local of this test, so the binding leaves it before the previous module
    // returns to the slot and gets a new one.
    DestroyMonoBehaviourAnimationBinding();
    EXPECT_EQ(animation.registered, nullptr) << "the registration is withdrawn";
    SetIAnimation(previous);
    CreateMonoBehaviourAnimationBinding();
}

}  // namespace ModuleHookTestsFile
