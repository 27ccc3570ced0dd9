/*
 * Splits a bordered sprite into up to nine slices and writes a textured quad for each slice, or
 * one quad per tile when slices repeat. PrepareSpriteTilingMesh runs first: it computes slices and
 * texture coordinates, counts the geometry and sizes the mesh. ScheduleSpriteTilingJob then moves
 * the prepared data into a job, and GenerateSpriteTilingGeometry fills the buffers there. Counting
 * and filling are separate passes over the same slices, so both must round tile counts alike. The
 * mesh reference travels with the data and is released when the job ends.
 */
#include "Runtime/2D/Common/SpriteTiling.h"

#include <cmath>
#include <cstring>

#include "Runtime/2D/Common/SpriteOutlineDriver.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
constexpr uint32_t kTilingChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);

struct ChannelWriter
{
    uint8_t* base = nullptr;
    uint32_t stride = 0;
};

// Base is the vertex data plus the stream and channel offsets; stepping by the stream's stride
// reaches the same channel of the next vertex. Base stays null when the vertex data has no buffer,
// which WriteVertex tests.
ChannelWriter WriterOf(VertexData& vd, uint32_t channel)
{
    ChannelWriter w;
    const ChannelInfo& c = vd.GetChannel(channel);
    const VertexStream& s = vd.GetStream(c.stream);
    if (vd.GetDataPtr() != nullptr)
        w.base = vd.GetDataPtr() + s.offset + c.offset;
    w.stride = s.stride;
    return w;
}

// Writes three position floats and two texture coordinate floats, so the mesh must have been sized
// with kTilingChannels first. The index is not range checked here; callers check capacity
// beforehand.
void WriteVertex(VertexData& vd, uint32_t i, float x, float y, float u, float v)
{
    const ChannelWriter p = WriterOf(vd, kVertexChannelPosition);
    const ChannelWriter t = WriterOf(vd, kVertexChannelTexCoord0);
    if (p.base == nullptr || t.base == nullptr)
        return;
    float* pos = reinterpret_cast<float*>(p.base + size_t(i) * p.stride);
    pos[0] = x;
    pos[1] = y;
    pos[2] = 0.0f;
    float* uv = reinterpret_cast<float*>(t.base + size_t(i) * t.stride);
    uv[0] = u;
    uv[1] = v;
}

// Takes its counts from the mesh as it stands, so it must run after the vertex and index counts
// are set. Existing submeshes are replaced.
void SetSingleSubMesh(SpriteMeshData& mesh)
{
    mesh.subMeshes.clear();
    SubMesh sm;
    sm.indexCount = mesh.GetIndexCount();
    sm.vertexCount = mesh.vertexData.GetVertexCount();
    mesh.subMeshes.push_back(sm);
}

// Adaptive counts round up once the remainder passes the threshold share of
// the source size.
double TileCount(double n, double srcSize, float threshold, bool adaptive)
{
    // Adaptive mode never goes below one tile, so a slice smaller than its source still gets a
    // quad: n = 0.4 has floor 0, and even unrounded it returns 1.
    if (adaptive)
    {
        const double f = std::floor(n);
        const double c = n - f > srcSize * double(threshold) ? f + 1.0 : f;
        return c < 1.0 ? 1.0 : c;
    }
    // Otherwise a partial tile needs its own quad: n = 2.5 gives 3, the last one cut to half by
    // the fraction methods.
    return std::ceil(n);
}

// Draw mode 2 is the one that repeats slices; other modes stretch one quad over each slice. The
// divisions rely on ComputeSpriteSlices keeping only slices with a source size above zero.
void TileCounts(const SpriteSlice& s, float threshold, int32_t drawMode, bool adaptive, double& cx, double& cy)
{
    if (drawMode != 2)
    {
        cx = cy = 1.0;
        return;
    }
    const double nx = double(s.dstSize.x) / double(s.srcSize.x), ny = double(s.dstSize.y) / double(s.srcSize.y);
    cx = TileCount(nx, s.srcSize.x, threshold, adaptive);
    cy = TileCount(ny, s.srcSize.y, threshold, adaptive);
}

