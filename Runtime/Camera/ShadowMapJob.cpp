/*
 * Builds the data for one light's shadow map in two stages. PrepareShadowMapJob runs on the
 * calling thread: it picks the format, cascade count and size, copies settings and caster boxes
 * into a reference-counted ShadowMapJobHeader and starts the second stage. That stage,
 * ShadowMapCullAndFitJob, reads the light, bounds the casters, fits cascades, cube faces or a spot
 * cone, and for the first two also culls casters into visibility bits. Both stages share the
 * header, so its fitted fields may be read once its fence has been synced.
 */
#include "Runtime/Camera/ShadowMapJob.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"

namespace
{
    constexpr int32_t kFormatUsageRender = 3;

    bool RendersToFormat(const GraphicsCaps& caps, int32_t renderTextureFormat)
    {
        return caps.IsFormatSupported(GetRenderTextureGraphicsFormat(renderTextureFormat, false), kFormatUsageRender, 0);
    }

    // +X, -X, +Y, -Y, +Z, -Z: the direction a face looks along and its up.
    const Vector3f kCubeFaceForward[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                          Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    // Entry f must stay perpendicular to kCubeFaceForward[f], because FitPointFaces takes their
    // cross product as the face's right axis without normalizing it. For face 0, (1,0,0) x
    // (0,-1,0) gives (0,0,-1).
    const Vector3f kCubeFaceUp[6] = {Vector3f(0, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1),
                                     Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(0, -1, 0)};

    // World to view for an eye looking along `forward`, the view's z axis
    // pointing back (the device convention).
    Matrix4x4f MakeShadowViewMatrix(const Vector3f& eye, const Vector3f& right, const Vector3f& up, const Vector3f& forward)
    {
        Matrix4x4f m;
        const Vector3f back = forward * -1.0f;
        const Vector3f rows[3] = {right, up, back};
        for (int r = 0; r < 3; ++r)
        {
            m.Get(r, 0) = rows[r].x;
            m.Get(r, 1) = rows[r].y;
            m.Get(r, 2) = rows[r].z;
            // The translation brings the eye to the origin: a point equal to the eye gives
            // Dot(row, eye) - Dot(row, eye) = 0 on each axis. The three axes must be unit length
            // and mutually perpendicular for this to be a rigid transform.
            m.Get(r, 3) = -Dot(rows[r], eye);
        }
        m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
        m.Get(3, 3) = 1.0f;
        return m;
    }

    // x, y and z from -1..1 to 0..1.
    Matrix4x4f ShadowTextureMatrix()
    {
        // Scale and offset of the first three rows are the entries written here; the others come
        // from the default constructor, which has to leave an identity matrix. With 0.5 and 0.5,
        // -1 maps to 0, 0 to 0.5 and 1 to 1.
        Matrix4x4f m;
        for (int i = 0; i < 3; ++i)
        {
            m.Get(i, i) = 0.5f;
            m.Get(i, 3) = 0.5f;
        }
        return m;
    }

    // Looks at x alone. A flat box whose minimum and maximum x are equal still counts as filled,
    // so a single point is enough to make bounds usable.
    bool IsEmptyBounds(const MinMaxAABB& box)
    {
        const float inf = std::numeric_limits<float>::infinity();
        return box.m_Min.x == inf || box.m_Max.x == -inf || box.m_Min.x > box.m_Max.x;
    }

    void EncapsulateBox(MinMaxAABB& bounds, const AABB& box)
    {
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
    }

    bool IsPositionalNearlyZero(float w) { return std::fabs(w) <= 1e-7f; }

    // g of the stable fit: how far past the shadow distance the far
    // corners of the shadowed range reach.
    float StableFitRangeScale(const ShadowMapJobHeader& header)
    {
        const ShadowCullData& cull = header.cullData;
        Matrix4x4f inverse;
        if (!InvertMatrix4x4Full(header.cameraProjection, inverse))
            return 1.0f;
        const Vector4f q = inverse.MultiplyVector4(Vector4f(1, 1, 1, 1));
        if (IsPositionalNearlyZero(q.w))
            return 1.0f;
        const Vector3f corner(q.x / q.w, q.y / q.w, q.z / q.w);
        const float I = SqrMagnitude(corner) / (cull.farPlane * cull.farPlane);
        const float H = cull.orthographic ? 0.4f : 0.4f * std::clamp(1.0f - cull.fieldOfView / 180.0f, 0.0f, 1.0f);
        if (I <= 0.0f)
            return 1.0f;
        return (H + std::sqrt(H * H + (1.0f - H) * (1.0f - H) * I - H * H * I)) / I;
    }

    // Turns each cascade's share of the shadowed range into a light-space box and wraps an
    // orthographic projection round it, then culls the casters against the fitted cascades and
    // moves the matrices into their atlas tiles. Mode 1 boxes a sphere round the slice; other
    // modes box the part of the slice found with the receivers. The light axes, casterBounds and a
    // sized nodeVisibility must be in place before the call.
    void FitDirectionalCascades(ShadowMapJobHeader& h)
    {
        // Four cascades tile 2 by 2 and two lie side by side. PrepareShadowMapJob halves the
        // height for two, so a 4096 by 2048 map still splits into square 2048 tiles.
        const int columns = h.cascadeCount == 4 ? 2 : (h.cascadeCount == 2 ? 2 : 1);
        const int rows = h.cascadeCount == 4 ? 2 : 1;
        h.atlasColumns = columns;
        h.atlasRows = rows;
        h.tileWidth = h.width / columns;
        h.tileHeight = h.height / rows;
        // At least 1, so the texel sizes below never divide by zero when the map is smaller than
        // the grid.
        const float tileW = float(std::max(h.tileWidth, 1));
        const float tileH = float(std::max(h.tileHeight, 1));
        const bool haveCasters = !IsEmptyBounds(h.casterBounds);
        const Vector3f c = h.casterBounds.GetCenter();
        const float r = haveCasters ? Magnitude(h.casterBounds.GetExtent()) : 0.0f;
        const Vector3f& forward = h.lightForward;
        const Vector3f& right = h.lightRight;
        const Vector3f& up = h.lightUp;
        // Light space with +z along the light, for the boxes of the fits.
        Matrix4x4f worldToLight;
        worldToLight.SetBasisTransposed(right, up, forward);
        // The origin sits 1.2 radii behind the casters' centre, which places their bounding sphere
        // at light depths 0.2r to 2.2r. Without casters this origin goes unused, since the
        // cascades are then marked invalid.
        const Vector3f origin = c - forward * (1.2f * r);
        worldToLight.Get(0, 3) = -Dot(right, origin);
        worldToLight.Get(1, 3) = -Dot(up, origin);
        worldToLight.Get(2, 3) = -Dot(forward, origin);
        Matrix4x4f lightToWorld;
        InvertMatrix4x4Full(worldToLight, lightToWorld);

        const ShadowCullData& cull = h.cullData;
        Matrix4x4f cameraClipToWorld;
        InvertMatrix4x4Full(cull.projection * cull.worldToCamera, cameraClipToWorld);
        Vector3f frustum[8];
        CalculateFrustumCorners(cameraClipToWorld, frustum);
        Matrix4x4f clipToView;
        // The stable fit works from corners in view space. The size of its spheres then depends on
        // the projection and the splits but not on where the camera stands or looks, which keeps
        // the texel size constant while the camera moves.
        InvertMatrix4x4Full(h.cameraProjection, clipToView);
        Vector3f viewFrustum[8];
        CalculateFrustumCorners(clipToView, viewFrustum);

        const float g = h.projectionMode == 1 ? StableFitRangeScale(h) : 1.0f;
        const float depthRange = cull.farPlane - cull.nearPlane;
        // Fraction of the near to far depth at which the shadowed range ends. With near 1, far
        // 101, a range end of 51 and g of 1, t is 0.5, and a split fraction of 0.5 then lies at
        // distance 1 + 100 * 0.5 * 0.5 = 26.
        const float t = depthRange != 0.0f ? (cull.rangeEnd * g - cull.nearPlane) / depthRange : 0.0f;
        const Matrix4x4f texture = ShadowTextureMatrix();

        for (int k = 0; k < h.cascadeCount; ++k)
        {
            ShadowCascadeInfo& cascade = h.cascades[k];
            cascade = ShadowCascadeInfo();
            cascade.sphereCenter = Vector3f(0, 0, 0);
            // A negative radius marks a cascade without a sphere, and CullCastersForCascades tests
            // for the sign. The split sphere stores the square, 1e18, so there the sentinel reads
            // as an enormous sphere round the origin.
            cascade.sphereRadius = -1e9f;
            cascade.textureMatrix = texture;
            // A range end at or before the near plane makes t zero or negative and leaves no slice
            // to fit.
            bool valid = haveCasters && t > 1e-5f;
            MinMaxAABB lightBox;
            if (valid)
            {
                cascade.nearDistance = cull.nearPlane + depthRange * t * h.splitFractions[k];
                cascade.farDistance = cull.nearPlane + depthRange * t * h.splitFractions[k + 1];
                Vector3f slice[8];
                if (h.projectionMode == 1)
                {
                    InterpolateFrustumCorners(viewFrustum, slice, t * h.splitFractions[k], t * h.splitFractions[k + 1]);
                    Vector3f viewCenter;
                    float rho = 0.0f;
                    CalculateFrustumSliceBoundingSphere(slice, viewCenter, rho);
                    // The sphere bulges past its slice, so the far distance grows to the sphere's
                    // deepest point, limited by the range end. The culling planes are built from
                    // this distance; with the slice's own end they could drop casters whose
                    // shadows land in the bulge.
                    cascade.farDistance = std::min(cull.rangeEnd, rho + std::fabs(viewCenter.z));
                    const Vector3f worldCenter = h.cameraToWorld.MultiplyPoint3(viewCenter);
                    cascade.sphereCenter = worldCenter;
                    cascade.sphereRadius = rho;
                    const Vector3f lc = worldToLight.MultiplyPoint3(worldCenter);
                    // A cube of side 2 * rho round the centre has the same size whichever way the
                    // light points, unlike a box drawn round the slice's corners.
                    lightBox = MinMaxAABB(lc - Vector3f(rho, rho, rho), lc + Vector3f(rho, rho, rho));
                }
                else
                {
                    InterpolateFrustumCorners(frustum, slice, t * h.splitFractions[k], t * h.splitFractions[k + 1]);
                    Vector3f points[kFrustumClipMaxVertices * 2];
                    const int count = ClipFrustumByAABBAndExtrude(slice, forward, h.receiverBounds, points,
                                                                  kFrustumClipMaxVertices * 2);
                    // No points means the slice yields nothing to fit. lightBox would stay empty
                    // and its size would be meaningless, so the cascade takes the invalid path.
                    valid = count > 0;
                    for (int i = 0; i < count; ++i)
                        lightBox.Encapsulate(worldToLight.MultiplyPoint3(points[i]));
                }
            }
            if (!valid)
            {
                // An invalid cascade still gets well-formed matrices and a split sphere, so
                // readers find no stale data. Its worldToShadow keeps the value
                // ShadowMapCullAndFitJob filled in beforehand, and both the culling and the tiling
                // below pass over it.
                cascade.lightView.SetIdentity();
                cascade.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
                cascade.worldToCascade = cascade.projection;
                cascade.valid = false;
                h.splitSpheres[k] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                             cascade.sphereRadius * cascade.sphereRadius);
                continue;
            }

            Vector3f size = lightBox.m_Max - lightBox.m_Min;
            float w = size.x, hgt = size.y;
            const float d = size.z;
            if (h.cascadeCount > 1)
            {
                // Widens the box by ten texels, five on each side, as a border against the
                // neighbouring atlas tiles. For a 1024 texel tile, a width of 102.4 becomes 103.4.
                // A single cascade has no neighbour and keeps its exact size.
                w += w / tileW * 10.0f;
                hgt += hgt / tileH * 10.0f;
            }
            // Taken after the widening, so it matches the extents given to SetOrtho; the snapping
            // below relies on that.
            cascade.texelSizeX = w / tileW;
            cascade.texelSizeY = hgt / tileH;
            const Vector3f p = lightToWorld.MultiplyPoint3(lightBox.GetCenter());
            // The remainder is what the eye must move back to land on a whole texel, so a moving
            // camera shifts the map by full texels and shadow edges do not crawl. A coordinate of
            // 10.3 with texels of 0.25 leaves 0.05, and the eye goes to 10.25. The remainder is
            // taken in double to lose less precision at large coordinates.
            const double sx = cascade.texelSizeX != 0.0f ? std::fmod(double(Dot(p, right)), double(cascade.texelSizeX)) : 0.0;
            const double sy = cascade.texelSizeY != 0.0f ? std::fmod(double(Dot(p, up)), double(cascade.texelSizeY)) : 0.0;
            // The eye stands 0.6 * d in front of the box centre, which puts the box at view depths
            // 0.1 * d to 1.1 * d. For d = 20 that is 2 to 22, inside the near and far planes of 1
            // and 23 set next.
            const Vector3f eye = p - right * float(sx) - up * float(sy) - forward * (d * 0.5f * 1.2f);
            // A positive offset pulls the near plane back by ten times its value, taking in
            // casters that stand further towards the light than the box. The plane may end up
            // behind the eye, which an orthographic projection allows.
            cascade.orthoNear = 0.1f * d * 0.5f - 10.0f * std::max(h.nearPlaneOffset, 0.0f);
            cascade.orthoFar = 2.3f * d * 0.5f;
            cascade.projection.SetOrtho(-w * 0.5f, w * 0.5f, -hgt * 0.5f, hgt * 0.5f, cascade.orthoNear, cascade.orthoFar);
            // The flip has to come before worldToCascade and worldToShadow are multiplied out,
            // since both carry it.
            ApplyReversedDepthToProjection(h.reversedDepth, cascade.projection, cascade.projection);
            cascade.lightView = MakeShadowViewMatrix(eye, right, up, forward);
            cascade.worldToCascade = cascade.projection * cascade.lightView;
            h.worldToShadow[k] = texture * cascade.worldToCascade;
            cascade.valid = true;
            h.splitSpheres[k] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                         cascade.sphereRadius * cascade.sphereRadius);
        }

