/*
 * Finds the character, word, line or link of a laid-out text that lies under a screen position or
 * nearest to it, and adds some hash, hex and plane helpers. Each text query builds a QueryContext,
 * which throws on a missing component or layout, casts the screen position onto the text's plane
 * and keeps the world point. Boxes from the layout records are then moved into world space and
 * tested against that point, and misses are measured by their squared distance to the box edges.
 * The records are read as they stand, so the text must have been laid out before a query means
 * anything.
 */
#include "managed/text-mesh/components/TextGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/Exception.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    int32_t MTX_TextGeometry::FoldedTextHash(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::NullReferenceException>();
        return FoldedTextHash(text->View());
    }

    int32_t MTX_TextGeometry::HexTextToInt(std::u16string_view text)
    {
        const int32_t n = static_cast<int32_t>(text.size());
        // Unsigned, so that the sum wraps instead of overflowing. The cast at the end only gives
        // the bits a sign: eight digits of value 15 add up to 0xFFFFFFFF, which returns as -1.
        uint32_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // The weight is a power of two as a float, truncated; beyond 32
            // bits it no longer fits and counts as 0 (its low word).
            const float weight = std::exp2(static_cast<float>((n - 1 - i) * 4));
            const uint32_t w = weight < 4294967296.0f ? static_cast<uint32_t>(weight) : 0u;
            // Digit values 1 and 2 give 1 * 16 + 2 * 1 = 18. With nine digits the first weight is
            // 2^32 and drops out, so only the last eight count.
            sum += static_cast<uint32_t>(HexDigitToInt(text[static_cast<size_t>(i)])) * w;
        }
        return static_cast<int32_t>(sum);
    }

    int32_t MTX_TextGeometry::HexTextToInt(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::NullReferenceException>();
        return HexTextToInt(text->View());
    }
}

namespace VezozEngine::TextMesh
{
    namespace
    {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();

        // Four corners in world space: bottom-left, top-left, top-right,
        // bottom-right.
        struct WorldBox
        {
            Vector3 corners[4];
        };

        // What a query works on: the layout result, the transform its boxes
        // move through and the world point under the screen position.
        struct QueryContext
        {
            // Plain references, so a context must not outlive the caller's hold on the component;
            // the queries keep theirs on the stack. The declaration order matters, because info
            // and transform are initialised from component.
            MTX_TextBase& component;
            TextLayoutInfo& info;
            mrt::Ref<Transform> transform;
            Vector3 point{0.0f, 0.0f, 0.0f};

            QueryContext(const mrt::Ref<MTX_TextBase>& text, Vector3 position, const mrt::Ref<Camera>& camera, bool throughRect)
                : component(Present(text)), info(Info(component)), transform(component.get_Transform())
            {
                // throughRect chooses only the plane the ray is cast on. The boxes move through
                // the component's own transform either way.
                const mrt::Ref<Transform> plane = throughRect ? mrt::Ref<Transform>(component.get_RectTransform()) : transform;
                // The return value isn't used: when the ray misses the plane, point is the world
                // origin and the query carries on with that.
                MTX_TextGeometry::ScreenToPlanePoint(plane, Vector2(position.x, position.y), camera, point);
            }

            static MTX_TextBase& Present(const mrt::Ref<MTX_TextBase>& text)
            {
                if (!text)
                    mrt::Throw<mrt::NullReferenceException>();
                return *text;
            }
            static TextLayoutInfo& Info(MTX_TextBase& text)
            {
                if (!text.get_TextInfo())
                    mrt::Throw<mrt::NullReferenceException>();
                return *text.get_TextInfo();
            }

            Vector3 World(float x, float y) { return transform->TransformPoint(Vector3(x, y, 0.0f)); }
            Vector3 World(Vector3 local) { return transform->TransformPoint(local); }

            // Counts beyond the stored records go no further than the records.
            int32_t CharacterCount() const { return std::min(info.numChars, static_cast<int32_t>(info.characters.size())); }
            int32_t LineCount() const { return std::min(info.numLines, static_cast<int32_t>(info.lines.size())); }
            int32_t WordCount() const { return std::min(info.numWords, static_cast<int32_t>(info.words.size())); }
            int32_t LinkCount() const { return std::min(info.numLinks, static_cast<int32_t>(info.links.size())); }
            // Tests against the stored records, not numChars, so that Character can't index past
            // the vector; outside it Character hands back a default record.
            bool HasCharacter(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(info.characters.size()); }
            MTX_CharacterInfo Character(int32_t i) const { return HasCharacter(i) ? info.characters[static_cast<size_t>(i)] : MTX_CharacterInfo(); }

