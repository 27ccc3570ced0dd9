#pragma once

// The dependency-injection container: bindings of a type to what provides
// it, field injection into managed objects, factories and installers.
//
// A field takes part when its class binds it with the inject attribute:
//
//     c.Field("director", &Company::director).Attr<injection::InjectAttribute>();
//
// Injection fills those fields in declared order, the parents' fields
// first, before anyone else sees the object. Single instances are created,
// remembered and only then injected, so two of them may hold each other.
// An object whose class implements IInitialize gets Initialize once its
// whole graph has been injected (at the end of the outermost resolve or
// inject call), never half-filled.
//
// Everything here runs on the main thread.

#include <string>
#include <type_traits>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/Injection/Injectable.h"

namespace injection
{
    // Who asks for a binding: handed to factory methods, so that a product
    // can depend on its consumer (a logger named after it, say).
    struct InjectionContext
    {
        Container* container = nullptr;
        // The contract asked for.
        mrt::ClassInfo* requested = nullptr;
        // The object being injected into and its class; null for a direct
        // Resolve.
        mrt::Object* consumer = nullptr;
        mrt::ClassInfo* consumerType = nullptr;
        // The field being filled; empty for a direct Resolve.
        std::string memberName;
    };

    using FactoryMethod = mrt::Function<mrt::Ref<mrt::Object>(const InjectionContext&)>;

    // The engine side of prefabs, supplied by the game: copying a prefab and
    // listing the objects of a game object that take injection (its
    // components and those of its children).
    class IPrefabHost
    {
    public:
        virtual ~IPrefabHost() = default;
        virtual mrt::Ref<mrt::Object> Instantiate(const mrt::Ref<mrt::Object>& prefab) = 0;
        virtual void CollectInjectables(const mrt::Ref<mrt::Object>& gameObject, std::vector<mrt::Ref<mrt::Object>>& out) = 0;
    };

    enum class Scope
    {
        Transient,
        Single,
    };

    namespace detail
    {
        // One binding's provider; the container owns it (Container.cpp).
        struct Provider;
    }

    // Edits one binding (under one or more contracts), while its container
    // holds it: until the container is disposed.
    class Binding
    {
    public:
        explicit Binding(detail::Provider* p) : m_Provider(p) {}
        // The concrete class created for the contracts; it must be one of
        // them or derive from them (ArgumentException otherwise).
        Binding& Using(mrt::ClassInfo* concrete);
        template <class C> Binding& Using() { return Using(mrt::TypeOf<C>::Get()); }
        // An existing object, injected the first time it is resolved. It
        // counts as a single instance.
        Binding& ToInstance(mrt::Ref<mrt::Object> instance);
        // A method that makes the object from the asking context; its result
        // is not injected.
        Binding& ToMethod(FactoryMethod method);
        Binding& Single();
        Binding& Transient();
        // Resolved when installing ends, even if nobody asks for it.
        Binding& Eager();

    private:
        detail::Provider* m_Provider;
    };

    class Container : public mrt::Object
    {
        MRT_CLASS(Container, mrt::Object)
        Container();
        ~Container() override;
        Container(const Container&) = delete;
        Container& operator=(const Container&) = delete;

        // A binding for the type; transient and creating the type itself
        // until told otherwise.
        Binding Bind(mrt::ClassInfo* contract);
        template <class T> Binding Bind() { return Bind(mrt::TypeOf<T>::Get()); }
        // One binding under the type and every interface it implements
        // (its parents' included).
        Binding BindWithInterfaces(mrt::ClassInfo* type);
        template <class T> Binding BindWithInterfaces() { return BindWithInterfaces(mrt::TypeOf<T>::Get()); }
        // A binding that takes the contract's place: the bindings made before
        // stop answering for it (and go on answering for their other
        // contracts). How a world puts a stand-in over one seam of a
        // composition it did not write.
        Binding Rebind(mrt::ClassInfo* contract);
        template <class T> Binding Rebind() { return Rebind(mrt::TypeOf<T>::Get()); }
        // A factory class (derived from Factory<...>), one per container.
        template <class F> Binding BindFactory()
        {
            static_assert(std::is_base_of_v<FactoryBase, F>);
            return Bind<F>().Single();
        }

