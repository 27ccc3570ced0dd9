// The geometry of each image type, in local coordinates of the rect
// transform: positions in canvas units, texture coordinates from the
// sprite's rectangles in its texture or atlas page.

#include <cmath>

#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Utility/SaturatingToInt.h"

namespace VezozEngine::UI
{
    namespace
    {
        // Held as double because the vertex counts compared with it are products of two tile
        // counts that may be saturated 64-bit values; the same product in int64_t could overflow.
        constexpr double kMaxVertices = 65000.0;
        constexpr int64_t kMaxTiles = 16250; // 65000 / 4
        constexpr const char16_t* kTooManyTilesPrefix = u"Too many tiles on the image \"";
        constexpr const char16_t* kTooManyTilesSuffix = u"\": the tile size is enlarged to keep the mesh within 65000 vertices.";

        // Corners 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right of
        // the part (fx0..fx1, fy0..fy1) of the rectangle (x0, y0, x1, y1).
        void SetPartOfQuad(Vector3 corners[4], Vector4 r, float fx0, float fx1, float fy0, float fy1)
        {
            // Corners 0 and 1 share the left edge, 2 and 3 the right one. The rectangle holds two
            // opposite corners, not a size: (0, 0, 100, 50) with fx 0.5..1 and fy 0..1 gives x
            // 50..100 and y 0..50. Only x and y are written, so z keeps what the caller stored.
            corners[0].x = Mathf::Lerp(r.x, r.z, fx0);
            corners[1].x = corners[0].x;
            corners[2].x = Mathf::Lerp(r.x, r.z, fx1);
            corners[3].x = corners[2].x;
            corners[0].y = Mathf::Lerp(r.y, r.w, fy0);
            corners[1].y = Mathf::Lerp(r.y, r.w, fy1);
            corners[2].y = corners[1].y;
            corners[3].y = corners[0].y;
        }

        // A radial fill's quad, its texture rectangle, colour, amount,
        // direction and corner of origin.
        struct RadialFill
        {
            // Both rectangles are (left, bottom, right, top), the order SetPartOfQuad interpolates
            // between.
            Vector4 rect;
            Vector4 uv;
            Color32 color;
            float amount;
            bool clockwise;
            // Must already be within 0..3: the two fill functions below derive corner numbers and
            // step order from it without a check of its range.
            int32_t origin;
        };

        // One part (fx0, fx1, fy0, fy1 of the quad) cut to its share of the
        // fill around the corner given, and drawn unless nothing is left.
        void AddRadialPart(VertexHelper& toFill, Vector3 xy[4], Vector3 uv[4], const RadialFill& fill, Vector4 part, float share, int32_t corner)
        {
            // Both arrays are rebuilt for each part, because RadialCut moves their corners in
            // place and the cut of the previous part would otherwise carry over. The same
            // fractions go to positions and texture coordinates, so the two stay matched.
            SetPartOfQuad(xy, fill.rect, part.x, part.y, part.z, part.w);
            SetPartOfQuad(uv, fill.uv, part.x, part.y, part.z, part.w);
            // The share arrives unclamped from RadialShare: above 1 the part is full, at or below
            // 0 it is empty. After the clamp, RadialCut returns false for an empty part and no
            // quad is added.
            if (Image::RadialCut(xy, uv, Mathf::Clamp01(share), fill.clockwise, corner))
                Image::AddQuad(toFill, xy, fill.color, uv);
        }

        // The share of the fill left for the step-th of `parts` parts, in the
        // fill's direction.
        float RadialShare(const RadialFill& fill, int32_t parts, int32_t step)
        {
            // The amount is spread over the parts in order, each taking up to 1. With amount 0.6
            // and four parts, clockwise steps 0 to 3 get 2.4, 1.4, 0.4 and -0.6, which clamp to
            // two full parts, one at 0.4 and one empty. Counter-clockwise the step order is
            // reversed, so step 3 fills first.
            return fill.amount * static_cast<float>(parts) - static_cast<float>(fill.clockwise ? step : parts - 1 - step);
        }

        // Two halves, each cut around the middle of the edge they share.
        void FillRadial180(VertexHelper& toFill, Vector3 xy[4], Vector3 uv[4], const RadialFill& fill)
        {
            // Origins 0 to 3 put the pivot at the middle of the bottom, left, top and right edge.
            // Side 0 is the half that a clockwise fill covers first: left for the bottom pivot,
            // upper for the left, right for the top and lower for the right.
            const int32_t even = fill.origin > 1 ? 1 : 0;
            for (int32_t side = 0; side < 2; ++side)
            {
                Vector4 part;
                // A pivot on the bottom or top edge splits the quad into left and right halves;
                // one on the left or right edge splits it into lower and upper halves.
                if (fill.origin == 0 || fill.origin == 2)
                {
                    const float x0 = side == even ? 0.0f : 0.5f;
                    part = Vector4(x0, x0 + 0.5f, 0.0f, 1.0f);
                }
                else
                {
                    const float y0 = side == even ? 0.5f : 0.0f;
                    part = Vector4(0.0f, 1.0f, y0, y0 + 0.5f);
                }
                // The corner formula picks the corner of each half that lies on the pivot. For
                // origin 0 the left half gets (0 + 0 + 3) % 4 = 3, its lower-right corner, and the
                // right half gets 0, its lower-left corner; both are the middle of the bottom
                // edge.
                AddRadialPart(toFill, xy, uv, fill, part, RadialShare(fill, 2, side), (side + fill.origin + 3) % 4);
            }
        }

