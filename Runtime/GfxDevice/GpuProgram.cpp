/*
 * Turns a numeric program type into a device program, or into null when the current renderer
 * cannot run it. CreateGpuProgram sorts the type into a family by its range and calls the
 * constructor installed for that family in a table of atomics. The ShouldSkipGpuProgramType
 * functions apply the renderer and type rules without creating anything, so a caller can ask
 * first.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <atomic>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    std::atomic<GpuProgramClassConstructor> s_Classes[kGpuProgramFamilyCount] = {};

    bool IsGLESRenderer(int32_t renderer) { return renderer == 8 || renderer == 11 || renderer == 17; }

    bool IsSupportedType(int32_t type, const int32_t* types, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            if (types[i] == type)
                return true;
        return false;
    }

    bool IsCapsType(int32_t type)
    {
        const std::vector<int32_t>& types = GetGraphicsCaps().gles.gpuProgramTypes;
        return IsSupportedType(type, types.data(), (int32_t)types.size());
    }

    // The constructor is loaded once into a local, so a concurrent SetGpuProgramClass cannot turn
    // it null between the check and the call. A family without a constructor gives null.
    GpuProgram* Construct(GpuProgramFamily family, int32_t type, const char* source, GpuProgramCreationData* output)
    {
        GpuProgramClassConstructor constructor = s_Classes[family].load(std::memory_order_acquire);
        return constructor != nullptr ? constructor(type, source, output) : nullptr;
    }
}

// Answers the constructor it replaces, so a caller can put it back later.
GpuProgramClassConstructor SetGpuProgramClass(GpuProgramFamily family, GpuProgramClassConstructor constructor)
{
    return s_Classes[family].exchange(constructor, std::memory_order_acq_rel);
}

GpuProgramClassConstructor GetGpuProgramClass(GpuProgramFamily family)
{
    return s_Classes[family].load(std::memory_order_acquire);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const char* source, GpuProgramCreationData* outData)
{
    // Creation runs on the thread that owns the real device, so this is it.
    const int32_t renderer = GetRenderer();
    if (programType >= 2 && programType <= 8)
    {
        if (!IsGLESRenderer(renderer) || !IsCapsType(programType))
            return nullptr;
        return Construct(kGpuProgramFamilyGLES, programType, source, outData);
    }
    if (programType >= 15 && programType <= 22)
        return nullptr;
    if (programType == 23 || programType == 24)
    {
        if (renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgram* program = nullptr;
        // An empty type 23 program needs no installed class; an empty type 24 still goes to the
        // Metal constructor.
        if (programType == 23 && (source == nullptr || source[0] == '\0'))
            program = new GpuProgramDummyMetal();
        else
            program = Construct(kGpuProgramFamilyMetal, programType, source, outData);
        // Copied after construction, so that values the constructor writes to outData are
        // included. Without outData the program keeps its defaults of -1.
        if (program != nullptr && outData != nullptr)
        {
            program->m_ProgramKey = outData->programKey;
            for (int32_t i = 0; i < kGpuProgramChannelTableSize; ++i)
                program->m_ChannelTable[i] = outData->channelTable[i];
        }
        return program;
    }
    // Known types without a class here fail silently; a number such as 0 or 26 falls through to
    // the warning.
    if (programType == 1 || (programType >= 9 && programType <= 12) || programType == 25)
        return nullptr;
    WarningString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Vezoz version.");
    return nullptr;
}

bool ShouldSkipGpuProgramType(int32_t type, int32_t renderer, const int32_t* supportedTypes, int32_t supportedCount)
{
    // Nothing is skipped on the null renderer, although CreateGpuProgram answers null there for
    // every type.
    if (renderer == kGfxRendererNull)
        return false;
    // Type 5 on renderer 11, for example, is kept only if the list holds 5; on renderer 16 it is
    // skipped whatever the list holds.
    if (type >= 2 && type <= 8)
        return !(IsGLESRenderer(renderer) && IsSupportedType(type, supportedTypes, supportedCount));
    if (type >= 15 && type <= 22)
        return true;
    if (type == 23 || type == 24)
        return renderer != kGfxRendererMetal;
    if (type == 1 || (type >= 9 && type <= 14) || type == 25)
        return true;
    return false;
}

bool ShouldSkipGpuProgramType(int32_t type)
{
    const GfxDevice* device = GetGfxDevicePtr();
    // Before a device exists the null renderer stands in, so no type is skipped.
    const int32_t renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    const std::vector<int32_t>& types = GetGraphicsCaps().gles.gpuProgramTypes;
    return ShouldSkipGpuProgramType(type, renderer, types.data(), (int32_t)types.size());
}
