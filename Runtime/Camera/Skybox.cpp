/*
 * Draws the camera's sky with the device matrices temporarily replaced. RenderSkybox saves them,
 * installs a huge world scale and an infinite projection, publishes the sun, picks the cube or the
 * sphere by the shader's pass count, then puts the matrices back. Both draw paths resolve the
 * sub-shader, skip disabled passes and fetch their buffers through EnsureGeometry. That geometry
 * lives in the device's render context and is built on first use. The one other shared state is an
 * atomic count of running reflection-probe captures, which blacks out the sun colour.
 */
#include "Runtime/Camera/Skybox.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // The layout must agree with the offsets EnsureGeometry declares: position at 0, colour at 12,
    // texture coordinates at 16, so 12 + 4 + 8 = 24 bytes.
    struct CubeVertex
    {
        float position[3];
        uint32_t color;
        float uv[2];
    };
    static_assert(sizeof(CubeVertex) == 24, "cube vertices are 24 bytes");

    // Same first 16 bytes as the cube vertex, but with three texture coordinates, which makes 28
    // bytes. They repeat the position, so on the unit sphere they are the view direction a shader
    // can sample with.
    struct SphereVertex
    {
        float position[3];
        uint32_t color;
        float uvw[3];
    };
    static_assert(sizeof(SphereVertex) == 28, "sphere vertices are 28 bytes");

    const uint32_t kWhite = 0xFFFFFFFFu;
    const uint32_t kCubeVertexCount = 36;

    // Per face: its corners in drawing order, seen from inside the cube, and
    // the texture coordinates the six-pass shaders sample each face with.
    // Faces: 0 front (+z), 1 back (-z), 2 left (+x), 3 right (-x), 4 up (+y),
    // 5 down (-y).
    const float kFaceCorners[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    };
    const float kCornerUVs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles per face sharing the diagonal from corner 0 to corner 2. The same indices pick
    // from kFaceCorners and kCornerUVs, so the corner order of those two tables must stay in step.
    const int kTriangleCorners[6] = {0, 1, 2, 0, 2, 3};

    // The cube and the sphere, made once for each device and gone with it.
    struct SkyboxGeometry : RenderContextPart
    {
        static constexpr RenderContextEndOrder kEndOrder = RenderContextEndOrder::kBuiltinResources;
        // Runs when the part is dropped or its context ends. The device may already be gone by
        // then, so it is looked up again and the buffers are deleted only if it exists.
        ~SkyboxGeometry() override
        {
            GfxDevice* device = GetGfxDevicePtr();
            if (device != nullptr && cube != nullptr)
                device->DeleteBuffer(cube);
            if (device != nullptr && sphere != nullptr)
                device->DeleteBuffer(sphere);
        }
        // A null pointer means "not made yet" to EnsureGeometry, which tests the cube, the sphere
        // and the declarations separately.
        GfxBuffer* cube = nullptr;
        GfxBuffer* sphere = nullptr;
        uint32_t sphereVertexCount = 0;
        VertexDeclaration* cubeDeclaration = nullptr;
        VertexDeclaration* sphereDeclaration = nullptr;
    };
    // A count rather than a flag, so captures may nest or overlap: the sun's colour returns only
    // when each Begin has had its End.
    std::atomic<int32_t> s_ReflectionProbeRendering{0};

    struct Triangle
    {
        Vector3f a, b, c;
    };

    // Normalizing pushes the midpoint back out to radius 1, so refinement rounds the octahedron
    // instead of just cutting up its flat faces. The two points must not be opposite each other,
    // as their sum would have no direction.
    Vector3f Midpoint(const Vector3f& a, const Vector3f& b) { return Normalize((a + b) * 0.5f); }

    // An octahedron refined three times uniformly, then twice more near the
    // horizon, where the sky's gradients are.
    std::vector<Triangle> BuildSphereTriangles()
    {
        const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
        std::vector<Triangle> triangles;
        for (int ySign = 0; ySign < 2; ++ySign)
            for (int quadrant = 0; quadrant < 4; ++quadrant)
            {
                const Vector3f& pole = axes[2 + ySign];
                // The ring walks the equator as +x, +z, -x, -z, and each pair of neighbours with a
                // pole gives one of the eight octahedron faces.
                const Vector3f ring[4] = {axes[0], axes[4], axes[1], axes[5]};
                const Vector3f& p = ring[quadrant];
                const Vector3f& q = ring[(quadrant + 1) % 4];
                // The lower half mirrors the upper, so p and q swap to keep one winding. For +y,
                // +z, +x the cross product of the edges is (1, 1, 1), pointing outward as it does
                // for the cube's faces.
                triangles.push_back(ySign == 0 ? Triangle{pole, q, p} : Triangle{pole, p, q});
            }
        // Each pass turns one triangle into four, three at the corners and one in the middle, all
        // with the parent's winding: 8 becomes 32, 128, then 512.
        for (int pass = 0; pass < 3; ++pass)
        {
            std::vector<Triangle> next;
            next.reserve(triangles.size() * 4);
            for (const Triangle& t : triangles)
            {
                const Vector3f ab = Midpoint(t.a, t.b), bc = Midpoint(t.b, t.c), ca = Midpoint(t.c, t.a);
                next.push_back({t.a, ab, ca});
                next.push_back({ab, t.b, bc});
                next.push_back({bc, ca, ab});
                next.push_back({t.c, ca, bc});
            }
            triangles.swap(next);
        }
        const float thresholds[2] = {0.5f, 0.25f};
        for (float threshold : thresholds)
        {
            std::vector<Triangle> next;
            next.reserve(triangles.size() * 3);
            for (const Triangle& t : triangles)
            {
                // One corner beyond the threshold is enough to leave the triangle whole. The
                // second pass narrows the band from |y| 0.5 to 0.25, so the finest triangles lie
                // closest to the horizon.
                if (std::fabs(t.a.y) > threshold || std::fabs(t.b.y) > threshold || std::fabs(t.c.y) > threshold)
                {
                    next.push_back(t);
                    continue;
                }
                // The edge flattest in y is kept; the apex is the third corner.
                const Vector3f v[3] = {t.a, t.b, t.c};
                // Edge e runs from v[e] to v[(e + 1) % 3]. With corner heights 0, 0.2 and 0.05 the
                // differences are 0.2, 0.15 and 0.05, so edge 2 is kept and corner 1 becomes the
                // apex. On a tie the earlier edge wins.
                int flat = 0;
                float best = std::fabs(v[0].y - v[1].y);
                for (int e = 1; e < 3; ++e)
                {
                    const float d = std::fabs(v[e].y - v[(e + 1) % 3].y);
                    if (d < best)
                    {
                        best = d;
                        flat = e;
                    }
                }
                const Vector3f& p = v[flat];
                const Vector3f& q = v[(flat + 1) % 3];
                const Vector3f& apex = v[(flat + 2) % 3];
                const Vector3f mq = Midpoint(q, apex);
                const Vector3f mp = Midpoint(apex, p);
                // Splitting only the two edges that meet at the apex gives three triangles instead
                // of four: this tip and the two halves of the quadrilateral below it. Corners are
                // listed so that the winding survives.
                next.push_back({apex, mp, mq});
                // The quadrilateral p, q, mq, mp split along its shorter diagonal.
                if (SqrMagnitude(p - mq) <= SqrMagnitude(q - mp))
                {
                    next.push_back({p, q, mq});
                    next.push_back({p, mq, mp});
                }
                else
                {
                    next.push_back({p, q, mp});
                    next.push_back({q, mq, mp});
                }
            }
            triangles.swap(next);
        }
        return triangles;
    }

    // The device's geometry, made on first use; null when it cannot be.
    SkyboxGeometry* EnsureGeometry(GfxDevice& device)
    {
        // The part belongs to this device's context, so buffers are not carried over to another
        // device.
        SkyboxGeometry& geometry = device.GetRenderContext().Get<SkyboxGeometry>();
        // A buffer that could not be created stays null, and the next draw tries again without
        // remaking what already exists.
        if (geometry.cube == nullptr)
        {
            CubeVertex vertices[kCubeVertexCount];
            for (int face = 0; face < 6; ++face)
                for (int v = 0; v < 6; ++v)
                {
                    const int corner = kTriangleCorners[v];
                    // Six consecutive vertices per face, so face f starts at vertex 6 f.
                    // DrawSkyboxCubeFace relies on this order for its first vertex.
                    CubeVertex& out = vertices[face * 6 + v];
                    std::memcpy(out.position, kFaceCorners[face][corner], sizeof(out.position));
                    out.color = kWhite;
                    std::memcpy(out.uv, kCornerUVs[corner], sizeof(out.uv));
                }
            GfxBufferDesc desc;
            desc.size = sizeof(vertices);
            desc.stride = sizeof(CubeVertex);
            geometry.cube = device.CreateBuffer(&desc);
            if (geometry.cube != nullptr)
                device.UpdateBuffer(geometry.cube, vertices, 0);
        }
        if (geometry.sphere == nullptr)
        {
            const std::vector<Triangle> triangles = BuildSphereTriangles();
            std::vector<SphereVertex> vertices;
            vertices.reserve(triangles.size() * 3);
            // No index buffer is used: each triangle writes its own three vertices, shared corners
            // included, so the vertex count is three times the triangle count.
            for (const Triangle& t : triangles)
                for (const Vector3f* p : {&t.a, &t.b, &t.c})
                    vertices.push_back(SphereVertex{{p->x, p->y, p->z}, kWhite, {p->x, p->y, p->z}});
            GfxBufferDesc desc;
            desc.size = uint32_t(vertices.size() * sizeof(SphereVertex));
            desc.stride = sizeof(SphereVertex);
            geometry.sphere = device.CreateBuffer(&desc);
            if (geometry.sphere != nullptr)
                device.UpdateBuffer(geometry.sphere, vertices.data(), 0);
            geometry.sphereVertexCount = uint32_t(vertices.size());
        }
        if (geometry.cubeDeclaration == nullptr)
        {
            // Position keeps the zero offset from the initializer. Both declarations come from the
            // same description, since only the size of the texture coordinate differs between the
            // two vertex structs.
            VertexChannelsInfo channels{};
            channels.channels[kVertexChannelPosition].SetDimension(3);
            channels.channels[kVertexChannelColor].offset = 12;
            channels.channels[kVertexChannelColor].format = kVertexFormatColorUNorm8;
            channels.channels[kVertexChannelColor].SetDimension(4);
            channels.channels[kVertexChannelTexCoord0].offset = 16;
            channels.channels[kVertexChannelTexCoord0].SetDimension(2);
            geometry.cubeDeclaration = device.GetVertexDeclaration(&channels, 0);
            channels.channels[kVertexChannelTexCoord0].SetDimension(3);
            geometry.sphereDeclaration = device.GetVertexDeclaration(&channels, 0);
        }
        // Both buffers are required, even though a given sky uses just one of them, so a failure
        // of either leaves the sky undrawn.
        return geometry.cube != nullptr && geometry.sphere != nullptr ? &geometry : nullptr;
    }

    void Draw(GfxDevice& device, GfxBuffer* buffer, uint32_t stride, VertexDeclaration* declaration, uint32_t first,
              uint32_t count)
    {
        const GfxVertexStream stream{buffer, stride};
        GfxDrawRange range;
        range.topology = kPrimitiveTriangles;
        range.firstVertex = first;
        range.vertexCount = count;
        device.DrawBuffers(nullptr, kPrimitiveTriangles, &stream, 1, &range, 1, declaration);
    }

    // Null when the material has no shader, no kit or no sub-shaders, and outIndex is then left
    // alone. Otherwise the index is clamped into range, so 3 with two sub-shaders gives 1 and a
    // negative one gives 0. Callers pass the same index to SetPass so that pass numbers refer to
    // this sub-shader.
    const ShaderKitSubShader* ActiveSubShader(Material& material, int32_t& outIndex)
    {
        Shader* shader = material.GetShader();
        const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
        if (kit == nullptr || kit->GetSubShaderCount() == 0)
            return nullptr;
        outIndex = std::clamp(shader->GetFirstUsableSubShaderIndex(), 0, kit->GetSubShaderCount() - 1);
        return &kit->GetSubShader(outIndex);
    }

    // A null list means that no pass is disabled.
    bool IsPassDisabled(const Material& material, int32_t pass)
    {
        const dynamic_array<int32_t>* disabled = material.GetDisabledPasses();
        return disabled != nullptr && std::find(disabled->begin(), disabled->end(), pass) != disabled->end();
    }
}

