// A copyable callable holder for hooks and callbacks in widely included
// headers, where <functional> would cost every includer tens of thousands of
// lines. It behaves as std::function for what the tree uses: copies copy the
// callable, a null pointer or an empty std::function makes an empty holder,
// and calling an empty holder throws std::bad_function_call.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace mrt {

namespace detail {
// Out of line, so that throwing std::bad_function_call needs no <functional> here.
[[noreturn]] void ThrowBadFunctionCall();
} // namespace detail

template <class Signature> class Function;

template <class R, class... A> class Function<R(A...)>
{
public:
    Function() noexcept = default;
    Function(std::nullptr_t) noexcept {}
    Function(const Function& o) : m_Callable(o.m_Callable ? o.m_Callable->Clone() : nullptr) {}
    Function(Function&& o) noexcept : m_Callable(std::exchange(o.m_Callable, nullptr)) {}

    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Function> && !std::is_member_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, A...>)
    Function(F&& f)
    {
        using D = std::decay_t<F>;
        // A function named by reference is never null; only a pointer may be.
        if constexpr (std::is_pointer_v<std::remove_cvref_t<F>>)
        {
            if (f == nullptr)
                return;
        }
        else if constexpr (std::is_class_v<D> && requires(const D& d) { static_cast<bool>(d); })
        {
            // An empty std::function (or the like) stays empty here too.
            if (!static_cast<bool>(f))
                return;
        }
        m_Callable = new Holder<D>(std::forward<F>(f));
    }

    ~Function() { delete m_Callable; }

    // Copy-and-swap: the old callable is destroyed after the new one is in place.
    Function& operator=(Function o) noexcept
    {
        std::swap(m_Callable, o.m_Callable);
        return *this;
    }
    Function& operator=(std::nullptr_t) noexcept
    {
        delete std::exchange(m_Callable, nullptr);
        return *this;
    }

    R operator()(A... args) const
    {
        if (!m_Callable)
            detail::ThrowBadFunctionCall();
        return m_Callable->Call(std::forward<A>(args)...);
    }

    explicit operator bool() const noexcept { return m_Callable != nullptr; }
    friend bool operator==(const Function& f, std::nullptr_t) noexcept { return !f; }
    void swap(Function& o) noexcept { std::swap(m_Callable, o.m_Callable); }

private:
    struct Callable
    {
        virtual ~Callable() = default;
        virtual R Call(A&&... args) = 0;
        virtual Callable* Clone() const = 0;
    };
    template <class F> struct Holder final : Callable
    {
        template <class G> explicit Holder(G&& g) : f(std::forward<G>(g)) {}
        R Call(A&&... args) override
        {
            if constexpr (std::is_void_v<R>)
                f(std::forward<A>(args)...);
            else
                return f(std::forward<A>(args)...);
        }
        Callable* Clone() const override { return new Holder(f); }
        F f;
    };
    Callable* m_Callable = nullptr;
};

} // namespace mrt
