/*
 * Checks the life of a scene singleton through Sender, a small concrete type that counts its init
 * messages. The fixture registers the type once and resets the counter for each test, since the
 * counter is static and outlives a test. The tests then add, destroy and look up instances and
 * compare the live count, the current instance and the error log.
 */
#include "managed/common-framework/Core/SceneSingleton.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace SceneSingletonTestsFile
{

using TallowinCommonCore::SceneSingleton;

namespace
{
    class Sender final : public SceneSingleton<Sender>
    {
        MRT_CLASS(Sender, SceneSingleton<Sender>)
    public:
        static inline int initMessages = 0;
        void OnSingletonInit() { ++initMessages; }
        static void Bind(mrt::ClassBuilder<Sender>& c) { c.Method("OnSingletonInit", &Sender::OnSingletonInit); }
    };

    class SceneSingletonTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static runs its initializer once per process, while SetUp runs
            // before each test. The generic base is registered before Sender, which derives from
            // it.
            static const bool s_Registered = [] {
                mrt::Assembly& game = *mrt::Registry::Get().FindAssembly("Game.dll");
                TallowinCommonCore::RegisterSceneSingletonBase<Sender>(game);
                game.Register<Sender>("Game", "Sender");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            Sender::initMessages = 0;
        }
    };
}

TEST_F(SceneSingletonTest, ASecondInstanceIsReportedAndTheFirstStaysUntilBothAreGone)
{
    mrt::Ref<VezozEngine::GameObject> one = NewGameObject("One");
    mrt::Ref<VezozEngine::GameObject> two = NewGameObject("Two");
    mrt::Ref<Sender> first = one->AddComponent<Sender>();
    EXPECT_EQ(Count(kLogTypeError), 0u);
    mrt::Ref<Sender> second = two->AddComponent<Sender>();
    EXPECT_EQ(Count(kLogTypeError, "second instance"), 1u);
    EXPECT_EQ(Sender::initMessages, 1) << "the message goes out once";
    EXPECT_EQ(Sender::get_Instance(), first);
    // The duplicate goes first, which shows that its destruction lowers the count but does not
    // clear the first instance.
    DestroyNow(two);
    EXPECT_EQ(Sender::get_LiveCount(), 1);
    EXPECT_EQ(Sender::get_Instance(), first);
    DestroyNow(one);
    EXPECT_EQ(Sender::get_LiveCount(), 0);
    EXPECT_FALSE(Sender::get_InstanceIfPresent()) << "the instance is cleared";

    mrt::Ref<VezozEngine::GameObject> three = NewGameObject("Three");
    three->AddComponent<Sender>();
    EXPECT_EQ(Sender::initMessages, 2) << "a fresh instance gets the message again";
}

TEST_F(SceneSingletonTest, LookingUpWithoutAnInstanceAnswersNull)
{
    mrt::Ref<VezozEngine::GameObject> holder = NewGameObject("Prefab");
    // The object is switched off before the component is added, so the sender does not announce
    // itself as the instance.
    holder->SetActive(false);
    mrt::Ref<Sender> prefab = holder->AddComponent<Sender>();
    Sender::set_Prefab(prefab);
    EXPECT_FALSE(Sender::get_InstanceIfPresent());
    EXPECT_TRUE(Take().empty()) << "no report";
    EXPECT_EQ(VezozEngine::GameObject::Find(mrt::Str("Prefab")), nullptr) << "and no copy of the prefab";
    // The prefab is static state too, so it is cleared here. With no prefab, get_Instance logs an
    // error and returns null even though an inactive Sender still exists in the scene.
    Sender::set_Prefab(nullptr);
    EXPECT_FALSE(Sender::get_Instance());
    EXPECT_EQ(Count(kLogTypeError, "no object of type"), 1u);
}

TEST_F(SceneSingletonTest, AnInstanceFoundInTheSceneIsTaken)
{
    mrt::Ref<VezozEngine::GameObject> one = NewGameObject("One");
    mrt::Ref<Sender> sender = one->AddComponent<Sender>();
    EXPECT_EQ(Sender::get_Current(), sender);
}

}  // namespace SceneSingletonTestsFile