// Corners run bottom left, top left, top right, bottom right, with uv holding minimum u, minimum
// v, maximum u, maximum v. The index order winds the same way as the quads in
// GenerateSpriteTilingGeometry.
void BuildFallbackQuad(SpriteMeshData& mesh, const Vector2f& o, const Vector2f& size, const float uv[4])
{
    SpriteMeshSetVertexCount(mesh, 4, kTilingChannels);
    SpriteMeshSetIndexCount(mesh, 6);
    VertexData& vd = mesh.vertexData;
    WriteVertex(vd, 0, o.x, o.y, uv[0], uv[1]);
    WriteVertex(vd, 1, o.x, o.y + size.y, uv[0], uv[3]);
    WriteVertex(vd, 2, o.x + size.x, o.y + size.y, uv[2], uv[3]);
    WriteVertex(vd, 3, o.x + size.x, o.y, uv[2], uv[1]);
    static const uint16_t kIndices[6] = {0, 1, 3, 1, 2, 3};
    std::memcpy(mesh.indexBuffer.data(), kIndices, sizeof(kIndices));
    SetSingleSubMesh(mesh);
}

void SpriteTilingJob(void* userData)
{
    SpriteTilingJobData* data = static_cast<SpriteTilingJobData*>(userData);
    GenerateSpriteTilingGeometry(*data);
    if (data->mesh != nullptr)
        data->mesh->Release();
    // The block was made with placement new in ScheduleSpriteTilingJob, so it needs an explicit
    // destructor call and a free under the same label.
    data->~SpriteTilingJobData();
    FreeWithLabel(data, kMemTempJobAlloc);
}
}

// Fills out with the slices of nonzero area, bottom row first, and returns how many there are.
// Sizes use the absolute target; its sign only affects placement.
int32_t ComputeSpriteSlices(const Vector4f& border, const Vector2f& origin, const Vector2f& target, const Vector2f& rect,
                            SpriteSlice out[9])
{
    const float L = border.x, B = border.y, R = border.z, T = border.w;
    const float ax = std::fabs(target.x), ay = std::fabs(target.y);
    // Borders wider than the target shrink in proportion: L = R = 10 with a target of 15 gives
    // 0.75, so each border takes 7.5. With zero borders the comparison fails and the division is
    // skipped.
    const float sx = L + R > ax ? ax / (L + R) : 1.0f;
    const float sy = B + T > ay ? ay / (B + T) : 1.0f;
    const float colSrc[3] = {L, rect.x - L - R, R};
    // The middle uses the unscaled borders, so in the shrunken case it is negative (15 - 20 = -5)
    // and gets dropped, leaving the two borders touching.
    const float colDst[3] = {L * sx, ax - L - R, R * sx};
    const float rowSrc[3] = {B, rect.y - B - T, T};
    const float rowDst[3] = {B * sy, ay - B - T, T * sy};
    float colSrcPos[3], colDstPos[3], rowSrcPos[3], rowDstPos[3];
    bool colKept[3], rowKept[3];
    float srcX = 0, dstX = 0, srcY = 0, dstY = 0;
    for (int i = 0; i < 3; ++i)
    {
        colKept[i] = colSrc[i] > 0.0f && colDst[i] > 0.0f;
        colSrcPos[i] = srcX;
        colDstPos[i] = dstX;
        // Negative sizes must not move the running position back, or the right and top slices
        // would overlap the earlier ones.
        srcX += colSrc[i] > 0.0f ? colSrc[i] : 0.0f;
        dstX += colDst[i] > 0.0f ? colDst[i] : 0.0f;
        rowKept[i] = rowSrc[i] > 0.0f && rowDst[i] > 0.0f;
        rowSrcPos[i] = srcY;
        rowDstPos[i] = dstY;
        srcY += rowSrc[i] > 0.0f ? rowSrc[i] : 0.0f;
        dstY += rowDst[i] > 0.0f ? rowDst[i] : 0.0f;
    }
    // A negative target extends towards the negative side: a target of -30 lays the slices out
    // over 0 to 30, then shifts them to -30 to 0 relative to the origin. The slices are not
    // mirrored.
    const Vector2f shift(target.x < 0.0f ? target.x : 0.0f, target.y < 0.0f ? target.y : 0.0f);
    int32_t count = 0;
    for (int r = 0; r < 3; ++r)
    {
        if (!rowKept[r])
            continue;
        for (int c = 0; c < 3; ++c)
        {
            if (!colKept[c])
                continue;
            SpriteSlice& s = out[count++];
            // The position in the full three by three grid, kept even when neighbours are dropped;
            // the centre is 1 + 3 * 1 = 4.
            s.gridIndex = c + 3 * r;
            s.srcPos = Vector2f(colSrcPos[c], rowSrcPos[r]);
            s.srcSize = Vector2f(colSrc[c], rowSrc[r]);
            s.dstPos = Vector2f(origin.x + colDstPos[c] + shift.x, origin.y + rowDstPos[r] + shift.y);
            s.dstSize = Vector2f(colDst[c], rowDst[r]);
        }
    }
    return count;
}