        // Four quarters, each cut around the centre.
        void FillRadial360(VertexHelper& toFill, Vector3 xy[4], Vector3 uv[4], const RadialFill& fill)
        {
            // The quarters are numbered like the quad's corners, so the corner opposite a
            // quarter's own number, (corner + 2) % 4, is the centre of the whole quad.
            for (int32_t corner = 0; corner < 4; ++corner)
            {
                const float x0 = corner < 2 ? 0.0f : 0.5f;
                const float y0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
                // Adding the origin shifts which quarter is step 0, where a clockwise fill begins:
                // lower-left for origin 0, lower-right for 1, upper-right for 2 and upper-left for
                // 3.
                AddRadialPart(toFill, xy, uv, fill, Vector4(x0, x0 + 0.5f, y0, y0 + 0.5f), RadialShare(fill, 4, (corner + fill.origin) % 4),
                              (corner + 2) % 4);
            }
        }

        // A tiling's rectangle, inner area and tile counts, as the centre
        // and the border are drawn from them.
        struct TileGrid
        {
            Rect rect;
            // The texture coordinates of the whole sprite including its border; uvMin and uvMax
            // bound the inner area that is repeated.
            Vector4 outer;
            Vector2 uvMin;
            Vector2 uvMax;
            // These four bounds enclose the inner area and are measured from the rectangle's
            // lower-left corner, so the drawing code must add the rectangle's position to them.
            float xMin;
            float xMax;
            float yMin;
            float yMax;
            float tileWidth;
            float tileHeight;
            // May be zero or negative after a reduction; the tile loops then simply do not run.
            int64_t columns;
            int64_t rows;
            Color32 color;
        };

        // The k-th tile from `min`, its end cut at `max`; a cut end takes its
        // texture coordinate into `clippedUv`.
        struct TileSpan
        {
            float start;
            float end;
        };
        // Writes clippedUv only when the tile is cut, so the caller must set it to uvMax
        // beforehand.
        TileSpan Tile(float min, float max, float size, int64_t k, float uvMin, float uvMax, float& clippedUv)
        {
            // Both ends are computed from the index instead of a running sum, so rounding errors
            // do not build up along a long row and the end of one tile matches the start of the
            // next.
            TileSpan span{min + static_cast<float>(k) * size, min + static_cast<float>(k + 1) * size};
            if (span.end > max)
            {
                // The texture is cut in the same proportion as the tile, so the pattern is cropped
                // and not squeezed. With min 10, max 100 and size 40, tile 2 spans 90..130 and
                // ends at 100; for texture coordinates 0.2..0.6 the cut is 0.2 + 10 * 0.4 / 40 =
                // 0.3. This must precede the change of span.end, which it divides by.
                clippedUv = uvMin + (max - span.start) * (uvMax - uvMin) / (span.end - span.start);
                span.end = max;
            }
            return span;
        }

        // The centre's tiles, row by row; a last tile past the edge is cut
        // with its texture coordinates.
        void AddTiledCentre(VertexHelper& toFill, const TileGrid& g)
        {
            const Vector2 origin = g.rect.get_position();
            Vector2 clipped = g.uvMax;
            for (int64_t j = 0; j < g.rows; ++j)
            {
                const TileSpan row = Tile(g.yMin, g.yMax, g.tileHeight, j, g.uvMin.y, g.uvMax.y, clipped.y);
                // The last column of the row before may have left a cut value here; without the
                // reset, the full tiles of this row would show a cropped texture. The y part needs
                // no reset, as a cut row comes last.
                clipped.x = g.uvMax.x;
                for (int64_t i = 0; i < g.columns; ++i)
                {
                    const TileSpan column = Tile(g.xMin, g.xMax, g.tileWidth, i, g.uvMin.x, g.uvMax.x, clipped.x);
                    Image::AddQuad(toFill, Vector2(column.start, row.start) + origin, Vector2(column.end, row.end) + origin, g.color, g.uvMin,
                                   clipped);
                }
            }
        }

