/*
 * Crops a sprite's rectangle out of a texture, turns its alpha into outlines, and fills whichever
 * outputs the caller asked for. GenerateSpriteOutline resolves and reads the texture, then hands
 * the pixels to GenerateSpriteOutlineFromPixels, which goes on to TraceBlock, or to
 * UseGivenOutlines when outlines came in. Both fill a SpriteOutlineGenerator and end in
 * EmitOutputs. Along that path coordinates are pixels from the block's bottom left corner, and u
 * and v are the pivot in that frame. ExtractMeshOutline and GenerateSpriteUVs stand apart and work
 * on vertex data passed in.
 */
#include "Runtime/2D/Common/SpriteOutlineDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Runtime/2D/Common/SpriteOutlineGenerator.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"

SpritePixelRect ComputeSpritePixelRect(int32_t textureWidth, int32_t textureHeight, const Rectf& rect)
{
    SpritePixelRect r;
    // Computed in double and compared before converting, so a huge or
    // non-finite rectangle is refused rather than overflowing.
    const double left = std::floor(double(rect.x)), bottom = std::floor(double(rect.y));
    const double right = std::ceil(double(rect.x) + double(rect.width)), top = std::ceil(double(rect.y) + double(rect.height));
    // The tests are negated so that a NaN, which fails every comparison, is refused too. The far
    // edges may overshoot by up to one pixel and are clipped below: in a 64 wide texture, x 10.5
    // with width 53.7 gives right = ceil(64.2) = 65, which passes and becomes 64.
    if (!(left >= 0.0) || !(bottom >= 0.0) || !(right <= double(textureWidth) + 1.0) || !(top <= double(textureHeight) + 1.0) ||
        !(right >= left) || !(top >= bottom))
    {
        r.outOfRange = true;
        return r;
    }
    r.left = int32_t(left);
    r.bottom = int32_t(bottom);
    r.right = std::min(int32_t(right), textureWidth);
    r.top = std::min(int32_t(top), textureHeight);
    // Clipping can put the far edge before the near one: left = right = 65 in a 64 wide texture
    // passes the test above, then right drops to 64. An empty rectangle with left == right is
    // still in range.
    if (r.right < r.left || r.top < r.bottom)
        r.outOfRange = true;
    return r;
}

