// Arbitrary bytes as a stored ComputeShader (the binary read, or the read
// under the shader's own type tree), then prepared for a recording device of
// one of the renderers with every kernel looked up and dispatched; or as a
// stored CGProgram. Nothing reads past the bytes, and a shader that did not
// read whole finds no kernel it lacks.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    // Every program is created, so kernels reach their dispatch checks.
    class FuzzComputeDevice : public RecordingGfxDevice
    {
    public:
        using RecordingGfxDevice::RecordingGfxDevice;
        ComputeProgram* CreateComputeProgram(const uint8_t*, uint32_t) override { return reinterpret_cast<ComputeProgram*>(&m_Cell); }

    private:
        int m_Cell = 0;
    };

    template<class T>
    void Read(T& object, const char* typeName, const dynamic_array<uint8_t>& bytes, bool typeTree)
    {
        MemoryCacheReader source(bytes);
        if (typeTree)
        {
            TypeTree tree;
            GenerateObjectTypeTree(object, tree, 0);
            TypeTreeReadVisitor reader;
            reader.Begin(&source, tree.Root(), 0, bytes.size(), 0);
            reader.BeginTransfer("Base", typeName, nullptr, kAcceptAnyType);
            object.TransferTypeTreeRead(reader);
            reader.EndTransfer();
            reader.End();
        }
        else
        {
            BinaryReadVisitor reader(0, kMemDefault);
            reader.Begin(&source, 0, bytes.size());
            object.TransferBinaryRead(reader);
            reader.End();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const bool typeTree = (mode & 1) != 0;

    if ((mode & 2) != 0)
    {
        CGProgram* program = CreateObjectOfType<CGProgram>();
        Read(*program, "CGProgram", bytes, typeTree);
        DestroySingleObject(program);
        return 0;
    }

    static const GfxDeviceRenderer kRenderers[4] = {kGfxRendererMetal, kGfxRendererOpenGLES3x, kGfxRendererOpenGLES20, kGfxRendererNull};
    FuzzComputeDevice device(kRenderers[(mode >> 2) & 3]);
    device.recording = false;
    GfxDevice* previous = SetGfxDevice(&device);
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasComputeShader = true;
    GetGraphicsCaps().gles.glesLevel = (mode >> 4) & 7;

    ComputeShader* shader = CreateObjectOfType<ComputeShader>();
    Read(*shader, "ComputeShader", bytes, typeTree);
    shader->AwakeAfterLoad(0);
    GlobalShaderState context;
    const ComputeShaderVariant& variant = shader->GetCompatibleVariant(24, 0);
    for (size_t k = 0; k < variant.kernels.size() && k < 16; ++k)
    {
        const int32_t index = shader->FindKernel(variant.kernels[k].name);
        if (index < 0 || index >= shader->GetKernelCount())
        {
            std::fprintf(stderr, "kernel %zu of the current variant not found\n", k);
            std::abort();
        }
        const float value = 1.5f;
        for (const ComputeShaderCB& buffer : variant.constantBuffers)
            for (const ComputeShaderParam& param : buffer.params)
                shader->SetValueParam(param.name, 4, &value, false);
        shader->DispatchComputeShader(index, 1, 1, 1, &context);
    }
    if (shader->GetKernelCount() == 0 && shader->FindKernel(-1) != -1)
        std::abort();
    DestroySingleObject(shader);
    GetGraphicsCaps() = saved;
    SetGfxDevice(previous);
    // Messages logged once per process are logged once per input: an input
    // logs what it logs whatever came before, and the set keeps nothing of it.
    ClearLogMessageOnceSet();
    return 0;
}