        // The border's tiles: the left and right columns, the bottom and top
        // rows, then the four corners.
        void AddTiledBorder(VertexHelper& toFill, const TileGrid& g)
        {
            const Rect& rect = g.rect;
            const Vector4& outer = g.outer;
            const Vector2 uvMin = g.uvMin, uvMax = g.uvMax;
            const float xMin = g.xMin, xMax = g.xMax, yMin = g.yMin, yMax = g.yMax;
            const Color32 color32 = g.color;
            Vector2 clipped = uvMax;
            // Each row gives one tile to the left column and one to the right. Vertically they
            // repeat and are cut like the centre's tiles; horizontally each spans the full border
            // width and the texture strip between the outer and inner edges.
            for (int64_t j = 0; j < g.rows; ++j)
            {
                const TileSpan row = Tile(yMin, yMax, g.tileHeight, j, uvMin.y, uvMax.y, clipped.y);
                const float y1 = row.start, y2 = row.end;
                Image::AddQuad(toFill, Vector2(0.0f, y1) + rect.get_position(), Vector2(xMin, y2) + rect.get_position(), color32,
                               Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clipped.y));
                Image::AddQuad(toFill, Vector2(xMax, y1) + rect.get_position(), Vector2(rect.get_width(), y2) + rect.get_position(), color32,
                               Vector2(uvMax.x, uvMin.y), Vector2(outer.z, clipped.y));
            }

            clipped = uvMax;
            // The same scheme turned on its side: tiles repeat along x, while the bottom and top
            // strips span the whole border height.
            for (int64_t i = 0; i < g.columns; ++i)
            {
                const TileSpan column = Tile(xMin, xMax, g.tileWidth, i, uvMin.x, uvMax.x, clipped.x);
                const float x1 = column.start, x2 = column.end;
                Image::AddQuad(toFill, Vector2(x1, 0.0f) + rect.get_position(), Vector2(x2, yMin) + rect.get_position(), color32,
                               Vector2(uvMin.x, outer.y), Vector2(clipped.x, uvMin.y));
                Image::AddQuad(toFill, Vector2(x1, yMax) + rect.get_position(), Vector2(x2, rect.get_height()) + rect.get_position(), color32,
                               Vector2(uvMin.x, uvMax.y), Vector2(clipped.x, outer.w));
            }

            // The corners are not repeated: each is one quad between the rectangle's corner and
            // the inner area, drawn even when there are no rows or columns.
            Image::AddQuad(toFill, Vector2(0.0f, 0.0f) + rect.get_position(), Vector2(xMin, yMin) + rect.get_position(), color32,
                           Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
            Image::AddQuad(toFill, Vector2(xMax, 0.0f) + rect.get_position(), Vector2(rect.get_width(), yMin) + rect.get_position(), color32,
                           Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
            Image::AddQuad(toFill, Vector2(0.0f, yMax) + rect.get_position(), Vector2(xMin, rect.get_height()) + rect.get_position(), color32,
                           Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
            Image::AddQuad(toFill, Vector2(xMax, yMax) + rect.get_position(), Vector2(rect.get_width(), rect.get_height()) + rect.get_position(),
                           color32, Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
        }
    }

    // Builds the mesh by image type. The preserve-aspect setting is passed on for simple and
    // filled images; sliced and tiled ones use the whole rectangle.
    void Image::OnPopulateMesh(VertexHelper& toFill)
    {
        // Leaves an image without a live sprite to the base class. GenerateSprite uses the sprite
        // without a test of its own and relies on this check.
        if (!Alive(get_activeSprite()))
        {
            MaskableGraphic::OnPopulateMesh(toFill);
            return;
        }
        switch (m_Type)
        {
        case Type::Simple:
            if (!m_UseSpriteMesh)
                GenerateSimpleSprite(toFill, m_PreserveAspect);
            else
                GenerateSprite(toFill, m_PreserveAspect);
            break;
        case Type::Sliced:
            GenerateSlicedSprite(toFill);
            break;
        case Type::Tiled:
            GenerateTiledSprite(toFill);
            break;
        case Type::Filled:
            GenerateFilledSprite(toFill, m_PreserveAspect);
            break;
        default:
            // A stored type outside the four draws nothing rather than the
            // previous graphic's mesh left in the shared helper.
            toFill.Clear();
            break;
        }
    }

    // Takes four free corners in the order lower-left, upper-left, upper-right, lower-right, so it
    // can draw quads bent by RadialCut. The texture coordinates are Vector3 so that RadialCut can
    // treat them like positions; their z is dropped here.
    void Image::AddQuad(VertexHelper& vertexHelper, const Vector3 quadPositions[4], Color32 color, const Vector3 quadUVs[4])
    {
        // Read before the vertices are added, so the triangle indices refer to this quad whatever
        // the mesh already holds.
        const int32_t startIndex = vertexHelper.get_currentVertCount();
        for (int32_t i = 0; i < 4; ++i)
            vertexHelper.AddVert(quadPositions[i], color, Vector2(quadUVs[i].x, quadUVs[i].y));
        vertexHelper.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
        vertexHelper.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
    }

    // Draws an upright quad from two opposite corners, with the same corner order and triangle
    // winding as the other overload.
    void Image::AddQuad(VertexHelper& vertexHelper, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin,
                        Vector2 uvMax)
    {
        const int32_t startIndex = vertexHelper.get_currentVertCount();
        vertexHelper.AddVert(Vector3(posMin.x, posMin.y, 0.0f), color, Vector2(uvMin.x, uvMin.y));
        vertexHelper.AddVert(Vector3(posMin.x, posMax.y, 0.0f), color, Vector2(uvMin.x, uvMax.y));
        vertexHelper.AddVert(Vector3(posMax.x, posMax.y, 0.0f), color, Vector2(uvMax.x, uvMax.y));
        vertexHelper.AddVert(Vector3(posMax.x, posMin.y, 0.0f), color, Vector2(uvMax.x, uvMin.y));
        vertexHelper.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
        vertexHelper.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
    }

    // Returns the area to draw as (left, bottom, right, top), inset by the sprite's transparent
    // padding and, on request, fitted to its proportions.
    Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        Vector4 padding(0.0f, 0.0f, 0.0f, 0.0f);
        Vector2 size(0.0f, 0.0f);
        if (Alive(sprite))
        {
            padding = Sprites::DataUtility::GetPadding(sprite);
            const Rect spriteRect = sprite->get_rect();
            size = Vector2(spriteRect.get_width(), spriteRect.get_height());
        }
        Rect r = GetPixelAdjustedRect();

        const int32_t spriteW = SaturatingToInt(std::nearbyint(static_cast<double>(size.x)));
        const int32_t spriteH = SaturatingToInt(std::nearbyint(static_cast<double>(size.y)));
        const float w = static_cast<float>(spriteW);
        const float h = static_cast<float>(spriteH);
        // Padding becomes fractions of the sprite's size, so it can be applied to a rectangle of
        // any size. A 100 by 50 sprite with padding (10, 5, 20, 0) gives (0.1, 0.1, 0.8, 1); on a
        // rectangle 200 wide starting at 0 it is drawn from 20 to 160.
        const Vector4 v(padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h);

        // Must come before the fractions are applied, since it shrinks the rectangle they are
        // taken of. The size test keeps a sprite of zero size out of the ratio's division.
        if (shouldPreserveAspect && size.get_sqrMagnitude() > 0.0f)
            PreserveSpriteAspectRatio(r, size);

        return Vector4(r.get_x() + r.get_width() * v.x, r.get_y() + r.get_height() * v.y, r.get_x() + r.get_width() * v.z,
                       r.get_y() + r.get_height() * v.w);
    }

    // Shrinks one side of the rectangle in place until it has the sprite's proportions, and
    // divides the freed space according to the pivot so that the pivot point stays put.
    void Image::PreserveSpriteAspectRatio(Rect& rect, Vector2 spriteSize)
    {
        const float spriteRatio = spriteSize.x / spriteSize.y;
        const float rectRatio = rect.get_width() / rect.get_height();
        const Vector2 pivot = get_rectTransform()->get_pivot();
        // The sprite is relatively wider, so the width stays and the height shrinks. A 2:1 sprite
        // in a 100 by 100 rectangle gets height 50, and with pivot.y 0.5 its bottom moves up by
        // 25.
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = rect.get_height();
            rect.set_height(rect.get_width() * (1.0f / spriteRatio));
            rect.set_y(rect.get_y() + (oldHeight - rect.get_height()) * pivot.y);
        }
        else
        {
            // Saved first because the shift below needs the difference between the old and new
            // widths. A 1:2 sprite in a 100 by 100 rectangle gets width 50 and, with pivot.x 1,
            // moves right by 50.
            const float oldWidth = rect.get_width();
            rect.set_width(rect.get_height() * spriteRatio);
            rect.set_x(rect.get_x() + (oldWidth - rect.get_width()) * pivot.x);
        }
    }

