#pragma once

// The sky behind everything a camera draws: a cube drawn face by face for
// six-pass skybox shaders, a procedural unit sphere for every other one, at
// an effectively infinite distance with the scene's sun handed to the shader.
// The geometry is made on the device on first use.

#include <cstdint>

class Camera;
class GfxDevice;
class Material;

// Nothing for a null material.
void RenderSkybox(Material* material, const Camera& camera);
// With the current matrices; face 0..5 draws vertices 6 f .. 6 f + 5.
void DrawSkyboxCubeFace(Material& material, int32_t face);
void DrawSkyboxSphere(Material& material);
// Forgets the vertex declaration and releases both buffers (when a device
// exists); the next draw makes them again.
void ReleaseSkyboxGeometry();
// The sun's colour and direction into the device's built-in lighting values.
void SetupSkyboxSun(const Camera& camera, GfxDevice& device);

// The sphere's vertex count (its construction is fixed).
uint32_t GetSkyboxSphereVertexCount();

// Reflection-probe captures in progress: the sky gets no sun while one runs.
void BeginReflectionProbeRendering();
void EndReflectionProbeRendering();
int32_t GetReflectionProbeRenderingDepth();
