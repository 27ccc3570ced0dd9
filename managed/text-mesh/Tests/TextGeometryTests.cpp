/*
 * Checks the queries that turn a screen point into a character, line, caret position, word or
 * link. The fixture fills the text's layout record by hand, so no font or layout pass influences
 * the numbers, and tests edit its counts and shown flags to reach edge cases. A query first takes
 * the screen point to the text's plane, through the camera if there is one, and then compares it
 * with the recorded boxes. The plane, segment and parallelogram helpers are also checked on bare
 * vectors.
 */
#include <gtest/gtest.h>

#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/components/TextGeometry.h"

namespace TextMeshTest
{
    namespace
    {
        using TM::MTX_TextGeometry;
        using Geo = TM::MTX_TextGeometry;

        // Two lines on a text at the origin without a camera (a screen
        // point is its own world point). Characters are 10 x 10 boxes with
        // gaps of 2: line 0 holds a b c at y 40..50 (x 0, 12, 24), line 1
        // holds d at y 20..30 (x 0). Word 0 is b c | d, wrapped over both
        // lines; link 0 is a, link 1 is d on the second page.
        class TextGeometry : public TextBaseFixture
        {
        protected:
            mrt::Ref<RecordingText> text;

            void SetUp() override
            {
                TextBaseFixture::SetUp();
                text = NewText();
                mrt::Ref<TM::TextLayoutInfo> info = mrt::New<TM::TextLayoutInfo>();
                const struct
                {
                    float x, y;
                    int32_t line, page;
                } boxes[] = {{0, 40, 0, 0}, {12, 40, 0, 0}, {24, 40, 0, 0}, {0, 20, 1, 1}};
                // Twice as many entries as characters in use: the queries must go by numChars, not
                // by the size of the array.
                info->characters.resize(8);
                for (int i = 0; i < 4; ++i)
                {
                    TM::MTX_CharacterInfo& c = info->characters[static_cast<size_t>(i)];
                    c.bottomLeftCorner = VE::Vector3(boxes[i].x, boxes[i].y, 0.0f);
                    c.topRightCorner = VE::Vector3(boxes[i].x + 10.0f, boxes[i].y + 10.0f, 0.0f);
                    c.descent = boxes[i].y;
                    c.ascent = boxes[i].y + 10.0f;
                    c.lineIndex = boxes[i].line;
                    c.pageIndex = boxes[i].page;
                    c.shown = true;
                }
                info->numChars = 4;
                const struct
                {
                    int32_t first, last, count;
                    float descent;
                } lines[] = {{0, 2, 3, 40.0f}, {3, 3, 1, 20.0f}};
                // Emptied first so that the two records appended below get the indices 0 and 1
                // that the characters refer to.
                info->lines.clear();
                for (const auto& l : lines)
                {
                    TM::MTX_LineRecord& record = info->lines.emplace_back();
                    record.firstCharIndex = l.first;
                    record.lastCharIndex = l.last;
                    record.numChars = l.count;
                    record.descent = l.descent;
                    record.ascent = l.descent + 10.0f;
                }
                info->numLines = 2;
                info->words.resize(1);
                // Starting at 1 with three characters, the word covers indices 1, 2 and 3, which
                // is b, c and d.
                info->words[0].firstCharIndex = 1;
                info->words[0].numChars = 3;
                info->numWords = 1;
                info->links.resize(2);
                info->links[0].textStart = 0;
                info->links[0].textLength = 1;
                info->links[1].textStart = 3;
                info->links[1].textLength = 1;
                info->numLinks = 2;
                text->layoutInfo = info;
            }
            // A reference into the live record: an edit made through it shows in the very next
            // query.
            TM::TextLayoutInfo& Info() { return *text->layoutInfo; }
            static VE::Vector3 At(float x, float y) { return VE::Vector3(x, y, 0.0f); }
        };
    }