    void Image::GenerateSimpleSprite(VertexHelper& vh, bool lPreserveAspect)
    {
        const Vector4 v = GetDrawingDimensions(lPreserveAspect);
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        const Vector4 uv = Alive(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        const Color32 color32(get_color());
        // The fixed triangle indices 0 to 3 below are right only because the helper is emptied
        // here.
        vh.Clear();
        vh.AddVert(Vector3(v.x, v.y, 0.0f), color32, Vector2(uv.x, uv.y));
        vh.AddVert(Vector3(v.x, v.w, 0.0f), color32, Vector2(uv.x, uv.w));
        vh.AddVert(Vector3(v.z, v.w, 0.0f), color32, Vector2(uv.z, uv.w));
        vh.AddVert(Vector3(v.z, v.y, 0.0f), color32, Vector2(uv.z, uv.y));
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
    }

    // Draws the sprite's own mesh, scaled to the rectangle, in place of a single quad.
    void Image::GenerateSprite(VertexHelper& vh, bool lPreserveAspect)
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        const Rect spriteRect = sprite->get_rect();
        const Vector2 spriteSize(spriteRect.get_width(), spriteRect.get_height());
        // Divided by the sprite's size in pixels to get a 0..1 pivot, comparable with that of the
        // rect transform.
        const Vector2 spritePivot = sprite->get_pivot() / spriteSize;
        const Vector2 rectPivot = get_rectTransform()->get_pivot();
        Rect r = GetPixelAdjustedRect();
        if (lPreserveAspect && spriteSize.get_sqrMagnitude() > 0.0f)
            PreserveSpriteAspectRatio(r, spriteSize);

        const Vector2 drawingSize(r.get_width(), r.get_height());
        const Vector3 boundsSize = sprite->get_bounds().get_size();
        // Sprite vertices are relative to the sprite's pivot, while the result must be relative to
        // the rect transform's. With a sprite pivot of 0, a rectangle pivot of 0.5 and a drawn
        // width of 100, the offset is 50 and the vertices span -50..50 instead of 0..100. Only the
        // size of the adjusted rectangle is used; its position is not.
        const Vector2 drawOffset = (rectPivot - spritePivot) * drawingSize;
        const Color32 color32(get_color());
        vh.Clear();

        const mrt::Ref<mrt::Array<Vector2>> vertices = sprite->get_vertices();
        const mrt::Ref<mrt::Array<Vector2>> uvs = sprite->get_uv();
        for (int32_t i = 0; i < vertices->Length(); ++i)
        {
            const Vector2 p = (*vertices)[i];
            // Dividing by the bounds turns the sprite's units into a fraction of its size, which
            // the drawing size then scales.
            vh.AddVert(Vector3(p.x / boundsSize.x * drawingSize.x - drawOffset.x, p.y / boundsSize.y * drawingSize.y - drawOffset.y, 0.0f),
                        color32, (*uvs)[i]);
        }
        const mrt::Ref<mrt::Array<uint16_t>> triangles = sprite->get_triangles();
        // The sprite's indices can be used unchanged because its vertices were added in order to
        // an empty helper. The condition i + 2 < Length skips an incomplete last triple.
        for (int32_t i = 0; i + 2 < triangles->Length(); i += 3)
            vh.AddTriangle((*triangles)[i], (*triangles)[i + 1], (*triangles)[i + 2]);
    }

