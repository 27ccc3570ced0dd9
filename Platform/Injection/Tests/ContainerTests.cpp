/*
 * Checks the dependency container through small classes that need one another, from plain
 * resolving to disposal. Register puts those classes into the runtime's registry once, and the
 * fixture gives a test an empty container to bind into. The classes record what happened to them
 * (who a channel was made for, how often and in what state an object was initialised), and the
 * tests read these records back. Objects are reference counted, so a test that builds a loop of
 * single instances has to cut it by hand or dispose the container. The last tests use weak
 * references to see that disposal frees such loops.
 */
#include "Platform/Injection/Container.h"

#include <gtest/gtest.h>
#include <functional>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

using namespace mrt;
using injection::Container;
using injection::InjectAttribute;

namespace InjectTest {

// A logger stand-in that remembers whom it was made for.
class Channel final : public Object
{
    MRT_CLASS(Channel, Object)
    explicit Channel(ClassInfo* owner = nullptr) : owner(owner) {}
    // The class whose field the channel was made for; null when the channel was resolved directly.
    ClassInfo* owner;
};

// Has no Object base, so the address of a Sound's ISound part can differ from that of the Sound
// itself. The tests therefore cast to ISound* before they compare the two.
class ISound
{
public:
    virtual ~ISound() = default;
    virtual int Volume() const = 0;
};
class Sound final : public Object, public ISound
{
    MRT_CLASS(Sound, Object)
    int Volume() const override { return 7; }
    // Lists ISound among the class's interfaces for reflection, beside the C++ base. The tests
    // bind this class with its interfaces and then resolve it as ISound.
    static void Bind(ClassBuilder<Sound>& c) { c.Implements<ISound>(); }
};

// Declared ahead because Director and Office hold references to each other.
class Office;
class Director : public Object, public injection::IInitialize
{
    MRT_CLASS(Director, Object)
    Ref<Channel> log;
    Ref<Office> office;
    // A count and not a flag, so that a second initialisation would show as 2.
    int initialized = 0;
    bool filledAtInitialize = false;
    void Initialize() override;
    static void Bind(ClassBuilder<Director>& c)
    {
        c.Implements<injection::IInitialize>();
        c.Field("log", &Director::log).Attr<InjectAttribute>();
        c.Field("office", &Director::office).Attr<InjectAttribute>();
    }
};
class Office final : public Object, public injection::IInitialize
{
    MRT_CLASS(Office, Object)
    Ref<Director> director;
    Ref<Channel> log;
    int initialized = 0;
    void Initialize() override { ++initialized; }
    static void Bind(ClassBuilder<Office>& c)
    {
        c.Implements<injection::IInitialize>();
        c.Field("director", &Office::director).Attr<InjectAttribute>();
        c.Field("log", &Office::log).Attr<InjectAttribute>();
    }
};
// Defined after Office because it reads the office's fields, which needs the complete class.
void Director::Initialize()
{
    ++initialized;
    // Both halves of the cycle are complete before either initialises.
    filledAtInitialize = log && office && office->director.Get() == this && office->log;
}

// A director subclass: the parent's fields are injected first.
class ChiefDirector final : public Director
{
    MRT_CLASS(ChiefDirector, Director)
    Ref<ISound> sound;
    // Names just the class's own field; log and office are declared by Director::Bind.
    static void Bind(ClassBuilder<ChiefDirector>& c) { c.Field("sound", &ChiefDirector::sound).Attr<InjectAttribute>(); }
};

// The factory's product. Its constructor mixes the two sources of arguments: the name is given to
// Create by the caller, while the container argument is filled in by the container.
class Project final : public Object, public injection::IInitialize
{
    MRT_CLASS(Project, Object)
    Project(Ref<String> name, Ref<Container> container) : name(std::move(name)), madeBy(std::move(container)) {}
    Project() = default;
    Ref<String> name;
    Ref<Container> madeBy;
    Ref<Office> office;
    bool injectedAtInitialize = false;
    // Records whether the office was already there, which tells injection before initialisation
    // from the reverse order.
    void Initialize() override { injectedAtInitialize = office != nullptr; }
    static void Bind(ClassBuilder<Project>& c)
    {
        c.Implements<injection::IInitialize>();
        c.Field("office", &Project::office).Attr<InjectAttribute>();
    }

