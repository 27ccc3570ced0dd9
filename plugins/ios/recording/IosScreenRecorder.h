#pragma once

// The phone's screen recorder for the recording plug-in: the system's
// screen recorder, its broadcast picker and controller, the preview and the
// overlay window with the record button, over the platform's recording and
// interface frameworks. Built only for that platform (Area.cmake).

#include "Platform/NativeServices/ScreenRecorder.h"

namespace recordingplugin
{
    // The recorder of this device; the phone's start installs it as the
    // process's recorder (nativeservices::SetProcessRecorder) before the
    // plug-in is first used.
    std::shared_ptr<nativeservices::ScreenRecorder> MakeIosScreenRecorder();
}
