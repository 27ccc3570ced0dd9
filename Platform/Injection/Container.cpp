#include "Platform/Injection/Container.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "Platform/ManagedRuntime/CoreLibrary.h"

namespace injection
{
    void RegisterInjectionClasses()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            mrt::CoreLibrary();
            mrt::Assembly& a = mrt::Registry::Get().AddAssembly("Injection.dll");
            a.Register<InjectAttribute>("Injection", "InjectAttribute");
            a.Register<IInitialize>("Injection", "IInitialize");
            a.Register<IInstaller>("Injection", "IInstaller");
            a.Register<FactoryBase>("Injection", "FactoryBase").Abstract();
            a.Register<Container>("Injection", "Container");
            a.Register<Context>("Injection", "Context");
        });
    }

    namespace
    {
        IPrefabHost* s_PrefabHost = nullptr;

        [[noreturn]] void Fail(const std::string& message) { mrt::Throw<mrt::InvalidOperationException>(message); }

        std::string Consumer(const InjectionContext& c)
        {
            if (!c.consumerType)
                return std::string();
            std::string s = ", needed by " + c.consumerType->FullName();
            if (!c.memberName.empty())
                s += "." + c.memberName;
            return s;
        }

        // Stores a reference into a reference field, counting it as the
        // field's Ref does; interfaces store their interface pointer.
        void StoreReference(const mrt::FieldInfo& field, mrt::Object* target, const mrt::Ref<mrt::Object>& value)
        {
            mrt::ClassInfo* type = field.GetType();
            void* stored = nullptr;
            if (value)
            {
                stored = type->ObjectToReference(value.Get());
                if (!stored)
                    Fail("Cannot inject " + value->GetClass()->FullName() + " into " + field.DeclaringType()->FullName() +
                         "." + field.Name() + " of type " + type->FullName());
                mrt::detail::Retain(value.Get());
            }
            void** slot = static_cast<void**>(field.AddressIn(target));
            void* old = *slot;
            *slot = stored;
            if (old)
                mrt::detail::Release(type->ReferenceToObject(old));
        }

        void CollectInterfaces(mrt::ClassInfo* type, std::vector<mrt::ClassInfo*>& out)
        {
            for (mrt::ClassInfo* c = type; c; c = c->Parent())
                for (mrt::ClassInfo* i : c->Interfaces())
                    if (std::find(out.begin(), out.end(), i) == out.end())
                    {
                        out.push_back(i);
                        CollectInterfaces(i, out);
                    }
        }
    }

    mrt::Ref<Container> FactoryBase::GetContainer() const { return m_Container.Lock(); }

    mrt::Ref<Container> FactoryBase::RequireContainer() const
    {
        mrt::Ref<Container> c = m_Container.Lock();
        if (!c)
            Fail(GetClass()->FullName() + " was not made by a container");
        return c;
    }

    namespace detail
    {
        struct Provider
        {
            mrt::ClassInfo* concrete = nullptr;
            mrt::Ref<mrt::Object> instance;
            bool hasInstance = false;
            FactoryMethod method;
            Scope scope = Scope::Transient;
            bool eager = false;
            // The shared object of a single binding (or the bound instance
            // once injected).
            mrt::Ref<mrt::Object> single;
            std::vector<mrt::ClassInfo*> contracts;
        };
    }

    // ---- Binding ----

    Binding& Binding::Using(mrt::ClassInfo* concrete)
    {
        if (!concrete)
            mrt::Throw<mrt::ArgumentNullException>("concrete");
        for (mrt::ClassInfo* contract : m_Provider->contracts)
            if (!concrete->IsSubclassOf(contract))
                mrt::Throw<mrt::ArgumentException>(concrete->FullName() + " is not a " + contract->FullName(), "concrete");
        m_Provider->concrete = concrete;
        return *this;
    }

    Binding& Binding::ToInstance(mrt::Ref<mrt::Object> instance)
    {
        if (instance)
            for (mrt::ClassInfo* contract : m_Provider->contracts)
                if (!contract->IsInstance(instance.Get()))
                    mrt::Throw<mrt::ArgumentException>(instance->GetClass()->FullName() + " is not a " + contract->FullName(),
                                                       "instance");
        m_Provider->instance = std::move(instance);
        m_Provider->hasInstance = true;
        m_Provider->scope = Scope::Single;
        return *this;
    }

    Binding& Binding::ToMethod(FactoryMethod method)
    {
        if (!method)
            mrt::Throw<mrt::ArgumentNullException>("method");
        m_Provider->method = std::move(method);
        return *this;
    }

    Binding& Binding::Single()
    {
        m_Provider->scope = Scope::Single;
        return *this;
    }

    Binding& Binding::Transient()
    {
        if (m_Provider->hasInstance)
            Fail("An instance binding is always single");
        m_Provider->scope = Scope::Transient;
        return *this;
    }

    Binding& Binding::Eager()
    {
        m_Provider->eager = true;
        return *this;
    }

    // ---- Container ----

    struct Container::State
    {
        std::vector<std::shared_ptr<detail::Provider>> providers;
        std::unordered_map<mrt::ClassInfo*, std::vector<std::shared_ptr<detail::Provider>>> byContract;
        std::vector<mrt::Ref<mrt::Object>> pendingInitialize;
        std::unordered_set<mrt::Object*> injecting;
        // Every object injected, for Dispose; dead ones are dropped as it grows.
        std::vector<mrt::WeakRef<mrt::Object>> injected;
        size_t injectedCompactAt = 64;
        // Providers creating now, innermost last; null marks a single.
        std::vector<detail::Provider*> chain;
        int depth = 0;
    };

    Container::Container() : m_State(new State()) {}

    Container::~Container() { delete m_State; }

    // Counts nested resolve and inject calls; the outermost one runs the
    // Initialize calls that became due, and forgets them when it fails.
    struct Container::Depth
    {
        Container& c;
        explicit Depth(Container& container) : c(container) { ++c.m_State->depth; }
        ~Depth()
        {
            if (--c.m_State->depth == 0 && std::uncaught_exceptions() > 0)
                c.m_State->pendingInitialize.clear();
        }
        void Done()
        {
            if (c.m_State->depth == 1)
                c.FlushInitialize();
        }
    };

    detail::Provider* Container::NewProvider(std::vector<mrt::ClassInfo*> contracts, mrt::ClassInfo* concrete)
    {
        auto p = std::make_shared<detail::Provider>();
        p->contracts = std::move(contracts);
        p->concrete = concrete;
        m_State->providers.push_back(p);
        for (mrt::ClassInfo* c : p->contracts)
            m_State->byContract[c].push_back(p);
        return p.get();
    }

    Binding Container::Bind(mrt::ClassInfo* contract)
    {
        if (!contract)
            mrt::Throw<mrt::ArgumentNullException>("contract");
        return Binding(NewProvider({contract}, contract));
    }

    Binding Container::Rebind(mrt::ClassInfo* contract)
    {
        if (!contract)
            mrt::Throw<mrt::ArgumentNullException>("contract");
        if (const auto it = m_State->byContract.find(contract); it != m_State->byContract.end())
        {
            for (const std::shared_ptr<detail::Provider>& p : it->second)
                p->contracts.erase(std::remove(p->contracts.begin(), p->contracts.end(), contract), p->contracts.end());
            m_State->byContract.erase(it);
        }
        return Bind(contract);
    }

    Binding Container::BindWithInterfaces(mrt::ClassInfo* type)
    {
        if (!type)
            mrt::Throw<mrt::ArgumentNullException>("type");
        std::vector<mrt::ClassInfo*> contracts{type};
        CollectInterfaces(type, contracts);
        return Binding(NewProvider(std::move(contracts), type));
    }

    Binding Container::BindWithInterfaces(mrt::ClassInfo* type, const std::vector<mrt::ClassInfo*>& alsoAs)
    {
        if (!type)
            mrt::Throw<mrt::ArgumentNullException>("type");
        std::vector<mrt::ClassInfo*> contracts{type};
        CollectInterfaces(type, contracts);
        for (mrt::ClassInfo* c : alsoAs)
        {
            if (!c || !type->IsSubclassOf(c))
                mrt::Throw<mrt::ArgumentException>("a contract the type does not derive from", "alsoAs");
            if (std::find(contracts.begin(), contracts.end(), c) == contracts.end())
                contracts.push_back(c);
        }
        return Binding(NewProvider(std::move(contracts), type));
    }

    bool Container::HasBinding(mrt::ClassInfo* contract) const { return m_State->byContract.count(contract) != 0; }

    mrt::Ref<mrt::Object> Container::Resolve(mrt::ClassInfo* contract)
    {
        Depth depth(*this);
        InjectionContext context;
        context.container = this;
        context.requested = contract;
        mrt::Ref<mrt::Object> result = ResolveFor(contract, context);
        depth.Done();
        return result;
    }

    mrt::Ref<mrt::Object> Container::ResolveFor(mrt::ClassInfo* contract, const InjectionContext& context)
    {
        if (!contract)
            mrt::Throw<mrt::ArgumentNullException>("contract");
        auto it = m_State->byContract.find(contract);
        if (it == m_State->byContract.end())
        {
            // The container answers for itself unless told otherwise; it is
            // not bound to itself, which would keep it alive for ever.
            if (GetClass()->IsSubclassOf(contract))
                return mrt::Ref<mrt::Object>(this);
            Fail("No binding for " + contract->FullName() + Consumer(context));
        }
        if (it->second.size() > 1)
            Fail("More than one binding for " + contract->FullName() + Consumer(context));
        return Provide(*it->second.front(), context);
    }

    mrt::Ref<mrt::Object> Container::Provide(detail::Provider& p, const InjectionContext& context)
    {
        if (p.scope == Scope::Single && p.single)
            return p.single;
        if (p.hasInstance)
        {
            // Remembered before injection, like a created single instance.
            p.single = p.instance;
            if (p.instance && !m_State->injecting.count(p.instance.Get()))
                InjectFields(p.instance);
            return p.instance;
        }
        if (p.method)
        {
            mrt::Ref<mrt::Object> made = p.method(context);
            if (made)
                for (mrt::ClassInfo* c : p.contracts)
                    if (!c->IsInstance(made.Get()))
                        Fail("The factory method for " + c->FullName() + " made a " + made->GetClass()->FullName());
            if (p.scope == Scope::Single)
                p.single = made;
            return made;
        }
        // A transient met again before any single instance was created in
        // between can only recurse for ever; a single is remembered before
        // its injection, so it ends every chain through it.
        if (p.scope == Scope::Transient)
            for (auto it = m_State->chain.rbegin(); it != m_State->chain.rend() && *it; ++it)
                if (*it == &p)
                    Fail("Circular dependency through " + p.concrete->FullName() + Consumer(context));
        m_State->chain.push_back(p.scope == Scope::Transient ? &p : nullptr);
        struct Pop
        {
            std::vector<detail::Provider*>& chain;
            ~Pop() { chain.pop_back(); }
        } pop{m_State->chain};
        mrt::Ref<mrt::Object> made = Create(p.concrete);
        if (p.scope == Scope::Single)
            p.single = made;
        InjectFields(made);
        return made;
    }

    mrt::Ref<mrt::Object> Container::Create(mrt::ClassInfo* type)
    {
        if (type->IsInterface() || type->IsAbstract() || !type->CanCreateInstance())
            Fail("Cannot create " + type->FullName() + ": bind it to a concrete class, an instance or a method");
        mrt::Ref<mrt::Object> made = type->CreateInstance();
        if (auto* f = dynamic_cast<FactoryBase*>(made.Get()))
            f->m_Container = mrt::Ref<Container>(this);
        return made;
    }

    void Container::InjectFields(const mrt::Ref<mrt::Object>& target)
    {
        // An object already being injected further up (a bound instance
        // that is also injected explicitly) is not injected twice.
        if (!m_State->injecting.insert(target.Get()).second)
            return;
        struct Leave
        {
            std::unordered_set<mrt::Object*>& set;
            mrt::Object* o;
            ~Leave() { set.erase(o); }
        } leave{m_State->injecting, target.Get()};
        Remember(target);
        ForEachInjectField(target.Get(), [&](mrt::FieldInfo& f) {
            mrt::ClassInfo* type = f.GetType();
            if (!type || !type->IsReferenceType())
                Fail("Cannot inject the value field " + f.DeclaringType()->FullName() + "." + f.Name());
            InjectionContext context;
            context.container = this;
            context.requested = type;
            context.consumer = target.Get();
            context.consumerType = target->GetClass();
            context.memberName = f.Name();
            StoreReference(f, target.Get(), ResolveFor(type, context));
        });
        if (dynamic_cast<IInitialize*>(target.Get()))
            m_State->pendingInitialize.push_back(target);
    }

    template <class F> void Container::ForEachInjectField(mrt::Object* target, F&& fn)
    {
        std::vector<mrt::ClassInfo*> chain;
        for (mrt::ClassInfo* c = target->GetClass(); c; c = c->Parent())
            chain.push_back(c);
        for (auto c = chain.rbegin(); c != chain.rend(); ++c)
            for (mrt::FieldInfo* f : (*c)->Fields())
                if (!f->IsStatic() && f->HasAttribute<InjectAttribute>())
                    fn(*f);
    }

    void Container::Remember(const mrt::Ref<mrt::Object>& target)
    {
        if (m_State->injected.size() >= m_State->injectedCompactAt)
        {
            std::erase_if(m_State->injected, [](const mrt::WeakRef<mrt::Object>& w) { return !w.IsAlive(); });
            m_State->injectedCompactAt = std::max<size_t>(64, m_State->injected.size() * 2);
        }
        m_State->injected.emplace_back(target);
    }

    void Container::Adopt(const mrt::Ref<mrt::Object>& target)
    {
        if (!target)
            mrt::Throw<mrt::ArgumentNullException>("target");
        Remember(target);
    }

    void Container::Dispose()
    {
        // Taken out first: a released field can end an object whose
        // destructor reaches back into this container.
        std::vector<mrt::WeakRef<mrt::Object>> injected = std::move(m_State->injected);
        m_State->injected.clear();
        std::vector<std::shared_ptr<detail::Provider>> providers = std::move(m_State->providers);
        m_State->providers.clear();
        m_State->byContract.clear();
        m_State->pendingInitialize.clear();
        for (const mrt::WeakRef<mrt::Object>& weak : injected)
            if (const mrt::Ref<mrt::Object> target = weak.Lock())
                ForEachInjectField(target.Get(), [&](mrt::FieldInfo& f) {
                    if (f.GetType() && f.GetType()->IsReferenceType())
                        StoreReference(f, target.Get(), nullptr);
                });
        // Last, so that what they held dies after every field let go of it.
        for (const auto& p : providers)
        {
            p->instance = nullptr;
            p->single = nullptr;
            p->method = nullptr;
        }
    }

    void Container::FlushInitialize()
    {
        // An Initialize may resolve more objects; those join the queue.
        for (size_t i = 0; i < m_State->pendingInitialize.size(); ++i)
        {
            mrt::Ref<mrt::Object> o = m_State->pendingInitialize[i];
            dynamic_cast<IInitialize*>(o.Get())->Initialize();
        }
        m_State->pendingInitialize.clear();
    }

    void Container::Inject(const mrt::Ref<mrt::Object>& target)
    {
        if (!target)
            mrt::Throw<mrt::ArgumentNullException>("target");
        Depth depth(*this);
        InjectFields(target);
        depth.Done();
    }

    mrt::Ref<mrt::Object> Container::Instantiate(mrt::ClassInfo* type)
    {
        if (!type)
            mrt::Throw<mrt::ArgumentNullException>("type");
        Depth depth(*this);
        mrt::Ref<mrt::Object> made = Create(type);
        InjectFields(made);
        depth.Done();
        return made;
    }

    void Container::SetPrefabHost(IPrefabHost* host) { s_PrefabHost = host; }

    mrt::Ref<mrt::Object> Container::InstantiatePrefab(const mrt::Ref<mrt::Object>& prefab)
    {
        if (!s_PrefabHost)
            Fail("No prefab host: prefabs cannot be instantiated");
        if (!prefab)
            mrt::Throw<mrt::ArgumentNullException>("prefab");
        mrt::Ref<mrt::Object> copy = s_PrefabHost->Instantiate(prefab);
        if (copy)
            InjectGameObject(copy);
        return copy;
    }

    void Container::InjectGameObject(const mrt::Ref<mrt::Object>& gameObject)
    {
        if (!s_PrefabHost)
            Fail("No prefab host: game objects cannot be injected");
        if (!gameObject)
            mrt::Throw<mrt::ArgumentNullException>("gameObject");
        std::vector<mrt::Ref<mrt::Object>> targets;
        s_PrefabHost->CollectInjectables(gameObject, targets);
        Depth depth(*this);
        for (const auto& t : targets)
            if (t)
                InjectFields(t);
        depth.Done();
    }

    void Container::FinishInstalling()
    {
        Depth depth(*this);
        // Copied: an eager object's injection may add no bindings, but a
        // copy keeps the walk safe if it does.
        std::vector<std::shared_ptr<detail::Provider>> providers = m_State->providers;
        for (const auto& p : providers)
            if (p->eager)
            {
                InjectionContext context;
                context.container = this;
                context.requested = p->contracts.front();
                Provide(*p, context);
            }
        depth.Done();
    }

    // ---- Context ----

    Context::Context() : m_Container(mrt::New<Container>()) {}

    void Context::AddInstaller(const mrt::Ref<mrt::Object>& installer)
    {
        if (!dynamic_cast<IInstaller*>(installer.Get()))
            mrt::Throw<mrt::ArgumentException>("not an installer", "installer");
        m_Installers.push_back(installer);
    }

    void Context::Dispose()
    {
        m_Installers.clear();
        m_Container->Dispose();
    }

    void Context::Install()
    {
        if (m_Installed)
            return;
        m_Installed = true;
        for (const auto& i : m_Installers)
        {
            m_Container->Inject(i);
            dynamic_cast<IInstaller*>(i.Get())->InstallBindings();
        }
        m_Container->FinishInstalling();
    }
}
