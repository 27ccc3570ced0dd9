// Leak detection's own check, run by CTest in builds with the address
// sanitizer: two single instances hold each other through injected fields.
//   LeakProbe cycle     leaves the cycle standing; leak detection must report it
//   LeakProbe disposed  disposes the container first; nothing may be left
// Without the first, a leak check that stopped looking would pass unseen.

#include <cstdio>
#include <cstring>
#include <thread>

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace LeakProbe
{
    class Office;
    class Director final : public mrt::Object
    {
        MRT_CLASS(Director, mrt::Object)
    public:
        mrt::Ref<Office> office;
        static void Bind(mrt::ClassBuilder<Director>& c) { c.Field("office", &Director::office).Attr<injection::InjectAttribute>(); }
    };
    class Office final : public mrt::Object
    {
        MRT_CLASS(Office, mrt::Object)
    public:
        mrt::Ref<Director> director;
        static void Bind(mrt::ClassBuilder<Office>& c) { c.Field("director", &Office::director).Attr<injection::InjectAttribute>(); }
    };
}

int main(int argc, char** argv)
{
    const bool dispose = argc > 1 && std::strcmp(argv[1], "disposed") == 0;
    if (argc < 2 || (!dispose && std::strcmp(argv[1], "cycle") != 0))
    {
        std::fprintf(stderr, "usage: %s cycle|disposed\n", argv[0]);
        return 2;
    }
    injection::RegisterInjectionClasses();
    mrt::Assembly& a = mrt::Registry::Get().AddAssembly("LeakProbe.dll");
    a.Register<LeakProbe::Director>("LeakProbe", "Director");
    a.Register<LeakProbe::Office>("LeakProbe", "Office");

    // The world lives and ends on a thread of its own: once it is joined its
    // stack is not searched, so no stale copy of a pointer there can make
    // the cycle look reachable to leak detection.
    mrt::WeakRef<LeakProbe::Director> director;
    std::thread world([&] {
        mrt::Ref<injection::Container> container = mrt::New<injection::Container>();
        container->Bind<LeakProbe::Director>().Single();
        container->Bind<LeakProbe::Office>().Single();
        director = container->Resolve<LeakProbe::Director>();
        if (dispose)
            container->Dispose();
    });
    world.join();
    std::printf("the director is %s\n", director.IsAlive() ? "still held (a cycle)" : "freed");
    std::fflush(stdout);
    return dispose == director.IsAlive() ? 1 : 0;
}
