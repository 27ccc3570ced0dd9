/*
 * Stores each eye's matrices, viewports and scissors, and copies matrix changes into byte blocks
 * laid out like the shader constants, passing each write on to the implementation if there is one.
 * InitializeStereo comes first, since it binds the device from which the mode and the active eyes
 * are read on each use. A setter stores its value, refreshes what is derived from it and then
 * writes the blocks. For a draw, BeginStereoDraw prepares the eye state, PlanStereoDraw tells how
 * many draws to make, EnterStereoDrawEye switches eyes between them and EndStereoDraw drops the
 * instance-eye choice.
 */
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // The right eye's slot follows the left one.
    uint32_t EyeOffset(uint32_t offset, int32_t eye)
    {
        // Vectors start at the camera position offset, 1024, and everything below is a matrix. The
        // right eye's view is at 128 + 64 = 192, and its scale-offset at 1056 + 16 = 1072, which
        // ends exactly at the block size of 1088. An eye value of both lands in the left slot.
        const uint32_t stride = offset >= kStereoOffsetCameraPosition ? 16u : 64u;
        return offset + (eye == kStereoEyeRight ? stride : 0u);
    }

    Matrix4x4f Zero()
    {
        Matrix4x4f m;
        for (int i = 0; i < 16; ++i)
            m[i] = 0.0f;
        return m;
    }
}

int32_t SinglePassStereoSupport::Mode() const
{
    return m_Device != nullptr ? m_Device->GetRenderState().singlePassStereo : 0;
}

// A bit mask: 1 is the left eye, 2 the right, 3 both. Without a device both count as active.
uint32_t SinglePassStereoSupport::ActiveEyes() const
{
    return m_Device != nullptr ? m_Device->GetStereoActiveEyes() : 3u;
}

// The local block is written first and also without an implementation, so GetBlock shows the
// current values either way. The offset must leave room for 64 bytes within the block.
void SinglePassStereoSupport::WriteMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix)
{
    std::memcpy(m_Blocks[block] + offset, matrix.GetPtr(), sizeof(float) * 16);
    if (m_Impl != nullptr)
        m_Impl->StereoWriteMatrix(block, offset, matrix);
}

void SinglePassStereoSupport::WriteVector(int32_t block, uint32_t offset, const Vector4f& vector)
{
    const float values[4] = {vector.x, vector.y, vector.z, vector.w};
    std::memcpy(m_Blocks[block] + offset, values, sizeof(values));
    if (m_Impl != nullptr)
        m_Impl->StereoWriteVector(block, offset, vector);
}

// The scale-offsets are written before the buffers are created so that the initial buffer data
// contains them. The implementation therefore receives StereoWriteVector calls before any
// StereoCreateConstantBuffer call.
void SinglePassStereoSupport::InitializeStereo(ISinglePassStereoImpl* impl, GfxDevice& device)
{
    m_Device = &device;
    m_Impl = impl;
    std::memset(m_Blocks, 0, sizeof(m_Blocks));
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        WriteVector(kStereoBlockGlobals, EyeOffset(kStereoOffsetScaleOffset, eye), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        // Taken as scale in xy and offset in zw, this maps x from 0..1 to 0..0.5 for the left eye
        // and to 0.5..1 for the right.
        WriteVector(kStereoBlockLeftRight, EyeOffset(kStereoOffsetScaleOffset, eye),
                    Vector4f(0.5f, 1.0f, eye == kStereoEyeRight ? 0.5f : 0.0f, 0.0f));
    }
    if (impl != nullptr)
    {
        m_GlobalsBuffers[0] = impl->StereoCreateConstantBuffer("VezozStereoGlobals", kStereoGlobalsSize, m_Blocks[kStereoBlockGlobals]);
        m_GlobalsBuffers[1] =
            impl->StereoCreateConstantBuffer("VezozStereoGlobals_LeftRight", kStereoGlobalsSize, m_Blocks[kStereoBlockLeftRight]);
        if (impl->StereoSupportsInstancedEyeIndices())
        {
            // One buffer holds both indices 16 bytes apart: 0 for the left eye, 1 for the right.
            // The other branch needs a separate 16-byte buffer per eye, plus one that starts out
            // as left.
            const int32_t indices[8] = {0, 0, 0, 0, 1, 0, 0, 0};
            m_EyeIndexBuffers[0] = impl->StereoCreateConstantBuffer("VezozStereoEyeIndices", 32, indices);
        }
        else
        {
            const int32_t left[4] = {0, 0, 0, 0};
            const int32_t right[4] = {1, 0, 0, 0};
            m_EyeIndexBuffers[0] = impl->StereoCreateConstantBuffer("VezozStereoEyeIndex", 16, left);
            m_EyeIndexBuffers[1] = impl->StereoCreateConstantBuffer("VezozEyeIndex_Left", 16, left);
            m_EyeIndexBuffers[2] = impl->StereoCreateConstantBuffer("VezozEyeIndex_Right", 16, right);
        }
    }
    device.SetSinglePassStereo(kSinglePassStereoOff);
    m_CurrentEye = kStereoEyeBoth;
    device.SetStereoActiveEyes(3);
}

