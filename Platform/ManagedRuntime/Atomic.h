// A value that threads share, read and changed with a named memory order.
#pragma once

namespace mrt {

namespace detail {

// On the compiler's atomic built-ins: <atomic> would bring some 36,000
// lines into every file that names an object.
template <class T> class Atomic
{
public:
    constexpr Atomic(T value = T()) noexcept : m_Value(value) {}
    Atomic(const Atomic&) = delete;
    Atomic& operator=(const Atomic&) = delete;

    T LoadRelaxed() const noexcept { return __atomic_load_n(&m_Value, __ATOMIC_RELAXED); }
    T LoadAcquire() const noexcept { return __atomic_load_n(&m_Value, __ATOMIC_ACQUIRE); }
    void StoreRelease(T value) noexcept { __atomic_store_n(&m_Value, value, __ATOMIC_RELEASE); }
    // The value before the change.
    T AddRelaxed(T delta) noexcept { return __atomic_fetch_add(&m_Value, delta, __ATOMIC_RELAXED); }
    T SubtractAcquireRelease(T delta) noexcept { return __atomic_fetch_sub(&m_Value, delta, __ATOMIC_ACQ_REL); }
    // Acquire-release on success, relaxed on failure; may fail spuriously.
    bool CompareExchangeWeak(T& expected, T desired) noexcept
    {
        return __atomic_compare_exchange_n(&m_Value, &expected, desired, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED);
    }
    // Sequentially consistent; fails only when the value differs.
    bool CompareExchangeStrong(T& expected, T desired) noexcept
    {
        return __atomic_compare_exchange_n(&m_Value, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }

private:
    T m_Value;
};

} // namespace detail

} // namespace mrt
