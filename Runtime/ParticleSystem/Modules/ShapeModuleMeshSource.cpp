// The geometry and texture the shape emits from, made ready on the main
// thread before an emission: the source resolved and checked, its
// primitives weighted by area or length, one colour per used sub-mesh and
// a copy of the texture's texels.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/VertexChannelAccess.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModuleMath.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// Turns the shape's mesh or sprite into data an emission can sample. PrepareMeshSource compares
// the cached source with the current settings, has ResolveMeshSource look it up again when they
// differ, and then holds a reference on the geometry until ReleaseMeshSource drops it.
// ResolveMeshSource ends in BuildPrimitiveTable, which weights the primitives and fills the tables
// that the cached pointers stand for. UpdateSubMeshColors runs at each preparation that finds a
// mesh, since materials can change while the mesh does not. The texture copy is kept apart from
// all this and follows only the texture pointer.
constexpr size_t kMaxLookupEntries = 50;
const char* const kInvalidMesh = "Mesh used in Particle System Shape Module is not valid, possibly due to missing read/write flag";

// The types for which PrepareMeshSource takes geometry; with the others it goes straight on to the
// texture.
bool IsMeshSourceType(std::int32_t type)
{
    return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer ||
           type == kShapeSprite || type == kShapeSpriteRenderer;
}

Mesh* RendererMesh(MeshRenderer* renderer)
{
    return renderer != nullptr ? static_cast<Mesh*>(PPtr<Mesh>(renderer->GetSharedMesh())) : nullptr;
}

Sprite* RendererSprite(SpriteRenderer* renderer)
{
    return renderer != nullptr ? static_cast<Sprite*>(PPtr<Sprite>(renderer->GetSpriteID())) : nullptr;
}

// Packs red into the lowest byte and alpha into the highest, after clamping each channel to 0..1.
// Halves round up: (1, 0.5, 0, 1) gives 255, 128, 0, 255, which is 0xFF0080FF.
std::uint32_t ToColorBytes(const ColorRGBAf& c)
{
    const float channels[4] = {c.r, c.g, c.b, c.a};
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
    {
        const float v = std::clamp(channels[i], 0.0f, 1.0f) * 255.0f;
        out |= std::uint32_t(std::lround(v)) << (8 * i);
    }
    return out;
}

// The indices of one sub-mesh, or nothing when its range or an index lies
// outside the geometry.
struct SubMeshIndices
{
    // Both members are references, so a SubMeshIndices must not be used after the geometry it was
    // built from is released.
    const MeshGeometryData& geometry;
    const SubMesh& subMesh;

    // Must pass before operator[] is used elsewhere, because that reads without a check. The byte
    // range is tested first, since the loop over the indices already reads the buffer. Six 16-bit
    // indices from byte 4 on need a buffer of at least 16 bytes. A sub-mesh without indices passes
    // whatever its firstByte is.
    bool Valid() const
    {
        const size_t size = geometry.GetIndexSize();
        const size_t end = size_t(subMesh.firstByte) + size_t(subMesh.indexCount) * size;
        if (subMesh.indexCount != 0 && (subMesh.firstByte >= geometry.indexBuffer.size() || end > geometry.indexBuffer.size()))
            return false;
        const std::uint32_t vertices = geometry.vertexData.GetVertexCount();
        for (std::uint32_t i = 0; i < subMesh.indexCount; ++i)
            if ((*this)[i] >= vertices)
                return false;
        return true;
    }
    // Widens 16-bit indices to 32 bits, so callers need not know the format. The copy through
    // memcpy puts no alignment demand on firstByte.
    std::uint32_t operator[](std::uint32_t i) const
    {
        const std::uint8_t* at = geometry.indexBuffer.data() + subMesh.firstByte;
        if (geometry.indexFormat == kMeshIndexFormat32)
        {
            std::uint32_t v;
            std::memcpy(&v, at + size_t(i) * 4, 4);
            return v;
        }
        std::uint16_t v;
        std::memcpy(&v, at + size_t(i) * 2, 2);
        return v;
    }
};

