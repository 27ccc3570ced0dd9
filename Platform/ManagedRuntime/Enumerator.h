// System.Collections.IEnumerator and the coroutine adapter: a member
// function returning mrt::Enumerator is a C++20 coroutine whose co_yield
// values become Current, stepped by MoveNext like any IEnumerator.
//
//     mrt::Enumerator Blink(int32_t times)
//     {
//         for (int32_t i = 0; i < times; ++i)
//             co_yield mrt::BoxValue(i);
//     }
//
// The coroutine holds its object weakly: once the object has died, MoveNext
// returns false without resuming, so a coroutine never runs on a dead object.
#pragma once

#include <coroutine>
#include <exception>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

class IEnumerator
{
public:
    virtual ~IEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual Ref<Object> get_Current() = 0;
    virtual void Reset() = 0;
};

class IDisposable
{
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

class Enumerator
{
public:
    struct promise_type
    {
        promise_type() = default;
        template <class Self, class... Args> promise_type(Self& self, Args&...)
        {
            using S = std::remove_cvref_t<Self>;
            if constexpr (std::is_base_of_v<Object, S>)
            {
                // (Some compilers hand the object over as a reference type.)
                owner = Ref<Object>(const_cast<S*>(&self));
                hasOwner = true;
            }
        }
        Enumerator get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Ref<Object> v) noexcept
        {
            current = std::move(v);
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        Ref<Object> current;
        std::exception_ptr error;
        WeakRef<Object> owner;
        bool hasOwner = false;
    };

    explicit Enumerator(Ref<IEnumerator> e) : m_Enumerator(std::move(e)) {}
    operator Ref<IEnumerator>() const { return m_Enumerator; }
    operator Ref<Object>() const { return Ref<Object>(m_Enumerator); }
    const Ref<IEnumerator>& Get() const noexcept { return m_Enumerator; }
    IEnumerator* operator->() const { return m_Enumerator.operator->(); }

private:
    Ref<IEnumerator> m_Enumerator;
};

// The managed object behind a coroutine.
class CoroutineIterator final : public Object, public IEnumerator
{
    MRT_CLASS(CoroutineIterator, Object)
    explicit CoroutineIterator(std::coroutine_handle<Enumerator::promise_type> h) : m_Handle(h) {}
    ~CoroutineIterator() override
    {
        if (m_Handle)
            m_Handle.destroy();
    }
    // An exception inside the coroutine comes out of MoveNext; the
    // coroutine is finished afterwards.
    bool MoveNext() override;
    Ref<Object> get_Current() override { return m_Handle ? m_Handle.promise().current : nullptr; }
    // NotSupportedException, as for compiler-made iterators.
    void Reset() override;

private:
    std::coroutine_handle<Enumerator::promise_type> m_Handle;
};

template <> struct TypeOf<Enumerator>
{
    static ClassInfo* Get() { return TypeOf<IEnumerator>::Get(); }
    static ClassInfo* Find() { return TypeOf<IEnumerator>::Find(); }
};

} // namespace mrt
