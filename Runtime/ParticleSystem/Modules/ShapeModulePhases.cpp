// What the shape answers the core between emissions: the swept phases of
// the loop and ping-pong modes, its share of the system's bounds, the
// mesh material check and the fresh start after a load or a reseed.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

namespace
{
// Keeps the shape's state in step with the system around its emissions. AdvancePhases moves the
// three sweep phases on by one time step. The longer CalculateBounds builds a box from the shape,
// moves it into place and widens it by how far particles travel; the overload with a cache calls
// it only when an input has changed. AwakeAfterLoad attaches the module to its system, resolves
// the mesh source and ends in ReseedRandom, which also sets the phases back to zero.
struct Box
{
    Vector3f min, max;

    // Infinities turned inside out, so the first Include replaces both ends.
    static Box Empty()
    {
        const float inf = std::numeric_limits<float>::infinity();
        return Box{Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)};
    }
    // A box with min equal to max is flat but not empty. The single direction (0, 0, 1) in
    // CalculateBounds relies on that.
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void Include(const Vector3f& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }
};

// The box around the eight corners of b, each mapped by the columns and
// moved by the translation.
Box TransformBox(const Box& b, const Vector3f columns[3], const Vector3f& translation)
{
    Box out = Box::Empty();
    for (int corner = 0; corner < 8; ++corner)
    {
        // The bits of corner choose the ends: 5 is binary 101 and takes max x, min y, max z.
        const Vector3f p((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                         (corner & 4) ? b.max.z : b.min.z);
        out.Include(columns[0] * p.x + columns[1] * p.y + columns[2] * p.z + translation);
    }
    return out;
}

void Set(Box& b, float x0, float y0, float z0, float x1, float y1, float z1)
{
    b.min = Vector3f(x0, y0, z0);
    b.max = Vector3f(x1, y1, z1);
}
}

void ShapeModule::AdvancePhases(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, float dt)
{
    const float t = state.cycleTime / settings.lengthInSec;
    float* phases[3] = {radiusPhase, arcPhase, meshSpawnPhase};
    const MultiModeParameter* parameters[3] = {&radius, &arc, &m_MeshSpawn};
    for (int i = 0; i < 3; ++i)
    {
        // The two-value modes sweep at their maximum.
        const float speed = parameters[i]->speed.Evaluate(t, 1.0f);
        // The old phase is saved before the step, so the pair spans what this update swept: from
        // 0.9, a speed of 0.5 and a dt of 0.1 leave 0.95 and 0.9. The phase is not wrapped here
        // and may pass 1.
        phases[i][1] = phases[i][0];
        phases[i][0] = phases[i][0] + dt * speed;
    }
}