namespace
{
void EmitOutputs(SpriteOutlineGenerator& generator, int32_t w, int32_t h, float u, float v, const SpriteOutlineSettings& settings,
                 SpriteOutlineOutput& out, bool handOutOutlines);

void TraceBlock(const uint8_t* block, int32_t w, int32_t h, float u, float v, const SpriteOutlineSettings& settings,
                SpriteOutlineOutput& out)
{
    SpriteOutlineGenerator generator;
    const int32_t dilation = std::clamp(settings.dilation, 1, 32);
    // Detail and reduction run opposite ways, so a detail of 0.25 becomes a reduction of 0.75. A
    // negative detail goes through unchanged, because Generate takes a negative reduction as the
    // request to work one out itself.
    const float reduction = settings.detail >= 0.0f ? 1.0f - std::min(settings.detail, 1.0f) : settings.detail;
    const uint8_t alpha = uint8_t(std::clamp(settings.alphaTolerance, 0, 255));
    generator.Generate(block, w, h, alpha, dilation, reduction, settings.extrusion);
    if (!settings.holeDetection)
    {
        // Holes are dropped only after Generate has run, so an automatic reduction has already
        // counted the holes it kept.
        dynamic_array<OutlinePath> outer(kMemTempAlloc);
        for (OutlinePath& path : generator.paths)
            if (path.kind == kOutlineOuter)
                outer.push_back(path);
        generator.paths = outer;
    }
    EmitOutputs(generator, w, h, u, v, settings, out, true);
}

// Outlines handed in (relative to the rectangle's centre) stand for the
// traced ones: moved into the block and kept inside it.
void UseGivenOutlines(int32_t w, int32_t h, float u, float v, const SpriteOutlineSettings& settings, SpriteOutlineOutput& out)
{
    SpriteOutlineGenerator generator;
    for (const dynamic_array<Vector2f>& outline : *out.outlines)
    {
        OutlinePath path;
        path.width = w;
        path.height = h;
        for (const Vector2f& p : outline)
        {
            OutlineVertex vertex;
            // Half the block size moves the origin from the centre to the corner: in a 64 wide
            // block, x = -32 becomes 0 and x = 40 becomes 72, clamped to 64.
            vertex.x = std::clamp(p.x + float(w) * 0.5f, 0.0f, float(w));
            vertex.y = std::clamp(p.y + float(h) * 0.5f, 0.0f, float(h));
            path.vertices.push_back(vertex);
        }
        if (path.vertices.empty())
            continue;
        // Nothing is traced on this route, so the bounds that GetPathsRect reads later have to be
        // gathered here. Starting from the first vertex needs the check above that the path isn't
        // empty.
        OutlineBounds& b = path.bounds;
        b.minX = b.maxX = path.vertices[0].x;
        b.minY = b.maxY = path.vertices[0].y;
        for (const OutlineVertex& vertex : path.vertices)
        {
            b.minX = std::min(b.minX, vertex.x);
            b.maxX = std::max(b.maxX, vertex.x);
            b.minY = std::min(b.minY, vertex.y);
            b.maxY = std::max(b.maxY, vertex.y);
        }
        path.sourceVertices = path.vertices;
        generator.paths.push_back(path);
    }
    // Passing false keeps EmitOutputs from writing outlines back over the list they came from.
    EmitOutputs(generator, w, h, u, v, settings, out, false);
}

void EmitOutputs(SpriteOutlineGenerator& generator, int32_t w, int32_t h, float u, float v, const SpriteOutlineSettings& settings,
                 SpriteOutlineOutput& out, bool handOutOutlines)
{
    // Only an empty list is filled. The points come from cleaned copies, so collinear vertices are
    // left out while the generator's own paths stay whole for the triangulation below.
    if (handOutOutlines && out.outlines != nullptr && out.outlines->empty())
    {
        out.outlines->resize_initialized(generator.paths.size());
        for (size_t i = 0; i < generator.paths.size(); ++i)
        {
            const OutlinePath clean = CleanPathCopy(generator, int32_t(i));
            dynamic_array<Vector2f>& points = (*out.outlines)[i];
            points.clear();
            for (const OutlineVertex& vertex : clean.vertices)
                points.push_back(Vector2f(vertex.x - u, vertex.y - v));
        }
    }

    if (out.mesh != nullptr)
    {
        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        // Traced outlines get their mesh vertices rounded to whole pixels; an authored polygon
        // keeps its fractions.
        const bool triangulated = TriangulateOutline(generator, vertices, indices, !settings.isPolygon);
        SpriteMeshData& mesh = *out.mesh;
        if (triangulated && !indices.empty())
        {
            SpriteMeshSetVertexCount(mesh, uint32_t(vertices.size()), (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0));
            SpriteMeshSetIndexCount(mesh, uint32_t(indices.size()));
            VertexData& vd = mesh.vertexData;
            // The channel and stream are looked up after the vertex count and channel mask are
            // set, so the offsets belong to the layout being written. Only positions are filled
            // here, not the texture coordinates.
            const ChannelInfo& c = vd.GetChannel(kVertexChannelPosition);
            const VertexStream& s = vd.GetStream(c.stream);
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                float* p = reinterpret_cast<float*>(vd.GetDataPtr() + s.offset + i * s.stride + c.offset);
                // Positions are relative to the pivot and in units: with u = 32 and 100 pixels per
                // unit, a vertex at x = 64 lands at 0.32.
                p[0] = (vertices[i].x - u) / settings.pixelsPerUnit;
                p[1] = (vertices[i].y - v) / settings.pixelsPerUnit;
                p[2] = 0.0f;
            }
            uint16_t* target = reinterpret_cast<uint16_t*>(mesh.indexBuffer.data());
            // Reading the list backwards reverses the winding of each triangle as well as their
            // order: 0 1 2, 0 2 3 becomes 3 2 0, 2 1 0.
            for (size_t i = 0; i < indices.size(); ++i)
                target[i] = indices[indices.size() - 1 - i];
            mesh.subMeshes.clear();
            SubMesh sm;
            sm.indexCount = uint32_t(indices.size());
            sm.vertexCount = uint32_t(vertices.size());
            mesh.subMeshes.push_back(sm);
        }
        else
        {
            // No triangles (nothing opaque, or the tessellator failed): the
            // caller falls back to the full rectangle.
            SpriteMeshSetIndexCount(mesh, 0);
        }
    }