void BeginReflectionProbeRendering() { ++s_ReflectionProbeRendering; }
void EndReflectionProbeRendering() { --s_ReflectionProbeRendering; }
int32_t GetReflectionProbeRenderingDepth() { return s_ReflectionProbeRendering.load(); }

// Builds the whole sphere again on each call just to count it. It needs no device, but the result
// is worth keeping if it is wanted often.
uint32_t GetSkyboxSphereVertexCount() { return uint32_t(BuildSphereTriangles().size() * 3); }

void ReleaseSkyboxGeometry()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->GetRenderContext().Drop<SkyboxGeometry>();
}

void DrawSkyboxCubeFace(Material& material, int32_t face)
{
    GfxDevice& device = GetGfxDevice();
    int32_t subShaderIndex = 0;
    const ShaderKitSubShader* subShader = ActiveSubShader(material, subShaderIndex);
    // The face number doubles as the pass number, so it must be valid both for the sub-shader and
    // for the six faces in the buffer.
    if (subShader == nullptr || face < 0 || face >= subShader->GetPassCount() || face > 5)
        return;
    if (IsPassDisabled(material, face))
        return;
    const SkyboxGeometry* geometry = EnsureGeometry(device);
    // A negative result from SetPass means the pass could not be set, so nothing is drawn with
    // whatever state was bound before.
    if (geometry == nullptr || material.SetPass(face, *GlobalShaderState::Get(), subShaderIndex, false) < 0)
        return;
    // Face 2, for example, draws the six vertices from 12 to 17.
    Draw(device, geometry->cube, sizeof(CubeVertex), geometry->cubeDeclaration, uint32_t(face) * 6, 6);
}