            WorldBox CharacterBox(const MTX_CharacterInfo& c)
            {
                const Vector3 bl = c.bottomLeftCorner;
                const Vector3 tr = c.topRightCorner;
                // The record stores two opposite corners; the other two take x from one and y from
                // the other. Each corner is transformed by itself, so the box follows the text's
                // rotation and scale.
                return {{World(bl), World(bl.x, tr.y), World(tr), World(tr.x, bl.y)}};
            }
            bool Inside(const WorldBox& box) const
            {
                // The first three corners give the two sides the test needs. The fourth counts
                // only in Distance.
                return MTX_TextGeometry::PointInParallelogram(point, box.corners[0], box.corners[1], box.corners[2]);
            }
            float Distance(const WorldBox& box) const
            {
                float d = kInfinity;
                // Takes the smallest squared distance to the four edges; (k + 1) % 4 joins the
                // last corner back to the first. A point inside is also measured to an edge, so
                // callers test Inside first. An edge of zero length yields NaN, which std::min
                // passes over because d is its first argument.
                for (int k = 0; k < 4; ++k)
                    d = std::min(d, MTX_TextGeometry::SegmentDistanceSquared(box.corners[k], box.corners[(k + 1) % 4], point));
                return d;
            }
            // The caret goes after the character when the point lies in its
            // right half.
            bool InRightHalf(const MTX_CharacterInfo& c)
            {
                const float left = World(c.bottomLeftCorner).x;
                const float right = World(c.topRightCorner).x;
                // With left 10 and right 20, x = 14 gives 0.4 and stays left, while 15 gives 0.5
                // and counts as right. The negated comparison also sends NaN, from a box without
                // width right at the point, to the right.
                return !((point.x - left) / (right - left) < 0.5f);
            }
        };

        // Characters first..end-1 as the nearest-character queries examine
        // them: a containing box answers at once, else the strictly nearest.
        int32_t NearestOf(QueryContext& q, int32_t first, int32_t end, bool visibleOnly, int32_t fallback)
        {
            // The fallback is returned when no character is examined, for instance because all are
            // hidden and visibleOnly is set.
            int32_t best = fallback;
            float bestDistance = kInfinity;
            // Only a negative first is corrected here. The caller must keep end within the stored
            // records, since the index below isn't checked.
            for (int32_t i = std::max(first, 0); i < end; ++i)
            {
                const MTX_CharacterInfo& c = q.info.characters[static_cast<size_t>(i)];
                if (visibleOnly && !c.shown)
                    continue;
                const WorldBox box = q.CharacterBox(c);
                if (q.Inside(box))
                    return i;
                const float d = q.Distance(box);
                // Strict, so of two equally distant characters the earlier one stays.
                if (bestDistance > d)
                {
                    best = i;
                    bestDistance = d;
                }
            }
            return best;
        }

        // The line whose band holds the point (strictly); with `nearest`,
        // else the line whose edge is nearest.
        int32_t LineUnder(QueryContext& q, bool nearest)
        {
            // Stays -1 when there are no lines, even with nearest set, so callers that index with
            // the result have to check it.
            int32_t result = -1;
            float best = kInfinity;
            for (int32_t i = 0; i < q.LineCount(); ++i)
            {
                const MTX_LineRecord& line = q.info.lines[static_cast<size_t>(i)];
                // Only heights are compared, in world space: a point far to the left or right of a
                // line still counts as in its band.
                const float top = q.World(0.0f, line.ascent).y;
                const float bottom = q.World(0.0f, line.descent).y;
                if (bottom < q.point.y && q.point.y < top)
                    return i;
                if (!nearest)
                    continue;
                // For a band from 10 to 20 and a point at 25, this is min(5, 15) = 5. A point
                // exactly on an edge fails the strict test above but gets distance 0 here.
                const float d = std::min(std::abs(top - q.point.y), std::abs(bottom - q.point.y));
                if (d < best)
                {
                    result = i;
                    best = d;
                }
            }
            return result;
        }

        enum class BoxHeight
        {
            // Lowest descent and highest ascent of the characters in the box.
            Extremes,
            // Left side from the opening character, right side from the closing one.
            Ends,
        };

        struct ElementWalk
        {
            bool shownOnly = false;
            BoxHeight height = BoxHeight::Extremes;
            bool pageFilter = false;
        };

