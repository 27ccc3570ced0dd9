// Multicast delegates and events. A delegate is an immutable invocation
// list; two delegates are equal when their lists match entry by entry in
// target and method, so `event -= handler` removes what `+=` added.
#pragma once

#include <array>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

class MethodInfo;

namespace detail {
// How an entry of a delegate receives each argument: the invocation holds its
// own copy of every by-value argument for the whole call, so its entries are
// handed that copy by reference instead of each copying it again (a Ref's copy
// is an atomic count taken and given back).
template <class P> using DelegateParam = std::conditional_t<std::is_reference_v<P>, P, const P&>;

// A callable shared by the entries that copy it (a delegate and the
// combinations holding it), freed with the last of them. Counted here so
// that delegates do not need <memory>.
class SharedFunctor
{
public:
    SharedFunctor() noexcept = default;
    SharedFunctor(const SharedFunctor& o) noexcept : m_Block(o.m_Block)
    {
        if (m_Block)
            m_Block->count.AddRelaxed(1);
    }
    SharedFunctor(SharedFunctor&& o) noexcept : m_Block(std::exchange(o.m_Block, nullptr)) {}
    SharedFunctor& operator=(SharedFunctor o) noexcept
    {
        std::swap(m_Block, o.m_Block);
        return *this;
    }
    ~SharedFunctor()
    {
        if (m_Block && m_Block->count.SubtractAcquireRelease(1) == 1)
            m_Block->destroy(m_Block);
    }

    template <class F> static SharedFunctor Make(F f)
    {
        SharedFunctor s;
        s.m_Block = new Holder<F>(std::move(f));
        return s;
    }
    void* Get() const noexcept { return m_Block ? m_Block->object : nullptr; }

private:
    struct Block
    {
        Atomic<int32_t> count{1};
        void (*destroy)(Block*) = nullptr;
        void* object = nullptr;
    };
    template <class F> struct Holder final : Block
    {
        explicit Holder(F&& f) : callable(std::move(f))
        {
            object = &callable;
            destroy = [](Block* b) { delete static_cast<Holder*>(b); };
        }
        F callable;
    };
    Block* m_Block = nullptr;
};

} // namespace detail

// System.MulticastDelegate: the class of every delegate.
class MulticastDelegate : public Object
{
    MRT_CLASS(MulticastDelegate, Object)
public:
    // The last entry of the invocation list, for reflection over delegates
    // (DelegateBinding.h): its target and its method's stored bytes and kind.
    struct EntryView
    {
        Object* target = nullptr;
        const unsigned char* method = nullptr;
        const std::type_info* kind = nullptr;
    };
    virtual EntryView LastEntry() const { return {}; }
};

template <class Sig> class Delegate;