    if (out.bounds != nullptr)
    {
        // With no paths the bounds are the whole block, matching the full rectangle the caller
        // falls back to for the mesh.
        Rectf bounds;
        *out.bounds = generator.GetPathsRect(bounds) ? bounds : Rectf(0, 0, float(w), float(h));
    }
}
}

void GenerateSpriteOutlineFromPixels(const uint8_t* rgba, int32_t textureWidth, int32_t textureHeight, const Rectf& rect,
                                     const Vector2f& pivot, const SpriteOutlineSettings& settings, SpriteOutlineOutput& out)
{
    // An out-of-range rectangle returns before anything is written, so the outputs keep what the
    // caller put in them.
    const SpritePixelRect pr = ComputeSpritePixelRect(textureWidth, textureHeight, rect);
    if (pr.outOfRange)
        return;
    const int32_t w = pr.right - pr.left, h = pr.top - pr.bottom;
    // The pivot is given from the rectangle's centre, so half the block size brings it to the
    // block's corner. For x = 10, width 20 and pivot 0, u is 10 and the placement holds 10 + 10 =
    // 20, the pivot in texture pixels.
    const float u = float(w) * 0.5f + pivot.x - (rect.x - float(pr.left));
    const float v = float(h) * 0.5f + pivot.y - (rect.y - float(pr.bottom));
    if (out.placement != nullptr)
        *out.placement = Vector4f(settings.pixelsPerUnit, u + rect.x, settings.pixelsPerUnit, v + rect.y);
    // This branch has to come before the copy below, since GenerateSpriteOutline passes null
    // pixels when outlines are handed in.
    if (out.outlines != nullptr && !out.outlines->empty())
    {
        UseGivenOutlines(w, h, u, v, settings, out);
        return;
    }
    dynamic_array<uint8_t> block(kMemTempAlloc);
    block.resize_initialized(size_t(w) * size_t(h) * 4, 0);
    // Source rows are a full texture width apart and block rows only w. With a 64 wide texture,
    // bottom 2 and left 5, block row 1 starts at pixel 3 * 64 + 5 = 197, byte 788. The clipped
    // rectangle keeps these reads inside the texture.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(block.data() + size_t(y) * size_t(w) * 4,
                    rgba + (size_t(pr.bottom + y) * size_t(textureWidth) + size_t(pr.left)) * 4, size_t(w) * 4);
    TraceBlock(block.data(), w, h, u, v, settings, out);
}

void GenerateSpriteOutline(InstanceID textureID, const Rectf& rect, const Vector2f& pivot, const SpriteOutlineSettings& settings,
                           SpriteOutlineOutput& out)
{
    Object* object = textureID != 0 ? PPtrResolve(textureID) : nullptr;
    Texture2D* texture = object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
    if (texture == nullptr)
        return;
    const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // The rectangle is checked here as well, before the whole texture is read, so a bad one costs
    // no pixel copy and logs no error.
    const SpritePixelRect pr = ComputeSpritePixelRect(width, height, rect);
    if (pr.outOfRange || width <= 0 || height <= 0)
        return;
    if (out.outlines != nullptr && !out.outlines->empty())
    {
        // No pixels are read for outlines handed in.
        GenerateSpriteOutlineFromPixels(nullptr, width, height, rect, pivot, settings, out);
        return;
    }
    dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
    pixels.resize_uninitialized(size_t(width) * size_t(height));
    // The buffer starts uninitialized and is used only if the read succeeds; otherwise the error
    // is logged and the outputs stay untouched.
    if (!texture->IsReadable() || !texture->GetPixels32(0, pixels.data(), int64_t(pixels.size())))
    {
        ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture "
                    "readable?");
        return;
    }
    GenerateSpriteOutlineFromPixels(reinterpret_cast<const uint8_t*>(pixels.data()), width, height, rect, pivot, settings, out);
}

