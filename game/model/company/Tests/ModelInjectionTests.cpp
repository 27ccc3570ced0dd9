/*
 * Checks what the injection container does for the type that asks. In the first test a binding by
 * method reads the consumer's type from the injection context and builds a logger owned by that
 * type, so two consumers must end up with two different loggers. In the second, a container that
 * lacks the services a company needs must fail with an error that names what is missing.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/staff/StaffSeams.h"

namespace
{
    // The container can fill the logger because Bind describes the field and gives it the inject
    // attribute. ConsumerB is the same apart from its type, so the type is the one thing that can
    // tell their loggers apart.
    class ConsumerA final : public mrt::Object
    {
        MRT_CLASS(ConsumerA, mrt::Object)
    public:
        mrt::Ref<TallowinCommonCore::Logger> logger;
        static void Bind(mrt::ClassBuilder<ConsumerA>& c) { c.Field("logger", &ConsumerA::logger).Attr<injection::InjectAttribute>(); }
    };

    class ConsumerB final : public mrt::Object
    {
        MRT_CLASS(ConsumerB, mrt::Object)
    public:
        mrt::Ref<TallowinCommonCore::Logger> logger;
        static void Bind(mrt::ClassBuilder<ConsumerB>& c) { c.Field("logger", &ConsumerB::logger).Attr<injection::InjectAttribute>(); }
    };

    class ModelInjectionTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The static initialiser runs once per process, while SetUp runs before each test, so
            // the two classes are added to the game's assembly a single time. That assembly must
            // already be registered, because the result of the lookup is dereferenced at once.
            static const bool s_Registered = [] {
                mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a.Register<ConsumerA>("ModelTest", "ConsumerA");
                a.Register<ConsumerB>("ModelTest", "ConsumerB");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
        // Being a member, the world is built anew for each test, and before SetUp runs.
        ModelTest::World world;
    };
}

TEST_F(ModelInjectionTest, EachConsumerOfTheLoggerGetsOneNamedAfterItsOwnType)
{
    world.container->Bind<TallowinCommonCore::Logger>().ToMethod([](const injection::InjectionContext& ctx) -> mrt::Ref<mrt::Object> {
        return mrt::New<TallowinCommonCore::Logger>(mrt::Ref<mrt::Object>(ctx.consumerType->GetTypeObject()));
    });
    auto a = world.container->Instantiate<ConsumerA>();
    auto b = world.container->Instantiate<ConsumerB>();
    ASSERT_TRUE(a->logger && b->logger);
    // A logger kept and shared after the first request would fail here.
    EXPECT_NE(a->logger.Get(), b->logger.Get());
    // The owner is compared by address, which relies on the type handing out the same type object
    // each time it is asked.
    EXPECT_EQ(a->logger->Owner.Get(), static_cast<mrt::Object*>(mrt::TypeOf<ConsumerA>::Get()->GetTypeObject().Get()));
    EXPECT_EQ(b->logger->Owner.Get(), static_cast<mrt::Object*>(mrt::TypeOf<ConsumerB>::Get()->GetTypeObject().Get()));
}

TEST_F(ModelInjectionTest, AMissingServiceIsNamedWhenTheCompanyIsMade)
{
    // This container is used instead of the world's, and the factory is its only binding, so
    // making a company has to run into a missing service.
    auto bare = mrt::New<injection::Container>();
    bare->BindFactory<Game::Company::Factory>();
    try
    {
        bare->Resolve<Game::Company::Factory>()->Create(mrt::Str("x"));
        // FAIL records the failure and returns without throwing, so the handler below cannot
        // mistake it for the expected error.
        FAIL() << "no error";
    }
    catch (const mrt::InvalidOperationException::Throwable& e)
    {
        const std::string message = e.Get()->GetMessage()->ToUtf8();
        // Both names must appear, so that a reader of the error can see which service lacks a
        // binding and where it was wanted.
        EXPECT_NE(message.find("IExperienceLevels"), std::string::npos) << message;
        EXPECT_NE(message.find("Character"), std::string::npos) << message;
    }
}