// Reads up to idx[i + 2], so callers keep i + 2 below the index count. False means a triangle with
// a repeated corner, and out is then left unwritten. The turn follows i and not the number of
// triangles kept, so skipped ones do not upset it: the strip 0 1 2 3 gives (0, 1, 2) and then (2,
// 1, 3).
bool StripTriangle(const SubMeshIndices& idx, std::uint32_t i, std::uint32_t out[3])
{
    std::uint32_t a = idx[i], b = idx[i + 1];
    const std::uint32_t c = idx[i + 2];
    if (a == b || b == c || a == c)
        return false;
    // Every other triangle of a strip turns the other way.
    if ((i & 1u) != 0)
        std::swap(a, b);
    out[0] = a;
    out[1] = b;
    out[2] = c;
    return true;
}

// How many primitives a sub-mesh gives; -1 for a topology that gives none
// the shape can read.
std::int64_t CountPrimitives(const SubMeshIndices& idx)
{
    const std::uint32_t n = idx.subMesh.indexCount;
    // Without indices the vertices are joined in order, so 5 vertices give 4 segments. The
    // subtraction is done in signed 64 bits so that 0 vertices end at 0 instead of wrapping round.
    if (n == 0)
        return std::max<std::int64_t>(std::int64_t(idx.geometry.vertexData.GetVertexCount()) - 1, 0);
    std::int64_t count = 0;
    std::uint32_t tri[3];
    // Each case must count exactly what the matching loop in BuildPrimitiveTable writes, because
    // the table is sized from this number and filled without a bounds check. Leftover indices are
    // dropped in both places: 7 triangle indices give 2 triangles, 5 line indices give 2 lines.
    switch (idx.subMesh.topology)
    {
        case kMeshTopologyTriangles: return n / 3;
        case kMeshTopologyTriangleStrip:
            for (std::uint32_t i = 0; i + 2 < n; ++i)
                count += StripTriangle(idx, i, tri) ? 1 : 0;
            return count;
        case kMeshTopologyLines: return n / 2;
        case kMeshTopologyLineStrip:
            for (std::uint32_t i = 0; i + 1 < n; ++i)
                count += idx[i] != idx[i + 1] ? 1 : 0;
            return count;
        default: return -1;
    }
}
}

