/*
 * Cuts a sprite's closed outlines along its nine-slice border lines, then lays each region's
 * pieces over the tiles of the resized sprite and appends the resulting paths to a Polygon2D. One
 * temporary job block carries the work: it is filled on the calling thread, read by one step per
 * slice, and emptied and freed by a combine step that must come last. The slice steps share the
 * inputs and write only to the result list of their own region, so they can run as parallel jobs
 * or one after another. Region numbers are column + 3 * row, counted from the lower left, and tie
 * the cut pieces, the slices and the results together.
 */
#include "Runtime/2D/Common/ColliderTiling.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
    // The largest finite float rather than a true infinity; as a clamp bound it leaves any finite
    // coordinate as it is.
    constexpr float kInfinity = 3.4028235e38f;

    float Distance2(const Vector2f& a, const Vector2f& b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    }

    // The border lines and region origins of one sprite, in its local space.
    struct NineSliceGrid
    {
        float xL, xR, yB, yT;
        float columnOrigin[3];
        float rowOrigin[3];

        explicit NineSliceGrid(const SpriteTilingProperty& p)
        {
            // Coordinates are measured from the pivot. With width 10, pivot 0.5, left border 2 and
            // right border 3, xL is 2 - 5 = -3, xR is 10 - 3 - 5 = 2, and the column origins are
            // -5, -3 and 2.
            const float w = p.oldSize.x, h = p.oldSize.y;
            xL = p.border.x - p.pivot.x * w;
            xR = w - p.border.z - p.pivot.x * w;
            yB = p.border.y - p.pivot.y * h;
            yT = h - p.border.w - p.pivot.y * h;
            columnOrigin[0] = -p.pivot.x * w;
            columnOrigin[1] = xL;
            columnOrigin[2] = xR;
            rowOrigin[0] = -p.pivot.y * h;
            rowOrigin[1] = yB;
            rowOrigin[2] = yT;
        }

        // A point on a line belongs to the region above or right of it.
        int Column(float x) const { return x < xL ? 0 : x < xR ? 1 : 2; }
        int Row(float y) const { return y < yB ? 0 : y < yT ? 1 : 2; }
        // Region 5, for example, is column 2 of row 1: the right-hand edge between the two
        // corners.
        int Region(const Vector2f& p) const { return Column(p.x) + 3 * Row(p.y); }

        // Into the region's box, unbounded on its outer sides.
        Vector2f Clamp(const Vector2f& p, int region) const
        {
            // std::clamp needs a low bound that is not above the high one, so the middle column
            // and row rely on xL <= xR and yB <= yT.
            const int c = region % 3, r = region / 3;
            const float lo[3] = {-kInfinity, xL, xR};
            const float hi[3] = {xL, xR, kInfinity};
            const float bo[3] = {-kInfinity, yB, yT};
            const float to[3] = {yB, yT, kInfinity};
            return Vector2f(std::clamp(p.x, lo[c], hi[c]), std::clamp(p.y, bo[r], to[r]));
        }
    };

    // Adds p to a region, measured from that region's lower left origin. The list is first padded
    // with empty paths so that pathIndex means the same source path in all nine regions; readers
    // must therefore expect empty entries.
    void AddPoint(const NineSliceGrid& grid, Polygon2D::Paths regions[9], int region, size_t pathIndex, const Vector2f& p)
    {
        Polygon2D::Paths& paths = regions[region];
        while (paths.size() <= pathIndex)
            paths.push_back(Polygon2D::Path(kMemDefault));
        const Vector2f local(p.x - grid.columnOrigin[region % 3], p.y - grid.rowOrigin[region / 3]);
        Polygon2D::Path& path = paths[pathIndex];
        // Drops a point within about 0.00001 units of the path's last or first point (the limit is
        // squared). The first one counts because the path is closed and its end would otherwise
        // repeat its start.
        if (!path.empty() && (Distance2(local, path.back()) <= 1e-10f || Distance2(local, path.front()) <= 1e-10f))
            return;
        path.push_back(local);
    }

    // The points where prev -> cur crosses the border lines between their
    // regions, each clamped into the regions on both sides of its line.
    void AddCrossings(const NineSliceGrid& grid, Polygon2D::Paths regions[9], size_t pathIndex, const Vector2f& prev, const Vector2f& cur)
    {
        const int a = grid.Region(prev), b = grid.Region(cur);
        // The lower region number also has the lower or equal row, so lo / 3 and hi / 3 bound the
        // rows crossed. It says nothing of columns: from region 2 to region 3 the column falls
        // from 2 to 0, which is why the columns get a minimum and maximum of their own further
        // down.
        const int lo = std::min(a, b), hi = std::max(a, b);
        std::vector<Vector2f> found[9];
        Vector2f hit;
        for (int row = lo / 3; row < hi / 3; ++row)
        {
            const float y = row == 0 ? grid.yB : grid.yT;
            if (!IntersectSegmentLine2D(cur, prev, Vector2f(grid.xL, y), Vector2f(grid.xR, y), hit))
                continue;
            // The hit goes to all three columns on both sides of the line, not just the one it
            // lies in. Clamping moves it to the nearest point of each region's box, so a hit left
            // of xL becomes the corner (xL, y) for the middle column, which keeps the pieces
            // closed along the borders.
            for (int r = row; r <= row + 1; ++r)
                for (int c = 0; c < 3; ++c)
                    found[c + 3 * r].push_back(grid.Clamp(hit, c + 3 * r));
        }
        const int c0 = std::min(grid.Column(prev.x), grid.Column(cur.x)), c1 = std::max(grid.Column(prev.x), grid.Column(cur.x));
        for (int column = c0; column < c1; ++column)
        {
            const float x = column == 0 ? grid.xL : grid.xR;
            if (!IntersectSegmentLine2D(cur, prev, Vector2f(x, grid.yT), Vector2f(x, grid.yB), hit))
                continue;
            for (int r = 0; r < 3; ++r)
                for (int c = column; c <= column + 1; ++c)
                    found[c + 3 * r].push_back(grid.Clamp(hit, c + 3 * r));
        }
        for (int region = 0; region < 9; ++region)
        {
            std::vector<Vector2f>& list = found[region];
            // Row hits were gathered before column hits, so they are put back in the order in
            // which the edge meets them, starting from prev. Without this a region's outline could
            // double back on itself.
            std::stable_sort(list.begin(), list.end(), [&](const Vector2f& x, const Vector2f& y) { return Distance2(x, prev) < Distance2(y, prev); });
            for (const Vector2f& p : list)
                AddPoint(grid, regions, region, pathIndex, p);
        }
    }

    // Everything one run needs, so that the jobs depend on neither the caller's property nor its
    // source paths. The slices are indexed by slice number, but regionPaths and regionResults by
    // region, that is by a slice's gridIndex. The output is only pointed to and must live until
    // the combine step has run.
    struct ColliderTilingJobData
    {
        SpriteSlice slices[9];
        Polygon2D::Paths regionPaths[9];
        SpriteTilingProperty property;
        Polygon2D* output = nullptr;
        float tolerance = 0.0f;
        int minimumPoints = 0;
        int sliceCount = 0;
        Polygon2D::Paths regionResults[9];
    };

    // Compares squared distances, so the caller passes the tolerance squared. With a tolerance of
    // 0 exact duplicates still count as near.
    bool NearAny(const Polygon2D::Path& path, const Vector2f& p, float tolerance2)
    {
        for (const Vector2f& q : path)
            if (Distance2(p, q) <= tolerance2)
                return true;
        return false;
    }

    // One coordinate of a whole tile: the part beyond the cell (and below it
    // on an outer side) keeps its length; the rest is scaled to the tile.
    float MapWhole(float v, float cell, float tile, bool outerLow)
    {
        // The result is measured from the tile's centre. With a cell of 4 and a tile of 8, v = 1
        // gives 2 * (1 - 2) = -2, while v = 5 gives 4 + 3 - 2 = 5: one unit past the tile's edge
        // at 4, just as it was one unit past the cell.
        const float half = cell * 0.5f;
        if (v > cell || (v < 0.0f && outerLow))
        {
            const float s = v > 0.0f ? 1.0f : -1.0f;
            return s * (tile * 0.5f + std::fabs(v - half) - half);
        }
        return (tile / cell) * (v - half);
    }

    // Builds the outlines of one slice by walking its tiles row by row. Whole tiles map each
    // source point directly; a partial tile is clipped edge by edge and can add points where an
    // edge leaves it.
    void ColliderTilingSliceJob(void* userData, unsigned index)
    {
        ColliderTilingJobData& data = *static_cast<ColliderTilingJobData*>(userData);
        const SpriteSlice& slice = data.slices[index];
        const int region = slice.gridIndex;
        const Polygon2D::Paths& paths = data.regionPaths[region];
        if (paths.empty())
            return;
        const SpriteTilingProperty& property = data.property;
        const bool adaptive = property.adaptiveTiling;
        // The test of the tile counts below is written as a negated comparison so that a NaN count
        // also ends the job; it has to come before the loops that the counts bound.
        const SpriteSliceTiles tiles = LayOutSpriteSliceTiles(slice, property.drawMode, adaptive, property.adaptiveTilingThreshold);
        // A stored state can ask for any number of tiles: past what a tiled
        // mesh may hold, the slice gives no outline rather than a build
        // without end.
        if (!(std::ceil(tiles.countX) * std::ceil(tiles.countY) <= double(kSpriteTilingMaxVertices / 4)))
            return;
        // Outer sides are those with no neighbouring region. Outline points may lie beyond the
        // sprite there, so they are kept or shifted instead of being cut at the cell. The centre,
        // region 4, has no outer side.
        const bool leftOuter = region % 3 == 0, rightOuter = region % 3 == 2;
        const bool bottomOuter = region / 3 == 0, topOuter = region / 3 == 2;
        const float tolerance2 = data.tolerance * data.tolerance;
        const float sw = slice.srcSize.x, sh = slice.srcSize.y;
        // Zero or negative: how much narrower the slice is than its source. A slice of 3 from a
        // source of 4 gives -1.
        const float shrinkX = slice.dstSize.x < sw ? slice.dstSize.x - sw : 0.0f;
        const float shrinkY = slice.dstSize.y < sh ? slice.dstSize.y - sh : 0.0f;
        Polygon2D::Paths& results = data.regionResults[region];

        float rowOffset = 0.0f;
        // A count of 2.5 gives rows 0, 1 and 2; the fraction tells how much of each row is used.
        for (int32_t r = 0; tiles.countY > double(r); ++r, rowOffset += tiles.tileHeight)
        {
            const float fr = tiles.RowFraction(r, property.drawMode, adaptive);
            float columnOffset = 0.0f;
            for (int32_t c = 0; tiles.countX > double(c); ++c, columnOffset += tiles.tileWidth)
            {
                const float fc = tiles.ColumnFraction(c, property.drawMode, adaptive);
                const Vector2f base(slice.dstPos.x + columnOffset, slice.dstPos.y + rowOffset);
                for (const Polygon2D::Path& source : paths)
                {
                    if (source.empty())
                        continue;
                    Polygon2D::Path path(kMemTempJobAlloc);
                    Vector2f prev = source.back();
                    for (const Vector2f& p : source)
                    {
                        // Either fraction below one sends the tile to the clipping path, even if
                        // it is whole in the other direction.
                        if (fr == 1.0f && fc == 1.0f)
                        {
                            // MapWhole answers from the tile's centre, hence the added half tile.
                            // For a base of 10, a tile of 8 and a cell of 4, a point at 1 lands on
                            // 10 + 4 - 2 = 12.
                            const Vector2f mapped(base.x + tiles.tileWidth * 0.5f + MapWhole(p.x, sw, tiles.tileWidth, leftOuter),
                                                  base.y + tiles.tileHeight * 0.5f + MapWhole(p.y, sh, tiles.tileHeight, bottomOuter));
                            if (!NearAny(path, mapped, tolerance2))
                                path.push_back(mapped);
                            prev = p;
                            continue;
                        }
                        // The last, partial tile of plain tiling: clipped at (cw, ch).
                        const float cw = tiles.tileWidth * fc, ch = tiles.tileHeight * fr;
                        // Collects the points that the edge prev -> p gives, so that they can be
                        // sorted before they join the path. Both lists are searched for near
                        // points because pending ones are not in the path yet.
                        Polygon2D::Path pending(kMemTempJobAlloc);
                        auto take = [&](const Vector2f& q) {
                            const Vector2f at(base.x + q.x, base.y + q.y);
                            if (!NearAny(path, at, tolerance2) && !NearAny(pending, at, tolerance2))
                                pending.push_back(at);
                        };
                        Vector2f from = prev;
                        if (p.x <= cw && p.y <= ch)
                        {
                            // A point inside the clip limits is kept, but pulled to 0 on a low
                            // side that borders another region; on an outer low side a negative
                            // coordinate stays.
                            Vector2f q = p;
                            if (q.x <= 0.0f && !leftOuter)
                                q.x = 0.0f;
                            if (q.y <= 0.0f && !bottomOuter)
                                q.y = 0.0f;
                            take(q);
                        }
                        else if (rightOuter || topOuter)
                        {
                            // Points past the source cell move with the slice's shrunken edge and
                            // keep their distance from it; those between the clip limit and the
                            // cell's edge snap to the limit. With sw = 4, cw = 3 and shrinkX = -1,
                            // 5 becomes 4, 3.5 becomes 3 and 2 stays.
                            auto fit = [&](Vector2f q) {
                                q.x = q.x > sw ? q.x + shrinkX : (q.x > cw ? cw : q.x);
                                q.y = q.y > sh ? q.y + shrinkY : (q.y > ch ? ch : q.y);
                                return q;
                            };
                            take(fit(p));
                            // The edge's start has to be fitted like its end, as the crossings and
                            // the sort below are measured from it.
                            from = fit(prev);
                        }
                        Vector2f hit;
                        // A right or top outer side is not cut, since its points were fitted
                        // above. On the other sides a hit beyond the second limit is pulled back
                        // to it, which yields the corner (cw, ch).
                        if (!rightOuter && IntersectSegmentLine2D(p, from, Vector2f(cw, 0.0f), Vector2f(cw, ch), hit))
                            take(Vector2f(std::min(hit.x, cw), topOuter ? hit.y : std::min(hit.y, ch)));
                        if (!topOuter && IntersectSegmentLine2D(p, from, Vector2f(0.0f, ch), Vector2f(cw, ch), hit))
                            take(Vector2f(rightOuter ? hit.x : std::min(hit.x, cw), std::min(hit.y, ch)));
                        // The pending points already include the tile's base, so the start of the
                        // edge needs it too before distances are compared.
                        const Vector2f origin(base.x + from.x, base.y + from.y);
                        std::stable_sort(pending.begin(), pending.end(),
                                         [&](const Vector2f& x, const Vector2f& y) { return Distance2(x, origin) < Distance2(y, origin); });
                        for (const Vector2f& q : pending)
                            path.push_back(q);
                        prev = p;
                    }
                    // Clipping and merging can leave too few points for a usable outline; such a
                    // path is dropped for this tile only.
                    if (static_cast<int>(path.size()) >= data.minimumPoints)
                        results.push_back(std::move(path));
                }
            }
        }
    }

    // Appends after any paths the output already holds. It goes by slice number and not by the
    // order in which jobs finish, so the order of the paths is the same on each run.
    void ColliderTilingCombineJob(void* userData)
    {
        ColliderTilingJobData* data = static_cast<ColliderTilingJobData*>(userData);
        Polygon2D& out = *data->output;
        for (int s = 0; s < data->sliceCount; ++s)
            for (const Polygon2D::Path& path : data->regionResults[data->slices[s].gridIndex])
            {
                // Possible when minimumPoints is zero or less, as the slice step then lets an
                // empty path through.
                if (path.empty())
                    continue;
                const size_t index = out.GetPathCount();
                out.SetPathCount(index + 1);
                out.SetPath(static_cast<int>(index), path.data(), path.size());
            }
        // The block was made by placement new in labelled memory, so it is destroyed by hand and
        // freed under the same label. Nothing may touch data after this.
        data->~ColliderTilingJobData();
        FreeWithLabel(data, kMemTempJobAlloc);
    }
}