    TEST_F(TextGeometry, CharacterQueriesHitBoxesAndKeepTheLowerIndexOnTies)
    {
        // At x 11 the point is 1 away from a's right edge at 10 and 1 from b's left edge at 12;
        // the lower index is kept. From (100, 100) the corner of c is 66 and 50 away and that of b
        // 78 and 50, so c is nearest.
        const struct
        {
            float x, y;
            int32_t at, nearest;
        } cases[] = {
            {5, 45, 0, 0},     // inside a
            {27, 45, 2, 2},    // inside c
            {11, 45, -1, 0},   // the gap between a and b: a tie, a wins
            {100, 100, -1, 2}, // far above the right: c is nearest
            {10, 45, 0, 0},    // on a's right edge: bounds are inclusive
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(Geo::CharacterAt(text, At(c.x, c.y), nullptr, false), c.at) << c.x << "," << c.y;
            EXPECT_EQ(Geo::NearestCharacterAt(text, At(c.x, c.y), nullptr, false), c.nearest) << c.x << "," << c.y;
        }
        // The last argument asks for shown characters only. With a hidden, the exact query finds
        // nothing at x 5 and the nearest one moves on to b.
        Info().characters[0].shown = false;
        EXPECT_EQ(Geo::CharacterAt(text, At(5, 45), nullptr, true), -1) << "a hidden box is skipped";
        EXPECT_EQ(Geo::NearestCharacterAt(text, At(5, 45), nullptr, true), 1);
        Info().numChars = 0;
        EXPECT_EQ(Geo::CharacterAt(text, At(5, 45), nullptr, false), -1);
        // With no characters the nearest query still answers 0, not -1, so a caller cannot use the
        // result as an index without checking the count.
        EXPECT_EQ(Geo::NearestCharacterAt(text, At(5, 45), nullptr, false), 0);
    }

    TEST_F(TextGeometry, LineBandsAreStrict)
    {
        EXPECT_EQ(Geo::LineAt(text, At(5, 45), nullptr), 0);
        EXPECT_EQ(Geo::LineAt(text, At(5, 25), nullptr), 1);
        EXPECT_EQ(Geo::LineAt(text, At(5, 50), nullptr), -1) << "on the ascent is outside";
        EXPECT_EQ(Geo::NearestLineAt(text, At(5, 50), nullptr), 0) << "and falls to the distance test";
        EXPECT_EQ(Geo::NearestLineAt(text, At(5, 21), nullptr), 1);
        EXPECT_EQ(Geo::NearestLineAt(text, At(5, 35), nullptr), 0) << "equally near: the first line";
        Info().numLines = 0;
        EXPECT_EQ(Geo::LineAt(text, At(5, 45), nullptr), -1);
        // Without lines the nearest query gives -1, where the nearest character query gives 0.
        EXPECT_EQ(Geo::NearestLineAt(text, At(5, 45), nullptr), -1);
        // Starts as Right so that the Left checked below must have been written by the call.
        TM::CaretSide side = TM::CaretSide::Right;
        EXPECT_EQ(Geo::CaretIndexAndSideAt(text, At(5, 45), nullptr, side), 0) << "no line, no character beside";
        EXPECT_EQ(side, TM::CaretSide::Left);
    }

    TEST_F(TextGeometry, CaretsGoBeforeOrAfterTheNearestCharacter)
    {
        EXPECT_EQ(Geo::CaretIndexAt(text, At(2, 45), nullptr), 0);
        // The middle of a is at x 5: x 2 lies before it and gives index 0, x 8 lies after it and
        // gives the next index, 1.
        EXPECT_EQ(Geo::CaretIndexAt(text, At(8, 45), nullptr), 1);
        TM::CaretSide side = TM::CaretSide::Left;
        // The last character of a line is never examined: a click on c
        // resolves to b, in b's right half.
        EXPECT_EQ(Geo::CaretIndexAndSideAt(text, At(27, 45), nullptr, side), 1);
        EXPECT_EQ(side, TM::CaretSide::Right);
        // b spans 12 to 22 with its middle at 17, so 13 falls in the left half and 27 above lies
        // past the middle.
        EXPECT_EQ(Geo::CaretIndexAndSideAt(text, At(13, 45), nullptr, side), 1);
        EXPECT_EQ(side, TM::CaretSide::Left);
        // A one-character line: always its character, always Left.
        EXPECT_EQ(Geo::CaretIndexAndSideAt(text, At(9, 25), nullptr, side), 3);
        EXPECT_EQ(side, TM::CaretSide::Left);
        // c is the closest box to x 100, but as the last character of its line it is not examined,
        // which leaves b.
        EXPECT_EQ(Geo::NearestCharacterOnLineAt(text, At(100, 45), 0, nullptr, false), 1);
        Info().characters[0].shown = Info().characters[1].shown = false;
        EXPECT_EQ(Geo::NearestCharacterOnLineAt(text, At(5, 45), 0, nullptr, true), 2) << "every examined one skipped: the last";
    }