        // Walks each element's characters, one box per line it spans: a hit
        // answers its index; else, with `nearest`, the strictly nearest
        // element, 0 when none. Without `nearest` a miss is -1.
        template <class Range>
        int32_t ElementUnder(QueryContext& q, int32_t count, Range range, ElementWalk walk, bool nearest)
        {
            // The shown page counts from 1 and pageIndex from 0, hence the + 1 in the comparison
            // below. Pages are filtered only in the Paged overflow mode.
            const int32_t shownPage = q.component.get_ShownPage();
            const bool paged = walk.pageFilter && q.component.get_Overflow() == Paged;
            const int32_t characterCount = static_cast<int32_t>(q.info.characters.size());
            int32_t best = 0;
            float bestDistance = kInfinity;
            for (int32_t e = 0; e < count; ++e)
            {
                const auto [first, length] = range(e);
                bool open = false;
                MTX_CharacterInfo opening;
                float low = kInfinity;
                float high = -kInfinity;
                // Inclusive: first 5 with length 3 ends at 7. A length of 0 puts last before
                // first, so the loop doesn't run and the element can't be hit.
                const int32_t last = first + length - 1;
                for (int32_t i = std::max(first, 0); i <= last && i < characterCount; ++i)
                {
                    const MTX_CharacterInfo& c = q.info.characters[static_cast<size_t>(i)];
                    if (paged && c.pageIndex + 1 != shownPage)
                        continue;
                    if (!open)
                    {
                        // Hidden characters are skipped only while no box is open. Once one is
                        // open they still widen it and may close it, so a gap inside a word
                        // belongs to the word.
                        if (walk.shownOnly && !c.shown)
                            continue;
                        open = true;
                        // A copy of the record that starts the box; its left edge is needed when
                        // the box is closed, several characters later.
                        opening = c;
                        low = kInfinity;
                        high = -kInfinity;
                    }
                    low = std::min(low, c.descent);
                    high = std::max(high, c.ascent);
                    // The box closes at the element's last character or where the next one is on
                    // another line. A word over characters 5 to 9 that breaks after 7 gives one
                    // box for 5 to 7 and another for 8 and 9.
                    const bool lineEnds = i + 1 < characterCount && q.info.characters[static_cast<size_t>(i + 1)].lineIndex != c.lineIndex;
                    if (i != last && !lineEnds)
                        continue;
                    open = false;
                    const float left = opening.bottomLeftCorner.x;
                    const float right = c.topRightCorner.x;
                    WorldBox box;
                    if (walk.height == BoxHeight::Extremes)
                        box = {{q.World(left, low), q.World(left, high), q.World(right, high), q.World(right, low)}};
                    else
                        box = {{q.World(left, opening.descent), q.World(left, opening.ascent), q.World(right, c.ascent), q.World(right, c.descent)}};
                    // The first element with a containing box wins, so a later overlapping one
                    // isn't looked at.
                    if (q.Inside(box))
                        return e;
                    if (!nearest)
                        continue;
                    const float d = q.Distance(box);
                    if (d < bestDistance)
                    {
                        best = e;
                        bestDistance = d;
                    }
                }
            }
            // Starting best at 0 means a nearest query always gives an index, even with a count of
            // 0; the caller must check that such an element exists.
            return nearest ? best : -1;
        }

        std::pair<int32_t, int32_t> WordRange(const TextLayoutInfo& info, int32_t e)
        {
            const MTX_WordInfo& w = info.words[static_cast<size_t>(e)];
            return {w.firstCharIndex, w.numChars};
        }
        std::pair<int32_t, int32_t> LinkRange(const TextLayoutInfo& info, int32_t e)
        {
            const MTX_LinkInfo& l = info.links[static_cast<size_t>(e)];
            return {l.textStart, l.textLength};
        }
    }

    bool MTX_TextGeometry::PointInParallelogram(Vector3 m, Vector3 a, Vector3 b, Vector3 c)
    {
        const Vector3 ab = b - a;
        const Vector3 am = m - a;
        const Vector3 bc = c - b;
        const Vector3 bm = m - b;
        // The point is projected onto the two adjacent sides ab and bc, and each projection must
        // lie between 0 and the side's squared length, edges included. For a (0,0), b (0,2), c
        // (4,2) and m (1,1) the values are 2 of 4 and 4 of 16, so m is inside. This relies on the
        // sides being perpendicular, and an offset at right angles to the plane has no effect.
        const float abam = Vector3::Dot(ab, am);
        const float bcbm = Vector3::Dot(bc, bm);
        return 0.0f <= abam && abam <= Vector3::Dot(ab, ab) && 0.0f <= bcbm && bcbm <= Vector3::Dot(bc, bc);
    }

