#pragma once

// The stereo block every device carries: per-eye matrices, viewports and
// scissors, their mirror in the stereo constant blocks that shaders read, and
// the turning of one draw into the draws of the active eyes. What touches the
// graphics API goes through ISinglePassStereoImpl, which the real devices
// implement; without one the block only keeps its state.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;

// Matrix kinds of the stereo operations.
enum StereoMatrixKind : int32_t
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
    kStereoMatrixViewProjection = 3,
    kStereoMatrixInverseView = 4,
    kStereoMatrixCamera = 5,
    kStereoMatrixNonJitteredProjection = 16,
    kStereoMatrixPreviousViewProjection = 17,
};

// The device's single-pass stereo modes.
enum SinglePassStereoMode : int32_t
{
    kSinglePassStereoOff = 0,
    // Both eyes side by side in one target, one draw per eye.
    kSinglePassStereoSideBySide = 1,
    // One instanced draw for both eyes.
    kSinglePassStereoInstancing = 2,
    kSinglePassStereoMultiview = 3,
};

enum StereoEye : int32_t
{
    kStereoEyeLeft = 0,
    kStereoEyeRight = 1,
    kStereoEyeBoth = 2,
};

// Byte offsets in a stereo globals block: the left eye's slot, the right
// eye's 64 (16 for the vectors) further on.
enum
{
    kStereoGlobalsSize = 1088,
    kStereoOffsetProjection = 0,
    kStereoOffsetView = 128,
    kStereoOffsetInverseView = 256,
    kStereoOffsetViewProjection = 384,
    kStereoOffsetNonJitteredProjection = 512,
    kStereoOffsetPreviousViewProjection = 640,
    kStereoOffsetType4 = 768,
    kStereoOffsetCamera = 896,
    kStereoOffsetCameraPosition = 1024,
    kStereoOffsetScaleOffset = 1056,
};

// Block 0 "VezozStereoGlobals" (eye-independent), block 1
// "VezozStereoGlobals_LeftRight" (per eye), block 2 the saved block 1.
enum
{
    kStereoBlockGlobals = 0,
    kStereoBlockLeftRight = 1,
    kStereoBlockSaved = 2,
};

class ISinglePassStereoImpl
{
public:
    // 0 to 7, in slot order. The draws themselves are the device's: it asks
    // for the plan of a draw (PlanStereoDraw) and draws each pass.
    virtual void StereoSetViewport(const RectInt& rect) = 0;
    virtual void StereoSetScissorRects(const RectInt* rects) = 0;
    virtual void StereoApplyScissorRect(const RectInt& rect) = 0;
    virtual void StereoBeginEye(int32_t eye, bool restore) = 0;
    virtual uint32_t StereoCreateConstantBuffer(const char* name, uint32_t size, const void* data) = 0;
    virtual void StereoUploadConstants(uint32_t buffer, const void* data, uint32_t size) = 0;
    virtual void StereoWriteMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix) = 0;
    virtual void StereoWriteVector(int32_t block, uint32_t offset, const Vector4f& vector) = 0;

    // Whether the device reads both eye indices from one instanced buffer.
    virtual bool StereoSupportsInstancedEyeIndices() const { return false; }

protected:
    ~ISinglePassStereoImpl() = default;
};

class SinglePassStereoSupport
{
public:
    // Creates the constant and eye-index buffers, the scale-offsets, then
    // mode 0, both eyes current and both active.
    void InitializeStereo(ISinglePassStereoImpl* impl, GfxDevice& device);
    // A device without an implementation keeps the state only.
    void Bind(GfxDevice& device) { m_Device = &device; }

    void SetSinglePassStereo(int32_t oldMode, int32_t mode);
    void SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix);
    // False, with a log entry, for a kind that cannot be read.
    bool GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f& outMatrix) const;
    void UpdateEyeMatrices(int32_t eye);

    void SetStereoViewport(int32_t eye, const RectInt& rect);
    RectInt GetStereoViewport(int32_t eye) const;
    void SetStereoScissorRects(const RectInt* rects);
    void SetStereoEyeVectors(const Vector4f& left, const Vector4f& right);

    void SaveStereoConstants();
    void RestoreStereoConstants();

    // The device's own built-ins, mirrored into block 0 without stereo.
    void UpdateBuiltins(const Matrix4x4f& projection, const Matrix4x4f& view, const Matrix4x4f& inverseView,
                        const Matrix4x4f& viewProjection);

    void BeginStereoDraw();
    void NextStereoEye();
    // What one draw of the device becomes: side by side one draw per active
    // eye, in that eye; with instancing one draw of both eyes (the instance
    // eye unless only the left is active); otherwise one. Without an
    // implementation nothing is drawn.
    struct DrawPlan
    {
        int32_t drawCount = 0;
        // The eye each draw is made in; both eyes: the current one stays.
        int32_t eyes[2] = {kStereoEyeBoth, kStereoEyeBoth};
        bool instanceEye = false;
    };
    DrawPlan PlanStereoDraw() const;
    // Makes an eye of the plan current (its viewport, the implementation's
    // eye) unless it already is.
    void EnterStereoDrawEye(int32_t eye);
    // The draw is over: its instance-eye choice goes with it.
    void EndStereoDraw() { m_InstanceEye = false; }

    int32_t GetCurrentEye() const { return m_CurrentEye; }
    bool IsStereoEnabled() const { return m_Enabled; }
    bool GetInstanceEye() const { return m_InstanceEye; }
    bool AreConstantsSaved() const { return m_ConstantsSaved; }
    const uint8_t* GetBlock(int32_t block) const { return m_Blocks[block]; }
    uint32_t GetEyeIndexBuffer(int32_t index) const { return m_EyeIndexBuffers[index]; }
    uint32_t GetGlobalsBuffer(int32_t block) const { return m_GlobalsBuffers[block]; }
    // The scissor is on: eye switches apply the eye's rectangle too.
    void SetScissorEnabled(bool enabled) { m_ScissorEnabled = enabled; }

private:
    void WriteMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix);
    void WriteVector(int32_t block, uint32_t offset, const Vector4f& vector);
    void WriteEye(int32_t eye, int32_t kind);
    void ApplyEyeViewport(int32_t eye);
    int32_t Mode() const;
    uint32_t ActiveEyes() const;

    GfxDevice* m_Device = nullptr;
    ISinglePassStereoImpl* m_Impl = nullptr;
    alignas(16) uint8_t m_Blocks[3][kStereoGlobalsSize] = {};
    Matrix4x4f m_Projection[2];
    Matrix4x4f m_DeviceProjection[2];
    Matrix4x4f m_View[2];
    Matrix4x4f m_InverseView[2];
    Matrix4x4f m_ViewProjection[2];
    Matrix4x4f m_Type16[2];
    Matrix4x4f m_Type17[2];
    Matrix4x4f m_Type5[2];
    RectInt m_Viewports[2];
    RectInt m_Scissors[2];
    Vector4f m_EyeVectors[2];
    uint32_t m_EyeIndexBuffers[3] = {};
    uint32_t m_GlobalsBuffers[2] = {};
    int32_t m_CurrentEye = kStereoEyeBoth;
    bool m_Enabled = false;
    bool m_ConstantsSaved = false;
    bool m_InstanceEye = false;
    bool m_ScissorEnabled = false;
};