void SplitPathsByNineSliceRegion(const SpriteTilingProperty& property, const Polygon2D::Paths& source, Polygon2D::Paths regions[9])
{
    // The lines come from the old size because the source paths are still in the unresized
    // sprite's space.
    const NineSliceGrid grid(property);
    for (size_t i = 0; i < source.size(); ++i)
    {
        const Polygon2D::Path& path = source[i];
        if (path.empty())
            continue;
        // Starting from the last point makes the closing edge the first one handled. Each turn
        // adds only prev and the crossings; cur is added as the next turn's prev, and the final
        // point was already added in the first turn.
        Vector2f prev = path.back();
        for (const Vector2f& cur : path)
        {
            AddPoint(grid, regions, grid.Region(prev), i, prev);
            if (grid.Region(cur) != grid.Region(prev))
                AddCrossings(grid, regions, i, prev, cur);
            prev = cur;
        }
    }
    for (int r = 0; r < 9; ++r)
    {
        // A region where no path has two points is emptied, which lets its slice step return at
        // once. One longer path is enough to keep the shorter ones beside it.
        bool any = false;
        for (const Polygon2D::Path& path : regions[r])
            any = any || path.size() >= 2;
        if (!any)
            regions[r].clear();
    }
}

namespace
{
    ColliderTilingJobData* PrepareColliderTiling(const SpriteTilingProperty& property, int minimumPoints, const Polygon2D::Paths& source,
                                                 Polygon2D& out, float tolerance)
    {
        void* memory = AllocateWithLabel(sizeof(ColliderTilingJobData), kMemTempJobAlloc, alignof(ColliderTilingJobData));
        ColliderTilingJobData* data = new (memory) ColliderTilingJobData();
        for (int r = 0; r < 9; ++r)
        {
            data->regionPaths[r] = Polygon2D::Paths(kMemDefault);
            data->regionResults[r] = Polygon2D::Paths(kMemTempJobAlloc);
        }
        // The source is read in full here, before any job is scheduled, so the caller need not
        // keep it afterwards.
        SplitPathsByNineSliceRegion(property, source, data->regionPaths);
        // The lower left corner of the resized sprite with the pivot at zero: a new width of 20
        // and a pivot of 0.25 give -5.
        const Vector2f origin(-property.newSize.x * property.pivot.x, -property.newSize.y * property.pivot.y);
        data->sliceCount = ComputeSpriteSlices(property.border, origin, property.newSize, property.oldSize, data->slices);
        data->property = property;
        data->output = &out;
        data->tolerance = tolerance;
        data->minimumPoints = minimumPoints;
        return data;
    }
}

