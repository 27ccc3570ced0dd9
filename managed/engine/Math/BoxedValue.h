#pragma once

// The value inside a boxed object of exactly that value type, or null: the
// `Equals (object)` members of the value types answer false for anything else.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    template<class T>
    const T* AsBoxed(const mrt::Ref<mrt::Object>& o)
    {
        if (!o)
            return nullptr;
        mrt::ClassInfo* klass = mrt::TypeOf<T>::Find();
        if (klass == nullptr || o->GetClass() != klass)
            return nullptr;
        return &static_cast<const mrt::Box<T>*>(o.Get())->value;
    }

    [[noreturn]] void ThrowIndexOutOfRange(const char* message);
}
