#pragma once

// The program class of the recording device: it keeps what it was made
// from, so tests see which programs creation built, and reports itself
// supported. RecordingGfxDevice installs it for both program families while
// it lives.

#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"

struct RecordingGpuProgram : GpuProgram
{
    int32_t programType = 0;
    std::string source;

    static GpuProgram* Create(int32_t type, const char* text, GpuProgramCreationData*)
    {
        RecordingGpuProgram* program = new RecordingGpuProgram();
        program->m_Kind = kGpuProgramKindRecording;
        program->programType = type;
        program->source = text != nullptr ? text : "";
        return program;
    }
};