// The output must stay alive and untouched until the scheduled work is done, since the combine
// step writes to it.
void ScheduleColliderTilingJob(JobFence& fence, const SpriteTilingProperty& property, int minimumPoints, const Polygon2D::Paths& source,
                               Polygon2D& out, float tolerance)
{
    ColliderTilingJobData* data = PrepareColliderTiling(property, minimumPoints, source, out, tolerance);
    if (data->sliceCount <= 0)
    {
        // With no slices there is nothing to schedule. The combine step is called directly because
        // it is what frees the data; the output gains no path and the fence is left as it was.
        ColliderTilingCombineJob(data);
        return;
    }
    ScheduleJobForEach(fence, &ColliderTilingSliceJob, data, data->sliceCount, &ColliderTilingCombineJob);
}

// Runs the same steps on the calling thread, so the paths are in the output on return.
void BuildColliderTiledPaths(const SpriteTilingProperty& property, int minimumPoints, const Polygon2D::Paths& source, Polygon2D& out,
                             float tolerance)
{
    ColliderTilingJobData* data = PrepareColliderTiling(property, minimumPoints, source, out, tolerance);
    for (int s = 0; s < data->sliceCount; ++s)
        ColliderTilingSliceJob(data, static_cast<unsigned>(s));
    ColliderTilingCombineJob(data);
}
