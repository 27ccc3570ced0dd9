#pragma once

// Which device class turns a stored program of a given type into a device
// program, and which types the loader drops without trying. The programs of
// this engine are GLSL ES (types 2 to 8) and Metal (23, 24); every other
// type is left alone, with a warning for types no version ever wrote.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum GpuProgramFamily : int32_t
{
    kGpuProgramFamilyGLES = 0,
    kGpuProgramFamilyMetal = 1,
    kGpuProgramFamilyCount,
};

// The kinds the program classes write into GpuProgram::m_Kind.
enum GpuProgramKind : int32_t
{
    kGpuProgramKindGLES = 0,
    kGpuProgramKindMetal = 1,
    kGpuProgramKindDummyMetal = 2,
    kGpuProgramKindRecording = 3,
};

// A device's program class: builds a program from the stored source and the
// creation record, or answers null when that fails.
typedef GpuProgram* (*GpuProgramClassConstructor)(int32_t programType, const char* source, GpuProgramCreationData* output);

// Installed by the devices (and by the recording device of the tests);
// returns the constructor it replaces. Without one a family makes no programs.
GpuProgramClassConstructor SetGpuProgramClass(GpuProgramFamily family, GpuProgramClassConstructor constructor);
GpuProgramClassConstructor GetGpuProgramClass(GpuProgramFamily family);

// A Metal program without code: the base fields, supported.
struct GpuProgramDummyMetal : GpuProgram
{
    GpuProgramDummyMetal() { m_Kind = kGpuProgramKindDummyMetal; }
};

// True when the loader should drop a program of this type for the current
// device without creating it.
bool ShouldSkipGpuProgramType(int32_t programType);
// The same for a given renderer and list of supported GLSL ES types.
bool ShouldSkipGpuProgramType(int32_t programType, int32_t renderer, const int32_t* supportedTypes, int32_t supportedCount);