    // The argument list after the product type is what Create takes: here one string, the
    // project's name.
    class Factory final : public injection::Factory<Project, Ref<String>>
    {
        MRT_CLASS(Factory, injection::FactoryBase)
    };
};

// Needs two bindings. With neither present, the failure names projects, the field declared first.
class Studio final : public Object
{
    MRT_CLASS(Studio, Object)
    Ref<Project::Factory> projects;
    Ref<Sound> sound;
    static void Bind(ClassBuilder<Studio>& c)
    {
        c.Field("projects", &Studio::projects).Attr<InjectAttribute>();
        c.Field("sound", &Studio::sound).Attr<InjectAttribute>();
    }
};

// Two transients that need each other can never be built.
class Egg;
class Hen final : public Object
{
    MRT_CLASS(Hen, Object)
    Ref<Egg> egg;
    // Defined below Egg, so that the field of type Ref<Egg> is described where Egg is complete.
    static void Bind(ClassBuilder<Hen>& c);
};
class Egg final : public Object
{
    MRT_CLASS(Egg, Object)
    Ref<Hen> hen;
    static void Bind(ClassBuilder<Egg>& c) { c.Field("hen", &Egg::hen).Attr<InjectAttribute>(); }
};
void Hen::Bind(ClassBuilder<Hen>& c) { c.Field("egg", &Hen::egg).Attr<InjectAttribute>(); }

// Stands in for a scene object with one listening component.
class Listener final : public Object
{
    MRT_CLASS(Listener, Object)
    Ref<ISound> sound;
    static void Bind(ClassBuilder<Listener>& c) { c.Field("sound", &Listener::sound).Attr<InjectAttribute>(); }
};

// Binds into the container it was itself injected with, so the container field has to be filled
// before InstallBindings runs, which dereferences it. The test sets sceneSound before installing.
class Installer final : public Object, public injection::IInstaller
{
    MRT_CLASS(Installer, Object)
    Ref<Container> container;
    Ref<Sound> sceneSound;
    // Made together with the installer, so that the test can look at the very object that was
    // bound.
    Ref<Listener> sceneListener = New<Listener>();
    int installs = 0;
    void InstallBindings() override
    {
        ++installs;
        container->BindWithInterfaces<Sound>().ToInstance(sceneSound);
        // Eager makes the listener get its sound when installing ends, although nothing has
        // resolved it.
        container->Bind<Listener>().ToInstance(sceneListener).Eager();
        container->Bind<Channel>().ToMethod([](const injection::InjectionContext& c) { return New<Channel>(c.consumerType); });
    }
    static void Bind(ClassBuilder<Installer>& c)
    {
        c.Implements<injection::IInstaller>();
        c.Field("container", &Installer::container).Attr<InjectAttribute>();
    }
};


// The registry is shared by the whole process, so the flag keeps a second call from registering
// the classes again. The injection classes come first, since the test classes name their
// interfaces and attribute.
void Register()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    injection::RegisterInjectionClasses();
    Assembly& a = Registry::Get().AddAssembly("InjectTest.dll");
    a.Register<Channel>("InjectTest", "Channel");
    a.Register<ISound>("InjectTest", "ISound");
    a.Register<Sound>("InjectTest", "Sound");
    a.Register<Director>("InjectTest", "Director");
    a.Register<Office>("InjectTest", "Office");
    a.Register<ChiefDirector>("InjectTest", "ChiefDirector");
    a.Register<Project>("InjectTest", "Project");
    // A nested class is registered with a slash after its outer class; the missing binding message
    // shows the same form.
    a.Register<Project::Factory>("InjectTest", "Project/Factory");
    a.Register<Studio>("InjectTest", "Studio");
    a.Register<Hen>("InjectTest", "Hen");
    a.Register<Egg>("InjectTest", "Egg");
    a.Register<Installer>("InjectTest", "Installer");
    a.Register<Listener>("InjectTest", "Listener");
}