        const int32_t casterCount = int32_t(h.casterBoxes.size());
        // Writes one byte per caster through a raw pointer, so nodeVisibility must already have
        // casterBoxes.size() elements.
        CullCastersForCascades(h.nodeVisibility.data(), h.casterBoxes.data(), casterCount, h);
        if (h.extraCasterCount > 0)
        {
            h.extraVisibility.resize_initialized(size_t(h.extraCasterCount), 0);
            CullCastersForCascades(h.extraVisibility.data(), h.extraCasterBounds, h.extraCasterCount, h);
        }
        for (int k = 0; k < h.cascadeCount; ++k)
        {
            if (!h.cascades[k].valid)
                continue;
            // Applied on the left, after the texture matrix, so it squeezes 0..1 coordinates into
            // the cascade's tile. In a 2 by 2 atlas, cascade 3 has column 1 and row 1 and covers
            // 0.5..1 in both x and y.
            Matrix4x4f tile;
            tile.Get(0, 0) = 1.0f / float(columns);
            tile.Get(1, 1) = 1.0f / float(rows);
            tile.Get(0, 3) = float(k % columns) / float(columns);
            tile.Get(1, 3) = float(k / columns) / float(rows);
            h.worldToShadow[k] = tile * h.worldToShadow[k];
        }
    }

    void FitPointFaces(ShadowMapJobHeader& h)
    {
        // A floor under the light's own near plane, since a perspective projection breaks down at
        // zero. The floor is 1% of the range up to 0.1: a range of 5 gives 0.05, a range of 50
        // gives 0.1. FitSpot uses the same rule.
        const float nearPlane = std::max(h.shadowNearPlane, std::min(0.1f, h.lightRange * 0.01f));
        const float farPlane = h.lightRange * 1.01f;
        for (int f = 0; f < 6; ++f)
        {
            const Vector3f forward = kCubeFaceForward[f];
            const Vector3f up = kCubeFaceUp[f];
            const Vector3f right = Cross(forward, up);
            h.faceViews[f] = MakeShadowViewMatrix(h.lightPosition, right, up, forward);
            // Stores the view's back axis, opposite to the direction the face looks along.
            h.faceDirections[f] = forward * -1.0f;
            h.faceProjections[f].SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        }
        // The cube face culling takes a list of caster indices, so the identity list selects the
        // whole set. The list is reused for the extra casters further down, refilled to their
        // count.
        dynamic_array<int32_t> all(kMemTempJobAlloc);
        all.resize_uninitialized(h.casterBoxes.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int32_t(i);
        CullCastersForCubeFaces(h.nodeVisibility.data(), h.casterBoxes.data(), all.data(), int32_t(all.size()),
                                h.faceViews, h.faceProjections);
        if (h.extraCasterCount > 0)
        {
            h.extraVisibility.resize_initialized(size_t(h.extraCasterCount), 0);
            all.resize_uninitialized(size_t(h.extraCasterCount));
            for (size_t i = 0; i < all.size(); ++i)
                all[i] = int32_t(i);
            CullCastersForCubeFaces(h.extraVisibility.data(), h.extraCasterBounds, all.data(), h.extraCasterCount,
                                    h.faceViews, h.faceProjections);
        }
    }

    // Only builds matrices and culls nothing. Casters of a spot light keep the visibility of 1
    // that ShadowMapCullAndFitJob gives them.
    void FitSpot(ShadowMapJobHeader& h)
    {
        Matrix4x4f view = h.lightWorldToLocal;
        // The light's local z runs along its beam while the view looks down negative z, so the
        // third row is negated.
        for (int c = 0; c < 4; ++c)
            view.Get(2, c) = -view.Get(2, c);
        h.spotView = view;
        const float nearPlane = std::max(h.shadowNearPlane, std::min(h.lightRange * 0.01f, 0.1f));
        h.spotProjection.SetPerspective(h.spotAngle, 1.0f, nearPlane, h.lightRange);
        // spotProjection itself stays unreversed in the header; the depth flip goes into
        // spotWorldToShadow through this copy.
        Matrix4x4f adjusted;
        ApplyReversedDepthToProjection(h.reversedDepth, h.spotProjection, adjusted);
        h.spotWorldToShadow = ShadowTextureMatrix() * adjusted * view;
    }

    void ShadowMapCullAndFitJobFunction(void* userData) { ShadowMapCullAndFitJob(static_cast<ShadowMapJobHeader*>(userData)); }
}

