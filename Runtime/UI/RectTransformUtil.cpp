/*
 * Tests whether a screen point lies on a rect transform's rectangle, and moves points and
 * rectangles onto the pixel grid of a pixel-perfect canvas. Both snapping functions first call
 * PrepareSnapping, which turns away the cases that do not snap or fills the scale, origin and
 * matrices that SnapPoint uses. SnapPoint goes into the local space of a reference canvas, rounds
 * there and comes back. Nothing is kept between calls.
 */
#include "Runtime/UI/RectTransformUtil.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
    // t is held to 0..1 so that a point past an end is measured to that end. With a = (0, 0), b =
    // (10, 0) and p = (13, 4), t falls from 1.3 to 1 and the distance is 5.
    float PointSegmentDistance(const Vector2f& p, const Vector2f& a, const Vector2f& b)
    {
        const Vector2f ab = b - a;
        const float lengthSquared = Dot(ab, ab);
        float t = lengthSquared > 0.0f ? Dot(p - a, ab) / lengthSquared : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const Vector2f closest = a + ab * t;
        const Vector2f d = p - closest;
        return std::sqrt(Dot(d, d));
    }

    // The snapping set-up; false when the input is returned unchanged.
    struct Snapping
    {
        float scale = 1.0f;
        Vector2f origin;
        Matrix4x4f toReference;
        Matrix4x4f fromReference;
    };

    bool PrepareSnapping(Transform* transform, Canvas* canvas, Snapping& out)
    {
        if (transform == nullptr || canvas == nullptr || canvas->GetRenderMode() == kRenderModeWorld)
            return false;
        const float scale = canvas->GetRootCanvas().GetScaleFactor();
        // SnapPoint divides by the scale, so zero has to be turned away here.
        if (scale == 0.0f || !canvas->GetPixelPerfect())
            return false;
        // The highest canvas upwards whose pixel-perfect value is on.
        Canvas* reference = canvas;
        // The walk ends at the first canvas whose value is off; one above it that is on again is
        // not reached.
        for (Canvas* c = canvas; c != nullptr && c->GetPixelPerfect(); c = c->GetParentCanvas())
            reference = c;
        GameObject* gameObject = reference->GetGameObjectPtr();
        Transform* referenceTransform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        if (referenceTransform == nullptr || !referenceTransform->Is<RectTransform>())
            return false;
        const RectTransform::Rect rect = static_cast<RectTransform*>(referenceTransform)->GetRect();
        out.scale = scale;
        out.origin = Vector2f(rect.x, rect.y);
        out.toReference = referenceTransform->GetWorldToLocalMatrix() * transform->GetLocalToWorldMatrix();
        // The way back needs the inverse. A transform flattened to zero scale on an axis has none,
        // and the caller then returns its input.
        if (!InvertMatrix4x4Full(out.toReference, out.fromReference))
            return false;
        return true;
    }

    // Divides by w and fails when w is too near zero. Written as a negated comparison, the test
    // also turns away a NaN.
    bool Project(const Matrix4x4f& m, const Vector3f& p, Vector3f& out)
    {
        const Vector4f v = m.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
        if (!(std::fabs(v.w) > 0.0000001f))
            return false;
        out = Vector3f(v.x / v.w, v.y / v.w, v.z / v.w);
        return true;
    }

    Vector2f SnapPoint(const Snapping& s, const Vector2f& point)
    {
        Vector3f p;
        if (!Project(s.toReference, Vector3f(point.x, point.y, 0.0f), p))
            p = Vector3f(0.0f, 0.0f, 0.0f);
        // Rounds to steps of 1/scale counted from the origin. With origin -400, scale 2 and p.x =
        // -99.8, the offset 300.2 becomes floor(600.9) / 2 = 300, which gives -100.
        p.x = s.origin.x + std::floor(s.scale * (p.x - s.origin.x) + 0.5f) / s.scale;
        p.y = s.origin.y + std::floor(s.scale * (p.y - s.origin.y) + 0.5f) / s.scale;
        Vector3f back;
        if (!Project(s.fromReference, p, back))
            return Vector2f(0.0f, 0.0f);
        return Vector2f(back.x, back.y);
    }
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, Camera* camera)
{
    if (rect == nullptr)
        return false;
    const RectTransform::Rect r = rect->GetRect();
    // Neighbours in this array are neighbours on the outline, which the triangle split and the
    // edge loops below rely on.
    const Vector3f corners[4] = {
        rect->TransformPoint(Vector3f(r.x, r.y, 0.0f)),
        rect->TransformPoint(Vector3f(r.x, r.y + r.height, 0.0f)),
        rect->TransformPoint(Vector3f(r.x + r.width, r.y + r.height, 0.0f)),
        rect->TransformPoint(Vector3f(r.x + r.width, r.y, 0.0f)),
    };
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint, 0);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    bool inside = false;
    // Each edge crossed to the right of the point flips the result. A horizontal edge fails the
    // first condition, so the division by b.y - a.y never meets zero.
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        if ((a.y > screenPoint.y) != (b.y > screenPoint.y) &&
            screenPoint.x < (b.x - a.x) * (screenPoint.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return true;
    // The crossing test takes in only part of the outline; an exact distance of 0 adds the rest.
    float nearest = PointSegmentDistance(screenPoint, Vector2f(corners[3].x, corners[3].y), Vector2f(corners[0].x, corners[0].y));
    for (int i = 0; i < 3; ++i)
        nearest = std::min(nearest, PointSegmentDistance(screenPoint, Vector2f(corners[i].x, corners[i].y),
                                                         Vector2f(corners[i + 1].x, corners[i + 1].y)));
    return nearest == 0.0f;
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, Canvas* canvas)
{
    Snapping snapping;
    if (!PrepareSnapping(transform, canvas, snapping))
        return point;
    return SnapPoint(snapping, point);
}

RectTransform::Rect PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return RectTransform::Rect{0.0f, 0.0f, 0.0f, 0.0f};
    const RectTransform::Rect r = rect->GetRect();
    Snapping snapping;
    if (!PrepareSnapping(rect, canvas, snapping))
        return r;
    // Each side is snapped at its middle and gives one coordinate, so the size follows from the
    // snapped sides. In the canvas's own space at scale 1 and origin 0, x = 0.4 and width 10.3
    // become 0 and 11.
    const Vector2f left = SnapPoint(snapping, Vector2f(r.x, r.y + r.height * 0.5f));
    const Vector2f bottom = SnapPoint(snapping, Vector2f(r.x + r.width * 0.5f, r.y));
    const Vector2f right = SnapPoint(snapping, Vector2f(r.x + r.width, r.y + r.height * 0.5f));
    const Vector2f top = SnapPoint(snapping, Vector2f(r.x + r.width * 0.5f, r.y + r.height));
    return RectTransform::Rect{left.x, bottom.y, right.x - left.x, top.y - bottom.y};
}
}