// Does nothing for the geometry while preparedMeshData is still held, so each acquired reference
// is matched by one ReleaseMeshSource.
void ShapeModule::PrepareMeshSource(Object* system, const Matrix4x4f& systemTransform)
{
    if (IsMeshSourceType(type) && preparedMeshData == nullptr)
    {
        // The table and the colours depend on these three settings, so a change in one of them
        // makes the cached source stale even when the mesh is the same.
        bool valid = cachedUseMeshMaterialIndex == m_UseMeshMaterialIndex &&
                     cachedMeshMaterialIndex == m_MeshMaterialIndex && cachedUseMeshColors == m_UseMeshColors;
        switch (type)
        {
            case kShapeMeshRenderer:
            {
                MeshRenderer* r = m_MeshRenderer;
                // The renderer is tested by itself because a lost one yields a null mesh, which
                // would compare equal to a null cachedMesh.
                valid = valid && r != nullptr && RendererMesh(r) == cachedMesh;
                break;
            }
            case kShapeSkinnedMeshRenderer:
            {
                SkinnedMeshRenderer* r = m_SkinnedMeshRenderer;
                valid = valid && r != nullptr && r->GetMesh() == cachedMesh;
                break;
            }
            case kShapeMesh: valid = valid && static_cast<Mesh*>(m_Mesh) == cachedMesh; break;
            case kShapeSprite: valid = valid && static_cast<Sprite*>(m_Sprite) == cachedSprite; break;
            default:
            {
                SpriteRenderer* r = m_SpriteRenderer;
                valid = valid && r != nullptr && RendererSprite(r) == cachedSprite;
                break;
            }
        }
        // Clearing both pointers is what sends the loop below into ResolveMeshSource; while one of
        // them is set, the loop takes its geometry directly.
        if (!valid)
        {
            cachedMesh = nullptr;
            cachedSprite = nullptr;
            meshBoundsCenter = meshBoundsExtents = Vector3f(0.0f, 0.0f, 0.0f);
            cachedUseMeshMaterialIndex = m_UseMeshMaterialIndex;
            cachedMeshMaterialIndex = m_MeshMaterialIndex;
            cachedUseMeshColors = m_UseMeshColors;
        }
        // With a cached source the first pass acquires its geometry. Without one the first pass
        // resolves and the second acquires what was found. If resolving finds nothing usable, the
        // second pass has nothing to do and preparedMeshData stays null.
        for (int attempt = 0; attempt < 2 && preparedMeshData == nullptr; ++attempt)
        {
            if (cachedMesh != nullptr)
            {
                preparedMeshData = cachedMesh->AcquireGeometry();
                UpdateSubMeshColors();
            }
            else if (cachedSprite != nullptr)
                preparedMeshData = cachedSprite->GetRenderData().AcquireMeshData();
            else if (attempt == 0)
                ResolveMeshSource();
        }
        // The skin is prepared only when there is geometry to go with it; ReleaseMeshSource drops
        // both.
        if (type == kShapeSkinnedMeshRenderer && preparedMeshData != nullptr)
        {
            if (SkinnedMeshRenderer* r = m_SkinnedMeshRenderer)
                skinData = SkinnedMeshRenderer::PrepareSkinForCaller(*r, systemTransform);
        }
        // A source that gave no geometry also has a total of zero and is reported here. In
        // placement mode 0 no weighted lookup is built, so a zero sum passes without a word.
        if (totalWeight == 0.0f && placementMode != 0)
            WarningStringWithInstanceID("Particle System is trying to spawn on a mesh with zero surface area",
                                        system != nullptr ? system->GetInstanceID() : InstanceID(0));
    }

    // The texture of every shape type; an unchanged texture is not read
    // again.
    Texture2D* texture = m_Texture;
    if (texture != cachedTexture)
    {
        // Recorded before the read, so a texture that could not be read is not tried again until
        // the pointer changes.
        cachedTexture = texture;
        texelCache.clear();
        texelCacheWidth = texelCacheHeight = 0;
        if (texture != nullptr)
        {
            if (!texture->IsReadable())
                ErrorStringWithInstanceID("Ensure Read/Write is enabled on the Particle System's Texture.",
                                          texture->GetInstanceID());
            const std::int32_t w = texture->GetDataWidth(), h = texture->GetDataHeight();
            if (w > 0 && h > 0)
            {
                // The product is formed in size_t, so large sides do not overflow 32 bits. The
                // storage starts without contents because GetPixels32 is to fill it; when that
                // fails, the array is cleared.
                texelCache.resize_uninitialized(size_t(w) * size_t(h));
                static_assert(sizeof(ColorRGBA32) == sizeof(std::uint32_t), "a texel is one word");
                if (texture->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(texelCache.data()), std::int64_t(w) * h))
                {
                    // The sizes are set only after a complete read, so a width of zero tells that
                    // there are no texels to sample.
                    texelCacheWidth = w;
                    texelCacheHeight = h;
                }
                else
                    texelCache.clear();
            }
        }
    }
}

// Setting both pointers to null lets the next PrepareMeshSource acquire again and makes a second
// release a no-op.
void ShapeModule::ReleaseMeshSource()
{
    if (preparedMeshData != nullptr)
        preparedMeshData->Release();
    preparedMeshData = nullptr;
    if (skinData != nullptr)
        skinData->Release();
    skinData = nullptr;
}