// boxMin and boxMax are read as well as written: a type without a case in the first switch starts
// from the box passed in.
void ShapeModule::CalculateBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& emitterScale,
                                  const float distances[2]) const
{
    const float R = radius.value;
    const float alpha = angle * (std::numbers::pi_v<float> / 180.0f);
    const float sinAlpha = std::sin(alpha), cosAlpha = std::cos(alpha);
    const float L = length, D = donutRadius;
    Box box{boxMin, boxMax};
    switch (type)
    {
        case kShapeSphere: Set(box, -R, -R, -R, R, R, R); break;
        case kShapeHemisphere: Set(box, -R, -R, 0.0f, R, R, R); break;
        case kShapeCone: Set(box, -R, -R, -0.0f, R, R, 0.0f); break;
        // A unit cube, because the size of a box shape comes in with m_Scale below.
        case kShapeBox: case kShapeBoxShell: case kShapeBoxEdge: Set(box, -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f); break;
        case kShapeMesh: case kShapeMeshRenderer: case kShapeSkinnedMeshRenderer: case kShapeSprite:
        case kShapeSpriteRenderer:
            box.min = meshBoundsCenter - meshBoundsExtents;
            box.max = meshBoundsCenter + meshBoundsExtents;
            break;
        case kShapeConeVolume:
        {
            // The length runs along the slanted side: a radius of 1, a length of 5 and 30 degrees
            // give a far radius of 3.5 and a height of about 4.33.
            const float rc = R + L * sinAlpha;
            Set(box, -rc, -rc, -0.0f, rc, rc, L * cosAlpha);
            break;
        }
        case kShapeCircle: Set(box, -R, -R, -0.1f, R, R, 0.1f); break;
        case kShapeSingleSidedEdge: Set(box, -R, -0.1f, -0.1f, R, 0.1f, 0.1f); break;
        case kShapeDonut: Set(box, -(R + D), -(R + D), -D, R + D, R + D, D); break;
        case kShapeRectangle: Set(box, -0.5f, -0.5f, -0.0f, 0.5f, 0.5f, 0.0f); break;
        default: break;
    }

    Vector3f rotation[3];
    GetRotationColumns(rotation, true);
    // Scaling the columns applies the scale along the shape's own axes, before the rotation.
    const Vector3f trs[3] = {rotation[0] * m_Scale.x, rotation[1] * m_Scale.y, rotation[2] * m_Scale.z};
    box = TransformBox(box, trs, m_Position);
    box.min = Scale(box.min, emitterScale);
    box.max = Scale(box.max, emitterScale);

    float nearDistance = distances[0], farDistance = distances[1];
    Box direction = Box::Empty();
    if (randomDirectionAmount > 0.0f)
    {
        if (type == kShapeCone)
            Set(direction, -sinAlpha, -sinAlpha, 0.0f, sinAlpha, sinAlpha, 1.0f);
        else if (type != kShapeConeShellLegacy)
        {
            Set(direction, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
            // The directions here are symmetric, so only the size of a distance matters. With a
            // far distance of -5, the sum box.min + -5 * -1 would lie further in and the box would
            // not grow.
            nearDistance = std::fabs(nearDistance);
            farDistance = std::fabs(farDistance);
        }
    }
    else
    {
        switch (type)
        {
            case kShapeSphere: case kShapeMesh: case kShapeCircle: case kShapeMeshRenderer:
            case kShapeSkinnedMeshRenderer: case kShapeDonut:
                Set(direction, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
                break;
            case kShapeHemisphere: Set(direction, -1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f); break;
            case kShapeCone: case kShapeConeVolume:
                Set(direction, -sinAlpha, -sinAlpha, 0.0f, sinAlpha, sinAlpha, 1.0f);
                break;
            case kShapeBox: case kShapeBoxShell: case kShapeBoxEdge: case kShapeRectangle: case kShapeSprite:
            case kShapeSpriteRenderer:
                Set(direction, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
                break;
            case kShapeSingleSidedEdge: Set(direction, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f); break;
            default: break;
        }
    }
    // The legacy types, which a read of current data does not convert,
    // have no direction of their own: the box stays as the shape made it.
    if (!direction.IsEmpty())
    {
        // Directions are turned with the shape but neither scaled nor moved, so the distances keep
        // their own units.
        direction = TransformBox(direction, rotation, Vector3f(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < 3; ++i)
        {
            const float dmin = direction.min[i], dmax = direction.max[i];
            // The far distance extends the box from its own sides: a max of 1, a distance of 5 and
            // a direction up to 1 give 6. The near distance is measured from the origin instead,
            // and against both ends of the direction, since a negative one swaps them.
            box.min[i] = std::min(box.min[i], box.min[i] + farDistance * dmin);
            box.max[i] = std::max(box.max[i], box.max[i] + farDistance * dmax);
            box.min[i] = std::min({box.min[i], nearDistance * dmin, nearDistance * dmax});
            box.max[i] = std::max({box.max[i], nearDistance * dmin, nearDistance * dmax});
        }
    }
    boxMin = box.min;
    boxMax = box.max;
}

void ShapeModule::CalculateBounds(ShapeBoundsCache& cache, Vector3f& boxMin, Vector3f& boxMax, const Vector3f& emitterScale,
                                  const float distances[2]) const
{
    // Every value the computation above reads: a field added there must be
    // added here, or a changed shape would keep its old box.
    std::uint32_t inputs[ShapeBoundsCache::kInputWords];
    int n = 0;
    // n counts words, not bytes. The calls below fill 32 words, and kInputWords has to agree: a
    // larger array would compare unset words, a smaller one would be overrun.
    const auto put = [&](const void* value, size_t bytes) {
        std::memcpy(inputs + n, value, bytes);
        n += int(bytes / sizeof(std::uint32_t));
    };
    put(&type, sizeof(type));
    put(&radius.value, sizeof(float));
    put(&angle, sizeof(float));
    put(&length, sizeof(float));
    put(&donutRadius, sizeof(float));
    put(&randomDirectionAmount, sizeof(float));
    put(&meshBoundsCenter, sizeof(Vector3f));
    put(&meshBoundsExtents, sizeof(Vector3f));
    put(&m_Rotation, sizeof(Vector3f));
    put(&m_Scale, sizeof(Vector3f));
    put(&m_Position, sizeof(Vector3f));
    put(&emitterScale, sizeof(Vector3f));
    put(distances, 2 * sizeof(float));
    // The incoming box is part of the key because some types keep it, and it must be copied before
    // the computation overwrites it.
    put(&boxMin, sizeof(Vector3f));
    put(&boxMax, sizeof(Vector3f));
    static_assert(sizeof(Vector3f) == 3 * sizeof(std::uint32_t) && sizeof(type) == sizeof(std::uint32_t));
    // The comparison is by bits, so 0.0 and -0.0 count as different, which costs no more than a
    // new computation.
    if (cache.valid && std::memcmp(inputs, cache.inputs, sizeof(inputs)) == 0)
    {
        boxMin = cache.boxMin;
        boxMax = cache.boxMax;
        return;
    }
    CalculateBounds(boxMin, boxMax, emitterScale, distances);
    std::memcpy(cache.inputs, inputs, sizeof(inputs));
    cache.boxMin = boxMin;
    cache.boxMax = boxMax;
    cache.valid = true;
}

// Applies the same clamp as ResolveMeshSource. Without a mesh there is no range to clamp to, so
// the index is left until one is resolved.
void ShapeModule::CheckConsistency()
{
    if (cachedMesh == nullptr)
        return;
    const std::int32_t last = std::int32_t(cachedMesh->GetSubMeshCount()) - 1;
    m_MeshMaterialIndex = std::max(std::min(std::max(m_MeshMaterialIndex, 0), last), 0);
}

void ShapeModule::AwakeAfterLoad(Object* system, const ParticleSystemReadOnlyState& settings)
{
    DetachFromMesh();
    ownerSystem = system;
    // Must be set before ResolveMeshSource, which adds the node to the mesh's users only when it
    // has an owner.
    meshUsersNode.owner = system;
    ResolveMeshSource();
    ReseedRandom(settings);
}

void ShapeModule::ReseedRandom(const ParticleSystemReadOnlyState& settings)
{
    SimdRandomState seeded;
    SimdRandomInit(seeded, std::uint32_t(settings.randomSeed));
    // The sixteen words are grouped by state word, not by generator: generator 1 takes words 1, 5,
    // 9 and 13 as its x, y, z and w.
    for (int i = 0; i < 4; ++i)
        shapeRandom[i] = RandomState{seeded.words[i], seeded.words[4 + i], seeded.words[8 + i], seeded.words[12 + i]};
    // Both halves of each pair are cleared, so the first sweep after a reseed does not start from
    // an old phase.
    radiusPhase[0] = radiusPhase[1] = 0.0f;
    arcPhase[0] = arcPhase[1] = 0.0f;
    meshSpawnPhase[0] = meshSpawnPhase[1] = 0.0f;
    emittedCount = 0;
}