// Totals are doubles so that a huge target gives a large number to compare with the limits instead
// of wrapping an integer.
void CountSpriteTilingGeometry(float threshold, int32_t drawMode, bool adaptive, const SpriteSlice* slices, int32_t count,
                               double& outIndices, double& outVertices)
{
    outIndices = 0.0;
    outVertices = 0.0;
    for (int32_t i = 0; i < count; ++i)
    {
        double cx, cy;
        TileCounts(slices[i], threshold, drawMode, adaptive, cx, cy);
        const double tiles = (cx > 0.0 ? cx : 0.0) * (cy > 0.0 ? cy : 0.0);
        outVertices += 4.0 * tiles;
        outIndices += 6.0 * tiles;
    }
}

// Takes over the caller's mesh reference in both outcomes: on true it moves into data, on false
// the mesh holds a single stretched quad and the reference is released. The draw mode is not
// stored in data, so the same one must be passed to ScheduleSpriteTilingJob or the counts will not
// match.
bool PrepareSpriteTilingMesh(SpriteMeshData* mesh, const Vector2f& targetSize, int32_t drawMode, bool adaptive, const Sprite& sprite,
                             SpriteTilingJobData& data, float threshold)
{
    // Border and rectangle go from pixels to units, the scale of targetSize; at 100 pixels per
    // unit a border of 25 becomes 0.25.
    const float k = 1.0f / sprite.GetPixelsToUnits();
    const Vector4f& pb = sprite.GetBorder();
    const Vector4f border(pb.x * k, pb.y * k, pb.z * k, pb.w * k);
    data.rectSize = Vector2f(sprite.GetRect().width * k, sprite.GetRect().height * k);
    const Vector2f& pivot = sprite.GetPivot();
    const Vector2f origin(-(pivot.x * targetSize.x), -(pivot.y * targetSize.y));
    data.sliceCount = ComputeSpriteSlices(border, origin, targetSize, data.rectSize, data.slices);
    data.threshold = threshold;
    data.adaptive = adaptive;
    double indices = 0.0, vertices = 0.0;
    CountSpriteTilingGeometry(threshold, drawMode, adaptive, data.slices, data.sliceCount, indices, vertices);

    // The texture coordinates of the rectangle's corners.
    const SpriteRenderData& rd = sprite.GetRenderData();
    const Texture2D* texture = rd.ResolveTexture();
    // Two opposite corners relative to the pivot, as three floats each, hence the stride of 12.
    // The results land in uvs as minimum u, v and maximum u, v.
    const float corners[6] = {-pivot.x * data.rectSize.x, -pivot.y * data.rectSize.y, 0.0f,
                              (1.0f - pivot.x) * data.rectSize.x, (1.0f - pivot.y) * data.rectSize.y, 0.0f};
    float uvs[4] = {0, 0, 0, 0};
    SpriteUVGeneration g;
    g.positions = reinterpret_cast<const uint8_t*>(corners);
    g.positionStride = 12;
    g.uvs = reinterpret_cast<uint8_t*>(uvs);
    g.uvStride = 8;
    g.count = 2;
    g.textureWidth = texture != nullptr ? float(texture->GetDataWidth()) : 1.0f;
    g.textureHeight = texture != nullptr ? float(texture->GetDataHeight()) : 1.0f;
    g.uvTransform = rd.uvTransform;
    g.rect = sprite.GetRect();
    g.pivot = pivot;
    g.textureRect = rd.textureRect;
    g.offset = rd.textureRectOffset;
    g.scale = rd.downscaleMultiplier;
    g.flipMode = rd.GetPackingRotation();
    GenerateSpriteUVs(g);
    std::memcpy(data.uvRect, uvs, sizeof(uvs));

    if (vertices >= 1.0 && vertices <= double(kSpriteTilingMaxVertices) && indices >= 1.0 &&
        indices <= double(kSpriteTilingMaxIndices))
    {
        // The previous mesh is let go only if it differs from the new one, since releasing the
        // same mesh would drop the reference about to be stored.
        if (data.mesh != nullptr && data.mesh != mesh)
            data.mesh->Release();
        data.mesh = mesh;
        SpriteMeshSetVertexCount(*mesh, uint32_t(vertices), kTilingChannels);
        SpriteMeshSetIndexCount(*mesh, uint32_t(indices));
        return true;
    }
    // Zero counts mean that no slice was kept; that case gets the plain quad without an error.
    if (vertices != 0.0 && indices != 0.0)
    {
        // Whole numbers for the message; counts past the integer range show as its top.
        const double top = 2147483647.0;
        // Clamping comes before the cast because converting a double outside the integer range is
        // undefined.
        ErrorString(FormatString("Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and %d indices",
                                 int32_t(vertices < top ? vertices : top), int32_t(indices < top ? indices : top)));
    }
    BuildFallbackQuad(*mesh, origin, targetSize, data.uvRect);
    mesh->Release();
    return false;
}

