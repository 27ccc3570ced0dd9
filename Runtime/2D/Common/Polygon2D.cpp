/*
 * Holds a 2D outline as a list of paths and fills it from caller points, a sprite's outline or a
 * regular polygon. The two generators and SetPoints throw away the old paths, while SetPath and
 * SetPathCount edit the list in place. Paths are built under the polygon's own memory label and
 * then moved into the list. The renderer bounds function at the end stands apart: it reads a game
 * object's components and touches no polygon.
 */
#include "Runtime/2D/Common/Polygon2D.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // All exponent bits set: infinite or not a number.
    bool IsNonFinite(float v)
    {
        // The bits are copied out with memcpy because reading a float through an integer pointer
        // is undefined. 1.0f is 0x3f800000 and fails the test; infinity is 0x7f800000 and passes.
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return (bits & 0x7f800000u) == 0x7f800000u;
    }
}

Polygon2D::Polygon2D(MemLabelId label) : m_Label(label), m_Paths(label) {}

size_t Polygon2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (const Path& path : m_Paths)
        total += path.size();
    return total;
}

void Polygon2D::Clear() { m_Paths.clear_dealloc(); }

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    // The source may be one of this polygon's own paths.
    Path copy(m_Label);
    // The copy has to be complete before the list is freed, or a source inside this polygon would
    // be read after its release.
    copy.assign(points, points + count);
    m_Paths.clear_dealloc();
    m_Paths.push_back(std::move(copy));
}

void Polygon2D::SetPathCount(size_t count)
{
    // At most one of the two loops runs: going from three paths to two drops the last, going from
    // one to two appends an empty one.
    while (m_Paths.size() > count)
        m_Paths.pop_back();
    while (m_Paths.size() < count)
        m_Paths.push_back(Path(m_Label));
}

void Polygon2D::SetPath(int index, const Vector2f* points, size_t count)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.push_back(Path(m_Label));
    if (index < 0 || static_cast<size_t>(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    Path& path = m_Paths[static_cast<size_t>(index)];
    if (points == path.data())
        return;
    // Building the replacement first lets points lie inside the path being replaced, for example
    // at its second point.
    Path replacement(m_Label);
    replacement.assign(points, points + count);
    path = std::move(replacement);
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, int alphaTolerance, bool holeDetection, float detail)
{
    m_Paths.clear_dealloc();
    const dynamic_array<dynamic_array<Vector2f>>& own = sprite.GetPhysicsShape();
    if (own.empty())
    {
        // The trace goes into temporary memory, so each outline is copied into a path with this
        // polygon's label. The tolerance, hole and detail arguments matter only on this branch.
        dynamic_array<dynamic_array<Vector2f>> traced(kMemTempAlloc);
        sprite.GeneratePhysicsShape(alphaTolerance, holeDetection, traced, 0, detail);
        for (const dynamic_array<Vector2f>& outline : traced)
        {
            Path path(m_Label);
            path.assign(outline.begin(), outline.end());
            m_Paths.push_back(std::move(path));
        }
    }
    else
    {
        for (const dynamic_array<Vector2f>& outline : own)
        {
            Path path(m_Label);
            path.assign(outline.begin(), outline.end());
            m_Paths.push_back(std::move(path));
        }
    }
    if (offset.x != 0.0f || offset.y != 0.0f)
    {
        for (Path& path : m_Paths)
            for (Vector2f& p : path)
                p = p + offset;
    }
}

// Four sides with radius (1, 1) around the origin give about (0, 1), (-1, 0), (0, -1), (1, 0). A
// zero or negative count still leaves one path, an empty one.
void Polygon2D::GenerateRegularPolygon(int sides, const Vector2f& radius, const Vector2f& centre)
{
    m_Paths.clear_dealloc();
    Path path(m_Label);
    const int count = sides > 0 ? sides : 0;
    path.reserve(static_cast<size_t>(count));
    const float step = 6.2831855f / static_cast<float>(count > 0 ? count : 1);
    // The angle is accumulated in single precision, point by point.
    float angle = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        path.push_back(Vector2f(centre.x - radius.x * std::sin(angle), centre.y + radius.y * std::cos(angle)));
        angle += step;
    }
    m_Paths.push_back(std::move(path));
}

void Polygon2D::ReplaceNonFinitePoints()
{
    // Points are overwritten rather than removed, so path sizes and indices stay valid. One bad
    // coordinate resets both: (NaN, 3) becomes (0, 0).
    for (Path& path : m_Paths)
        for (Vector2f& p : path)
            if (IsNonFinite(p.x) || IsNonFinite(p.y))
                p = Vector2f(0.0f, 0.0f);
}

bool GetRendererLocalBounds(GameObject& gameObject, AABB& box)
{
    // Set before the first exit, so that each false return leaves a zero box.
    box = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return false;
    const Matrix4x4f world = renderer->GetLocalToWorldMatrix();
    const AABB local = renderer->GetLocalAABB();
    // Only a box flat on all three axes is refused; a sprite with no depth still counts.
    if (local.m_Extent.x == 0.0f && local.m_Extent.y == 0.0f && local.m_Extent.z == 0.0f)
        return false;
    const Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return false;
    // The bounds go from the renderer's space to world space and from there into the transform's
    // space.
    box = TransformAABB(local, transform->GetWorldToLocalMatrix() * world);
    return true;
}
