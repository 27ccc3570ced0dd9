/*
 * Folds point arrays into component-wise bounds and measures how far along a line a point lies;
 * only the projection is bound by name.
 */
#include "game/foundation/core/VectorArrayExtensions.h"

namespace Game
{
    using VezozEngine::Vector2;
    using VezozEngine::Vector3;

    // The result need not be one of the points: (1, 5, 0) and (3, 2, 4) give (1, 2, 0).
    Vector3 VectorArrayExtensions::Min(const mrt::Ref<Points>& points)
    {
        Vector3 result = (*points)[0];
        for (const Vector3& p : *points)
            result = Vector3::Min(result, p);
        return result;
    }

    Vector3 VectorArrayExtensions::Max(const mrt::Ref<Points>& points)
    {
        Vector3 result = (*points)[0];
        for (const Vector3& p : *points)
            result = Vector3::Max(result, p);
        return result;
    }

    float VectorArrayExtensions::ProjectionFactor(Vector2 a, Vector2 b, Vector2 point)
    {
        Vector2 line(b.x - a.x, b.y - a.y);
        Vector2 offset(point.x - a.x, point.y - a.y);
        // With a (0, 0), b (4, 0) and point (1, 3) this is 4 / 16 = 0.25.
        return Vector2::Dot(offset, line) / Vector2::Dot(line, line);
    }

    void VectorArrayExtensions::Bind(mrt::ClassBuilder<VectorArrayExtensions>& c)
    {
        c.Method("ProjectionFactor", &VectorArrayExtensions::ProjectionFactor, {"a", "b", "point"});
    }

    void RegisterVectorArrayExtensionsClasses(mrt::Assembly& assembly)
    {
        assembly.Register<VectorArrayExtensions>("Game", "VectorArrayExtensions");
    }
}