// Copies data to the heap so the job does not depend on the caller's struct, and clears the
// caller's mesh pointer because the copy now holds that reference.
bool ScheduleSpriteTilingJob(JobFence& fence, int32_t drawMode, SpriteTilingJobData& data)
{
    data.drawMode = drawMode;
    void* memory = AllocateWithLabel(sizeof(SpriteTilingJobData), kMemTempJobAlloc, 16);
    SpriteTilingJobData* copy = new (memory) SpriteTilingJobData(data);
    data.mesh = nullptr;
    // Must precede scheduling: once scheduled, the job may already have run and freed the copy.
    if (copy->mesh != nullptr)
        SetSingleSubMesh(*copy->mesh);
    ScheduleJob(fence, &SpriteTilingJob, copy);
    return true;
}

// The share of a tile that row r covers. With countY = 2.5, rows 0 and 1 give 1 and row 2 gives
// 0.5; with exactly 2, row 1 gives 1. Adaptive and stretched tiles are always whole.
float SpriteSliceTiles::RowFraction(int32_t r, int32_t drawMode, bool adaptive) const
{
    return (countY - double(r) > 1.0 || adaptive || drawMode != 2) ? 1.0f : float(countY - double(r));
}

float SpriteSliceTiles::ColumnFraction(int32_t c, int32_t drawMode, bool adaptive) const
{
    return (countX - double(c) > 1.0 || adaptive || drawMode != 2) ? 1.0f : float(countX - double(c));
}

// Adaptive mode resizes tiles to fill the slice with a whole number of them: a width of 10 in 3
// tiles gives 3.33 each. Plain tiling keeps the source size and a fractional count. Other modes
// return early with one slice-sized tile and the default counts.
SpriteSliceTiles LayOutSpriteSliceTiles(const SpriteSlice& slice, int32_t drawMode, bool adaptive, float threshold)
{
    SpriteSliceTiles t;
    t.tileWidth = slice.dstSize.x;
    t.tileHeight = slice.dstSize.y;
    if (drawMode != 2)
        return t;
    if (adaptive)
    {
        TileCounts(slice, threshold, 2, true, t.countX, t.countY);
        t.tileWidth = float(double(slice.dstSize.x) / t.countX);
        t.tileHeight = float(double(slice.dstSize.y) / t.countY);
    }
    else
    {
        t.countX = double(slice.dstSize.x) / double(slice.srcSize.x);
        t.countY = double(slice.dstSize.y) / double(slice.srcSize.y);
        t.tileWidth = slice.srcSize.x;
        t.tileHeight = slice.srcSize.y;
    }
    return t;
}