void ExtractMeshOutline(const uint16_t* indices, uint32_t indexCount, const uint8_t* positions, uint32_t positionStride,
                        uint32_t vertexCount, dynamic_array<Vector2f>& out)
{
    struct Edge
    {
        uint16_t a, b;
        uint32_t uses;
    };
    dynamic_array<Edge> edges(kMemTempAlloc);
    std::unordered_map<uint32_t, size_t> lookup;
    auto count = [&](uint16_t a, uint16_t b) {
        // The smaller index goes in the high half, so both directions of an edge share one key:
        // 2-0 and 0-2 both give 2. The stored edge keeps the direction of its first use, which the
        // chaining relies on.
        const uint32_t key = a < b ? (uint32_t(a) << 16 | b) : (uint32_t(b) << 16 | a);
        auto it = lookup.find(key);
        if (it == lookup.end())
        {
            lookup.emplace(key, edges.size());
            edges.push_back(Edge{a, b, 1});
        }
        else
            ++edges[it->second].uses;
    };
    // An incomplete triangle at the end is ignored, and one with an index past vertexCount is
    // skipped whole, so the position reads below stay in range.
    for (uint32_t t = 0; t + 2 < indexCount; t += 3)
    {
        const uint16_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        count(a, b);
        count(b, c);
        count(c, a);
    }
    dynamic_array<Edge> single(kMemTempAlloc);
    for (const Edge& e : edges)
        if (e.uses == 1)
            single.push_back(e);
    // Each slot takes the edge that starts where the previous one ends. Triangles 0 1 2 and 0 2 3
    // share edge 0-2, leaving 0-1, 1-2, 2-3, 3-0 and the points 0, 1, 2, 3. If nothing continues
    // the chain, the edge already in the slot starts a new one, with no mark in the output between
    // them.
    for (size_t i = 1; i < single.size(); ++i)
        for (size_t j = i; j < single.size(); ++j)
            if (single[j].a == single[i - 1].b)
            {
                std::swap(single[i], single[j]);
                break;
            }
    out.clear();
    for (const Edge& e : single)
    {
        const float* p = reinterpret_cast<const float*>(positions + size_t(e.a) * positionStride);
        out.push_back(Vector2f(p[0], p[1]));
    }
}

void GenerateSpriteUVs(const SpriteUVGeneration& g)
{
    if (g.flipMode > 3)
        return;
    const float W = g.textureWidth, H = g.textureHeight;
    const float sx = g.uvTransform.x, tx = g.uvTransform.y, sy = g.uvTransform.z, ty = g.uvTransform.w;
    // U1 and V1 are the far edges of the packed rectangle in texture coordinates, U0 and V0 the
    // near ones. The pivot here is a fraction of the rectangle's size, not a pixel offset as in
    // the outline functions.
    const float U1 = (g.offset.x + g.textureRect.width + tx - g.rect.width * g.pivot.x) / W;
    const float U0 = U1 - g.textureRect.width / W;
    const float V1 = (g.offset.y + g.textureRect.height + ty - g.rect.height * g.pivot.y) / H;
    const float V0 = V1 - g.textureRect.height / H;
    for (uint32_t i = 0; i < g.count; ++i)
    {
        const float* p = reinterpret_cast<const float*>(g.positions + size_t(i) * g.positionStride);
        float u = (p[0] * sx + tx) / W;
        float v = (p[1] * sy + ty) / H;
        // Adding the two edges and subtracting mirrors within the rectangle: between 0.25 and 0.5,
        // a u of 0.3 becomes 0.45. The scale comes after, because U0 and U1 are unscaled.
        if (g.flipMode & 1u)
            u = U0 + U1 - u;
        if (g.flipMode & 2u)
            v = V0 + V1 - v;
        float* uv = reinterpret_cast<float*>(g.uvs + size_t(i) * g.uvStride);
        uv[0] = u * g.scale;
        uv[1] = v * g.scale;
    }
}