    TEST_F(TextGeometry, WordsAndLinksSplitIntoOneBoxPerLine)
    {
        // On the first line the word's box runs from b's left edge at 12 to c's right edge at 34;
        // on the second it is d's box, 0 to 10. The point (5, 45) is on a, left of the first box,
        // and y 35 lies between the two.
        EXPECT_EQ(Geo::WordAt(text, At(20, 45), nullptr), 0) << "the part on the first line";
        EXPECT_EQ(Geo::WordAt(text, At(5, 25), nullptr), 0) << "the part on the second line";
        EXPECT_EQ(Geo::WordAt(text, At(5, 45), nullptr), -1);
        EXPECT_EQ(Geo::WordAt(text, At(5, 35), nullptr), -1) << "between the parts";
        EXPECT_EQ(Geo::NearestWordAt(text, At(5, 45), nullptr), 0);
        EXPECT_EQ(Geo::LinkAt(text, At(5, 45), nullptr), 0);
        EXPECT_EQ(Geo::LinkAt(text, At(5, 25), nullptr), 1);
        // y 10 is 10 below d's box and 30 below a's, so the second link is nearer.
        EXPECT_EQ(Geo::NearestLinkAt(text, At(5, 10), nullptr), 1);
        EXPECT_EQ(Geo::LinkAt(text, At(50, 45), nullptr), -1);

        // Page mode: the link on page 2 cannot be hit while page 1 shows.
        text->set_Overflow(TM::Paged);
        EXPECT_EQ(Geo::LinkAt(text, At(5, 25), nullptr), -1);
        // The point is inside d's box, but that link is on a page not shown and is left out even
        // from the nearest search.
        EXPECT_EQ(Geo::NearestLinkAt(text, At(5, 25), nullptr), 0);
        // The shown page counts from 1 while pageIndex counts from 0, so page 2 brings up d, whose
        // pageIndex is 1.
        text->set_ShownPage(2);
        EXPECT_EQ(Geo::LinkAt(text, At(5, 25), nullptr), 1);

        Info().numWords = 0;
        Info().numLinks = 0;
        // With no words or links the nearest queries answer 0 although nothing exists at that
        // index; the exact query answers -1.
        EXPECT_EQ(Geo::NearestWordAt(text, At(20, 45), nullptr), 0);
        EXPECT_EQ(Geo::NearestLinkAt(text, At(5, 25), nullptr), 0);
        EXPECT_EQ(Geo::WordAt(text, At(20, 45), nullptr), -1);
    }