// Sets cachedMesh or cachedSprite from the reference that belongs to the type, together with the
// bounds that CalculateBounds reads for a mesh. It takes no lasting hold on the geometry; that is
// left to PrepareMeshSource.
void ShapeModule::ResolveMeshSource()
{
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    switch (type)
    {
        case kShapeMeshRenderer:
        case kShapeSkinnedMeshRenderer:
        {
            // No object of this system is ever marked for static batching,
            // so its warnings never apply.
            Renderer* renderer = nullptr;
            if (type == kShapeMeshRenderer)
            {
                MeshRenderer* r = m_MeshRenderer;
                renderer = r;
                cachedMesh = RendererMesh(r);
            }
            else
            {
                SkinnedMeshRenderer* r = m_SkinnedMeshRenderer;
                renderer = r;
                cachedMesh = r != nullptr ? r->GetMesh() : nullptr;
            }
            if (renderer != nullptr)
            {
                const AABB& box = renderer->GetLocalAABB();
                meshBoundsCenter = box.m_Center;
                meshBoundsExtents = box.m_Extent;
            }
            else
                meshBoundsCenter = meshBoundsExtents = zero;
            break;
        }
        case kShapeMesh:
            cachedMesh = m_Mesh;
            meshBoundsCenter = meshBoundsExtents = zero;
            // The test keeps GetSubMesh(0) away from a mesh without sub-meshes, whose box stays
            // zero. The box of the first sub-mesh stands for the mesh.
            if (cachedMesh != nullptr && cachedMesh->GetSubMeshCount() > 0)
            {
                meshBoundsCenter = cachedMesh->GetSubMesh(0).localAABB.m_Center;
                meshBoundsExtents = cachedMesh->GetSubMesh(0).localAABB.m_Extent;
            }
            break;
        case kShapeSprite:
            if (Sprite* sprite = m_Sprite)
                cachedSprite = sprite;
            break;
        case kShapeSpriteRenderer:
            if (Sprite* sprite = RendererSprite(m_SpriteRenderer))
                cachedSprite = sprite;
            break;
        default:
            break;
    }
    if (cachedMesh != nullptr)
    {
        if (cachedMesh->GetIsReadable() || cachedMesh->GetKeepVertices())
        {
            // The mesh tells its users when it changes or goes; only a
            // system can hear it.
            if (meshUsersNode.owner != nullptr)
                cachedMesh->GetUsers().push_back(meshUsersNode);
            const std::int32_t last = std::int32_t(cachedMesh->GetSubMeshCount()) - 1;
            // Done before the table is built, because the table picks its sub-mesh by this index.
            // With 3 sub-meshes an index of 5 becomes 2. With none, last is -1 and the outer max
            // brings the result back to 0.
            m_MeshMaterialIndex = std::max(std::min(std::max(m_MeshMaterialIndex, 0), last), 0);
        }
        else
        {
            WarningString(FormatString("Mesh %s requires Read/Write Enabled to be set in the importer to work on the "
                                       "particle system shape module",
                                       cachedMesh->GetName())
                              .c_str());
            // The reference itself is dropped, for a renderer type the whole renderer, so the next
            // resolve finds no mesh and does not repeat the warning.
            if (type == kShapeMesh)
                m_Mesh = PPtr<Mesh>();
            else if (type == kShapeMeshRenderer)
                m_MeshRenderer = PPtr<MeshRenderer>();
            else if (type == kShapeSkinnedMeshRenderer)
                m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>();
            cachedMesh = nullptr;
            meshBoundsCenter = meshBoundsExtents = zero;
        }
    }
    // Runs without a source too, where it empties the tables left from the previous one.
    BuildPrimitiveTable();
}