struct ContainerTests : ::testing::Test
{
    static void SetUpTestSuite() { Register(); }
    // GoogleTest makes a new fixture object for each test, so bindings do not carry over from one
    // test to the next.
    Ref<Container> c = New<Container>();
    // Single instances that hold each other keep each other alive (objects
    // are reference counted): cut the loop when a test is done with it.
    static void Untangle(const Ref<Director>& d)
    {
        // Clearing one side is enough: the office lets go of the director, and the director's
        // count can then reach zero.
        if (d && d->office)
            d->office->director = nullptr;
    }
    // The method runs per request and passes on the consumer's class, so two consumers get two
    // channels with different owners.
    void BindChannels()
    {
        c->Bind<Channel>().ToMethod([](const injection::InjectionContext& ctx) { return New<Channel>(ctx.consumerType); });
    }
};

// Runs f and returns the message of the InvalidOperationException it throws. Without a throw the
// result is a text that no expectation here matches, so a missing error fails the comparison.
// Exceptions of other types pass through to the test.
std::string MessageOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const InvalidOperationException::Throwable& e)
    {
        return e.Get()->GetMessage()->ToUtf8();
    }
    return "(no error)";
}

TEST_F(ContainerTests, EachConsumerGetsItsOwnLoggerFromTheFactoryMethod)
{
    BindChannels();
    c->Bind<Director>().Single();
    c->Bind<Office>().Single();
    Ref<Director> d = c->Resolve<Director>();
    ASSERT_TRUE(d->log && d->office && d->office->log);
    EXPECT_NE(d->log, d->office->log);
    EXPECT_EQ(d->log->owner, TypeOf<Director>::Get());
    EXPECT_EQ(d->office->log->owner, TypeOf<Office>::Get());
    EXPECT_EQ(c->Resolve<Channel>()->owner, nullptr) << "a direct resolve has no consumer";
    Untangle(d);
}

TEST_F(ContainerTests, SingleInstancesHoldingEachOtherAreInjectedBeforeEitherInitialises)
{
    BindChannels();
    c->Bind<Director>().Single();
    c->Bind<Office>().Single();
    Ref<Director> d = c->Resolve<Director>();
    EXPECT_EQ(d->office->director, d);
    EXPECT_EQ(c->Resolve<Office>(), d->office) << "shared";
    EXPECT_EQ(d->initialized, 1);
    EXPECT_EQ(d->office->initialized, 1);
    EXPECT_TRUE(d->filledAtInitialize);
    c->Resolve<Director>();
    // The second Resolve above returns the finished instance; had it initialised again, the count
    // would be 2.
    EXPECT_EQ(d->initialized, 1) << "a single instance initialises once";
    Untangle(d);
}

TEST_F(ContainerTests, TransientsAreNewPerRequestAndATransientCycleIsRefused)
{
    BindChannels();
    c->Bind<Office>().Transient();
    c->Bind<Director>().Single();
    Ref<Office> a = c->Resolve<Office>();
    Ref<Office> b = c->Resolve<Office>();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->director, b->director);
    // Making a also makes the single director, whose office field asks for another transient
    // office. That office gets the director already being built, which ends the loop, so a single
    // on one side is enough to make a cycle possible.
    EXPECT_NE(a->director->office, a) << "the director got a third office";
    Untangle(a->director);

    c->Bind<Hen>();
    c->Bind<Egg>();
    EXPECT_NE(MessageOf([&] { c->Resolve<Hen>(); }).find("Circular dependency"), std::string::npos);
    EXPECT_NE(MessageOf([&] { c->Resolve<Hen>(); }).find("Circular dependency"), std::string::npos)
        << "a failed resolve leaves the binding usable";
}

TEST_F(ContainerTests, AMissingBindingNamesTheTypeAndTheConsumer)
{
    c->Bind<Studio>();
    EXPECT_EQ(MessageOf([&] { c->Resolve<Studio>(); }),
              "No binding for InjectTest.Project/Factory, needed by InjectTest.Studio.projects");
    EXPECT_EQ(MessageOf([&] { c->Resolve<Sound>(); }), "No binding for InjectTest.Sound");
    c->Bind<Sound>();
    // The second binding is accepted here; the ambiguity is reported when the type is resolved.
    c->Bind<Sound>();
    EXPECT_EQ(MessageOf([&] { c->Resolve<Sound>(); }), "More than one binding for InjectTest.Sound");
    // Office does not implement ISound, which is refused while binding and not at the first
    // resolve. A new container keeps this binding out of c.
    EXPECT_THROW(New<Container>()->Bind<ISound>().Using<Office>(), ArgumentException::Throwable);
    // Binding an interface to itself is accepted too, and fails when an instance has to be made.
    c->Bind<ISound>();
    EXPECT_NE(MessageOf([&] { c->Resolve<ISound>(); }).find("Cannot create InjectTest.ISound"), std::string::npos);
}