template <class R, class... A> class Delegate<R(A...)> final : public MulticastDelegate
{
public:
    struct Entry
    {
        Ref<Object> target;
        std::array<unsigned char, 16> method{};
        const std::type_info* kind = nullptr;
        R (*call)(const Entry&, detail::DelegateParam<A>...) = nullptr;
        detail::SharedFunctor functor;

        bool SameAs(const Entry& o) const
        {
            return target == o.target && *kind == *o.kind && method == o.method;
        }
    };

    // A static method.
    static Ref<Delegate> Create(R (*fn)(A...))
    {
        Entry e;
        Store(e, fn);
        e.call = [](const Entry& self, detail::DelegateParam<A>... args) -> R {
            R (*f)(A...);
            std::memcpy(&f, self.method.data(), sizeof f);
            return f(args...);
        };
        return Make({std::move(e)});
    }
    // An instance method on a target (held strongly, as managed delegates do).
    template <class T, class C> static Ref<Delegate> Create(const Ref<T>& target, R (C::*fn)(A...))
    {
        return CreateMember<T, C, R (C::*)(A...)>(target, fn);
    }
    template <class T, class C> static Ref<Delegate> Create(const Ref<T>& target, R (C::*fn)(A...) const)
    {
        return CreateMember<T, C, R (C::*)(A...) const>(target, fn);
    }
    // Any callable. Its identity is this delegate's entry: only this
    // delegate (and combinations holding it) compare equal to it.
    template <class F> static Ref<Delegate> FromCallable(F f)
    {
        Entry e;
        e.functor = detail::SharedFunctor::Make(std::move(f));
        const void* id = e.functor.Get();
        std::memcpy(e.method.data(), &id, sizeof id);
        e.kind = &typeid(F);
        e.call = [](const Entry& self, detail::DelegateParam<A>... args) -> R { return (*static_cast<F*>(self.functor.Get()))(args...); };
        return Make({std::move(e)});
    }

    // Calls every entry in order; the result is the last one's.
    R Invoke(A... args) const
    {
        if constexpr (std::is_void_v<R>)
        {
            for (const Entry& e : m_List)
                e.call(e, args...);
        }
        else
        {
            for (size_t i = 0; i + 1 < m_List.size(); ++i)
                m_List[i].call(m_List[i], args...);
            return m_List.back().call(m_List.back(), args...);
        }
    }
    R operator()(A... args) const { return Invoke(args...); }

    const std::vector<Entry>& InvocationList() const noexcept { return m_List; }
    Ref<Object> Target() const { return m_List.back().target; }
    EntryView LastEntry() const override
    {
        const Entry& e = m_List.back();
        return {e.target.Get(), e.method.data(), e.kind};
    }

    // A method found through reflection, bound to a target (null for a static
    // method); defined in DelegateBinding.h.
    static Ref<Delegate> FromMethod(const MethodInfo* method, const Ref<Object>& target);

    // a then b; null when both are null.
    static Ref<Delegate> Combine(const Ref<Delegate>& a, const Ref<Delegate>& b)
    {
        if (!a)
            return b;
        if (!b)
            return a;
        std::vector<Entry> list = a->m_List;
        list.insert(list.end(), b->m_List.begin(), b->m_List.end());
        return Make(std::move(list));
    }
    // a without the last occurrence of b's whole list; a itself when b is
    // not in it; null when nothing is left.
    static Ref<Delegate> Remove(const Ref<Delegate>& a, const Ref<Delegate>& b)
    {
        if (!a || !b)
            return a;
        const auto& la = a->m_List;
        const auto& lb = b->m_List;
        if (lb.size() > la.size())
            return a;
        for (size_t start = la.size() - lb.size() + 1; start-- > 0;)
        {
            bool match = true;
            for (size_t k = 0; k < lb.size() && match; ++k)
                match = la[start + k].SameAs(lb[k]);
            if (!match)
                continue;
            std::vector<Entry> rest(la.begin(), la.begin() + static_cast<std::ptrdiff_t>(start));
            rest.insert(rest.end(), la.begin() + static_cast<std::ptrdiff_t>(start + lb.size()), la.end());
            if (rest.empty())
                return nullptr;
            return Make(std::move(rest));
        }
        return a;
    }

    bool Equals(const Object* other) const override
    {
        auto* o = dynamic_cast<const Delegate*>(other);
        if (!o || o->m_List.size() != m_List.size())
            return false;
        for (size_t i = 0; i < m_List.size(); ++i)
            if (!m_List[i].SameAs(o->m_List[i]))
                return false;
        return true;
    }
    int32_t GetHashCode() const override
    {
        uint32_t h = 0;
        for (unsigned char c : m_List.front().method)
            h = h * 31 + c;
        return static_cast<int32_t>(h);
    }

    explicit Delegate(std::vector<Entry> list) : m_List(std::move(list)) {}

private:
    template <class F> static void Store(Entry& e, F fn)
    {
        static_assert(sizeof(F) <= 16);
        std::memcpy(e.method.data(), &fn, sizeof fn);
        e.kind = &typeid(F);
    }
    template <class T, class C, class M> static Ref<Delegate> CreateMember(const Ref<T>& target, M fn)
    {
        static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<Object, T>);
        if (!target)
            Throw<ArgumentNullException>("target");
        Entry e;
        e.target = target;
        Store(e, fn);
        e.call = [](const Entry& self, detail::DelegateParam<A>... args) -> R {
            M f;
            std::memcpy(&f, self.method.data(), sizeof f);
            return (static_cast<T*>(self.target.Get())->*f)(args...);
        };
        return Make({std::move(e)});
    }
    static Ref<Delegate> Make(std::vector<Entry> list);

    std::vector<Entry> m_List;
};

template <class Sig> struct TypeOf<Delegate<Sig>>
{
    static ClassInfo* Get() { return TypeOf<MulticastDelegate>::Get(); }
    static ClassInfo* Find() { return TypeOf<MulticastDelegate>::Find(); }
};

template <class R, class... A> Ref<Delegate<R(A...)>> Delegate<R(A...)>::Make(std::vector<Entry> list)
{
    return detail::NewWithExtra<Delegate>(TypeOf<MulticastDelegate>::Get(), 0, std::move(list));
}

template <class... A> using Action = Delegate<void(A...)>;

// An event: a delegate field with add, remove and raise.
template <class Sig> class Event;
template <class R, class... A> class Event<R(A...)>
{
public:
    using Handler = Delegate<R(A...)>;
    void Add(const Ref<Handler>& h) { m_Handlers = Handler::Combine(m_Handlers, h); }
    void Remove(const Ref<Handler>& h) { m_Handlers = Handler::Remove(m_Handlers, h); }
    Event& operator+=(const Ref<Handler>& h)
    {
        Add(h);
        return *this;
    }
    Event& operator-=(const Ref<Handler>& h)
    {
        Remove(h);
        return *this;
    }
    // Raises the event when it has handlers; handlers that subscribe or
    // unsubscribe meanwhile take effect from the next raise.
    void Invoke(A... args) const
    {
        if (Ref<Handler> h = m_Handlers)
            h->Invoke(args...);
    }
    const Ref<Handler>& Handlers() const noexcept { return m_Handlers; }
    explicit operator bool() const noexcept { return m_Handlers != nullptr; }
    void Clear() { m_Handlers = nullptr; }

private:
    Ref<Handler> m_Handlers;
};

} // namespace mrt
