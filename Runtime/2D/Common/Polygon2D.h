#pragma once

// The outline of a 2D polygon shape: a list of closed paths in the shape's
// local space. No closing point is stored: a path of n points has the n
// edges (p_k, p_k+1) and (p_n-1, p_0). The polygon collider keeps one, the
// tiled sprite outline writes into one.

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

class Sprite;

class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;
    using Paths = dynamic_array<Path>;

    explicit Polygon2D(MemLabelId label = kMemPhysics2D);

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    const Paths& GetPaths() const { return m_Paths; }
    size_t GetTotalPointCount() const;

    // Exactly one path holding a copy of the points; other paths go.
    void SetPoints(const Vector2f* points, size_t count);
    // New paths are empty, surplus paths at the end go, the others keep their points.
    void SetPathCount(size_t count);
    // Path index becomes the points. Index 0 on a polygon without paths
    // makes the path first; any other index outside the list logs
    // "Failed setting path. Index is out of bounds." and changes nothing.
    void SetPath(int index, const Vector2f* points, size_t count);
    void Clear();

    // The sprite's own physics outline when it has one, else the outline
    // traced from its pixels; offset (when not zero) is added to every point.
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, int alphaTolerance, bool holeDetection, float detail);
    // One path of sides points, the first straight above the centre, running
    // counter-clockwise (x decreasing first).
    void GenerateRegularPolygon(int sides, const Vector2f& radius, const Vector2f& centre);
    // Every point with an infinite or NaN coordinate becomes (0, 0).
    void ReplaceNonFinitePoints();

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
        transfer.Align();
    }

private:
    MemLabelId m_Label;
    Paths m_Paths;
};

class GameObject;
struct AABB;

// The bounds of the object's first renderer in the space of the renderer's
// own transform; false with a zero box when there is no renderer or its
// bounds have no extent. Colliders size their default shapes by it.
bool GetRendererLocalBounds(GameObject& gameObject, AABB& box);