void GenerateSpriteTilingGeometry(const SpriteTilingJobData& data)
{
    if (data.mesh == nullptr)
        return;
    SpriteMeshData& mesh = *data.mesh;
    VertexData& vd = mesh.vertexData;
    const uint64_t vertexCapacity = vd.GetVertexCount();
    const uint64_t indexCapacity = mesh.GetIndexCount();
    uint16_t* indices = reinterpret_cast<uint16_t*>(mesh.indexBuffer.data());
    const float uMin = data.uvRect[0], vMin = data.uvRect[1];
    const float uExtent = data.uvRect[2] - uMin, vExtent = data.uvRect[3] - vMin;
    uint64_t b = 0, i = 0;
    for (int32_t s = 0; s < data.sliceCount; ++s)
    {
        const SpriteSlice& slice = data.slices[s];
        const SpriteSliceTiles layout = LayOutSpriteSliceTiles(slice, data.drawMode, data.adaptive, data.threshold);
        const double cx = layout.countX, cy = layout.countY;
        const float tileX = layout.tileWidth, tileY = layout.tileHeight;
        // Rounding up here matches TileCount, so the need equals what was reserved. The whole
        // slice is checked before its first write, which keeps writes inside both buffers.
        const double tiles = (cx > 0.0 ? std::ceil(cx) : 0.0) * (cy > 0.0 ? std::ceil(cy) : 0.0);
        if (double(b) + 4.0 * tiles > double(vertexCapacity) || double(i) + 6.0 * tiles > double(indexCapacity))
        {
            ErrorString(FormatString("Only allocated %d,%d but needs %d, %d for Sprite tiling generation", int32_t(vertexCapacity),
                                     int32_t(indexCapacity), int32_t(double(b) + 4.0 * tiles), int32_t(double(i) + 6.0 * tiles)));
            return;
        }
        // Maps the slice's place in the rectangle to texture space: with uMin 0.5, extent 0.25 and
        // a slice starting at 8 of 32, the result is 0.5625.
        const float suMin = uMin + uExtent * slice.srcPos.x / data.rectSize.x;
        const float svMin = vMin + vExtent * slice.srcPos.y / data.rectSize.y;
        const float suMax = uMin + uExtent * (slice.srcPos.x + slice.srcSize.x) / data.rectSize.x;
        const float svMax = vMin + vExtent * (slice.srcPos.y + slice.srcSize.y) / data.rectSize.y;
        for (int32_t r = 0; cy > double(r); ++r)
        {
            const float fr = layout.RowFraction(r, data.drawMode, data.adaptive);
            // A partial tile cuts its texture range by the same fraction as its height, so the
            // image is cropped and not squeezed.
            const float vTop = svMin + (svMax - svMin) * fr;
            for (int32_t c = 0; cx > double(c); ++c)
            {
                const float fc = layout.ColumnFraction(c, data.drawMode, data.adaptive);
                const float uRight = suMin + (suMax - suMin) * fc;
                const float x0 = slice.dstPos.x + tileX * float(c), y0 = slice.dstPos.y + tileY * float(r);
                const float x1 = slice.dstPos.x + tileX * (float(c) + fc), y1 = slice.dstPos.y + tileY * (float(r) + fr);
                const uint32_t v = uint32_t(b);
                WriteVertex(vd, v + 0, x0, y0, suMin, svMin);
                WriteVertex(vd, v + 1, x1, y0, uRight, svMin);
                WriteVertex(vd, v + 2, x1, y1, uRight, vTop);
                WriteVertex(vd, v + 3, x0, y1, suMin, vTop);
                // Indices are 16 bits wide, so the quad's last vertex, v + 3, has to stay within
                // 65535 or the casts wrap.
                const uint16_t base = uint16_t(v);
                const uint16_t quad[6] = {base, uint16_t(base + 2), uint16_t(base + 1), base, uint16_t(base + 3), uint16_t(base + 2)};
                std::memcpy(indices + i, quad, sizeof(quad));
                b += 4;
                i += 6;
            }
        }
    }
}
