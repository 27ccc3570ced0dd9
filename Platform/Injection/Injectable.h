#pragma once

// What a class that takes injection declares: the inject attribute, the
// call after injection, installers and factories. The container itself is
// in Container.h, whose hash tables and function objects only the files that
// bind or resolve read.

#include <type_traits>

#include "Platform/ManagedRuntime/Object.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace injection
{
    class Container;

    // Registers this layer's classes ("Injection.dll"). Call it at start,
    // before registering classes whose Bind uses InjectAttribute; a second
    // call does nothing.
    void RegisterInjectionClasses();

    // Marks a field for injection.
    class InjectAttribute final : public mrt::Attribute
    {
        MRT_CLASS(InjectAttribute, mrt::Attribute)
    };

    // Called by the container after the object has been injected.
    class IInitialize
    {
    public:
        virtual ~IInitialize() = default;
        virtual void Initialize() = 0;
    };

    // An installer adds bindings to a container. The game's scene-installer
    // behaviour base and asset-installer base implement it; the context
    // injects each installer (its container field) before calling it.
    class IInstaller
    {
    public:
        virtual ~IInstaller() = default;
        virtual void InstallBindings() = 0;
    };

    // Base of factories. A factory's product comes from its Create, made
    // with the creation arguments, injected and initialised before it is
    // returned.
    class FactoryBase : public mrt::Object
    {
        MRT_CLASS(FactoryBase, mrt::Object)
        mrt::Ref<Container> GetContainer() const;

    protected:
        mrt::Ref<Container> RequireContainer() const;

    private:
        friend class Container;
        // Weak: the container holds its factories.
        mrt::WeakRef<Container> m_Container;
    };

    // A factory of TProduct taking the creation arguments P. A product whose
    // constructor takes the container after those arguments gets it too.
    // A game factory derives from this and names FactoryBase as its
    // managed parent:
    //
    //     class Factory final : public injection::Factory<Company, mrt::Ref<mrt::String>>
    //     {
    //         MRT_CLASS(Factory, injection::FactoryBase)
    //     };
    template <class TProduct, class... P> class Factory : public FactoryBase
    {
    public:
        // The callers include Container.h: the product is injected through it.
        mrt::Ref<TProduct> Create(P... args) { return CreateIn<Container>(args...); }

    private:
        // The container as a parameter, so that only a caller needs it whole.
        template <class C> mrt::Ref<TProduct> CreateIn(P... args)
        {
            mrt::Ref<C> c = RequireContainer();
            mrt::Ref<TProduct> product;
            if constexpr (std::is_constructible_v<TProduct, P..., mrt::Ref<C>>)
                product = mrt::New<TProduct>(args..., c);
            else
                product = mrt::New<TProduct>(args...);
            c->Inject(product);
            return product;
        }
    };
}
