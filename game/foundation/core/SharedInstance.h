#pragma once

// One lazily made instance per type, and the small predicate closures of the
// generic list operations.


#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Object.h"

namespace Game
{
    template<class T>
    class SharedInstance : public mrt::Object
    {
        MRT_CLASS(SharedInstance, mrt::Object)
    public:
        // Made on the first request.
        static mrt::Ref<T> get_Instance()
        {
            if (!s_Instance)
                s_Instance = Create();
            return s_Instance;
        }
        // Answers its argument unchanged.
        template<class V>
        static const V& PassThrough(const V& value)
        {
            return value;
        }

    private:
        static mrt::Ref<T> Create() { return mrt::New<T>(); }
        static inline mrt::Ref<T> s_Instance;
    };

    // Answers the negation of the predicate it holds (the closure of the
    // generic list operations that keep what a predicate refuses).
    template<class T>
    struct NegatedPredicate
    {
        using Predicate = mrt::Delegate<bool(T)>;
        mrt::Ref<Predicate> predicate;

        bool operator()(T item) const { return !predicate->Invoke(item); }
        static mrt::Ref<Predicate> Negate(const mrt::Ref<Predicate>& predicate)
        {
            return Predicate::FromCallable(NegatedPredicate{predicate});
        }
    };
}