    bool MTX_TextGeometry::ScreenToPlanePoint(const mrt::Ref<Transform>& transform, Vector2 screenPoint, const mrt::Ref<Camera>& camera,
                                              Vector3& worldPoint)
    {
        // Set before anything can fail, so a false result leaves a defined point, the world
        // origin.
        worldPoint = Vector3(0.0f, 0.0f, 0.0f);
        if (!transform)
            mrt::Throw<mrt::NullReferenceException>();
        const Ray ray = RectTransformUtility::ScreenPointToRay(camera, screenPoint);
        // The plane passes through the transform's position, and its normal is the local negative
        // z axis turned by the rotation. Scale plays no part.
        const Plane plane(transform->get_rotation() * Vector3(0.0f, 0.0f, -1.0f), transform->get_position());
        float distance = 0.0f;
        if (!plane.Raycast(ray, distance))
            return false;
        worldPoint = ray.GetPoint(distance);
        return true;
    }

    bool MTX_TextGeometry::SegmentPlaneIntersection(const PointPair& segment, Vector3 planePoint, Vector3 planeNormal, Vector3& point)
    {
        point = Vector3(0.0f, 0.0f, 0.0f);
        const Vector3 u = segment.pointB - segment.pointA;
        const Vector3 w = segment.pointA - planePoint;
        const float d = Vector3::Dot(planeNormal, u);
        const float n = -Vector3::Dot(planeNormal, w);
        // The segment runs parallel to the plane. It then counts as meeting the plane only if it
        // lies in it, and point stays at zero even though the result is true.
        if (std::abs(d) < Mathf::Epsilon)
            return n == 0.0f;
        // The fraction of the way from pointA to pointB. From z = 3 to z = -1 with the plane z = 0
        // and normal (0,0,1), d is -4 and n is -3, so s is 0.75 and the point has z = 0. Outside 0
        // to 1 the crossing lies beyond the segment's ends.
        const float s = n / d;
        if (s < 0.0f || s > 1.0f)
            return false;
        point = segment.pointA + u * s;
        return true;
    }

    float MTX_TextGeometry::SegmentDistanceSquared(Vector3 a, Vector3 b, Vector3 p)
    {
        const Vector3 ab = b - a;
        const Vector3 ap = a - p;
        // Since ap runs from p to a, a positive product means p lies before a, and a is the
        // nearest point. The second test does the same for b.
        const float along = Vector3::Dot(ab, ap);
        if (along > 0.0f)
            return Vector3::SqrMagnitude(ap);
        const Vector3 pb = p - b;
        if (Vector3::Dot(ab, pb) > 0.0f)
            return Vector3::SqrMagnitude(pb);
        // Between the ends, the part of ap along the segment is removed and the perpendicular
        // remains. For a (0,0), b (4,0) and p (1,3), along is -4, the quotient is -0.25 and the
        // rest is (0,-3), so the result is 9.
        return Vector3::SqrMagnitude(ap - ab * (along / Vector3::Dot(ab, ab)));
    }