void SinglePassStereoSupport::ApplyEyeViewport(int32_t eye)
{
    if (m_Impl == nullptr || (eye != kStereoEyeLeft && eye != kStereoEyeRight))
        return;
    m_Impl->StereoSetViewport(m_Viewports[eye]);
    if (m_ScissorEnabled)
        m_Impl->StereoApplyScissorRect(m_Scissors[eye]);
}

// Entering a stereo mode makes the left eye current, which the toggling in NextStereoEye relies
// on. Side by side also puts the left eye's viewport in place, so leaving that mode has to hand
// the device's own viewport back.
void SinglePassStereoSupport::SetSinglePassStereo(int32_t oldMode, int32_t mode)
{
    if (mode != kSinglePassStereoOff)
    {
        m_CurrentEye = kStereoEyeLeft;
        if (mode == kSinglePassStereoSideBySide && m_Impl != nullptr)
            m_Impl->StereoSetViewport(m_Viewports[kStereoEyeLeft]);
    }
    else
    {
        m_CurrentEye = kStereoEyeBoth;
        if (oldMode == kSinglePassStereoSideBySide && m_Impl != nullptr && m_Device != nullptr)
            m_Impl->StereoSetViewport(m_Device->GetActiveViewport());
    }
    m_Enabled = mode != kSinglePassStereoOff;
}

// Writes stored values out, so the caller must have updated them first. Both eyes go to block 0 in
// the left slot; a single eye goes to its own slot of block 1. Setting the right eye's view thus
// writes block 1 at 192 and its inverse at 320.
void SinglePassStereoSupport::WriteEye(int32_t eye, int32_t kind)
{
    const int32_t block = eye == kStereoEyeBoth ? kStereoBlockGlobals : kStereoBlockLeftRight;
    const int32_t slot = eye == kStereoEyeRight ? kStereoEyeRight : kStereoEyeLeft;
    switch (kind)
    {
        case kStereoMatrixProjection:
            WriteMatrix(block, EyeOffset(kStereoOffsetProjection, eye), m_DeviceProjection[slot]);
            break;
        case kStereoMatrixView:
            WriteMatrix(block, EyeOffset(kStereoOffsetView, eye), m_View[slot]);
            WriteMatrix(block, EyeOffset(kStereoOffsetInverseView, eye), m_InverseView[slot]);
            break;
        case kStereoMatrixInverseView:
            // An inverse view set on its own has its own place at 768; the one at 256 is written
            // together with the view.
            WriteMatrix(block, EyeOffset(kStereoOffsetType4, eye), m_InverseView[slot]);
            break;
        case kStereoMatrixCamera:
        {
            WriteMatrix(block, EyeOffset(kStereoOffsetCamera, eye), m_Type5[slot]);
            // The position is the translation of the camera matrix, so the two cannot drift apart
            // in the block.
            const Vector3f position = m_Type5[slot].GetPosition();
            WriteVector(block, EyeOffset(kStereoOffsetCameraPosition, eye), Vector4f(position.x, position.y, position.z, 1.0f));
            break;
        }
        case kStereoMatrixNonJitteredProjection:
            WriteMatrix(block, EyeOffset(kStereoOffsetNonJitteredProjection, eye), m_Type16[slot]);
            break;
        case kStereoMatrixPreviousViewProjection:
            WriteMatrix(block, EyeOffset(kStereoOffsetPreviousViewProjection, eye), m_Type17[slot]);
            break;
        default:
            break;
    }
    // The product depends on both the projection and the view, so a change of either must rewrite
    // it.
    if (kind == kStereoMatrixProjection || kind == kStereoMatrixView)
        WriteMatrix(block, EyeOffset(kStereoOffsetViewProjection, eye), m_ViewProjection[slot]);
}

// Refreshes only the stored product; WriteEye carries it to the block. It multiplies the
// device-adjusted projection, so the view-projection read back includes that adjustment while the
// projection read back does not.
void SinglePassStereoSupport::UpdateEyeMatrices(int32_t eye)
{
    if (eye != kStereoEyeLeft && eye != kStereoEyeRight)
        return;
    MultiplyMatrices4x4(m_DeviceProjection[eye], m_View[eye], m_ViewProjection[eye]);
}

