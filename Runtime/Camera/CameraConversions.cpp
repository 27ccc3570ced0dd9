// Conversions between world space, screen pixels and viewport fractions
// through a camera, rays from screen points, frustum sizes, and the picking
// raycasts. Screen coordinates start at the bottom left of the camera's
// target, in pixels.

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Smallest |w| accepted for a perspective divide; below it the quotient would blow up.
    const float kProjectionEpsilon = 1e-7f;
    // Clip depth of the helper point that gets unprojected. The requested depth is reached
    // afterwards by moving along the view ray, so this only selects a point on that ray.
    const float kUnprojectDepth = 0.95f;

    // What one conversion call needs of the camera, for the mono view or an eye.
    struct CameraProjectionCache
    {
        Rectf rect;
        Rectf pixels;
        Matrix4x4f cameraToWorld;
        Matrix4x4f worldToClip;
    };

    // One row of the matrix times (p, w). The default w of 1 treats p as a position, so the
    // translation column counts.
    float Row(const Matrix4x4f& m, int row, const Vector3f& p, float w = 1.0f)
    {
        return m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3) * w;
    }

    // |value| > limit, false for a value that is not a number.
    bool Above(float value, float limit) { return std::fabs(value) > limit; }

    bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    bool IsAffine(const Matrix4x4f& m)
    {
        return m.Get(3, 0) == 0.0f && m.Get(3, 1) == 0.0f && m.Get(3, 2) == 0.0f && m.Get(3, 3) == 1.0f;
    }

    // Gives pixels in x and y and the distance along the view axis in z, not a depth-buffer value.
    // Only |w| is tested, so a point behind a perspective camera still succeeds and is recognised
    // by its negative z.
    bool ProjectWorldToScreen(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                              const Rectf& pixels, Vector3f& out)
    {
        const float w = Row(worldToClip, 3, p);
        if (!Above(w, kProjectionEpsilon))
        {
            out = Vector3f(0.0f, 0.0f, 0.0f);
            return false;
        }
        // Maps -1..1 to the pixel rectangle: with x 0, width 800 and a quotient of 0.5, the result
        // is (0.5 + 1) * 800 * 0.5 = 600.
        out.x = pixels.x + (Row(worldToClip, 0, p) / w + 1.0f) * pixels.width * 0.5f;
        out.y = pixels.y + (Row(worldToClip, 1, p) / w + 1.0f) * pixels.height * 0.5f;
        const Vector3f forward(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
        // The third column of camera-to-world points backwards, hence the minus: with the camera
        // at the origin, that axis at (0, 0, 1) and p at (0, 0, -5), z becomes 5.
        out.z = -Dot(p - cameraToWorld.GetPosition(), forward);
        return true;
    }

    // Inverse of the projection above: s.z is a distance along the view axis. It unprojects a
    // helper point q on the pixel's ray, then moves it to that distance. On failure out is left at
    // zero.
    bool UnprojectScreenToWorld(const Vector3f& s, const Matrix4x4f& clipToWorld, const Matrix4x4f& cameraToWorld,
                                const Rectf& pixels, Vector3f& out)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        // Pixels back to -1..1: x 600 in a rectangle starting at 0 and 800 wide gives 600 * 2 /
        // 800 - 1 = 0.5.
        const Vector3f n((s.x - pixels.x) * 2.0f / pixels.width - 1.0f, (s.y - pixels.y) * 2.0f / pixels.height - 1.0f,
                         kUnprojectDepth);
        const float w = Row(clipToWorld, 3, n);
        if (!Above(w, kProjectionEpsilon))
            return false;
        const Vector3f q(Row(clipToWorld, 0, n) / w, Row(clipToWorld, 1, n) / w, Row(clipToWorld, 2, n) / w);
        const Vector3f origin = cameraToWorld.GetPosition();
        const Vector3f view = -Normalize(Vector3f(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2)));
        const float d = Dot(q - origin, view);
        // Written as a negated comparison so that a NaN distance is rejected too. It also keeps
        // the division by d below from hitting zero.
        if (!(std::fabs(d) >= 0.000001f))
            return false;
        // An affine matrix means parallel rays, so q slides along the view axis; otherwise the
        // rays meet at the camera and q is scaled from there. With d 20 and s.z 5, the first case
        // moves q back by 15 and the second multiplies its offset by 0.25.
        const Vector3f result = IsAffine(clipToWorld) ? q - view * (d - s.z) : origin + (q - origin) * (s.z / d);
        // An empty pixel rectangle divides by zero earlier; infinities or NaNs that got past the
        // tests above are stopped here.
        if (!IsFinite(result))
            return false;
        out = result;
        return true;
    }

    Matrix4x4f Inverse(const Matrix4x4f& m)
    {
        Matrix4x4f out;
        InvertMatrix4x4Full(m, out);
        return out;
    }
}