void DrawSkyboxSphere(Material& material)
{
    GfxDevice& device = GetGfxDevice();
    int32_t subShaderIndex = 0;
    const ShaderKitSubShader* subShader = ActiveSubShader(material, subShaderIndex);
    const SkyboxGeometry* geometry = subShader != nullptr ? EnsureGeometry(device) : nullptr;
    if (geometry == nullptr)
        return;
    // Each suitable pass draws the full sphere, in pass order. A pass with another light mode, a
    // disabled one or one that fails to set is skipped without stopping the later ones.
    for (int32_t pass = 0; pass < subShader->GetPassCount(); ++pass)
    {
        const int32_t lightMode = subShader->GetPass(pass)->lightMode;
        if (lightMode != kLightModeAlways && lightMode != kLightModeVertex && lightMode != kLightModeForwardBase)
            continue;
        if (IsPassDisabled(material, pass))
            continue;
        if (material.SetPass(pass, *GlobalShaderState::Get(), subShaderIndex, false) < 0)
            continue;
        Draw(device, geometry->sphere, sizeof(SphereVertex), geometry->sphereDeclaration, 0, geometry->sphereVertexCount);
    }
}

void SetupSkyboxSun(const Camera& camera, GfxDevice& device)
{
    const RenderSettings* settings = GetRenderSettingsOrNull();
    const Light* sun = settings != nullptr ? settings->GetSun(camera.GetCullingSceneMask()) : nullptr;
    // Without a sun the shader still gets defined values: black, and the direction an unrotated
    // light would give. Both are written on each call, so no earlier light's values remain.
    Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4f direction(0.0f, 0.0f, -1.0f, 0.0f);
    if (sun != nullptr)
    {
        // During a probe capture only the colour is withheld; the direction below is still the
        // sun's.
        if (GetReflectionProbeRenderingDepth() == 0)
            color = sun->GetLightData().m_ShaderRecord.color;
        const GameObject* owner = sun->GetGameObjectPtr();
        if (const Transform* transform = owner != nullptr ? owner->QueryTransform() : nullptr)
        {
            // The light's local -z axis turned into world space, pointing back towards the light
            // if it shines along its +z. The zero w marks a direction rather than a position.
            const Vector3f d = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 0.0f, -1.0f));
            direction = Vector4f(d.x, d.y, d.z, 0.0f);
        }
    }
    SetBuiltinVector(device, "_LightColor0", color);
    SetBuiltinVector(device, "_WorldSpaceLightPos0", direction);
}

