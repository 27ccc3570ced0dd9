#pragma once

// Makes a named object that carries one component of T, for the pieces the
// screens add at run time (a timer, a coroutine host, a marker).

#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    template <class T>
    struct SingleComponentFactory
    {
        // A new object of that name with its one T.
        static mrt::Ref<T> Create(const mrt::Ref<mrt::String>& name)
        {
            mrt::Ref<VezozEngine::GameObject> go = VezozEngine::GameObject::New(name);
            return go->AddComponent<T>();
        }
    };
}