// The per-call cache: rectangles, camera-to-world and world-to-clip.
static CameraProjectionCache MakeCache(const Camera& camera, int32_t eye)
{
    CameraProjectionCache cache;
    cache.rect = camera.GetCameraRect(true);
    cache.pixels = camera.GetPixelRectRounded(true);
    // Only 0 and 1 select a stereo eye; other values, such as the 2 passed further down, mean the
    // mono view. An eye supplies a view matrix, so its camera-to-world has to be computed by
    // inversion.
    if (eye == 0 || eye == 1)
    {
        cache.cameraToWorld = Inverse(camera.GetEyeViewMatrix(eye));
        cache.worldToClip = camera.GetEyeViewProjectionMatrix(eye);
    }
    else
    {
        cache.cameraToWorld = camera.GetCameraToWorldMatrix();
        cache.worldToClip = camera.GetViewProjectionMatrix();
    }
    return cache;
}

// A failed projection returns the zero vector, which could also be a real result, so callers that
// must tell them apart pass outOk; it may be null.
Vector3f Camera::WorldToScreenPoint(const Vector3f& position, int32_t eye, bool* outOk) const
{
    const CameraProjectionCache cache = MakeCache(*this, eye);
    Vector3f out;
    const bool ok = ProjectWorldToScreen(position, cache.cameraToWorld, cache.worldToClip, cache.pixels, out);
    if (outOk != nullptr)
        *outOk = ok;
    return out;
}

// Projects to pixels first, then turns them into fractions of the camera rectangle. z stays a
// distance along the view axis.
Vector3f Camera::WorldToViewportPoint(const Vector3f& position, int32_t eye) const
{
    const CameraProjectionCache cache = MakeCache(*this, eye);
    Vector3f s;
    ProjectWorldToScreen(position, cache.cameraToWorld, cache.worldToClip, cache.pixels, s);
    const Rectf& f = cache.rect;
    return Vector3f((s.x - f.x) / f.width, (s.y - f.y) / f.height, s.z);
}