// Works in two passes: the first checks the used sub-meshes and counts their primitives, the
// second writes them into a table of exactly that size. It holds its own reference on the geometry
// meanwhile, apart from preparedMeshData.
void ShapeModule::BuildPrimitiveTable()
{
    MeshGeometryData* geometry = nullptr;
    if (cachedMesh != nullptr)
        geometry = cachedMesh->AcquireGeometry();
    else if (cachedSprite != nullptr)
        geometry = cachedSprite->GetRenderData().AcquireMeshData();
    if (geometry == nullptr)
    {
        primitiveTable.clear();
        primitiveLookup.clear();
        subMeshColors.clear();
        totalWeight = 0.0f;
        return;
    }

    const std::uint32_t subMeshCount = std::uint32_t(geometry->subMeshes.size());
    auto used = [&](std::uint32_t j) {
        return !m_UseMeshMaterialIndex || std::int32_t(j) == m_MeshMaterialIndex;
    };
    bool ok = true;
    size_t total = 0;
    std::uint32_t usedCount = 0;
    for (std::uint32_t j = 0; j < subMeshCount && ok; ++j)
    {
        if (!used(j))
            continue;
        const SubMeshIndices idx{*geometry, geometry->subMeshes[j]};
        // Valid comes first because counting a strip reads its indices. One sub-mesh that fails
        // stops the loop and rejects the whole source, not just that sub-mesh.
        const std::int64_t n = idx.Valid() ? CountPrimitives(idx) : -1;
        ok = n >= 0;
        total += size_t(std::max<std::int64_t>(n, 0));
        ++usedCount;
    }
    std::uint32_t stride = 0;
    const std::uint8_t* positions =
        VertexChannelPointer(geometry->vertexData, kVertexChannelPosition, kVertexFormatFloat32, 3, stride);
    ok = ok && positions != nullptr;

    if (ok)
    {
        auto position = [&](std::uint32_t v) {
            // v needs no check here: indices were compared with the vertex count by Valid, and the
            // loop without indices stays below that count.
            Vector3f p;
            std::memcpy(&p, positions + size_t(v) * stride, sizeof(p));
            return p;
        };
        primitiveTable.resize_uninitialized(total);
        totalWeight = 0.0f;
        verticesPerPrimitive = 0;
        size_t at = 0;
        // Counts used sub-meshes only, to match subMeshColors. When just sub-mesh 2 is used, its
        // primitives carry number 0.
        std::uint32_t number = 0;
        for (std::uint32_t j = 0; j < subMeshCount; ++j)
        {
            if (!used(j))
                continue;
            const SubMeshIndices idx{*geometry, geometry->subMeshes[j]};
            const size_t start = at;
            auto segment = [&](std::uint32_t a, std::uint32_t b) {
                // A segment is weighted by its length and repeats its second vertex, so the third
                // index still names a real vertex.
                primitiveTable[at++] = ShapePrimitive{Magnitude(position(a) - position(b)), {a, b, b}, number};
            };
            auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                // Half the length of the cross product: corners (0,0,0), (2,0,0) and (0,3,0) give
                // 6 and so an area of 3. A triangle without area from a triangle list stays in the
                // table with weight 0.
                const float area = 0.5f * Magnitude(Cross(position(b) - position(a), position(c) - position(a)));
                primitiveTable[at++] = ShapePrimitive{area, {a, b, c}, number};
            };
            const std::uint32_t n = idx.subMesh.indexCount;
            bool triangles = false;
            if (n == 0)
            {
                const std::uint32_t vertices = geometry->vertexData.GetVertexCount();
                // Written as v + 1 < vertices because vertices - 1 would wrap round for an empty
                // mesh.
                for (std::uint32_t v = 0; v + 1 < vertices; ++v)
                    segment(v, v + 1);
            }
            else if (idx.subMesh.topology == kMeshTopologyTriangles)
            {
                for (std::uint32_t i = 0; i + 2 < n; i += 3)
                    triangle(idx[i], idx[i + 1], idx[i + 2]);
                triangles = true;
            }
            else if (idx.subMesh.topology == kMeshTopologyTriangleStrip)
            {
                std::uint32_t tri[3];
                for (std::uint32_t i = 0; i + 2 < n; ++i)
                    if (StripTriangle(idx, i, tri))
                        triangle(tri[0], tri[1], tri[2]);
                triangles = true;
            }
            else if (idx.subMesh.topology == kMeshTopologyLines)
            {
                for (std::uint32_t i = 0; i + 1 < n; i += 2)
                    segment(idx[i], idx[i + 1]);
            }
            else
            {
                // Only line strips get this far, since other topologies were turned down by the
                // count. Repeated points are skipped under the same condition as there.
                for (std::uint32_t i = 0; i + 1 < n; ++i)
                    if (idx[i] != idx[i + 1])
                        segment(idx[i], idx[i + 1]);
            }
            float sum = 0.0f;
            for (size_t k = start; k < at; ++k)
                sum += primitiveTable[k].weight;
            totalWeight += sum;
            verticesPerPrimitive = triangles ? 3 : 2;
            ++number;
        }

        const bool white = !m_UseMeshColors || cachedMesh == nullptr;
        subMeshColors.resize_initialized(usedCount, kShapeWhite);
        // UpdateSubMeshColors does not run for a sprite and returns early when mesh colours are
        // off, so an older tint would stay if it were not overwritten here.
        if (white)
            std::fill(subMeshColors.begin(), subMeshColors.end(), kShapeWhite);

        if (placementMode != 0)
        {
            // Entry k holds the primitive in which the weight k * step falls and the sum of the
            // weights before it, so a search can start near its goal. Weights 1, 3, 4, 4 give a
            // step of 3 and the entries (0, 0), (1, 1), (4, 2), (8, 3) as sum and index.
            const size_t entries = std::min(primitiveTable.size(), kMaxLookupEntries);
            primitiveLookup.resize_uninitialized(entries);
            const float step = entries > 0 ? totalWeight / float(entries) : 0.0f;
            size_t cursor = 0;
            float cumulative = 0.0f;
            for (size_t k = 0; k < entries; ++k)
            {
                const float target = float(k) * step;
                // The equality steps over primitives of weight 0, also at the very start, where
                // the target is 0. The size test ends the walk when all weights are zero, or when
                // rounding leaves the running sum short of the target.
                while (cursor < primitiveTable.size() && cumulative + primitiveTable[cursor].weight <= target)
                    cumulative += primitiveTable[cursor++].weight;
                primitiveLookup[k] = ShapePrimitiveLookup{cumulative, std::uint32_t(cursor)};
            }
        }
    }
    else
    {
        const Object* context = cachedMesh != nullptr ? static_cast<const Object*>(cachedMesh) : cachedSprite;
        WarningStringWithInstanceID(kInvalidMesh, context != nullptr ? context->GetInstanceID() : InstanceID(0));
        primitiveTable.clear();
        primitiveLookup.clear();
        subMeshColors.clear();
        totalWeight = 0.0f;
        // Cleared after the warning has taken its instance ID from them. With both null, the
        // second pass in PrepareMeshSource does not acquire the geometry just rejected.
        cachedMesh = nullptr;
        cachedSprite = nullptr;
    }
    // Comes last because positions and the sub-mesh views point into this geometry.
    geometry->Release();
}

