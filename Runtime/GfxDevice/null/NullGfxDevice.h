#pragma once

// The device of a player without graphics ("-nographics"): always valid,
// its frames, finish and present do nothing, and it keeps only the state
// the engine reads back (inside a frame, sRGB write, projection inversion).

#include "Runtime/GfxDevice/GfxDevice.h"

class NullGfxDevice final : public GfxDevice
{
public:
    NullGfxDevice() : GfxDevice(kGfxRendererNull) {}

    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    bool IsInsideFrame() const override { return m_InsideFrame; }
    void Finish() override {}
    void InvalidateState() override {}
    GfxPresentMode GetPresentMode() const override { return kGfxPresentBeforeUpdate; }
    void ResetFrameStats() override {}
    void SetBackBuffersCurrent(int32_t) override {}
    void AsyncUploadTimeSliced(int32_t, int32_t, bool) override {}
    void FinishBuffersForGraphicsJobs() override {}
    void FrameDone() override {}
    void PresentFrame() override {}
    void ReleaseFrameResources() override {}
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    void SetInvertProjectionMatrix(bool invert) override { m_InvertProjection = invert; }
    bool GetInvertProjectionMatrix() const override { return m_InvertProjection; }

private:
    bool m_InsideFrame = false;
    bool m_SRGBWrite = false;
    bool m_InvertProjection = false;
};

// Creation sends the graphics-device event 0, destruction event 1.
NullGfxDevice* CreateNullGfxDevice();
void DestroyNullGfxDevice(GfxDevice* device);