// Takes a snapshot of the global managers so that the later steps work from plain values. Each
// manager may be absent, and the fields it would have supplied then keep the defaults of
// ShadowJobSettings.
ShadowJobSettings GatherShadowJobSettings()
{
    ShadowJobSettings s;
    if (QualitySettings* quality = GetQualitySettingsOrNull())
        if (const QualitySetting* q = quality->FindCurrent())
        {
            s.shadows = q->shadows;
            s.shadowResolution = q->shadowResolution;
            s.shadowProjection = q->shadowProjection;
            s.shadowCascades = q->shadowCascades;
            s.shadowDistance = q->shadowDistance;
            s.shadowNearPlaneOffset = q->shadowNearPlaneOffset;
            s.shadowCascade2Split = q->shadowCascade2Split;
            s.shadowCascade4Split = q->shadowCascade4Split;
        }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (GraphicsSettings* graphics = GetGraphicsSettingsOrNull())
    {
        const TierGraphicsSettings& tier = graphics->GetTierSettings(caps.activeTier);
        s.tierCascades = tier.useCascadedShadowMaps;
        s.tierPrefers32BitShadowMaps = tier.prefer32BitShadowMaps;
    }
    if (BuildSettings* build = GetBuildSettingsIfLoaded())
    {
        s.buildHasShadows = build->hasShadows;
        s.buildHasSoftShadows = build->hasSoftShadows;
    }
    s.videoMemoryMB = caps.videoMemoryMB;
    s.maxRenderBufferSize = std::min(caps.maxRenderTextureSize, 16384);
    s.maxCubeMapSize = std::min(caps.maxCubeMapSize, 16384);
    s.pointLightShadows = caps.hasRenderToCubemap;
    s.nativeShadowMaps = caps.hasNativeShadowMap;
    s.nativeCubeShadowMaps = caps.hasNativeCubeShadowMap;
    s.encodeDepthInColor = caps.needsDepthEncodedInColor;
    s.rgba8Renders = RendersToFormat(caps, kShadowMapFormatARGB32);
    s.rFloatRenders = RendersToFormat(caps, kShadowMapFormatRFloat);
    s.rgFloatRenders = RendersToFormat(caps, kShadowMapFormatRGFloat);
    s.rHalfRenders = RendersToFormat(caps, kShadowMapFormatRHalf);
    s.reversedDepth = caps.usesReverseZ;
    return s;
}