    int32_t MTX_TextGeometry::CharacterAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera,
                                          bool visibleOnly)
    {
        QueryContext q(component, position, camera, true);
        for (int32_t i = 0; i < q.CharacterCount(); ++i)
        {
            const MTX_CharacterInfo& c = q.info.characters[static_cast<size_t>(i)];
            if (visibleOnly && !c.shown)
                continue;
            // Boxes are tried in index order, so where two overlap the lower index is returned.
            if (q.Inside(q.CharacterBox(c)))
                return i;
        }
        return -1;
    }

    int32_t MTX_TextGeometry::NearestCharacterAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera,
                                                 bool visibleOnly)
    {
        QueryContext q(component, position, camera, true);
        // 0 is also the answer for a text without characters, so it can't be told from a real hit
        // on the first one.
        return NearestOf(q, 0, q.CharacterCount(), visibleOnly, 0);
    }

    int32_t MTX_TextGeometry::CaretIndexAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera)
    {
        QueryContext q(component, position, camera, true);
        const int32_t i = NearestOf(q, 0, q.CharacterCount(), false, 0);
        // The result is a caret position, not a character index: it can be one past the last
        // character and must not be used to index the records unchecked. Character covers the
        // empty text, where i is 0 but no record exists.
        return q.InRightHalf(q.Character(i)) ? i + 1 : i;
    }

    int32_t MTX_TextGeometry::NearestLineAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera)
    {
        QueryContext q(component, position, camera, true);
        return LineUnder(q, true);
    }

    int32_t MTX_TextGeometry::LineAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera)
    {
        QueryContext q(component, position, camera, true);
        return LineUnder(q, false);
    }

    namespace
    {
        // The line's last character is never examined: it answers only when
        // no earlier one is nearer than infinity.
        int32_t NearestOnLine(QueryContext& q, int32_t line, bool visibleOnly)
        {
            const MTX_LineRecord& record = q.info.lines[static_cast<size_t>(line)];
            const int32_t first = record.firstCharIndex;
            const int32_t last = record.lastCharIndex;
            // A line with a single character, or with none, has nothing to compare, and last is
            // returned as it stands.
            if (first >= last)
                return last;
            // For a line from 4 to 9 this examines 4 to 8 and passes 9 as the fallback. The limit
            // keeps the walk inside the stored records when the line's indices reach beyond them.
            return NearestOf(q, first, std::min(last, static_cast<int32_t>(q.info.characters.size())), visibleOnly, last);
        }
    }

    int32_t MTX_TextGeometry::NearestCharacterOnLineAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, int32_t line,
                                                       const mrt::Ref<Camera>& camera, bool visibleOnly)
    {
        QueryContext q(component, position, camera, true);
        // Checked against the stored lines, since NearestOnLine indexes them directly. A missing
        // component or layout has already thrown in the context by now.
        if (line < 0 || line >= static_cast<int32_t>(q.info.lines.size()))
            mrt::Throw<mrt::IndexOutOfRangeException>();
        return NearestOnLine(q, line, visibleOnly);
    }

    int32_t MTX_TextGeometry::CaretIndexAndSideAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera,
                                                  CaretSide& side)
    {
        QueryContext q(component, position, camera, true);
        // Set first so that the early returns below leave a defined side.
        side = CaretSide::Left;
        const int32_t line = LineUnder(q, true);
        // A text without lines has no character to stand beside.
        if (line < 0)
            return 0;
        const int32_t i = NearestOnLine(q, line, false);
        // A line with one character reports the left side wherever the point is.
        if (q.info.lines[static_cast<size_t>(line)].numChars == 1)
            return i;
        // Unlike CaretIndexAt, the index is not moved on; the side carries that information, so
        // callers have to use both.
        side = q.InRightHalf(q.Character(i)) ? CaretSide::Right : CaretSide::Left;
        return i;
    }

    bool MTX_TextGeometry::PointInRectTransform(const mrt::Ref<RectTransform>& rect, Vector3 position, const mrt::Ref<Camera>& camera)
    {
        // One array shared by all calls. It is refilled before it is read, so nothing carries
        // over, but its contents hold only until the next call.
        static const mrt::Ref<mrt::Array<Vector3>> s_Corners = mrt::Array<Vector3>::New(4);
        Vector3 point(0.0f, 0.0f, 0.0f);
        // This also throws on a null rect, before rect is used below. Its result is ignored, so a
        // missed plane tests the world origin.
        ScreenToPlanePoint(rect, Vector2(position.x, position.y), camera, point);
        rect->GetWorldCorners(s_Corners);
        return PointInParallelogram(point, (*s_Corners)[0], (*s_Corners)[1], (*s_Corners)[2]);
    }

    int32_t MTX_TextGeometry::WordAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera)
    {
        QueryContext q(component, position, camera, true);
        // With Extremes the box is as tall as the tallest character on that line, so a point above
        // a low letter can still hit the word.
        return ElementUnder(q, q.WordCount(), [&](int32_t e) { return WordRange(q.info, e); },
                            {.shownOnly = true, .height = BoxHeight::Extremes}, false);
    }

    int32_t MTX_TextGeometry::NearestWordAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera)
    {
        QueryContext q(component, position, camera, true);
        // Ends takes each side's height from the character at that end, so the top edge may slope
        // between a small and a large letter.
        return ElementUnder(q, q.WordCount(), [&](int32_t e) { return WordRange(q.info, e); },
                            {.shownOnly = true, .height = BoxHeight::Ends}, true);
    }

    int32_t MTX_TextGeometry::LinkAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera)
    {
        QueryContext q(component, position, camera, false);
        // Casts onto the component's own transform, where the other queries go through the rect
        // transform. shownOnly stays false, so hidden characters can open a link's box.
        return ElementUnder(q, q.LinkCount(), [&](int32_t e) { return LinkRange(q.info, e); },
                            {.height = BoxHeight::Ends, .pageFilter = true}, false);
    }

    int32_t MTX_TextGeometry::NearestLinkAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera)
    {
        QueryContext q(component, position, camera, true);
        // Links on pages that aren't shown produce no box and can't be nearest; if no link is on
        // the shown page, the answer is 0.
        return ElementUnder(q, q.LinkCount(), [&](int32_t e) { return LinkRange(q.info, e); },
                            {.height = BoxHeight::Ends, .pageFilter = true}, true);
    }
}
