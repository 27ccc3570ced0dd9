#pragma once

// The engine's null test for references of any engine class: false for null
// and for an object the engine has destroyed.

#include "managed/engine/Object.h"

namespace Game
{
    template <class T> bool IsLive(const mrt::Ref<T>& object)
    {
        return VezozEngine::Object::op_Implicit(mrt::Ref<VezozEngine::Object>(object));
    }
}
