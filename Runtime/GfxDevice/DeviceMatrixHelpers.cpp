/*
 * Loads standard projections into the device, rounds rectangles to pixels, carries points between
 * world and screen, and cuts a view-projection matrix into six planes. Matrices are read as
 * Get(row, column), with the translation in column 3. UpdateDeviceFrustumPlanes works from the
 * device's current projection and view, so it has to run after both are set, as the destructors of
 * the two matrix scopes do.
 */
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
Vector3f CameraPosition(const Matrix4x4f& cameraToWorld)
{
    return Vector3f(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
}
Vector3f CameraZAxis(const Matrix4x4f& cameraToWorld)
{
    return Vector3f(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
}
float RowDot(const Matrix4x4f& m, int row, float x, float y, float z, float w)
{
    return m.Get(row, 0) * x + m.Get(row, 1) * y + m.Get(row, 2) * z + m.Get(row, 3) * w;
}

// floor(v) as truncation after stepping negative values down by just under one.
int32_t FloorByTruncation(float v)
{
    // A cast alone rounds towards zero: -0.5 becomes about -1.49999994 here and gives -1, while a
    // whole -1.0 becomes about -1.99999994 and stays -1. The sum needs double, since a float would
    // round the second value to -2.
    if (v < 0.0f)
        return int32_t(double(v) - double(0.99999994f));
    return int32_t(v);
}
// Truncation to an unsigned value, negatives to 0.
int32_t TruncateUnsigned(float v)
{
    return v > 0.0f ? int32_t(uint32_t(v)) : 0;
}

// Each plane is row 3 plus or minus an axis row: i = 0 is row 3 + row 0, i = 5 is row 3 - row 2.
// The normals point inwards, and d is scaled along with its normal so that both still describe the
// same plane.
void ExtractPlanes(const Matrix4x4f& m, Plane* out, bool robustFar)
{
    const int axisRow[6] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i)
    {
        const float sign = (i & 1) ? -1.0f : 1.0f;
        const int r = axisRow[i];
        Vector3f n(m.Get(3, 0) + sign * m.Get(r, 0), m.Get(3, 1) + sign * m.Get(r, 1), m.Get(3, 2) + sign * m.Get(r, 2));
        float d = m.Get(3, 3) + sign * m.Get(r, 3);
        if (robustFar && i == 5)
        {
            // When the far distance dwarfs the near one, rows 3 and 2 nearly cancel and leave a
            // very short normal.
            float invLength = 0.0f;
            n = NormalizeRobust(n, invLength, 1e-5f);
            d *= invLength;
        }
        else
        {
            const float invLength = 1.0f / Magnitude(n);
            n = n * invLength;
            d *= invLength;
        }
        out[i] = Plane(n, d);
    }
}
}

void LoadOrthoProjection(GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
}

void LoadPixelProjection(const Rectf& rect, GfxDevice& device, bool setViewIdentity)
{
    Matrix4x4f projection;
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    if (setViewIdentity)
        device.SetViewMatrix(Matrix4x4f());
}

void SetViewportRounded(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(RoundRectToPixels(rect));
}

RectInt RoundRectToPixels(const Rectf& rect)
{
    // The edges are rounded, not the size: x 10.4 with width 5.2 gets the edges 10 and 16, so a
    // width of 6.
    const int32_t x = FloorByTruncation(rect.x + 0.5f);
    const int32_t y = FloorByTruncation(rect.y + 0.5f);
    const int32_t right = TruncateUnsigned(rect.x + rect.width + 0.5f);
    const int32_t top = TruncateUnsigned(rect.y + rect.height + 0.5f);
    return RectInt(x, y, right - x, top - y);
}

bool ProjectWorldToScreen(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& viewProjection,
                          const Rectf& viewport, Vector3f& out)
{
    const float w = RowDot(viewProjection, 3, p.x, p.y, p.z, 1.0f);
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    out.x = viewport.x + (RowDot(viewProjection, 0, p.x, p.y, p.z, 1.0f) / w + 1.0f) * viewport.width * 0.5f;
    out.y = viewport.y + (RowDot(viewProjection, 1, p.x, p.y, p.z, 1.0f) / w + 1.0f) * viewport.height * 0.5f;
    // Depth runs along the camera's forward direction, its negated Z axis. It is negative behind
    // the camera, where the result is still true unless w is near zero.
    out.z = -Dot(p - CameraPosition(cameraToWorld), CameraZAxis(cameraToWorld));
    return true;
}

bool UnprojectScreenToWorld(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& inverse,
                            const RectInt& viewport, Vector3f& out)
{
    // screen.z is a depth along the camera's forward direction, not a clip depth. A point q on the
    // pixel's ray is found at clip depth 0.95 first and then moved to the wanted depth.
    const float ex = (screen.x - float(viewport.x)) * 2.0f / float(viewport.width) - 1.0f;
    const float ey = (screen.y - float(viewport.y)) * 2.0f / float(viewport.height) - 1.0f;
    const float w = RowDot(inverse, 3, ex, ey, 0.95f, 1.0f);
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector3f q(RowDot(inverse, 0, ex, ey, 0.95f, 1.0f) / w, RowDot(inverse, 1, ex, ey, 0.95f, 1.0f) / w,
                     RowDot(inverse, 2, ex, ey, 0.95f, 1.0f) / w);
    const Vector3f position = CameraPosition(cameraToWorld);
    const Vector3f forward = -CameraZAxis(cameraToWorld);
    const Vector3f d = q - position;
    const float k = Dot(d, forward);
    if (std::fabs(k) < 1e-6f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // A last row of 0, 0, 0, 1 means parallel rays, so q slides along forward; otherwise the rays
    // fan out from the camera and d is scaled. With k = 20 and screen.z = 5, the first moves q
    // back by 15 and the second keeps a quarter of d.
    const bool perspective = inverse.Get(3, 0) != 0.0f || inverse.Get(3, 1) != 0.0f || inverse.Get(3, 2) != 0.0f ||
                             inverse.Get(3, 3) != 1.0f;
    if (perspective)
        out = position + d * (screen.z / k);
    else
        out = q - forward * (k - screen.z);
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* outPlanes)
{
    ExtractPlanes(matrix, outPlanes, false);
}

void ExtractProjectionPlanesRobust(const Matrix4x4f& matrix, Plane* outPlanes)
{
    ExtractPlanes(matrix, outPlanes, true);
}

void UpdateDeviceFrustumPlanes(GfxDevice& device)
{
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    device.SetFrustumPlanes(planes);
}

bool CpuSupportsVectorMath()
{
    // Every processor this runs on has the vector unit the math paths use.
    static const bool s_Supported = true;
    return s_Supported;
}

SavedDeviceMatrices::SavedDeviceMatrices(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetSourceProjectionMatrix())
{
}

SavedDeviceMatrices::~SavedDeviceMatrices()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    UpdateDeviceFrustumPlanes(m_Device);
}

SavedViewProjection::SavedViewProjection(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetSourceProjectionMatrix())
{
}

SavedViewProjection::~SavedViewProjection()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    UpdateDeviceFrustumPlanes(m_Device);
}

StereoStateScope::StereoStateScope(GfxDevice& device) : m_Device(device)
{
    // The destructor goes by m_Saved and not by the render state, so a restore matches a save even
    // if that state changes inside the scope.
    if (device.GetRenderState().singlePassStereo != kSinglePassStereoOff)
    {
        device.SaveStereoMatrices();
        m_Saved = true;
    }
}

StereoStateScope::~StereoStateScope()
{
    if (m_Saved)
        m_Device.RestoreStereoMatrices();
}