    TEST_F(TextGeometry, ARayThatMissesThePlaneQueriesTheOrigin)
    {
        // The text's plane behind the ray's origin (z -100).
        text->get_transform()->set_position(VE::Vector3(0.0f, 0.0f, -200.0f));
        // Starts away from zero, so the check below proves that a miss overwrites the output and
        // does not leave it as it was.
        VE::Vector3 world(1.0f, 1.0f, 1.0f);
        EXPECT_FALSE(Geo::ScreenToPlanePoint(text->get_transform(), VE::Vector2(5, 45), nullptr, world));
        EXPECT_EQ(world, VE::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(Geo::LineAt(text, At(5, 45), nullptr), -1);
        EXPECT_EQ(Geo::NearestLineAt(text, At(5, 45), nullptr), 1) << "y 0 is nearest the second line";
        text->get_transform()->set_position(VE::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(Geo::ScreenToPlanePoint(text->get_transform(), VE::Vector2(5, 45), nullptr, world));
        EXPECT_EQ(world, VE::Vector3(5.0f, 45.0f, 0.0f));
        EXPECT_TRUE(Geo::PointInRectTransform(text->get_RectTransform(), At(50, 50), nullptr));
        EXPECT_FALSE(Geo::PointInRectTransform(text->get_RectTransform(), At(150, 50), nullptr));
    }

    TEST(TextGeometryMath, SegmentsPlanesAndParallelograms)
    {
        using V = VE::Vector3;
        // Begins at ones and is set back to ones before the in-plane case, so a zero result shows
        // that the function wrote it.
        V point(1.0f, 1.0f, 1.0f);
        // Parallel to the plane z = 0 and off it; in it; crossing it.
        EXPECT_FALSE(Geo::SegmentPlaneIntersection({V(0, 0, 1), V(1, 0, 1)}, V(0, 0, 0), V(0, 0, 1), point));
        EXPECT_EQ(point, V(0, 0, 0));
        point = V(1, 1, 1);
        EXPECT_TRUE(Geo::SegmentPlaneIntersection({V(0, 0, 0), V(1, 0, 0)}, V(0, 0, 0), V(0, 0, 1), point));
        EXPECT_EQ(point, V(0, 0, 0)) << "left at zero";
        // The segment goes from z -1 to z 3 and meets z 0 a quarter of the way along, at (2, 0,
        // 0).
        EXPECT_TRUE(Geo::SegmentPlaneIntersection({V(2, 0, -1), V(2, 0, 3)}, V(0, 0, 0), V(0, 0, 1), point));
        EXPECT_EQ(point, V(2, 0, 0));
        // The line through z 1 and z 3 would reach z 0 only before its start, so a segment does
        // not cross the plane.
        EXPECT_FALSE(Geo::SegmentPlaneIntersection({V(0, 0, 1), V(0, 0, 3)}, V(0, 0, 0), V(0, 0, 1), point)) << "the plane beyond the segment";

        EXPECT_FLOAT_EQ(Geo::SegmentDistanceSquared(V(0, 0, 0), V(10, 0, 0), V(5, 3, 0)), 9.0f);
        // The result is a squared distance, and the nearest point is held to the segment's ends.
        // From (-3, 4) it is the start, 9 + 16 = 25; the distance to the endless line would give
        // 16. The next check does the same past the other end.
        EXPECT_FLOAT_EQ(Geo::SegmentDistanceSquared(V(0, 0, 0), V(10, 0, 0), V(-3, 4, 0)), 25.0f);
        EXPECT_FLOAT_EQ(Geo::SegmentDistanceSquared(V(0, 0, 0), V(10, 0, 0), V(13, 4, 0)), 25.0f);

        // Three corners in order; the fourth follows as a + c - b = (10, 0, 0). Corners and edges
        // count as inside, and 0.01 beyond an edge is already outside.
        const V a(0, 0, 0), b(0, 10, 0), c(10, 10, 0);
        EXPECT_TRUE(Geo::PointInParallelogram(V(0, 0, 0), a, b, c));
        EXPECT_TRUE(Geo::PointInParallelogram(V(10, 10, 0), a, b, c));
        EXPECT_FALSE(Geo::PointInParallelogram(V(10.01f, 5, 0), a, b, c));
        EXPECT_FALSE(Geo::PointInParallelogram(V(5, -0.01f, 0), a, b, c));
    }

    TEST_F(TextGeometry, UnderACameraTheRayMeetsTheTurnedTextsPlane)
    {
        // The text turned about y and moved off the origin; the camera sees
        // it from z -100.
        text->get_transform()->set_position(VE::Vector3(5.0f, -3.0f, 20.0f));
        // The turn makes depth vary across the text, so a query that ignored the rotation would
        // land on the wrong x.
        text->get_transform()->set_rotation(VE::Quaternion::Euler(0.0f, 30.0f, 0.0f));
        const mrt::Ref<VE::Camera> camera = NewGameObject("Camera")->AddComponent<VE::Camera>();
        camera->get_transform()->set_position(VE::Vector3(10.0f, 30.0f, -100.0f));
        // Takes a point in the text's own space to the screen; the queries have to undo exactly
        // this to arrive at the same box.
        const auto screenOf = [&](float x, float y) { return camera->WorldToScreenPoint(text->get_transform()->TransformPoint(At(x, y))); };

        EXPECT_EQ(Geo::CharacterAt(text, screenOf(27, 45), camera, false), 2);
        // 10.5 is half a unit past a's edge and 1.5 before b. The exact edge at 10 or the tie at
        // 11 would leave the answer to rounding in the projection.
        EXPECT_EQ(Geo::CharacterAt(text, screenOf(10.5f, 45), camera, false), -1);
        EXPECT_EQ(Geo::NearestCharacterAt(text, screenOf(10.5f, 45), camera, false), 0);
        EXPECT_EQ(Geo::LineAt(text, screenOf(5, 25), camera), 1);
        EXPECT_EQ(Geo::WordAt(text, screenOf(5, 25), camera), 0);
        EXPECT_EQ(Geo::LinkAt(text, screenOf(5, 45), camera), 0);
        // 90 and 110 sit well to either side of the rect's border, again to leave room for
        // rounding.
        EXPECT_TRUE(Geo::PointInRectTransform(text->get_RectTransform(), screenOf(90, 90), camera));
        EXPECT_FALSE(Geo::PointInRectTransform(text->get_RectTransform(), screenOf(110, 90), camera));
    }
}
