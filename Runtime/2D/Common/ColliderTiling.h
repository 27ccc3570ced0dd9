#pragma once

// The outline a polygon collider takes when its sprite is drawn sliced or
// tiled: the sprite's own outline is cut along the nine-slice border lines
// into up to nine regions, and each region's pieces are stretched or
// repeated into the slices the sprite covers at the renderer's size. The cut
// runs on the calling thread, each slice's mapping as a job of its own and
// the combine after them; the caller waits on the fence before it reads the
// result.

#include "Runtime/2D/Common/Polygon2D.h"
#include "Runtime/2D/Common/SpriteTiling.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Jobs/JobQueue.h"

// The nine regions' paths in region-local coordinates (each region's origin
// at its lower-left corner), indexed like the source paths; regions that
// hold no path of two points or more are empty.
void SplitPathsByNineSliceRegion(const SpriteTilingProperty& property, const Polygon2D::Paths& source, Polygon2D::Paths regions[9]);

// Schedules the tiling of the source paths into out (which the caller must
// not touch before the fence completes). Points closer than tolerance merge;
// paths of fewer than minimumPoints points are dropped.
void ScheduleColliderTilingJob(JobFence& fence, const SpriteTilingProperty& property, int minimumPoints, const Polygon2D::Paths& source,
                               Polygon2D& out, float tolerance);

// The same tiling on the calling thread, for callers that cannot wait on the
// job queue (and for the readers' checks): the result is the same.
void BuildColliderTiledPaths(const SpriteTilingProperty& property, int minimumPoints, const Polygon2D::Paths& source, Polygon2D& out,
                             float tolerance);