    // Draws a grid of three by three quads in which corners keep the border's size, edges stretch
    // along one axis and the centre along both.
    void Image::GenerateSlicedSprite(VertexHelper& toFill)
    {
        // Without a border there is nothing to slice, so the sprite is drawn as one stretched quad
        // without regard to its proportions.
        if (!get_hasBorder())
        {
            GenerateSimpleSprite(toFill, false);
            return;
        }
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite);
        const Vector4 inner = Sprites::DataUtility::GetInnerUV(sprite);
        const Vector4 padding = Sprites::DataUtility::GetPadding(sprite);
        const Vector4 border = sprite->get_border();

        const Rect rect = GetPixelAdjustedRect();
        const Vector4 adjustedBorders = GetAdjustedBorders(border / get_pixelsPerUnit(), rect);
        const Vector4 margins = padding / get_pixelsPerUnit();

        // The four entries hold grid lines, not points: x lists the vertical lines from left to
        // right and y the horizontal ones from bottom to top. For a width of 200, borders of 20
        // and no padding, x is 0, 20, 180, 200.
        s_VertScratch[0] = Vector2(margins.x, margins.y);
        s_VertScratch[3] = Vector2(rect.get_width() - margins.z, rect.get_height() - margins.w);
        s_VertScratch[1].x = adjustedBorders.x;
        s_VertScratch[1].y = adjustedBorders.y;
        s_VertScratch[2].x = rect.get_width() - adjustedBorders.z;
        s_VertScratch[2].y = rect.get_height() - adjustedBorders.w;
        for (int32_t i = 0; i < 4; ++i)
        {
            // The lines so far are measured from the rectangle's lower-left corner; this moves
            // them to local coordinates.
            s_VertScratch[i].x += rect.get_x();
            s_VertScratch[i].y += rect.get_y();
        }

        // The same four lines in texture space. Index i must mean the same line in both arrays, as
        // the loop below pairs them.
        s_UVScratch[0] = Vector2(outer.x, outer.y);
        s_UVScratch[1] = Vector2(inner.x, inner.y);
        s_UVScratch[2] = Vector2(inner.z, inner.w);
        s_UVScratch[3] = Vector2(outer.z, outer.w);

        const Color32 color32(get_color());
        toFill.Clear();
        for (int32_t x = 0; x < 3; ++x)
        {
            const int32_t x2 = x + 1;
            for (int32_t y = 0; y < 3; ++y)
            {
                if (!m_FillCenter && x == 1 && y == 1)
                    continue;
                const int32_t y2 = y + 1;
                AddQuad(toFill, Vector2(s_VertScratch[x].x, s_VertScratch[y].y), Vector2(s_VertScratch[x2].x, s_VertScratch[y2].y), color32,
                        Vector2(s_UVScratch[x].x, s_UVScratch[y].y), Vector2(s_UVScratch[x2].x, s_UVScratch[y2].y));
            }
        }
    }

    void Image::GenerateTiledSprite(VertexHelper& toFill)
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        Vector4 outer(0.0f, 0.0f, 0.0f, 0.0f);
        Vector4 inner(0.0f, 0.0f, 0.0f, 0.0f);
        Vector4 border(0.0f, 0.0f, 0.0f, 0.0f);
        Vector2 spriteSize(100.0f, 100.0f);
        if (Alive(sprite))
        {
            outer = Sprites::DataUtility::GetOuterUV(sprite);
            inner = Sprites::DataUtility::GetInnerUV(sprite);
            border = sprite->get_border();
            spriteSize = sprite->get_rect().get_size();
        }