        // One binding of the type under the type, every interface it
        // implements and the further contracts given (classes it derives from).
        Binding BindWithInterfaces(mrt::ClassInfo* type, const std::vector<mrt::ClassInfo*>& alsoAs);

        bool HasBinding(mrt::ClassInfo* contract) const;

        // The object bound to the contract. InvalidOperationException naming
        // the type (and the consumer, when injecting) when there is no
        // binding, more than one, or a transient cycle.
        mrt::Ref<mrt::Object> Resolve(mrt::ClassInfo* contract);
        template <class T> mrt::Ref<T> Resolve() { return AsContract<T>(Resolve(mrt::TypeOf<T>::Get())); }

        // Fills the object's inject fields, then runs its Initialize. Also for
        // objects made elsewhere, such as ones read from data.
        void Inject(const mrt::Ref<mrt::Object>& target);
        // A new object of the class, injected (not bound: the class itself).
        mrt::Ref<mrt::Object> Instantiate(mrt::ClassInfo* type);
        template <class T> mrt::Ref<T> Instantiate() { return AsContract<T>(Instantiate(mrt::TypeOf<T>::Get())); }

        // Prefabs through the game's host (InvalidOperationException when
        // none is set): a copy whose injectables are injected, or injection
        // into an existing game object.
        static void SetPrefabHost(IPrefabHost* host);
        mrt::Ref<mrt::Object> InstantiatePrefab(const mrt::Ref<mrt::Object>& prefab);
        void InjectGameObject(const mrt::Ref<mrt::Object>& gameObject);

        // Takes an object wired by hand (not injected here) into the world
        // that Dispose ends: its inject fields are emptied there as well.
        void Adopt(const mrt::Ref<mrt::Object>& target);

        // Resolves the eager bindings in binding order and runs the pending
        // Initialize calls. The context calls it when its installers are done.
        void FinishInstalling();

        // Ends the container's world: every object it injected that still
        // lives loses what was injected into it, and the bindings with their
        // instances are dropped. The objects of one world hold each other
        // through injected fields (a director and its services, a company and
        // its director), so without this they outlive the world as cycles.
        // Afterwards the container is empty; Dispose again does nothing.
        void Dispose();

    private:
        template <class T> static mrt::Ref<T> AsContract(const mrt::Ref<mrt::Object>& o)
        {
            if constexpr (std::is_base_of_v<mrt::Object, T>)
                return mrt::Cast<T>(o);
            else
                return mrt::Ref<T>(dynamic_cast<T*>(o.Get()));
        }

        struct Depth;
        friend struct Depth;
        mrt::Ref<mrt::Object> ResolveFor(mrt::ClassInfo* contract, const InjectionContext& context);
        mrt::Ref<mrt::Object> Provide(detail::Provider& p, const InjectionContext& context);
        mrt::Ref<mrt::Object> Create(mrt::ClassInfo* type);
        void InjectFields(const mrt::Ref<mrt::Object>& target);
        // Calls fn(field) for every inject field of the object's class chain, parents first.
        template <class F> static void ForEachInjectField(mrt::Object* target, F&& fn);
        void Remember(const mrt::Ref<mrt::Object>& target);
        void FlushInitialize();
        detail::Provider* NewProvider(std::vector<mrt::ClassInfo*> contracts, mrt::ClassInfo* concrete);

        // The bindings and the injection under way, kept in the source so
        // that the includers of this header need no hash tables or shared
        // pointers.
        struct State;
        State* m_State;
    };

    // A scene's container with its installers, installed once.
    class Context : public mrt::Object
    {
        MRT_CLASS(Context, mrt::Object)
        Context();
        const mrt::Ref<Container>& GetContainer() const { return m_Container; }
        // An object implementing IInstaller (ArgumentException otherwise).
        void AddInstaller(const mrt::Ref<mrt::Object>& installer);
        // Injects each installer and runs its InstallBindings, in the order
        // added, then finishes installing. Only the first call does anything.
        void Install();
        bool IsInstalled() const { return m_Installed; }
        // Disposes the container (Container::Dispose) and lets the installers go.
        void Dispose();

    private:
        mrt::Ref<Container> m_Container;
        std::vector<mrt::Ref<mrt::Object>> m_Installers;
        bool m_Installed = false;
    };
}
