#pragma once

// Small helpers over the device's world, view and projection matrices:
// standard projections, pixel rounding, world-screen conversion, frustum
// planes, and scopes that save and restore the matrices.

#include <cstdint>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

void LoadOrthoProjection(GfxDevice& device, float zNear, float zFar);
void LoadPixelProjection(const Rectf& rect, GfxDevice& device, bool setViewIdentity);
void SetViewportRounded(GfxDevice& device, const Rectf& rect);
RectInt RoundRectToPixels(const Rectf& rect);

bool ProjectWorldToScreen(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& viewProjection,
                          const Rectf& viewport, Vector3f& outPoint);
bool UnprojectScreenToWorld(const Vector3f& screenPoint, const Matrix4x4f& cameraToWorld,
                            const Matrix4x4f& inverseViewProjection, const RectInt& viewport, Vector3f& outPoint);

// Left, right, bottom, top, near, far.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* outPlanes);
// The far plane normalised robustly, safe for tiny normals.
void ExtractProjectionPlanesRobust(const Matrix4x4f& matrix, Plane* outPlanes);
void UpdateDeviceFrustumPlanes(GfxDevice& device);

bool CpuSupportsVectorMath();

class SavedDeviceMatrices
{
public:
    explicit SavedDeviceMatrices(GfxDevice& device);
    ~SavedDeviceMatrices();
    SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
    SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

class SavedViewProjection
{
public:
    explicit SavedViewProjection(GfxDevice& device);
    ~SavedViewProjection();
    SavedViewProjection(const SavedViewProjection&) = delete;
    SavedViewProjection& operator=(const SavedViewProjection&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Saves and restores the per-eye stereo state, only on a device that renders
// both eyes in one pass.
class StereoStateScope
{
public:
    explicit StereoStateScope(GfxDevice& device);
    ~StereoStateScope();
    StereoStateScope(const StereoStateScope&) = delete;
    StereoStateScope& operator=(const StereoStateScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Saved = false;
};