// position.z is the distance in front of the camera along its view axis, so z 0 with a perspective
// camera yields the camera's own position whatever the pixel. Failure logs an error and returns
// the zero vector.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& position, int32_t eye) const
{
    const CameraProjectionCache cache = MakeCache(*this, eye);
    Vector3f out;
    if (!UnprojectScreenToWorld(position, Inverse(cache.worldToClip), cache.cameraToWorld, cache.pixels, out))
    {
        const Rectf& r = cache.pixels;
        ErrorStringWithInstanceID(FormatString("Screen position out of view frustum (screen pos %f, %f, %f) (Camera rect %d %d %d %d)",
                                               position.x, position.y, position.z, (int)r.x, (int)r.y, (int)r.width,
                                               (int)r.height),
                                  GetInstanceID());
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    return out;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& position, int32_t eye) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(position), eye);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& position) const
{
    const Rectf f = GetCameraRect(true);
    // With x 100 and width 400, a fraction of 0.25 lands on pixel 200; z passes through unchanged.
    return Vector3f(f.x + position.x * f.width, f.y + position.y * f.height, position.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& position) const
{
    const Rectf f = GetCameraRect(true);
    return Vector3f((position.x - f.x) / f.width, (position.y - f.y) / f.height, position.z);
}

// The ray starts on the near plane, not at the camera. Both unprojections share one cache and one
// inverted matrix, so the inversion is done once.
Ray Camera::ScreenPointToRay(const Vector2f& position, int32_t eye) const
{
    const CameraProjectionCache cache = MakeCache(*this, eye);
    const Matrix4x4f clipToWorld = Inverse(cache.worldToClip);
    Vector3f start;
    if (UnprojectScreenToWorld(Vector3f(position.x, position.y, m_NearClip), clipToWorld, cache.cameraToWorld, cache.pixels,
                               start))
    {
        if (m_Orthographic)
        {
            // Orthographic rays are all parallel to the view axis, so no second point is needed;
            // the column points backwards and is negated.
            const Vector3f back(cache.cameraToWorld.Get(0, 2), cache.cameraToWorld.Get(1, 2), cache.cameraToWorld.Get(2, 2));
            return Ray(start, -Normalize(back));
        }
        Vector3f end;
        // A second point on the same pixel, 1000 units deeper, gives the direction by subtraction.
        // This follows the actual projection matrix, including an off-centre one.
        if (UnprojectScreenToWorld(Vector3f(position.x, position.y, m_NearClip + 1000.0f), clipToWorld,
                                   cache.cameraToWorld, cache.pixels, end))
            return Ray(start, Normalize(end - start));
    }
    const Rectf& r = cache.pixels;
    // A rectangle with no positive component fails silently, without an error.
    if (r.x > 0.0f || r.y > 0.0f || r.width > 0.0f || r.height > 0.0f)
        ErrorStringWithInstanceID(FormatString("Screen position out of view frustum (screen pos %f, %f) (Camera rect %d %d %d %d)",
                                               position.x, position.y, (int)r.x, (int)r.y, (int)r.width, (int)r.height),
                                  GetInstanceID());
    // Fallback so that callers still get a usable ray: from the transform's position, or the
    // origin without one, along world +Z.
    const Transform* transform = GetTransformPtr();
    return Ray(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
}

// Works in camera space with the projection matrix alone, so the camera's place in the world has
// no effect. Only x and y are computed; z is returned as given, and x and y stay 0 when w is too
// small.
Vector3f Camera::ViewportToCameraPoint(const Vector3f& position, int32_t eye) const
{
    const Matrix4x4f inverse = Inverse(eye == 0 || eye == 1 ? GetEyeProjectionMatrix(eye) : GetProjectionMatrix());
    // The depth is mapped linearly: at position.z equal to the near clip the term is 0 and the
    // result is -1.
    const Vector3f n(2.0f * position.x - 1.0f, 2.0f * position.y - 1.0f,
                     2.0f * ((position.z - m_NearClip) / m_FarClip) - 1.0f);
    const float w = Row(inverse, 3, n);
    Vector3f out(0.0f, 0.0f, position.z);
    if (Above(w, kProjectionEpsilon))
    {
        out.x = Row(inverse, 0, n) / w;
        out.y = Row(inverse, 1, n) / w;
    }
    return out;
}

// Corners come in the order bottom left, top left, top right, bottom right, in camera space with z
// positive in front of the camera. The viewport is in fractions, 0 to 1 across the full view.
void Camera::GetFrustumCornersAtDistance(const Rectf& viewport, int32_t eye, float distance, Vector3f outCorners[4]) const
{
    const Matrix4x4f inverse = Inverse(eye == 0 || eye == 1 ? GetEyeProjectionMatrix(eye) : GetProjectionMatrix());
    const float corners[4][2] = {{viewport.x, viewport.y},
                                 {viewport.x, viewport.y + viewport.height},
                                 {viewport.x + viewport.width, viewport.y + viewport.height},
                                 {viewport.x + viewport.width, viewport.y}};
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f n(corners[i][0] * 2.0f - 1.0f, corners[i][1] * 2.0f - 1.0f, kUnprojectDepth);
        const float w = Row(inverse, 3, n);
        if (!Above(w, kProjectionEpsilon))
        {
            outCorners[i] = Vector3f(0.0f, 0.0f, 0.0f);
            continue;
        }
        // Camera space looks down negative z, so z is flipped to make forward positive.
        Vector3f c(Row(inverse, 0, n) / w, Row(inverse, 1, n) / w, -(Row(inverse, 2, n) / w));
        // Scales the corner along its ray until z equals distance: z 4 and distance 10 give a
        // factor of 2.5. A zero z can't be scaled and the corner is kept as it is.
        outCorners[i] = c.z != 0.0f ? c * (distance / c.z) : c;
    }
}

Vector2f Camera::GetFrustumSizeAtDistance(float distance) const
{
    if (m_ProjectionMatrixMode != kProjectionExplicit)
    {
        float height = 0.0f, width = 0.0f;
        // Physical mode is excluded here, so it is handled as perspective even when the
        // orthographic flag is set. The orthographic size ignores distance: half-height 5 and
        // aspect 2 give 20 by 10 everywhere.
        if (m_Orthographic && m_ProjectionMatrixMode != kProjectionPhysical)
        {
            height = 2.0f * m_OrthographicSize;
            width = height * m_AspectRatio;
        }
        else if (m_ProjectionMatrixMode == kProjectionPhysical)
        {
            height = 2.0f * distance * std::tan(m_FittedFieldOfView * 0.5f * float(M_PI) / 180.0f);
            // Without a gate fit the sensor's own shape sets the width: a 36 by 24 sensor gives
            // 1.5 times the height.
            width = height * (m_GateFitMode != kGateFitNone ? m_AspectRatio : m_SensorSize.x / m_SensorSize.y);
        }
        else
        {
            // Half the angle spans half the height: 90 degrees at distance 10 gives 2 * 10 *
            // tan(45) = 20.
            height = 2.0f * distance * std::tan(m_FieldOfView * 0.5f * float(M_PI) / 180.0f);
            width = height * m_AspectRatio;
        }
        return Vector2f(width, height);
    }
    // With an explicit matrix the camera's field of view and aspect can't be relied on, so the
    // size is derived from the matrix itself.
    const Matrix4x4f& p = GetProjectionMatrix();
    bool diagonal = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            diagonal = diagonal && (r == c || p.Get(r, c) == 0.0f);
    // An off-diagonal entry in the upper 3x3, such as an off-centre shift, rules out the simple
    // formula. The size is then measured between three unprojected corners of the pixel rectangle.
    if (!diagonal)
    {
        const Rectf r = GetPixelRectRounded(true);
        const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, distance), 2);
        const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, distance), 2);
        const Vector3f c = ScreenToWorldPoint(Vector3f(r.x, r.y + r.height, distance), 2);
        return Vector2f(Magnitude(b - a), Magnitude(c - a));
    }
    const float fov = 2.0f * std::atan(1.0f / p.Get(1, 1));
    const float height = 2.0f * distance * std::tan(fov * 0.5f);
    // Entry (1,1) is 1 / tan(fov / 2). With (1,1) 2, (0,0) 1 and distance 10, the height is 10 and
    // the width 10 * 2 / 1 = 20.
    return Vector2f(height * p.Get(1, 1) / p.Get(0, 0), height);
}