        const Rect rect = GetPixelAdjustedRect();
        // The tile is the sprite without its border, in canvas units: 64 pixels with borders of 16
        // at 1 pixel per unit give 32. This must run before border is overwritten below with
        // adjusted canvas units.
        float tileWidth = (spriteSize.x - border.x - border.z) / get_pixelsPerUnit();
        float tileHeight = (spriteSize.y - border.y - border.w) / get_pixelsPerUnit();
        border = GetAdjustedBorders(border / get_pixelsPerUnit(), rect);

        const Vector2 uvMin(inner.x, inner.y);
        const Vector2 uvMax(inner.z, inner.w);
        // The inner area's bounds, relative to the rectangle's lower-left corner.
        const float xMin = border.x;
        const float xMax = rect.get_width() - border.z;
        const float yMin = border.y;
        const float yMax = rect.get_height() - border.w;

        toFill.Clear();
        // A sprite whose borders leave no inner area would give a zero or negative tile; one tile
        // the size of the inner area is used instead.
        if (tileWidth <= 0.0f)
            tileWidth = xMax - xMin;
        if (tileHeight <= 0.0f)
            tileHeight = yMax - yMin;

        const bool spriteHasBorder = get_hasBorder();
        const Color32 color32(get_color());
        // Real quads are needed when there is a border to draw around the centre, when the sprite
        // shares an atlas page, where repeating would run into its neighbours, or when the texture
        // does not repeat.
        if (Alive(sprite) && (spriteHasBorder || sprite->get_packed() || sprite->get_texture()->get_wrapMode() != TextureWrapMode::Repeat))
        {
            int64_t nTilesW = 0;
            int64_t nTilesH = 0;
            if (m_FillCenter)
            {
                // Rounded up so that a partial tile is counted: 100 / 32 = 3.125 gives 4 tiles,
                // and Tile cuts the fourth to 4 units.
                nTilesW = SaturatingToInt64(std::ceil(static_cast<double>((xMax - xMin) / tileWidth)));
                nTilesH = SaturatingToInt64(std::ceil(static_cast<double>((yMax - yMin) / tileHeight)));
                double nVertices;
                if (spriteHasBorder)
                    nVertices = (static_cast<double>(nTilesW) + 2.0) * (static_cast<double>(nTilesH) + 2.0) * 4.0;
                else
                    nVertices = static_cast<double>(nTilesW) * static_cast<double>(nTilesH) * 4.0;
                if (nVertices > kMaxVertices)
                {
                    Debug::LogError(mrt::String::Concat(mrt::String::Concat(mrt::Str(kTooManyTilesPrefix), get_name()), mrt::Str(kTooManyTilesSuffix)),
                                    mrt::Ref<Object>(this));
                    double imageRatio;
                    if (spriteHasBorder)
                        imageRatio = (static_cast<double>(nTilesW) + 2.0) / (static_cast<double>(nTilesH) + 2.0);
                    else
                        imageRatio = static_cast<double>(nTilesW) / static_cast<double>(nTilesH);
                    double targetTilesW = std::sqrt(static_cast<double>(kMaxTiles) / imageRatio);
                    double targetTilesH = targetTilesW * imageRatio;
                    if (spriteHasBorder)
                    {
                        targetTilesW -= 2.0;
                        targetTilesH -= 2.0;
                    }
                    nTilesW = SaturatingToInt64(std::floor(targetTilesW));
                    nTilesH = SaturatingToInt64(std::floor(targetTilesH));
                    tileWidth = (xMax - xMin) / static_cast<float>(nTilesW);
                    tileHeight = (yMax - yMin) / static_cast<float>(nTilesH);
                }
            }
            else if (spriteHasBorder)
            {
                nTilesW = SaturatingToInt64(std::ceil(static_cast<double>((xMax - xMin) / tileWidth)));
                nTilesH = SaturatingToInt64(std::ceil(static_cast<double>((yMax - yMin) / tileHeight)));
                // Border only: two quads per row, two per column and four corners. For 4 by 3
                // tiles that is (3 + 4 + 2) * 2 = 18 quads, or 72 vertices.
                const double nVertices = (static_cast<double>(nTilesH) + static_cast<double>(nTilesW) + 2.0) * 2.0 * 4.0;
                if (nVertices > kMaxVertices)
                {
                    Debug::LogError(mrt::String::Concat(mrt::String::Concat(mrt::Str(kTooManyTilesPrefix), get_name()), mrt::Str(kTooManyTilesSuffix)),
                                    mrt::Ref<Object>(this));
                    const double imageRatio = static_cast<double>(nTilesW) / static_cast<double>(nTilesH);
                    const double targetTilesW = (static_cast<double>(kMaxTiles) - 4.0) / (2.0 * (1.0 + imageRatio));
                    const double targetTilesH = targetTilesW * imageRatio;
                    nTilesW = SaturatingToInt64(std::floor(targetTilesW));
                    nTilesH = SaturatingToInt64(std::floor(targetTilesH));
                    tileWidth = (xMax - xMin) / static_cast<float>(nTilesW);
                    tileHeight = (yMax - yMin) / static_cast<float>(nTilesH);
                }
            }
            else
            {
                // With neither centre nor border there is nothing to draw; the helper was cleared
                // above, so the mesh is empty.
                return;
            }

            // Non-finite sizes (a zero or infinite tile) can leave the counts
            // saturated even after the reduction; such a tiling is degenerate
            // and is not drawn rather than looping without end.
            const double columns = static_cast<double>(nTilesW > 0 ? nTilesW : 0);
            const double rows = static_cast<double>(nTilesH > 0 ? nTilesH : 0);
            // Counts the quads the two functions below will add. For 4 by 3 tiles with centre and
            // border it is 12 + 18 = 30, which agrees with the estimate above.
            const double quads = (m_FillCenter ? columns * rows : 0.0) + (spriteHasBorder ? 2.0 * (columns + rows) + 4.0 : 0.0);
            if (!(quads * 4.0 <= kMaxVertices))
                return;

            // The values are matched to the fields by position, so their order must follow the
            // declaration of TileGrid.
            const TileGrid grid{rect, outer, uvMin, uvMax, xMin, xMax, yMin, yMax, tileWidth, tileHeight, nTilesW, nTilesH, color32};
            // No columns: the rows would be walked for nothing.
            if (m_FillCenter && nTilesW > 0)
                AddTiledCentre(toFill, grid);
            if (spriteHasBorder)
                AddTiledBorder(toFill, grid);
        }
        else
        {
            // The texture's repeat wrap mode repeats the inner area.
            const Vector2 uvScale((xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight);
            // One quad is enough here: the coordinates are scaled by the number of tiles, so 100
            // units with a tile of 32 turn 0..1 into 0..3.125 and the sampler does the repeating.
            if (m_FillCenter)
                AddQuad(toFill, Vector2(xMin, yMin) + rect.get_position(), Vector2(xMax, yMax) + rect.get_position(), color32,
                        Vector2::Scale(uvMin, uvScale), Vector2::Scale(uvMax, uvScale));
        }
    }