void RenderSkybox(Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    // The source projection is saved because it is what goes back through SetProjectionMatrix at
    // the end.
    const Matrix4x4f savedProjection = device.GetSourceProjectionMatrix();

    const float farPlane = camera.GetFar();
    Matrix4x4f world;
    // Centring the geometry on the camera means that moving never brings the sky nearer. With a
    // far plane of 1000 the cube's faces lie 10000 units away, well past the scene's own far
    // plane.
    world.SetTranslate(camera.GetCameraToWorldMatrix().GetPosition());
    world.Scale(Vector3f(10.0f * farPlane, 10.0f * farPlane, 10.0f * farPlane));

    // The far plane at infinity, with depth just below 1.
    const float nearPlane = 0.01f * camera.GetNear();
    const float epsilon = 1e-6f;
    Matrix4x4f projection;
    // An orthographic camera has no field of view to take over, so x and y start from identity.
    // The -1 written below still makes w grow with distance, giving the sky perspective.
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        camera.GetSkyProjection(projection, nearPlane);
    // With n for nearPlane and e for epsilon, a point at distance d gets depth (1 - e) - n (2 - e)
    // / d when w equals d. That is -1 at d = n and approaches 1 - e, or 0.999999, far away, so the
    // sky is not clipped by a far plane.
    projection.Get(2, 2) = epsilon - 1.0f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = nearPlane * (epsilon - 2.0f);
    device.SetProjectionMatrix(projection);
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(world);

    SetupSkyboxSun(camera, device);

    int32_t subShaderIndex = 0;
    const ShaderKitSubShader* subShader = ActiveSubShader(*material, subShaderIndex);
    // Exactly six passes selects the cube, one pass per face. Any other count goes to the sphere,
    // where passes are filtered by light mode instead.
    if (subShader != nullptr && subShader->GetPassCount() == 6)
    {
        for (int32_t face = 0; face < 6; ++face)
            DrawSkyboxCubeFace(*material, face);
    }
    else
        DrawSkyboxSphere(*material);

    // Whatever is drawn after the sky depends on these matrices, and the combined view-projection
    // has to be updated once the projection is back. The sun values set above are not restored.
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    device.UpdateViewProjectionMatrix();
}