// A value for both eyes is stored in the left slot and written to block 0. With stereo enabled it
// is then set for each eye as well: a view goes to block 0 at 128, then to block 1 at 128 and 192.
// With stereo off, the right eye and block 1 keep what they had.
void SinglePassStereoSupport::SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    const int32_t slot = eye == kStereoEyeRight ? kStereoEyeRight : kStereoEyeLeft;
    switch (kind)
    {
        case kStereoMatrixProjection:
        {
            // The matrix is kept as given for GetStereoMatrix, and a second copy is adjusted for
            // the device's clip space and flip before shaders see it.
            m_Projection[slot] = matrix;
            m_DeviceProjection[slot] = matrix;
            if (m_Device != nullptr)
                m_Device->AdjustProjectionForDevice(m_DeviceProjection[slot], GetGraphicsCaps().usesMinusOneToOneClipDepth,
                                                    m_Device->GetInvertProjectionFlag());
            UpdateEyeMatrices(slot);
            break;
        }
        case kStereoMatrixView:
            m_View[slot] = matrix;
            // The view has to be affine, as this inverse is only valid for such matrices.
            InvertMatrix4x4Affine(matrix, m_InverseView[slot]);
            UpdateEyeMatrices(slot);
            break;
        case kStereoMatrixInverseView:
            m_InverseView[slot] = matrix;
            break;
        case kStereoMatrixCamera:
            m_Type5[slot] = matrix;
            break;
        case kStereoMatrixNonJitteredProjection:
            m_Type16[slot] = matrix;
            break;
        case kStereoMatrixPreviousViewProjection:
            m_Type17[slot] = matrix;
            break;
        default:
            // The view-projection kind ends here too, because it is derived and can only be read.
            ErrorString("Trying to set an unsupported stereo matrix.");
            return;
    }
    WriteEye(eye, kind);
    // The inner calls pass a single eye, so the recursion stops after one level.
    if (m_Enabled && eye == kStereoEyeBoth)
    {
        // The eye-independent value goes to both eyes.
        for (int32_t e = kStereoEyeLeft; e <= kStereoEyeRight; ++e)
        {
            SetStereoMatrix(e, kind, matrix);
            UpdateEyeMatrices(e);
        }
    }
}

// Both eyes read the left slot. An unknown kind leaves outMatrix untouched.
bool SinglePassStereoSupport::GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f& outMatrix) const
{
    const int32_t slot = eye == kStereoEyeRight ? kStereoEyeRight : kStereoEyeLeft;
    switch (kind)
    {
        case kStereoMatrixProjection: outMatrix = m_Projection[slot]; return true;
        case kStereoMatrixView: outMatrix = m_View[slot]; return true;
        case kStereoMatrixViewProjection: outMatrix = m_ViewProjection[slot]; return true;
        case kStereoMatrixInverseView: outMatrix = m_InverseView[slot]; return true;
        case kStereoMatrixCamera: outMatrix = m_Type5[slot]; return true;
        case kStereoMatrixNonJitteredProjection: outMatrix = m_Type16[slot]; return true;
        case kStereoMatrixPreviousViewProjection: outMatrix = m_Type17[slot]; return true;
        default:
            ErrorString("Trying to get an unsupported stereo matrix.");
            return false;
    }
}

void SinglePassStereoSupport::SetStereoViewport(int32_t eye, const RectInt& rect)
{
    if (eye != kStereoEyeLeft && eye != kStereoEyeRight)
        return;
    m_Viewports[eye] = rect;
    // Only the eye being drawn side by side takes effect at once. With the left eye current, a new
    // right viewport is just stored until ApplyEyeViewport switches to it.
    if (Mode() == 1 && m_CurrentEye == eye && m_Impl != nullptr)
        m_Impl->StereoSetViewport(rect);
}

RectInt SinglePassStereoSupport::GetStereoViewport(int32_t eye) const
{
    if (eye != kStereoEyeLeft && eye != kStereoEyeRight)
        return RectInt();
    return m_Viewports[eye];
}

// Expects two rectangles, left then right.
void SinglePassStereoSupport::SetStereoScissorRects(const RectInt* rects)
{
    m_Scissors[0] = rects[0];
    m_Scissors[1] = rects[1];
    if (m_Impl != nullptr)
        m_Impl->StereoSetScissorRects(m_Scissors);
}

void SinglePassStereoSupport::SetStereoEyeVectors(const Vector4f& left, const Vector4f& right)
{
    m_EyeVectors[0] = left;
    m_EyeVectors[1] = right;
}