// Cascades that are not fitted keep a squared radius of minus infinity, which no squared distance
// falls below, so a containment test against them fails. FitDirectionalCascades overwrites the
// entries of the cascades in use.
ShadowMapJobHeader::ShadowMapJobHeader()
{
    for (int k = 0; k < kMaxShadowCascades; ++k)
        splitSpheres[k] = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
}

// Gives back the reference PrepareShadowMapJob took on the light.
ShadowMapJobHeader::~ShadowMapJobHeader()
{
    ReleaseSharedRecord(light);
}

// The header may be gone when this returns, so a holder must not touch it afterwards. fetch_sub
// yields the count before the decrement, hence the comparison with 1.
void ShadowMapJobHeader::Release()
{
    // The sequentially consistent decrement already orders every holder's
    // writes before the last one deletes (a separate fence adds nothing, and
    // the thread sanitizer cannot follow one).
    if (refCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

// Rounds up and leaves exact powers alone: 1000 gives 1024 and 1024 stays. Zero and negative
// values give 1, and the stop at 1 << 30 keeps the shift from overflowing.
int32_t ShadowNextPowerOfTwo(int32_t value)
{
    int32_t p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

// A custom resolution lifts the limits that depend on video memory but not the device's own. The
// quality shift matters for directional lights alone, where any nonzero shift halves the limit,
// from 4096 to 2048 with 480 MB or more.
int32_t GetShadowMapMaxSize(const ShadowJobSettings& settings, int32_t lightType, int32_t customResolution,
                            int32_t qualityShift)
{
    const int32_t T = std::min(settings.maxRenderBufferSize, 16384);
    const int32_t C = std::min(settings.maxCubeMapSize, 16384);
    const bool bigMemory = settings.videoMemoryMB >= 480.0f;
    switch (lightType)
    {
        case kLightDirectional:
            if (customResolution > 0)
                return T;
            return std::min(T, bigMemory ? (qualityShift != 0 ? 2048 : 4096) : (qualityShift != 0 ? 1024 : 2048));
        case kLightSpot:
            return customResolution > 0 ? T : std::min(T, bigMemory ? 2048 : 1024);
        case kLightPoint:
            return customResolution > 0 ? C : std::min(C, bigMemory ? 1024 : 512);
        default:
            return 16384;
    }
}

int32_t CalculateShadowMapSize(const ShadowJobSettings& settings, const ShadowCameraView& camera, int32_t lightType,
                               const Vector2f& projectedSize, int32_t qualityShift, int32_t customResolution)
{
    const int32_t maxSize = GetShadowMapMaxSize(settings, lightType, customResolution, qualityShift);
    // projectedSize is a fraction of the view, so this gives pixels.
    const float projectedW = projectedSize.x * camera.viewWidth;
    const float projectedH = projectedSize.y * camera.viewHeight;
    int32_t s = 0;
    switch (lightType)
    {
        case kLightDirectional:
            // The shift binds tighter than the conditional and so applies to the automatic size,
            // not to a custom one. A 1920 by 1080 view gives 7296, rounded up to 8192; a shift of
            // 1 makes it 4096, and the limit then brings it to 2048.
            s = customResolution > 0
                    ? ShadowNextPowerOfTwo(customResolution)
                    : ShadowNextPowerOfTwo(int32_t(std::max(camera.viewWidth, camera.viewHeight) * 3.8f)) >> qualityShift;
            return s < 32 ? 32 : std::min(s, maxSize);
        case kLightSpot:
        case kLightPoint:
        {
            const float factor = lightType == kLightSpot ? 2.0f : 1.0f;
            s = customResolution > 0
                    ? ShadowNextPowerOfTwo(customResolution)
                    : ShadowNextPowerOfTwo(int32_t(std::max(projectedW, projectedH) * factor)) >> qualityShift;
            // Tiny or offscreen lights still get a 16 texel map. A spot covering 300 pixels gives
            // 600, rounded up to 1024, and a shift of 1 leaves 512.
            return s <= 15 ? 16 : std::min(s, maxSize);
        }
        default:
            return 128;
    }
}

// Fractions are relative to the shadowed range and distances are along the view. Cascades need a
// directional light, a perspective camera and a tier that allows them; otherwise one cascade spans
// the range. With a range of 10 to 110, a fraction of 0.25 becomes the distance 35.
void CalculateShadowSplits(const ShadowJobSettings& settings, int32_t lightType, bool orthographic, float rangeStart,
                           float rangeEnd, int32_t& outCascadeCount, float outDistances[5], float outFractions[5])
{
    int32_t count = 1;
    if (lightType == kLightDirectional && !orthographic)
        count = settings.tierCascades ? std::clamp(settings.shadowCascades, 1, kMaxShadowCascades) : 1;
    outFractions[0] = 0.0f;
    outFractions[count] = 1.0f;
    if (count == 4)
    {
        outFractions[1] = settings.shadowCascade4Split.x;
        outFractions[2] = settings.shadowCascade4Split.y;
        outFractions[3] = settings.shadowCascade4Split.z;
    }
    else if (count == 2)
        outFractions[1] = settings.shadowCascade2Split;
    outDistances[0] = rangeStart;
    outDistances[count] = rangeEnd;
    for (int i = 1; i < count; ++i)
        outDistances[i] = rangeStart + (rangeEnd - rangeStart) * outFractions[i];
    // Fills the unused tail with values that keep growing by 1%, so the arrays stay ascending
    // beyond the last cascade. With two cascades ending at 100, the next distances are 101 and
    // 102.01.
    for (int i = count + 1; i <= kMaxShadowCascades; ++i)
    {
        outDistances[i] = outDistances[i - 1] * 1.01f;
        outFractions[i] = outFractions[i - 1] * 1.01f;
    }
    outCascadeCount = count;
}

// Negates the row that produces clip-space z, so after the texture matrix the near plane lands at
// 1 and the far plane at 0. Both arguments may be the same matrix, as in the cascade fit, because
// each entry is read just before it is overwritten.
void ApplyReversedDepthToProjection(bool reversed, const Matrix4x4f& in, Matrix4x4f& out)
{
    out = in;
    if (reversed)
        for (int c = 0; c < 4; ++c)
            out.Get(2, c) = -in.Get(2, c);
}

// Returns null when there is nothing to shadow or no usable format, and otherwise a header on
// which the caller holds a reference. Caster boxes are copied, but extraBounds is kept as a
// pointer and must stay alive until the fence is synced. casterRenderers may be null; if given, it
// must run parallel to casterBoxes.
ShadowMapJobHeader* PrepareShadowMapJob(const ShadowJobSettings& settings, const ShadowCameraView& camera,
                                        LightSharedData& light, const Vector2f& projectedSize,
                                        const MinMaxAABB& receiverBounds, const AABB* casterBoxes, int32_t casterCount,
                                        const AABB* extraBounds, int32_t extraCount, BaseRenderer* const* casterRenderers)
{
    if (IsEmptyBounds(receiverBounds))
        return nullptr;
    if (casterCount <= 0 && extraCount <= 0)
        return nullptr;

    const int32_t type = light.m_Type;
    // Point maps need cube render targets and one of the formats below.
    int32_t format = settings.nativeShadowMaps ? kShadowMapFormatShadowmap : kShadowMapFormatDepth;
    // These checks come before the header is allocated and the light is referenced, so the early
    // returns have nothing to undo.
    if (type == kLightPoint)
    {
        if (!settings.pointLightShadows)
            return nullptr;
        if (settings.nativeCubeShadowMaps)
            format = kShadowMapFormatShadowmap;
        else if (settings.encodeDepthInColor)
        {
            if (!settings.rgba8Renders)
                return nullptr;
            format = kShadowMapFormatARGB32;
        }
        else if (settings.rFloatRenders)
            format = kShadowMapFormatRFloat;
        else if (settings.rgFloatRenders)
            format = kShadowMapFormatRGFloat;
        else if (settings.rHalfRenders)
            format = kShadowMapFormatRHalf;
        else
            return nullptr;
    }

    ShadowMapJobHeader* h = new ShadowMapJobHeader();
    h->cullData = camera.cullData;
    h->receiverBounds = receiverBounds;
    // The job reads the light record later, possibly on another thread, so the header keeps it
    // alive until its destructor runs.
    light.AddRef();
    h->light = &light;

    // A light resolution of -1 defers to the quality level. Level 3 gives a shift of 0 and level 0
    // a shift of 3, which divides an automatic size by eight; levels above 3 are held at 0.
    const int32_t resolution = light.m_Shadows.m_Resolution == -1 ? settings.shadowResolution : light.m_Shadows.m_Resolution;
    h->resolutionShift = std::max(3 - resolution, 0);
    h->customResolution = light.m_Shadows.m_CustomResolution;
    CalculateShadowSplits(settings, type, camera.cullData.orthographic, camera.cullData.rangeStart, camera.cullData.rangeEnd,
                          h->cascadeCount, h->splitDistances, h->splitFractions);
    h->projectionMode = settings.shadowProjection;
    h->cameraProjection = camera.cullData.projection;
    h->cameraToWorld = camera.cameraToWorld;
    for (int k = h->cascadeCount; k < kMaxShadowCascades; ++k)
        std::fill(h->worldToShadow[k].m_Data, h->worldToShadow[k].m_Data + 16, 0.0f);
    h->tierCascades = settings.tierCascades;
    h->buildHasShadows = settings.buildHasShadows;
    h->buildHasSoftShadows = settings.buildHasSoftShadows;
    h->qualityShadows = settings.shadows;
    h->qualityShadowDistance = settings.shadowDistance;
    h->nearPlaneOffset = settings.shadowNearPlaneOffset;

    if (casterCount > 0)
        h->casterBoxes.assign(casterBoxes, casterBoxes + casterCount);
    if (casterRenderers != nullptr && casterCount > 0)
    {
        // Listeners run before the nodes are filled, so a change a callback makes to a renderer
        // can still reach its node.
        DispatchShadowCastersByRendererType(casterRenderers, casterCount, *h, light);
        PrepareShadowCasterNodes(h->casterQueue, casterRenderers, casterCount);
    }
    h->extraCasterBounds = extraBounds;
    h->extraCasterCount = extraCount;

    h->depthFormat = settings.tierPrefers32BitShadowMaps ? 2 : 1;
    int32_t size = CalculateShadowMapSize(settings, camera, type, projectedSize, h->resolutionShift, h->customResolution);
    // One map serves both eyes, so the larger of the two sizes is taken.
    if (camera.stereo)
        size = std::max(size, CalculateShadowMapSize(settings, camera, type, camera.secondEyeProjectedSize, h->resolutionShift,
                                                     h->customResolution));
    h->width = h->height = size;
    h->renderTextureFormat = format;
    if (type == kLightPoint)
        h->cube = true;
    else if (h->cascadeCount == 2)
        h->height = size / 2;
    h->reversedDepth = settings.reversedDepth;

    // This reference belongs to the job, which drops it as its last step. Without it the job could
    // finish and delete the header before the caller has received it.
    h->AddRef();
    // Without a job queue the work runs right here, and the header is complete on return.
    if (GetJobQueue() != nullptr)
        ScheduleJob(h->fence, &ShadowMapCullAndFitJobFunction, h);
    else
        ShadowMapCullAndFitJob(h);
    return h;
}

ShadowMapJobHeader* PrepareShadowMapJob(SceneCullResults& results, const VisibleLightEntry& entry,
                                        const MinMaxAABB& receiverBounds, float viewWidth, float viewHeight)
{
    if (entry.lightData == nullptr || entry.shadowIndex < 0 || entry.shadowIndex >= int32_t(results.shadowLights.size()))
        return nullptr;
    ShadowCasterLight& casters = *results.shadowLights[size_t(entry.shadowIndex)];
    // The caster index lists are filled under this fence and must not be read before it is synced.
    SyncFence(casters.fence);
    dynamic_array<AABB> boxes(kMemTempJobAlloc);
    dynamic_array<BaseRenderer*> renderers(kMemTempJobAlloc);
    for (int32_t j = 0; j < kRendererListCount; ++j)
    {
        const RendererCullingList& list = results.lists[j];
        // Boxes and renderers are pushed as a pair, so equal indices keep meaning the same caster.
        // Indices outside the list and nodes without a renderer are skipped.
        for (int32_t index : casters.casters[j])
            if (index >= 0 && index < list.count && list.nodes[index].renderer != nullptr)
            {
                boxes.push_back(list.boxes[index]);
                renderers.push_back(list.nodes[index].renderer);
            }
    }
    ShadowCameraView camera;
    camera.cullData = results.shadowCullData;
    camera.viewWidth = viewWidth;
    camera.viewHeight = viewHeight;
    InvertMatrix4x4Full(results.shadowCullData.worldToCamera, camera.cameraToWorld);
    // The light's screen size: its scissor rectangle of the first eye (and
    // of the second in stereo).
    const Vector2f projected(entry.scissorRects[0].width, entry.scissorRects[0].height);
    camera.stereo = results.stereo;
    camera.secondEyeProjectedSize = Vector2f(entry.scissorRects[1].width, entry.scissorRects[1].height);
    // The temporary arrays may go out of scope after this call: the boxes are copied into the
    // header and the renderers are used during the call itself.
    ShadowMapJobHeader* header = PrepareShadowMapJob(GatherShadowJobSettings(), camera, *entry.lightData, projected,
                                                     receiverBounds, boxes.data(), int32_t(boxes.size()), nullptr, 0,
                                                     renderers.data());
    return header;
}

// Second stage, working on the header alone. The light fields come first because the caster bounds
// and the fits read them, and the visibility array is sized before the fits write to it.
void ShadowMapCullAndFitJob(ShadowMapJobHeader* h)
{
    const LightSharedData& light = *h->light;
    h->lightPosition = light.m_LocalToWorld.GetPosition();
    h->lightForward = Normalize(light.m_LocalToWorld.GetAxisZ());
    h->lightRight = Normalize(light.m_LocalToWorld.GetAxisX());
    h->lightUp = Normalize(light.m_LocalToWorld.GetAxisY());
    h->lightWorldToLocal = light.m_WorldToLocal;
    h->lightType = light.m_Type;
    h->lightRange = light.GetLightRange();
    h->shadowType = light.m_Shadows.m_Type;
    h->shadowBias = light.m_Shadows.m_Bias;
    h->shadowNormalBias = light.m_Shadows.m_NormalBias;
    h->shadowNearPlane = light.m_Shadows.m_NearPlane;
    h->spotAngle = light.m_SpotAngle;

    // Casters that can reach the view bound the fit; others only when no
    // caster can.
    MinMaxAABB a, b;
    const bool directional = h->lightType == kLightDirectional;
    for (const AABB& box : h->casterBoxes)
    {
        if (directional && IntersectAABBPlanes(box, h->cullData.cameraPlanes, 6))
            EncapsulateBox(a, box);
        else
            EncapsulateBox(b, box);
    }
    if (IsEmptyBounds(a))
        a = b;
    // Extra casters join after the fallback. Added earlier, they would make the bounds non-empty
    // and the ordinary casters in b would be lost from the fit.
    for (int32_t i = 0; i < h->extraCasterCount; ++i)
        EncapsulateBox(a, h->extraCasterBounds[i]);
    h->casterBounds = a;

    // Must run before the fit, which overwrites the matrices of valid cascades and leaves this
    // constant in the others.
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        std::fill(h->worldToShadow[k].m_Data, h->worldToShadow[k].m_Data + 16, 0.0f);
        h->worldToShadow[k].m_Data[15] = 1.0f;
        if (h->reversedDepth)
            h->worldToShadow[k].m_Data[14] = 1.0f;
    }

    // With nodes, the casters are their subsets.
    const int32_t nodeCount = h->casterQueue.GetExtraNodeCount();
    for (int32_t i = 0; i < nodeCount; ++i)
        CollectShadowCasterSubsets(h->nodeRanges, h->entries, h->casterQueue.GetNodes()[i], i, nullptr, 0);
    // Starts with every caster visible. The cascade and cube paths pass this array to their
    // culling, while the spot path leaves it as it is.
    h->nodeVisibility.resize_initialized(h->casterBoxes.size(), 1);
    if (!h->casterBoxes.empty() || h->extraCasterCount > 0)
    {
        if (directional)
            FitDirectionalCascades(*h);
        else if (h->lightType == kLightPoint)
            FitPointFaces(*h);
        else
            FitSpot(*h);
    }
    // FitSpot does no culling, so extra casters are marked visible here, matching the ordinary
    // ones.
    if (h->lightType == kLightSpot && h->extraCasterCount > 0)
        h->extraVisibility.resize_initialized(size_t(h->extraCasterCount), 1);
    // Has to stay the last statement, since it may delete the header.
    h->Release();
}

// Appends an entry for each material slot whose shader has a shadow caster pass, then one range
// [first, end) tying them to the node. A node without such a slot adds no range and returns false,
// so ranges can be shorter than the node list and are matched by nodeIndex.
bool CollectShadowCasterSubsets(dynamic_array<ShadowCasterNodeRange>& ranges, dynamic_array<ShadowCasterEntry>& entries,
                                const RenderNode& node, int32_t nodeIndex, Shader* replacement, int32_t replacementTag)
{
    const int32_t first = int32_t(entries.size());
    const int32_t subsets = node.rendererData.subMeshCount;
    for (int32_t slot = 0; slot < node.materialCount; ++slot)
    {
        const SharedMaterialData* material = node.materials[slot].sharedMaterial;
        Shader* shader = material != nullptr && material->shader != 0
                             ? dynamic_cast<Shader*>(FindObjectInRegistry(material->shader))
                             : nullptr;
        if (shader == nullptr)
            continue;
        const int32_t subShader = replacement != nullptr ? FindReplacementSubShader(*replacement, replacementTag, shader)
                                                         : shader->GetFirstUsableSubShaderIndex();
        // subShader indexes into this shader, so the two must be stored together.
        Shader* owner = replacement != nullptr ? replacement : shader;
        int32_t passIndex = -1;
        if (subShader < 0 || owner->GetShadowCasterPassForSubShader(subShader, passIndex) == nullptr)
            continue;
        // Slots beyond the last submesh draw that submesh again. With three submeshes and five
        // materials the subsets are 0, 1, 2, 2, 2, each then moved by firstSubMesh.
        const int32_t subset = (slot >= subsets && subsets != 0 ? subsets - 1 : slot) + node.rendererData.firstSubMesh;
        entries.push_back({subset, subShader, owner, material});
    }
    const int32_t end = int32_t(entries.size());
    if (end == first)
        return false;
    ranges.push_back({nodeIndex, first, end});
    return true;
}

// The nodes are appended in one go first, so that renderer i can fill slot first + i. Renderer
// pointers must not be null.
void PrepareShadowCasterNodes(RenderNodeQueue& queue, BaseRenderer* const* renderers, int32_t count)
{
    const int32_t first = queue.AppendExtraNodes(count);
    LinearPageAllocator pages(queue.GetPageAllocator());
    RenderNodeScratch scratch;
    scratch.pageAllocator = &pages;
    for (int32_t i = 0; i < count; ++i)
    {
        RenderNodeArgs args;
        args.index = uint32_t(first + i);
        args.scratch = &scratch;
        renderers[i]->AddAsRenderNode(queue.GetNodes(), args);
    }
}

// Tells listeners, grouped by renderer type, which renderers are about to be drawn into the shadow
// map. With no listeners it returns before building any lists.
void DispatchShadowCastersByRendererType(BaseRenderer* const* casters, int32_t count, const ShadowMapJobHeader& header,
                                         const LightSharedData& light)
{
    bool listened[kVisibleRendererTypeCount];
    bool any = false;
    for (uint32_t t = 0; t < uint32_t(kVisibleRendererTypeCount); ++t)
        any |= listened[t] = GetWillRenderCallbacks(t).GetCount() != 0;
    if (!any)
        return;
    dynamic_array<BaseRenderer*> perType[kVisibleRendererTypeCount];
    for (auto& list : perType)
        list.set_memory_label(kMemDynamicArray);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t type = casters[i]->GetRendererType() & 0x3Fu;
        // The range check has to come first, because the masked type can exceed the size of
        // listened and perType.
        if (type < uint32_t(kVisibleRendererTypeCount) && listened[type])
            perType[type].push_back(casters[i]);
    }
    // The light's view: from its transform, looking along its z axis, over
    // the shadowed range.
    CullingViewDescription view;
    view.viewToWorld = light.m_LocalToWorld;
    InvertMatrix4x4Affine(light.m_LocalToWorld, view.givenMatrix);
    Quaternionf rotation;
    Matrix4x4fToQuaternion(light.m_LocalToWorld, rotation);
    view.eulerAngles = QuaternionToEuler(rotation, kOrderDefault);
    // The culling matrix is the camera's, while the position, rotation and near plane come from
    // the light.
    view.cullingMatrix = header.cullData.cullingMatrix;
    view.nearPlane = light.m_Shadows.m_NearPlane;
    view.farPlane = light.m_Type == kLightDirectional ? header.cullData.rangeEnd : light.m_Range;
    view.orthographic = light.m_Type == kLightDirectional;
    const CameraCullingSnapshot snapshot = CameraCullingSnapshot::FromProbe(view);
    CameraRenderParams params;
    // Points at a local, so the parameters are valid during the callbacks and not beyond them.
    params.view = &snapshot;
    InvokeRendererTypeCallbacks(perType, &params);
}

// Writes one byte per box with bit k set when the caster may throw a shadow into cascade k.
// outBits must hold casterCount bytes. Invalid cascades never get a bit, and a single cascade
// without a sphere accepts every caster.
void CullCastersForCascades(uint8_t* outBits, const AABB* boxes, int32_t casterCount, const ShadowMapJobHeader& h)
{
    struct CascadeTest
    {
        uint8_t bit;
        Vector3f center; // light space
        Vector3f worldCenter;
        float radius;
        Plane planes[10];
        int32_t planeCount;
    };
    CascadeTest tests[kMaxShadowCascades];
    int32_t testCount = 0;
    Matrix4x4f worldToLight;
    // Rotation without an offset is enough here, since only differences between light-space points
    // are compared.
    worldToLight.SetBasisTransposed(h.lightRight, h.lightUp, h.lightForward);
    const ShadowCullData& cull = h.cullData;
    for (int k = 0; k < h.cascadeCount; ++k)
    {
        const ShadowCascadeInfo& cascade = h.cascades[k];
        if (!cascade.valid)
            continue;
        CascadeTest& t = tests[testCount++];
        // The bit comes from k and not from the position in tests, because skipped cascades make
        // the two differ.
        t.bit = uint8_t(1u << k);
        t.worldCenter = cascade.sphereCenter;
        t.center = worldToLight.MultiplyPoint3(cascade.sphereCenter);
        // A close-fit cascade keeps its starting sphere: it reaches everywhere.
        t.radius = cascade.sphereRadius < 0.0f ? std::numeric_limits<float>::infinity() : cascade.sphereRadius;
        t.planeCount = 0;
        if (h.cascadeCount > 1)
        {
            // The first cascade leaves out plane 4 and the last one plane 5, while cascades in
            // between keep both. With two cascades the masks are 0x10 and 0x20.
            uint32_t excluded = 0;
            if (k == 0)
                excluded |= 1u << 4;
            if (k == h.cascadeCount - 1)
                excluded |= 1u << 5;
            // Ratios that rescale the camera's planes to the cascade. A cascade from 10 to 25 with
            // a near plane of 0.5 and a range end of 100 gets factors 20 and 0.25. A zero divisor
            // falls back to 1.
            const float nearFactor = cull.nearPlane != 0.0f ? cascade.nearDistance / cull.nearPlane : 1.0f;
            // Relative to the shadowed range's clip-to-world matrix, whose far
            // corners lie at the range end.
            const float farFactor = cull.rangeEnd != 0.0f ? cascade.farDistance / cull.rangeEnd : 1.0f;
            t.planeCount = BuildShadowCasterCullingPlanes(cull.orthographic, cull.cameraPlanes, cull.shadowClipToWorld,
                                                          cull.cameraPosition, true, h.lightForward, t.planes, excluded,
                                                          nearFactor, farFactor);
        }
    }

    for (int32_t i = 0; i < casterCount; ++i)
    {
        const AABB& box = boxes[i];
        const float radius = Magnitude(box.m_Extent);
        // How far the caster's shadow can run along the light inside the view.
        float extension = 0.0f;
        int nearest = -1;
        const float t = RaycastPlanesNearest(Ray(box.m_Center, h.lightForward), cull.cameraPlanes, 6, nearest);
        if (nearest >= 0 && t > 0.0f && t < std::numeric_limits<float>::infinity())
        {
            // Distance over ray length is the sine of the angle between light and plane, and c /
            // sqrt(1 - c*c) its tangent. The caster's sphere needs radius / tangent more length to
            // pass the plane completely. Distance 3, t 5 and radius 1.5 give c 0.6, tangent 0.75
            // and an extension of about 7. The 0.9999 cap and the small terms keep the divisions
            // finite for perpendicular and grazing light.
            const float c = std::min(std::fabs(cull.cameraPlanes[nearest].GetDistanceToPoint(box.m_Center)) / (t + 0.0001f),
                                     0.9999f);
            extension = t + radius / (c / std::sqrt(1.0f - c * c) + 0.0001f);
        }
        const Vector3f start = worldToLight.MultiplyPoint3(box.m_Center);
        const Vector3f worldEnd = box.m_Center + h.lightForward * extension;
        uint8_t bits = 0;
        for (int32_t k = 0; k < testCount; ++k)
        {
            const CascadeTest& c = tests[k];
            bool touches = true;
            if (std::isfinite(c.radius))
            {
                const float dx = start.x - c.center.x;
                const float dy = start.y - c.center.y;
                const float lateral2 = dx * dx + dy * dy;
                const float J = radius + c.radius;
                // Accepts a caster whose sphere, swept along the light, meets the cascade's
                // sphere. With J = 5 and a lateral distance of 3 it may lie up to 4 past the
                // centre, and any distance before it. The first comparison keeps the square root's
                // argument from going negative.
                touches = lateral2 <= J * J && start.z <= c.center.z + std::sqrt(J * J - lateral2);
            }
            if (!touches)
                continue;
            // The cube of half size radius encloses the caster's bounding sphere, so this test
            // errs towards keeping a caster.
            if (c.planeCount > 0 && !IntersectAABBPlanes(AABB(box.m_Center, Vector3f(radius, radius, radius)), c.planes,
                                                         c.planeCount))
                continue;
            bits |= c.bit;
            // The cascade's sphere holds the caster and the whole run of its shadow, so later
            // cascades are left without the bit. This depends on tests being ordered from the
            // nearest cascade outwards.
            if (std::isfinite(c.radius) && SphereCoversCapsuleEnds(box.m_Center, worldEnd, radius, c.worldCenter, c.radius))
                break;
        }
        outBits[i] = bits;
    }
}
