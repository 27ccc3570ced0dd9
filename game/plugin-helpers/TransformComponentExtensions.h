#pragma once

// Setters of single components of a transform's position, scale or
// rotation, or of a vector: a component given without a value keeps the one
// there. Each setter reads its property once and writes it back once.

#include "Platform/ManagedRuntime/Nullable.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game::PluginHelpers
{
    using OptionalFloat = mrt::Nullable<float>;

    struct TransformComponentExtensions
    {
        static VezozEngine::Vector2 WithComponents(VezozEngine::Vector2 v, OptionalFloat x = {}, OptionalFloat y = {});
        static VezozEngine::Vector3 WithComponents(VezozEngine::Vector3 v, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
        static VezozEngine::Vector4 WithComponents(VezozEngine::Vector4 v, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {},
                                                   OptionalFloat w = {});

        // Each returns the transform; a null one raises the null reference
        // before anything changes.
        using TransformRef = mrt::Ref<VezozEngine::Transform>;
        static TransformRef SetPositionComponents(const TransformRef& t, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
        static TransformRef SetLocalPositionComponents(const TransformRef& t, OptionalFloat x = {}, OptionalFloat y = {},
                                                       OptionalFloat z = {});
        static TransformRef SetLocalScaleComponents(const TransformRef& t, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
        // The world scale: the local scale that gives it under the parents'
        // scale (a parent component of 0 gives what float division gives).
        static TransformRef SetLossyScaleComponents(const TransformRef& t, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
        static TransformRef SetEulerAnglesComponents(const TransformRef& t, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
        static TransformRef SetLocalEulerAnglesComponents(const TransformRef& t, OptionalFloat x = {}, OptionalFloat y = {},
                                                          OptionalFloat z = {});
    };
}
