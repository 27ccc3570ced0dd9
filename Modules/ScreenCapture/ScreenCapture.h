#pragma once

// The screen-capture module (VezozEngine.ScreenCaptureModule): a script's
// request is remembered, the back buffer is read at the end of the next
// rendered frame and written as an RGB PNG in the documents folder by a
// store thread.

#include <cstdint>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Utilities/CoreString.h"

// A captured screen: RGBA32 rows from the bottom, allocated so that a
// failed allocation gives null rather than ending the process.
struct CapturedScreen
{
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
void FreeCapturedScreen(CapturedScreen& screen);

enum
{
    kMaxScreenshotSuperSize = 16,
};
// Pixels a capture may hold; larger requests are dropped.
constexpr uint64_t kMaxScreenshotPixels = 1ull << 28;

class CaptureScreenshotImplementation : public ICaptureScreenshot
{
public:
    ~CaptureScreenshotImplementation() override {}
    bool IsCapturePending() override;
    void Capture() override;
};

// Records a request: the documents folder and the path with one "/"
// between them; a later request replaces it. A path that leaves the
// documents folder is refused.
void CaptureScreenshot(const core::string& path, int32_t superSize, int32_t stereoMode);
// Performs the pending request, if any.
void UpdateCaptureScreenshot();
// The screen at super-size times its size; false when the read or the
// allocation fails.
bool CaptureScreenImage(int32_t superSize, int32_t stereoMode, CapturedScreen& screen);

// The pending request ("" when none).
core::string GetPendingScreenshotPath();
int32_t GetPendingScreenshotSuperSize();
// Joins the store thread.
void WaitForScreenshotStore();

void RegisterScreenCaptureModule();