// There is one saved copy, so a second save replaces the first.
void SinglePassStereoSupport::SaveStereoConstants()
{
    std::memcpy(m_Blocks[kStereoBlockSaved], m_Blocks[kStereoBlockLeftRight], kStereoGlobalsSize);
    m_ConstantsSaved = true;
}

void SinglePassStereoSupport::RestoreStereoConstants()
{
    std::memcpy(m_Blocks[kStereoBlockLeftRight], m_Blocks[kStereoBlockSaved], kStereoGlobalsSize);
    // The copy bypasses WriteMatrix, so the implementation has to be given the whole block again.
    // Restore only after a save, since block 2 is otherwise zero after initialization.
    if (m_Impl != nullptr)
        m_Impl->StereoUploadConstants(m_GlobalsBuffers[1], m_Blocks[kStereoBlockLeftRight], kStereoGlobalsSize);
    m_ConstantsSaved = false;
}

// Writes the left slots of block 0 only; the stored per-eye matrices, and so GetStereoMatrix, do
// not change.
void SinglePassStereoSupport::UpdateBuiltins(const Matrix4x4f& projection, const Matrix4x4f& view, const Matrix4x4f& inverseView,
                                             const Matrix4x4f& viewProjection)
{
    WriteMatrix(kStereoBlockGlobals, kStereoOffsetProjection, projection);
    WriteMatrix(kStereoBlockGlobals, kStereoOffsetView, view);
    WriteMatrix(kStereoBlockGlobals, kStereoOffsetInverseView, inverseView);
    WriteMatrix(kStereoBlockGlobals, kStereoOffsetViewProjection, viewProjection);
}

void SinglePassStereoSupport::BeginStereoDraw()
{
    const int32_t mode = Mode();
    const uint32_t eyes = ActiveEyes();
    // With one eye active, instanced and multiview draws still cover two eyes. The zeros go to
    // block 1 alone: the stored matrices survive, and the slots stay zero until they are written
    // again or the block is restored.
    if ((mode == kSinglePassStereoInstancing || mode == kSinglePassStereoMultiview) && eyes != 3)
    {
        m_InstanceEye = eyes != 1;
        const int32_t inactive = eyes == 1 ? kStereoEyeRight : kStereoEyeLeft;
        // The inactive eye's copy of every draw becomes degenerate.
        WriteMatrix(kStereoBlockLeftRight, EyeOffset(kStereoOffsetProjection, inactive), Zero());
        WriteMatrix(kStereoBlockLeftRight, EyeOffset(kStereoOffsetViewProjection, inactive), Zero());
        if (eyes == 2)
            ApplyEyeViewport(kStereoEyeRight);
    }
    else if (mode == kSinglePassStereoSideBySide)
        ApplyEyeViewport(m_CurrentEye);
    if (m_Impl != nullptr)
        m_Impl->StereoBeginEye(m_CurrentEye, false);
}

void SinglePassStereoSupport::NextStereoEye()
{
    // From both eyes the step goes to the left one.
    m_CurrentEye = m_CurrentEye == kStereoEyeLeft ? kStereoEyeRight : kStereoEyeLeft;
    ApplyEyeViewport(m_CurrentEye);
    if (m_Impl != nullptr)
        m_Impl->StereoBeginEye(m_CurrentEye, false);
}

SinglePassStereoSupport::DrawPlan SinglePassStereoSupport::PlanStereoDraw() const
{
    DrawPlan plan;
    if (m_Impl == nullptr)
        return plan;
    const int32_t mode = Mode();
    const uint32_t eyes = ActiveEyes();
    if (mode == kSinglePassStereoSideBySide)
    {
        // Mask 3 gives two draws, left then right; mask 2 gives one draw in the right eye; mask 0
        // gives none.
        for (int32_t eye = kStereoEyeLeft; eye <= kStereoEyeRight; ++eye)
            if ((eyes & (1u << eye)) != 0)
                plan.eyes[plan.drawCount++] = eye;
        return plan;
    }
    // The eye entry stays at both, for which EnterStereoDrawEye does nothing.
    plan.drawCount = 1;
    plan.instanceEye = mode == kSinglePassStereoInstancing && eyes != 1;
    return plan;
}

void SinglePassStereoSupport::EnterStereoDrawEye(int32_t eye)
{
    // One toggle reaches the wanted eye as long as the current one is left or right, as
    // SetSinglePassStereo leaves it in any mode but off. After a draw for both eyes the right one
    // is current, so the next draw toggles back to the left.
    if (eye != kStereoEyeBoth && m_CurrentEye != eye)
        NextStereoEye();
}
