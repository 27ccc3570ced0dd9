/*
 * Checks the hit test for screen points and the snapping of points and rects to a canvas's pixel
 * grid. MakeRect() places the rects by size and anchored position, and the expected results follow
 * from those numbers. Each helper is also called with null arguments, which must give a plain
 * result and not a failure.
 */
#include "Runtime/UI/RectTransformUtil.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/UI/Tests/CanvasFixture.h"

namespace RectTransformUtilTestsFile
{
namespace
{
    class RectTransformUtilTest : public ::CanvasTest::CanvasFixture
    {
    protected:
        UI::RectTransform* MakeRect(const char* name, GameObject* parent, const Vector2f& position, const Vector2f& size)
        {
            UI::RectTransform* rect = static_cast<UI::RectTransform*>(Make(name, parent)->QueryTransform());
            rect->SetSizeDelta(size);
            rect->SetAnchoredPosition(position);
            return rect;
        }
    };
}

TEST_F(RectTransformUtilTest, ScreenPointsHitTheRectangleOnItsBorderAndThroughACamera)
{
    UI::RectTransform* rect = MakeRect("Rect", nullptr, Vector2f(100.0f, 100.0f), Vector2f(40.0f, 20.0f));
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // The rect is centred on (100, 100), so it spans 80 to 120 in x and 90 to 110 in y. Points
    // exactly on a border count as inside, including the corner (120, 110), while 79.9 and 110.5
    // fall just outside.
    const Case cases[] = {
        {{100.0f, 100.0f}, true}, {{80.0f, 95.0f}, true},  {{120.0f, 110.0f}, true},
        {{100.0f, 90.0f}, true},  {{79.9f, 100.0f}, false}, {{100.0f, 110.5f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::PointInRectangle(c.point, rect, nullptr), c.inside) << c.point.x << "," << c.point.y;
    EXPECT_FALSE(UI::PointInRectangle(Vector2f(100.0f, 100.0f), nullptr, nullptr));

    // A camera at the origin looking down +z; the rect 10 units ahead.
    GameObject* cameraObject = CreateGameObjectWithComponents("Cam", "Transform", "Camera", nullptr);
    Track(cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    UI::RectTransform* ahead = MakeRect("Ahead", nullptr, Vector2f(0.0f, 0.0f), Vector2f(2.0f, 2.0f));
    ahead->SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(320.0f, 240.0f), ahead, camera));
    // Two pixels off the centre is still well inside. At a field of view of 60 degrees, for
    // instance, a pixel covers about 0.024 units at this distance, so the rect reaches some 41
    // pixels from the centre each way.
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(322.0f, 238.0f), ahead, camera));
    EXPECT_FALSE(UI::PointInRectangle(Vector2f(10.0f, 10.0f), ahead, camera));
}

TEST_F(RectTransformUtilTest, PixelPerfectCanvasesSnapToTheirPixelGrid)
{
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeOverlay);
    canvas->SetScaleFactor(2.0f);
    canvas->SetPixelPerfect(true);
    // At scale factor 2 a pixel is 0.5 canvas units. The size of 10.1 is 20.2 pixels, so the width
    // and height checks below fail unless the rect is really adjusted.
    UI::RectTransform* child = MakeRect("Child", &canvas->GetGameObject(), Vector2f(0.3f, 0.3f), Vector2f(10.1f, 10.1f));
    const UI::RectTransform::Rect canvasRect = Rect(*canvas).GetRect();
    const Vector3f offset = child->GetLocalPosition();

    const Vector2f points[] = {{0.0f, 0.0f}, {1.1f, -2.6f}, {3.74f, 7.26f}};
    for (const Vector2f& p : points)
    {
        const Vector2f snapped = UI::PixelAdjustPoint(p, child, canvas);
        // Whole pixels from the canvas rect's corner, at most half a pixel off.
        const float gx = (snapped.x + offset.x - canvasRect.x) * 2.0f;
        const float gy = (snapped.y + offset.y - canvasRect.y) * 2.0f;
        EXPECT_NEAR(gx, std::round(gx), 1e-3f) << p.x;
        EXPECT_NEAR(gy, std::round(gy), 1e-3f) << p.y;
        // Half a pixel is 0.25 units at this scale; the extra 0.0001 allows for float rounding.
        EXPECT_LE(std::fabs(snapped.x - p.x), 0.2501f);
        EXPECT_LE(std::fabs(snapped.y - p.y), 0.2501f);
    }
    const UI::RectTransform::Rect adjusted = UI::PixelAdjustRect(child, canvas);
    EXPECT_NEAR(adjusted.width * 2.0f, std::round(adjusted.width * 2.0f), 1e-3f);
    EXPECT_NEAR(adjusted.height * 2.0f, std::round(adjusted.height * 2.0f), 1e-3f);

    // World canvases, missing canvases and a missing rect leave input alone.
    const UI::RectTransform::Rect own = child->GetRect();
    canvas->SetRenderMode(UI::kRenderModeWorld);
    EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(1.1f, 2.6f), child, canvas), Vector2f(1.1f, 2.6f));
    EXPECT_EQ(UI::PixelAdjustRect(child, canvas), own);
    EXPECT_EQ(UI::PixelAdjustRect(child, nullptr), own);
    EXPECT_EQ(UI::PixelAdjustRect(nullptr, canvas), (UI::RectTransform::Rect{0.0f, 0.0f, 0.0f, 0.0f}));
}
}
