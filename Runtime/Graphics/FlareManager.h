#pragma once

// Lens flares: the `Flare` asset (its element list, texture and layout) and
// the process-wide flare table. Lights register their flares here; cameras
// with an enabled flare layer take part. Per camera each flare has a
// brightness that fades in while the line from the camera to it is clear and
// fades out at half that rate when it is blocked, off screen or beyond the far
// plane; the flares of the rendering camera are drawn as screen-aligned quads,
// one per element.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/BuiltinFeatureDrawing.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

class Camera;
class Material;
class Texture;
class Transform;

struct FlareElement
{
    int32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 10.0f;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    uint8_t m_UseLightColor = 1;
    uint8_t m_Rotate = 0;
    uint8_t m_Zoom = 0;
    uint8_t m_Fade = 1;

    static const char* GetTypeString() { return "FlareElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ImageIndex);
        TRANSFER(m_Position);
        TRANSFER(m_Size);
        TRANSFER(m_Color);
        TRANSFER(m_UseLightColor);
        TRANSFER(m_Rotate);
        TRANSFER(m_Zoom);
        TRANSFER(m_Fade);
    }
};
static_assert(sizeof(FlareElement) == 32);

class Flare : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Flare(MemLabelId label);

    // Damaged stored values into the ranges the drawing reads.
    void CheckConsistency() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Elements);
        TRANSFER(m_FlareTexture);
        TRANSFER(m_TextureLayout);
        TRANSFER(m_UseFog);
        transfer.Align();
    }

    dynamic_array<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
};

void RegisterFlareType();

// The texture rectangle (x0, y0, x1, y1) of an element's image by the asset's
// layout, flipped vertically; half-texel insets hx, hy.
void GetFlareImageRect(int32_t layout, int32_t imageIndex, float hx, float hy, float rect[4]);

struct FlareEntry
{
    ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t flare = 0;
    Transform* transform = nullptr;
    uint32_t layerBit = ~0u;
    uint32_t ignoreLayers = ~0u;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    uint32_t ownerKind = 0;
    uint8_t directional = 0;
    uint8_t inUse = 1;
};

// A flare as a visibility pass sees it: projected to the viewport.
struct FlareVisibilityInput
{
    Vector3f viewport;
    bool directional;
};
// 1 when the flare should be seen (a clear line to it, on screen, in range).
float ComputeFlareTarget(const FlareVisibilityInput& flare, float farClip, bool occluded);
// The brightness one frame later: up by step, down by half a step, clamped.
float FadeFlareBrightness(float current, float target, float step);

typedef ColoredTexturedVertex FlareVertex;

class FlareManager
{
public:
    FlareManager();
    ~FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    int32_t AddFlare(uint32_t ownerKind);
    void UpdateFlare(int32_t handle, int32_t flare, Transform* transform, bool directional, const ColorRGBAf& color,
                     uint32_t layerBit, uint32_t ignoreLayers, float brightness, float fadeSpeed);
    // The owner gives the entry back: its transform is unbound, the entry kept for reuse.
    void RemoveFlare(int32_t handle);
    void SetFlareTransform(FlareEntry& entry, Transform* transform);

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    bool HasCamera(Camera* camera) const { return m_Cameras.count(camera) != 0; }
    // Null for a camera without a flare layer.
    const dynamic_array<float>* GetCameraBrightness(Camera* camera) const;

    // The camera's brightness of every flare, a frame on (the start of RenderFlares).
    void UpdateVisibility(Camera& camera);
    void RenderFlares(Camera& camera, const Matrix4x4f& worldToCamera);
    // The entries RenderFlares draws for the camera: in use, brighter than 0,
    // with an asset and a texture that resolve.
    void CollectDrawableFlares(Camera& camera, std::vector<int32_t>& out) const;

    const std::vector<FlareEntry>& GetFlares() const { return m_Flares; }
    void OnTransformReplaced(int32_t handle, Transform* transform);

    // The quads of one flare, appended (four vertices per element); what
    // RenderFlares draws.
    static void BuildFlareQuads(const Flare& asset, const FlareEntry& entry, float cameraBrightness,
                                const Matrix4x4f& worldToCamera, float nearClip, const Vector2f& halfTexel,
                                float fogBrightness, bool linearColorSpace, std::vector<FlareVertex>& out);

private:
    std::map<Camera*, dynamic_array<float>> m_Cameras;
    std::vector<FlareEntry> m_Flares;
};

// Null outside InitializeFlareManager .. CleanupFlareManager.
FlareManager* GetFlareManager();
void InitializeFlareManager();
void CleanupFlareManager();
// The camera draw step: the flares of a camera whose game object has an enabled flare layer.
void DrawCameraFlares(Camera& camera);
