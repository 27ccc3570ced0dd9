// Hashing of managed references by object identity, for hash containers
// keyed by Ref. Apart from Object.h because <functional> is heavy.
#pragma once

#include <functional>

#include "Platform/ManagedRuntime/Object.h"

template <class T> struct std::hash<mrt::Ref<T>>
{
    size_t operator()(const mrt::Ref<T>& r) const noexcept { return std::hash<const void*>()(mrt::detail::ObjectOf(r.Get())); }
};