TEST_F(ContainerTests, AFactoryCreatesInjectsAndInitialisesItsProductBeforeReturningIt)
{
    BindChannels();
    c->Bind<Director>().Single();
    c->Bind<Office>().Single();
    c->Bind<Sound>().Single();
    c->BindFactory<Project::Factory>();
    c->Bind<Studio>();
    Ref<Studio> s = c->Resolve<Studio>();
    ASSERT_TRUE(s->projects);
    Ref<Project> p = s->projects->Create(Str("Tetra"));
    EXPECT_EQ(p->name->ToUtf8(), "Tetra");
    EXPECT_EQ(p->madeBy, c) << "the container fills the constructor's container argument";
    EXPECT_EQ(p->office, c->Resolve<Office>());
    EXPECT_TRUE(p->injectedAtInitialize);
    EXPECT_EQ(c->Resolve<Studio>()->projects, s->projects) << "one factory per container";
    EXPECT_THROW(New<Project::Factory>()->Create(Str("x")), InvalidOperationException::Throwable)
        << "a factory the container did not make has no container";
    Untangle(c->Resolve<Director>());
}

TEST_F(ContainerTests, InterfacesParentsFieldsAndExistingObjects)
{
    BindChannels();
    c->Bind<Office>().Single();
    c->BindWithInterfaces<Sound>().Single();
    EXPECT_EQ(c->Resolve<ISound>().Get(), static_cast<ISound*>(c->Resolve<Sound>().Get()));
    EXPECT_EQ(c->Resolve<ISound>()->Volume(), 7);

    // An object made elsewhere (read from data, say): its parents' fields and
    // its own are filled, then it initialises.
    Ref<ChiefDirector> chief = New<ChiefDirector>();
    // Bound as Director so that the office made during Inject finds chief as its director. The
    // binding has to come before Inject, which needs it to fill the office.
    c->Bind<Director>().ToInstance(chief);
    c->Inject(chief);
    EXPECT_EQ(chief->log->owner, TypeOf<ChiefDirector>::Get()) << "the consumer is the object's own class";
    EXPECT_EQ(chief->sound->Volume(), 7);
    EXPECT_EQ(chief->office->director, chief);
    EXPECT_EQ(chief->initialized, 1);
    EXPECT_EQ(c->Resolve<Container>(), c) << "the container answers for itself";
    Untangle(chief);
}

TEST_F(ContainerTests, ARebindTakesOneContractsPlaceAndLeavesTheEarlierBindingsOtherContracts)
{
    // One binding with two contracts, Sound and ISound. The rebind below takes over ISound alone,
    // so Sound still gives the first instance.
    c->BindWithInterfaces<Sound>().Single();
    const Ref<Sound> first = c->Resolve<Sound>();
    const Ref<Sound> standIn = New<Sound>();
    c->Rebind<ISound>().ToInstance(standIn);
    EXPECT_EQ(c->Resolve<ISound>().Get(), static_cast<ISound*>(standIn.Get())) << "one binding answers, not two";
    EXPECT_EQ(c->Resolve<Sound>(), first);
    c->Rebind<Channel>().ToInstance(New<Channel>());
    EXPECT_TRUE(c->Resolve<Channel>()) << "a contract nobody bound is simply bound";
}

namespace {
// A minimal host: Instantiate makes a new object of the prefab's class without copying its fields,
// and the object itself is the one thing to inject.
struct CopyHost final : injection::IPrefabHost
{
    // Holds a reference to what was instantiated for as long as the host lives.
    std::vector<Ref<Object>> made;
    Ref<Object> Instantiate(const Ref<Object>& prefab) override
    {
        made.push_back(prefab->GetClass()->CreateInstance());
        return made.back();
    }
    void CollectInjectables(const Ref<Object>& go, std::vector<Ref<Object>>& out) override { out.push_back(go); }
};
} // namespace

