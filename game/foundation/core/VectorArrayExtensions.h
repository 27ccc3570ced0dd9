#pragma once

// Folds over arrays of points and the projection factor of a point on a line.

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Math/Vector.h"

namespace Game
{
    class VectorArrayExtensions final : public mrt::Object
    {
        MRT_CLASS(VectorArrayExtensions, mrt::Object)
    public:
        using Points = mrt::Array<VezozEngine::Vector3>;
        // Component-wise, from the first point; an empty array is an index error.
        static VezozEngine::Vector3 Min(const mrt::Ref<Points>& points);
        static VezozEngine::Vector3 Max(const mrt::Ref<Points>& points);
        // 0 at a, 1 at b, not clamped; a equal to b divides by zero.
        static float ProjectionFactor(VezozEngine::Vector2 a, VezozEngine::Vector2 b, VezozEngine::Vector2 point);

        static void Bind(mrt::ClassBuilder<VectorArrayExtensions>& c);
    };

    void RegisterVectorArrayExtensionsClasses(mrt::Assembly& assembly);
}
