#pragma once

// The graphics device as the player's start-up, frame loop and render-only
// frame see it. A concrete device (the null device, later the OpenGL ES one)
// answers these; the engine holds one device at a time.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

enum GfxDeviceRenderer : int32_t
{
    kGfxRendererOpenGLES = 11,
    kGfxRendererNull = 4,
};

// Whether the device presents right after drawing or before the next update.
enum GfxPresentMode : int32_t
{
    kGfxPresentBeforeUpdate = 0,
    kGfxPresentAfterDraw = 1,
};

class GfxDevice
{
public:
    explicit GfxDevice(GfxDeviceRenderer renderer) : m_Renderer(renderer) {}
    virtual ~GfxDevice() {}
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    // Whether the device can render; a recovery attempt, true on success.
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() = 0;

    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual bool IsInsideFrame() const = 0;
    // Waits for every piece of submitted work.
    virtual void Finish() = 0;
    virtual void InvalidateState() = 0;

    virtual GfxPresentMode GetPresentMode() const = 0;
    virtual void ResetFrameStats() = 0;
    virtual void SetBackBuffersCurrent(int32_t displayIndex) = 0;
    virtual void AsyncUploadTimeSliced(int32_t timeSliceMs, int32_t bufferSizeMB, bool persistentBuffer) = 0;
    // Ends the frame's buffers for the graphics-job mode.
    virtual void FinishBuffersForGraphicsJobs() = 0;
    // Marks the device's frame done; the present that follows is separate.
    virtual void FrameDone() = 0;
    virtual void PresentFrame() = 0;
    // Releases what the device keeps between frames (engine graphics clean-up).
    virtual void ReleaseFrameResources() = 0;

    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() const = 0;
    // Stores the flag when it changes; the projection's Y sign follows it.
    virtual void SetInvertProjectionMatrix(bool invert) = 0;
    virtual bool GetInvertProjectionMatrix() const = 0;

private:
    GfxDeviceRenderer m_Renderer;
};

// The current device; null before InitGfxDevice and after DestroyGfxDevice.
GfxDevice& GetGfxDevice();
GfxDevice* GetGfxDevicePtr();
bool IsGfxDeviceCreated();

// Creates the device the command line asks for: the null device with
// "-nographics". No other device is built yet, so without it this fails with
// null. A device that exists already is returned as it is.
GfxDevice* InitGfxDevice();
void DestroyGfxDevice();
// Makes a device current without creating it (the caller keeps it); returns
// the previous one.
GfxDevice* SetGfxDevice(GfxDevice* device);

// Empty when the GPU can run the player, else the reason.
core::string CheckGpuSupported();