TEST_F(ContainerTests, AContextInstallsOnceResolvesEagerBindingsAndInstantiatesPrefabs)
{
    Ref<injection::Context> scene = New<injection::Context>();
    Ref<Installer> installer = New<Installer>();
    installer->sceneSound = New<Sound>();
    scene->AddInstaller(installer);
    EXPECT_THROW(scene->AddInstaller(New<Sound>()), ArgumentException::Throwable);
    scene->Install();
    // Installing again must change nothing; the installer's count stays at 1.
    scene->Install();
    EXPECT_EQ(installer->installs, 1);
    EXPECT_EQ(installer->container, scene->GetContainer());
    ASSERT_TRUE(installer->sceneListener->sound) << "an eager binding is injected when installing ends";
    EXPECT_EQ(scene->GetContainer()->Resolve<ISound>().Get(), static_cast<ISound*>(installer->sceneSound.Get()));

    CopyHost host;
    // No host is set yet, so instantiating a prefab has to fail.
    EXPECT_THROW(scene->GetContainer()->InstantiatePrefab(New<Listener>()), InvalidOperationException::Throwable);
    Container::SetPrefabHost(&host);
    Ref<Object> copy = scene->GetContainer()->InstantiatePrefab(New<Listener>());
    // The host is a local object behind a static pointer, so it is taken out before the test ends.
    // This comes ahead of the ASSERT, which would leave the function early if it failed.
    Container::SetPrefabHost(nullptr);
    ASSERT_TRUE(Is<Listener>(copy));
    EXPECT_EQ(Cast<Listener>(copy)->sound->Volume(), 7);
}

TEST_F(ContainerTests, DisposeFreesWhatTheContainerMadeAndInjectedEvenWhereItHoldsItselfOrACycle)
{
    BindChannels();
    // Makes the container hold a reference to itself through its own binding, a loop that Dispose
    // has to break.
    c->Bind<Container>().ToInstance(c);
    c->Bind<Director>().Single();
    c->Bind<Office>().Single();
    auto installer = New<Installer>();
    c->Inject(installer);
    WeakRef<Container> container(c);
    // The reference returned by Resolve ends with the statement. After that the director is held
    // by the container and by the office, not by the test.
    WeakRef<Director> director(c->Resolve<Director>());
    WeakRef<Office> office(c->Resolve<Office>());
    ASSERT_TRUE(director.IsAlive() && office.IsAlive());
    ASSERT_EQ(installer->container, c);

    c->Dispose();
    EXPECT_FALSE(installer->container) << "an object injected from outside lets go of what it was given";
    EXPECT_FALSE(director.IsAlive()) << "the single instances held each other";
    EXPECT_FALSE(office.IsAlive());
    EXPECT_THROW(c->Resolve<Director>(), InvalidOperationException::Throwable) << "no binding is left";
    c->Dispose();
    // Drops the fixture's reference, the last one left once the installer's field and the binding
    // to itself are gone.
    c = nullptr;
    EXPECT_FALSE(container.IsAlive()) << "the container was bound to itself";
}

TEST_F(ContainerTests, DisposeEmptiesTheInjectFieldsOfObjectsWiredByHandAndAdopted)
{
    // Wired by hand as a test world does, in a cycle the container never saw.
    WeakRef<Hen> hen;
    WeakRef<Egg> egg;
    {
        // The strong references end with this block. From there on the two objects are held by
        // each other and by what Adopt recorded, so Dispose alone decides whether they are freed.
        auto h = New<Hen>();
        auto e = New<Egg>();
        h->egg = e;
        e->hen = h;
        hen = h;
        egg = e;
        c->Adopt(h);
        c->Adopt(e);
    }
    ASSERT_TRUE(hen.IsAlive() && egg.IsAlive()) << "they hold each other";
    c->Dispose();
    EXPECT_FALSE(hen.IsAlive());
    EXPECT_FALSE(egg.IsAlive());
    EXPECT_THROW(c->Adopt(nullptr), ArgumentNullException::Throwable);
}

} // namespace InjectTest