    void Image::GenerateFilledSprite(VertexHelper& toFill, bool preserveAspect)
    {
        // Cleared before the early return, so a fill amount near zero leaves an empty mesh and not
        // the previous one.
        toFill.Clear();
        if (m_FillAmount < 0.001f)
            return;

        Vector4 v = GetDrawingDimensions(preserveAspect);
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        const Vector4 outer = Alive(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        const Color32 color32(get_color());
        float tx0 = outer.x;
        float ty0 = outer.y;
        float tx1 = outer.z;
        float ty1 = outer.w;

        // Straight fills are made by trimming the rectangle and its texture coordinates by the
        // same fraction, so the image is revealed and not squeezed.
        if (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
        {
            if (m_FillMethod == FillMethod::Horizontal)
            {
                const float fill = (tx1 - tx0) * m_FillAmount;
                // Origin 1 keeps the right end, any other value the left. At amount 0.3, a quad
                // from 0 to 100 becomes 70..100 with texture 0.7..1, or 0..30 with texture 0..0.3.
                if (m_FillOrigin == 1)
                {
                    v.x = v.z - (v.z - v.x) * m_FillAmount;
                    tx0 = tx1 - fill;
                }
                else
                {
                    v.z = v.x + (v.z - v.x) * m_FillAmount;
                    tx1 = tx0 + fill;
                }
            }
            else
            {
                const float fill = (ty1 - ty0) * m_FillAmount;
                // Origin 1 keeps the top end, any other value the bottom.
                if (m_FillOrigin == 1)
                {
                    v.y = v.w - (v.w - v.y) * m_FillAmount;
                    ty0 = ty1 - fill;
                }
                else
                {
                    v.w = v.y + (v.w - v.y) * m_FillAmount;
                    ty1 = ty0 + fill;
                }
            }
        }

        // The order lower-left, upper-left, upper-right, lower-right is what RadialCut's corner
        // numbers and AddQuad's triangles depend on.
        s_Xy[0] = Vector3(v.x, v.y, 0.0f);
        s_Xy[1] = Vector3(v.x, v.w, 0.0f);
        s_Xy[2] = Vector3(v.z, v.w, 0.0f);
        s_Xy[3] = Vector3(v.z, v.y, 0.0f);
        s_Uv[0] = Vector3(tx0, ty0, 0.0f);
        s_Uv[1] = Vector3(tx0, ty1, 0.0f);
        s_Uv[2] = Vector3(tx1, ty1, 0.0f);
        s_Uv[3] = Vector3(tx1, ty0, 0.0f);

        if (m_FillAmount < 1.0f && m_FillMethod != FillMethod::Horizontal && m_FillMethod != FillMethod::Vertical)
        {
            // A stored origin outside 0..3 still selects one of the four
            // corners: its non-negative remainder.
            const int32_t origin = ((m_FillOrigin % 4) + 4) % 4;
            if (m_FillMethod == FillMethod::Radial90)
            {
                // A quarter fill turns around one corner of the whole quad, so the origin is
                // itself the corner number.
                if (RadialCut(s_Xy, s_Uv, m_FillAmount, m_FillClockwise, origin))
                    AddQuad(toFill, s_Xy, color32, s_Uv);
            }
            else if (m_FillMethod == FillMethod::Radial180 || m_FillMethod == FillMethod::Radial360)
            {
                const RadialFill fill{Vector4(v.x, v.y, v.z, v.w), Vector4(tx0, ty0, tx1, ty1), color32, m_FillAmount, m_FillClockwise, origin};
                if (m_FillMethod == FillMethod::Radial180)
                    FillRadial180(toFill, s_Xy, s_Uv, fill);
                else
                    FillRadial360(toFill, s_Xy, s_Uv, fill);
            }
            // Any other method value draws nothing.
        }
        else
        {
            // Reached by straight fills, already trimmed above, and by radial fills of amount 1 or
            // more, which need no cut.
            AddQuad(toFill, s_Xy, color32, s_Uv);
        }
    }

    // Cuts positions and texture coordinates to a wedge around the given corner. A false result
    // means that nothing is left to draw, and the arrays are then unchanged.
    bool Image::RadialCut(Vector3 xy[4], Vector3 uv[4], float fill, bool invert, int32_t corner)
    {
        if (fill < 0.001f)
            return false;
        // Clockwise motion leaves the vertical edge at corners 0 and 2 but the horizontal edge at
        // 1 and 3. After this flip, invert means the wedge starts at the vertical edge, whichever
        // corner it is. The test for a full wedge below relies on the flipped value.
        if ((corner & 1) == 1)
            invert = !invert;
        if (!invert && fill > 0.999f)
            return true;

        float angle = Mathf::Clamp01(fill);
        // The angle is measured from the horizontal edge, so a wedge that starts at the vertical
        // edge keeps what lies beyond the remaining angle. A full inverted fill gives angle 0,
        // which cuts nothing.
        if (invert)
            angle = 1.0f - angle;
        angle *= 1.5707964f;
        const float cos = Mathf::Cos(angle);
        const float sin = Mathf::Sin(angle);
        // The same cosine and sine serve both arrays, keeping texture and shape aligned. They act
        // as fractions of the quad's sides, so a half fill runs along its diagonal even when the
        // quad is not square.
        RadialCut(xy, cos, sin, invert, corner);
        RadialCut(uv, cos, sin, invert, corner);
        return true;
    }

    // Moves corners in place while the pivot corner i0 stays fixed. It expects invert as already
    // flipped for odd corners by the overload above.
    void Image::RadialCut(Vector3 xy[4], float cos, float sin, bool invert, int32_t corner)
    {
        const int32_t i0 = corner;
        const int32_t i1 = (corner + 1) % 4;
        const int32_t i2 = (corner + 2) % 4;
        const int32_t i3 = (corner + 3) % 4;

        if ((corner & 1) == 1)
        {
            // The ray at the cut angle leaves the quad through the side opposite the pivot
            // vertically. Dividing by the sine stretches it to that side, and cos becomes the
            // fraction along it.
            if (sin > cos)
            {
                cos /= sin;
                sin = 1.0f;
                if (invert)
                {
                    xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                    xy[i2].x = xy[i1].x;
                }
            }
            else if (cos > sin)
            {
                sin /= cos;
                cos = 1.0f;
                if (!invert)
                {
                    // Reads the old position of i2 before replacing it, then copies the result to
                    // i3; both corners now lie where the ray meets the side.
                    xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                    xy[i3].y = xy[i2].y;
                }
            }
            else
            {
                // The ray meets the opposite corner exactly, so both fractions are 1.
                cos = 1.0f;
                sin = 1.0f;
            }

            // The remaining corner is set along the axis the branch above left alone, so i2 still
            // holds its original value on that axis.
            if (!invert)
                xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
            else
                xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        }
        else
        {
            // For corner 0, not inverted, at fill 1/3 the angle is 30 degrees: sine 0.5 / cosine
            // 0.866 = 0.577. Corners 1 and 2 drop to 57.7% of the height and corner 1 then moves
            // to the right side, so two corners coincide and the quad becomes a triangle.
            if (cos > sin)
            {
                sin /= cos;
                cos = 1.0f;
                if (!invert)
                {
                    xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                    xy[i2].y = xy[i1].y;
                }
            }
            else if (sin > cos)
            {
                // Here the ray meets the horizontal side. An inverted wedge narrows to a triangle,
                // while one that is not inverted keeps i2 and i3 and has only i1 moved along that
                // side.
                cos /= sin;
                sin = 1.0f;
                if (invert)
                {
                    xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                    xy[i3].x = xy[i2].x;
                }
            }
            else
            {
                cos = 1.0f;
                sin = 1.0f;
            }

            // As in the odd case, this last corner closes the wedge along the axis not yet
            // changed.
            if (invert)
                xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
            else
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        }
    }
}