// Walks the sub-meshes in the same order and with the same filter as BuildPrimitiveTable, so that
// number means the same in both. A plain mesh has no renderer, and its entries all become white.
void ShapeModule::UpdateSubMeshColors()
{
    if (!m_UseMeshColors || subMeshColors.empty() || cachedMesh == nullptr)
        return;
    Renderer* renderer = nullptr;
    if (type == kShapeMeshRenderer)
        renderer = static_cast<MeshRenderer*>(m_MeshRenderer);
    else if (type == kShapeSkinnedMeshRenderer)
        renderer = static_cast<SkinnedMeshRenderer*>(m_SkinnedMeshRenderer);
    const ShapeModuleConstants& names = GetShapeModuleConstants();
    std::uint32_t number = 0;
    for (std::uint32_t j = 0; j < cachedMesh->GetSubMeshCount() && number < subMeshColors.size(); ++j)
    {
        if (m_UseMeshMaterialIndex && std::int32_t(j) != m_MeshMaterialIndex)
            continue;
        std::uint32_t color = kShapeWhite;
        Material* material = nullptr;
        // A renderer may have fewer materials than the mesh has sub-meshes; those left over stay
        // white.
        if (renderer != nullptr && std::int32_t(j) < renderer->GetMaterialCount())
            material = PPtr<Material>(renderer->GetMaterial(std::int32_t(j)));
        if (material != nullptr)
        {
            // The tint property counts only when the material lacks the colour property; a
            // material with neither gives white.
            if (material->HasProperty(names.colorProperty))
                color = ToColorBytes(material->GetColor(names.colorProperty));
            else if (material->HasProperty(names.tintColorProperty))
                color = ToColorBytes(material->GetColor(names.tintColorProperty));
        }
        subMeshColors[number++] = color;
    }
}
