#pragma once

// The tolerated form of an audio kit failure: a call whose failure the
// operation survives logs its call site, its text and the kit's error text,
// and the operation goes on. Every audio area reports such calls this way.

#include "Platform/AudioKit/AudioKit.h"

// True for result 0; otherwise logs the error "%s(%d) : Error executing %s
// (%s)" with the file, the line, the call's text and the kit's error text
// ("Unknown error." past its table) and answers false.
bool CheckAudioKitCall(audiokit::Result result, const char* file, int line, const char* callText);

// Runs a kit call, reporting a failure in the tolerated form with the call's
// own text; the result is the kit's code.
#define VZ_AUDIOKIT_CHECKED(file, line, call)                                                                          \
    [&]() {                                                                                                            \
        const audiokit::Result vzResult = (call);                                                                      \
        CheckAudioKitCall(vzResult, file, line, #call);                                                                \
        return vzResult;                                                                                               \
    }()
