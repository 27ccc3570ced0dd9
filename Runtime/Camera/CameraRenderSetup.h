#pragma once

// What a camera sets up before it draws: the target, viewport, matrices and
// built-in shader values, the clear of its rectangle, the saved device state
// around an on-demand render, and the colour format of its intermediate
// textures. The Camera members are defined in CameraRenderSetup.cpp.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class RenderNodeQueue;
struct RenderSurfaceBase;
struct GlobalShaderState;

// The matrices of one render, captured once.
struct CameraRenderMatrices
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
    float stereoSeparation = 0.0f;
};

// Camera::PrepareRenderState flags.
enum CameraRenderSetupFlags : uint32_t
{
    kCameraSetupBindTarget = 0x4,
};

// The clear of one rectangle in pixels. Mode 1 with a skybox material keeps
// colour for the sky; 4 clears nothing; 3 depth and stencil only.
void ClearTargetRect(uint32_t mode, const ColorRGBAf& color, bool hasSkyboxMaterial, bool colorOnly, const Rectf& rect);

// Runs the command buffers a camera holds for an event; the command-buffer
// area installs it (none: events run only the camera's native hooks).
typedef void (*CameraEventCommandBufferExecutor)(Camera& camera, int32_t event, GlobalShaderState& context,
                                                  RenderNodeQueue& queue);
void SetCameraEventCommandBufferExecutor(CameraEventCommandBufferExecutor executor);

// The device state around a render that must not disturb the frame's own:
// target, sRGB write, viewport, matrices, the rendering camera and the two
// camera depth textures of the global properties.
class SavedCameraRenderState
{
public:
    void Save(GlobalShaderState& context, bool keepDevice);
    void Restore(GlobalShaderState& context);

private:
    struct SavedTexture
    {
        bool present = false;
        // The property sheet's texture value, as it was.
        int32_t value[9] = {};
        // Its "_ST" and "_TexelSize" vectors, where the sheet has them.
        bool hasVector[2] = {};
        float vector[2][4] = {};
    };

    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
    int32_t m_RenderTextureID = 0;
    bool m_BackBuffer = true;
    bool m_SRGBWrite = false;
    bool m_ProjectionFlipped = false;
    RectInt m_Viewport;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    int32_t m_CameraID = 0;
    void* m_Stack = nullptr;
    SavedTexture m_DepthTexture;
    SavedTexture m_DepthNormalsTexture;
};

// Render-texture formats that hold floating-point colour.
bool IsFloatingPointTargetFormat(int32_t format);

// The render-texture format of a camera's intermediate texture: an HDR
// format when the tier and the caller want one and it renders, else
// ARGB2101010 unless flagB, else the default (7).
int32_t GetCameraTargetFormat(bool hdrWanted, bool flagA, bool flagB);