// An explicit matrix is measured between the two bottom corners at the far clip, without the
// diagonal test used for the full size.
float Camera::GetFrustumWidthAtFar() const
{
    if (m_ProjectionMatrixMode != kProjectionExplicit)
        return GetFrustumSizeAtDistance(m_FarClip).x;
    const Rectf r = GetPixelRectRounded(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip), 2);
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip), 2);
    return Magnitude(b - a);
}

namespace
{
    // Shared by the 3D and 2D physics modules, which only need a RaycastClosestGameObject of the
    // same shape. A layer must be in both the camera's culling mask and its event mask to be hit.
    template<class Module>
    GameObject* CameraRaycast(Module* module, const Camera& camera, const Ray& ray, float distance)
    {
        // The smallest float step above 1.
        if (distance < 1.1920929e-7f || module == nullptr || camera.GetGameObjectPtr() == nullptr)
            return nullptr;
        const float length = Magnitude(ray.direction);
        // Rejects a zero or NaN direction before it is used as a divisor.
        if (!(length > 0.00001f))
            return nullptr;
        // Layer 2 never takes picking rays.
        const uint32_t mask = camera.GetCullingMask() & camera.GetEventMask() & ~4u;
        // The direction is normalised so that distance is measured in world units, whatever the
        // length of the caller's vector.
        return module->RaycastClosestGameObject(camera.GetGameObject(), Ray(ray.origin, ray.direction / length), distance,
                                                mask);
    }
}

GameObject* Camera::RaycastTry(const Ray& ray, float distance, int32_t layerMask) const
{
    (void)layerMask;
    return CameraRaycast(GetIPhysics(), *this, ray, distance);
}

GameObject* Camera::RaycastTry2D(const Ray& ray, float distance, int32_t layerMask) const
{
    (void)layerMask;
    return CameraRaycast(GetIPhysics2D(), *this, ray, distance);
}
