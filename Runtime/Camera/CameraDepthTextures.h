#pragma once

// The camera's depth and depth-normals textures: whether a render needs
// them, drawing them before the scene, publishing them as global textures
// and returning them to the pool after the render.

#include <cstdint>

#include "Runtime/Camera/RenderingPath.h"

class Camera;
class RenderTexture;
class SceneCullResults;
class Shader;
struct ColorRGBAf;
struct GlobalShaderState;

enum CameraDepthTextureBits : uint32_t
{
    kCameraDepthTextureDepth = 1u << 0,
    kCameraDepthTextureDepthNormals = 1u << 1,
};

// What the decision reads of the camera, the settings and the device.
struct CameraDepthTextureInputs
{
    uint32_t wanted = 0;
    bool orthographic = false;
    bool softParticles = false;
    // Rendering path after resolution.
    int32_t renderingPath = kRenderPathForward;
    bool deferredWithoutDepthTexture = false;
    // No replacement shader, or one that allows the shadows' depth texture.
    bool replacementAllowsShadowDepth = true;
    bool tierCascades = false;
    bool screenSpaceShadowsEnabled = false;
    bool mainDirectionalShadows = false;
    bool shadowsEnabled = false;
    bool depthFormatRenders = true;
    bool cameraCanRender = true;
};

struct CameraDepthTextureDecision
{
    uint32_t textures = 0;
    bool softParticlesKeyword = false;
};

CameraDepthTextureDecision DecideCameraDepthTextures(const CameraDepthTextureInputs& inputs);

// The "m_DepthNormals" shader while its setting is on; null otherwise.
Shader* GetDepthNormalsShader();

// The render step: decides, sets SOFTPARTICLES_ON, draws the textures.
void UpdateCameraDepthTextures(Camera& camera, SceneCullResults& results, uint32_t renderFlags);
// The shared replacement pass into the active texture: cleared (colour,
// depth 1, stencil 0), the camera's state set up without the target, the
// before-event, the culled renderers drawn with `shader` by their
// "RenderType" tag, then both properties set to the texture in the global
// sheet and the after-event.
void DrawWithReplacementIntoTexture(Camera& camera, SceneCullResults& results, GlobalShaderState& context, uint32_t renderFlags,
                                    Shader& shader, RenderTexture* texture, const char* propertyA, const ColorRGBAf& clearColor,
                                    const char* propertyB, int32_t eventBefore, int32_t eventAfter);
// The world positions omni-directional stereo reads ("_CameraODSWorldTexture",
// "Camera ODSWorldTexture", ARGBFloat) with "Hidden/Internal-ODSWorldTexture",
// or "Diffuse" after the error "Unable to find ODSWorldTexture shader".
void DrawODSWorldTexture(Camera& camera, SceneCullResults& results, uint32_t renderFlags);
// After the render: the textures and the cached shadow maps go back.
void ReleaseCameraTemporaryTextures(Camera& camera);

// The camera's textures of the render in progress (null outside one).
RenderTexture* GetCameraDepthTexture(const Camera& camera);
RenderTexture* GetCameraDepthNormalsTexture(const Camera& camera);
RenderTexture* GetCameraODSWorldTexture(const Camera& camera);
